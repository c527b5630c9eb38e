/*
 * Looks up the desktop's file types and programs through GIO and starts those programs detached.
 * Lookups go from an extension to a content type (GuessType), and from a type to a program
 * (ProgramForType) or to a display name. OpenWithEditor and OpenWebAddress turn the program's Exec
 * line into an argv with CommandLineArgv and start it with StartDetachedProgram. The one shared
 * state is the chooser pointer: SetOpenWithChooser stores it, and OpenWithEditor reads it only
 * when no program is registered for the type.
 */
#include "desktop/FileType.h"

#include "desktop/ChildProcess.h"
#include "foundation/StringUtil.h"

#include <gio/gio.h>

#include <atomic>
#include <fstream>

namespace Tamrovel {

namespace {

// Takes ownership of a GLib-allocated string: copies it, frees it, and turns null into "".
std::string TakeText(gchar* text)
{
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The content type of a name with this extension, without looking at any file. An extension two
// types claim (".doc": Word and plain text) gives the one the desktop ranks first.
std::string GuessType(std::string_view extension)
{
    // No extension means no type, rather than whatever GIO guesses for a bare name.
    if (extension.empty())
        return {};
    // A dummy name such as "file.doc" lets GIO guess from the name alone. The extension is
    // expected to carry its dot, as ContentTypeOf passes it from path::extension.
    const std::string name = "file" + ToLowerAscii(extension);
    std::string type = TakeText(g_content_type_guess(name.c_str(), nullptr, 0, nullptr));
    return type.empty() || g_content_type_is_unknown(type.c_str()) ? std::string() : type;
}

// Returns a new reference that the caller must unref; null when the type is empty or has no
// program.
GAppInfo* ProgramForType(const std::string& type)
{
    if (type.empty())
        return nullptr;
    if (GAppInfo* app = g_app_info_get_default_for_type(type.c_str(), FALSE))
        return app;
    // Falls back to the first recommended program, then to the first of all programs for the type.
    GList* apps = g_app_info_get_recommended_for_type(type.c_str());
    if (!apps)
        apps = g_app_info_get_all_for_type(type.c_str());
    // The extra reference keeps the chosen program alive after g_list_free_full unrefs every entry
    // of the list.
    GAppInfo* first = apps ? G_APP_INFO(g_object_ref(apps->data)) : nullptr;
    g_list_free_full(apps, g_object_unref);
    return first;
}

// Not owned and may be null; it is atomic because it is set and read through separate calls.
std::atomic<IOpenWithChooser*> g_chooser{nullptr};

// The content type of the file: from its extension, else from what it holds.
std::string ContentTypeOf(GFile* file, const std::filesystem::path& path)
{
    std::string type = GuessType(path.extension().string());
    if (!type.empty())
        return type;
    // The query reads the file itself; when it fails (no such file) the type stays "".
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr,
                                        nullptr);
    if (info) {
        const char* guessed = g_file_info_get_content_type(info);
        type = guessed ? guessed : "";
        g_object_unref(info);
    }
    return type;
}

}  // namespace

void SetOpenWithChooser(IOpenWithChooser* chooser)
{
    g_chooser = chooser;
}

// Example: with "editor --file=%f" and /tmp/a.txt, the pieces "editor" and "--file=%f" give
// ["editor", "--file=/tmp/a.txt"], and nothing is appended. With "prog %i" the "%i" piece expands
// to nothing and is dropped, so the result is ["prog", "/tmp/a.txt"].
std::vector<std::string> CommandLineArgv(std::string_view commandLine, const std::filesystem::path& file)
{
    const std::string line(commandLine);
    gint count = 0;
    gchar** pieces = nullptr;
    if (!g_shell_parse_argv(line.c_str(), &count, &pieces, nullptr))
        return {};
    std::vector<std::string> argv;
    bool namesFile = false;
    for (gint i = 0; i < count; ++i) {
        const std::string piece = pieces[i];
        if (piece == "%f" || piece == "%F" || piece == "%u" || piece == "%U") {
            argv.push_back(file.string());
            namesFile = true;
            continue;
        }
        std::string expanded;
        for (size_t at = 0; at < piece.size(); ++at) {
            // A '%' at the very end of a piece has no code after it and is kept as it is.
            if (piece[at] != '%' || at + 1 == piece.size()) {
                expanded += piece[at];
                continue;
            }
            const char code = piece[++at];
            if (code == '%') {
                expanded += '%';
            } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                expanded += file.string();
                namesFile = true;
            }
        }
        // A piece made only of dropped codes adds no empty argument.
        if (!expanded.empty())
            argv.push_back(expanded);
    }
    g_strfreev(pieces);
    // When every piece was dropped, nothing is appended, so an empty argv still means failure.
    if (!argv.empty() && !namesFile)
        argv.push_back(file.string());
    return argv;
}

std::string GetFileTypeKey(std::string_view extension)
{
    return GuessType(extension);
}

std::string GetFileTypeName(std::string_view extension)
{
    const std::string type = GuessType(extension);
    return type.empty() ? std::string() : TakeText(g_content_type_get_description(type.c_str()));
}

std::string GetFileKindName(const std::filesystem::path& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    const std::string type = ContentTypeOf(file, path);
    g_object_unref(file);
    return type.empty() ? std::string() : TakeText(g_content_type_get_description(type.c_str()));
}

std::string GetFileContentKindName(const std::filesystem::path& path)
{
    // The start of a file tells its kind, as the desktop looks at it.
    std::ifstream in(path, std::ios::binary);
    char head[4096];
    in.read(head, sizeof head);
    // A short file sets eof together with fail and is still accepted. A file that cannot be opened
    // fails without eof and gives "".
    if (in.bad() || (!in && !in.eof()))
        return {};
    // Only the gcount bytes actually read are given to GIO, with no name, so the extension plays
    // no part.
    const std::string type = TakeText(
        g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(head), static_cast<gsize>(in.gcount()), nullptr));
    return type.empty() ? std::string() : TakeText(g_content_type_get_description(type.c_str()));
}

std::string GetEditCommand(std::string_view extension)
{
    const std::string type = GuessType(extension);
    GAppInfo* app = ProgramForType(type);
    if (!app)
        return {};
    const char* line = g_app_info_get_commandline(app);
    std::string command = line ? line : "";
    g_object_unref(app);
    return command;
}

bool OpenWithEditor(const std::filesystem::path& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    const std::string type = ContentTypeOf(file, path);
    g_object_unref(file);
    std::string line;
    if (GAppInfo* app = ProgramForType(type)) {
        const char* command = g_app_info_get_commandline(app);
        line = command ? command : "";
        g_object_unref(app);
    } else if (IOpenWithChooser* chooser = g_chooser) {
        // Nothing is registered for the type: the user picks a program, as the desktop would offer.
        line = chooser->ChooseProgram(path, type);
    }
    // The suite's one launcher: by argv, in a process group of its own that outlives this program.
    return !line.empty() && StartDetachedProgram(CommandLineArgv(line, path));
}

bool OpenWebAddress(std::string_view address)
{
    const std::string url(address);
    std::string type;
    // An address without a scheme leaves the type empty, so no program is found and the call
    // returns false.
    if (gchar* scheme = g_uri_parse_scheme(url.c_str())) {
        type = "x-scheme-handler/" + ToLowerAscii(scheme);
        g_free(scheme);
    }
    GAppInfo* app = ProgramForType(type);
    if (!app)
        return false;
    const char* command = g_app_info_get_commandline(app);
    const std::string line = command ? command : "";
    g_object_unref(app);
    // The address is passed as the "file", so "%u" in the handler's Exec line becomes the address
    // itself.
    return !line.empty() && StartDetachedProgram(CommandLineArgv(line, std::filesystem::path(url)));
}

}  // namespace Tamrovel
