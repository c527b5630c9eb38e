/*
 * Answers file-type questions through GIO content types. The type is guessed from a dummy name,
 * "file" plus the extension, and that guess gives the description and the default program.
 * OpenWithEditor falls back to the file's own content type when the extension gives no certain
 * guess. It then starts the default program, or else the first recommended or registered one.
 * TakeText takes ownership of GLib strings and frees them.
 */
#include "coursestore/FileType.h"

#include "foundation/StringUtil.h"

#include <gio/gio.h>

namespace Tamrovel {

namespace {

std::string TakeText(gchar* text)
{
    // A null result becomes "".
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The content type of a name with this extension, without looking at any file.
std::string GuessType(std::string_view extension)
{
    if (extension.empty())
        return {};
    // The extension keeps its dot, so ".PDF" becomes the name "file.pdf".
    const std::string name = "file" + ToLowerAscii(extension);
    gboolean uncertain = FALSE;
    std::string type = TakeText(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
    // An uncertain guess counts as unknown, so callers get "" rather than a doubtful type.
    return uncertain ? std::string() : type;
}

GAppInfo* ProgramForType(const std::string& type)
{
    if (type.empty())
        return nullptr;
    // The default program comes first; the recommended list, then the full list, are tried only
    // when there is none.
    if (GAppInfo* app = g_app_info_get_default_for_type(type.c_str(), FALSE))
        return app;
    GList* apps = g_app_info_get_recommended_for_type(type.c_str());
    if (!apps)
        apps = g_app_info_get_all_for_type(type.c_str());
    // The first application gets its own reference before the list and every element in it are
    // released.
    GAppInfo* first = apps ? G_APP_INFO(g_object_ref(apps->data)) : nullptr;
    g_list_free_full(apps, g_object_unref);
    return first;
}

}  // namespace

std::string GetFileTypeKey(std::string_view extension)
{
    return GuessType(extension);
}

std::string GetFileTypeName(std::string_view extension)
{
    const std::string type = GuessType(extension);
    return type.empty() ? std::string() : TakeText(g_content_type_get_description(type.c_str()));
}

std::string GetEditCommand(std::string_view extension)
{
    const std::string type = GuessType(extension);
    // Only the default program is used here, with no fallback to other registered ones.
    GAppInfo* app = type.empty() ? nullptr : g_app_info_get_default_for_type(type.c_str(), FALSE);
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
    std::string type = GuessType(path.extension().string());
    if (type.empty()) {
        // A failed query leaves the type "", so ProgramForType returns null and false is returned.
        GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                            nullptr, nullptr);
        if (info) {
            const char* guessed = g_file_info_get_content_type(info);
            type = guessed ? guessed : "";
            g_object_unref(info);
        }
    }
    bool started = false;
    if (GAppInfo* app = ProgramForType(type)) {
        // A one-element list built on the stack, so there is no list to free afterwards.
        GList files{file, nullptr, nullptr};
        started = g_app_info_launch(app, &files, nullptr, nullptr);
        g_object_unref(app);
    }
    g_object_unref(file);
    return started;
}

}  // namespace Tamrovel
