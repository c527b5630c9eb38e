/*
 * Serves the site-template pages. One lists the template folders under www/<Type>; the other packs
 * one folder into a tar file in the downloads folder and sends it from the open descriptor. Type
 * and Name go through FolderName, which converts them from CP936 and refuses anything that is not
 * a single plain folder name. The tar is written by WriteTemplateArchive, which walks the folder
 * and calls AddFile for each regular file. AddTemplatePages registers both pages.
 */
#include "TemplatePages.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Tamrovel::CourseServer {

namespace {

// A Type or Name value that names one folder: CP936 on the wire, UTF-8 on disk.
std::optional<std::string> FolderName(const HttpRequest& request, const char* name)
{
    // A missing parameter and one that fails conversion are treated alike, as no name.
    const auto value = request.Param(name);
    if (!value)
        return std::nullopt;
    std::string text;
    try {
        text = FromCp936(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Refusing ".", "..", and any slash, backslash or NUL keeps the name to one path component
    // inside its parent.
    if (text.empty() || text == "." || text == ".." || text.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return std::nullopt;
    return text;
}

std::vector<std::string> SortedFolders(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A directory that cannot be read, or an error during iteration, ends the listing early. The
    // names found so far are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Symlinked folders and names starting with a dot are not listed.
        if (it->is_directory(error) && !it->is_symlink(error) && it->path().filename().string()[0] != '.')
            names.push_back(it->path().filename().string());
    }
    // Sorting is by byte order of the UTF-8 names.
    std::sort(names.begin(), names.end());
    return names;
}

HttpResponse TemplateList(const HttpRequest& request, ServerContext& context)
{
    const auto type = FolderName(request, "Type");
    if (!type)
        return HttpResponse::Text(200, "");
    std::string body;
    for (const std::string& name : SortedFolders(context.data.Folder("www") / *type)) {
        if (!body.empty())
            body += ",";
        body += ToCp936CharRefs(name);
    }
    return HttpResponse::Text(200, body);
}

HttpResponse DownTemplate(const HttpRequest& request, ServerContext& context)
{
    const auto type = FolderName(request, "Type");
    const auto name = FolderName(request, "Name");
    std::error_code error;
    const fs::path folder = context.data.Folder("www") / (type ? *type : "") / (name ? *name : "");
    // symlink_status is used, so a template that is a symbolic link to a folder is reported as
    // missing.
    if (!type || !name || !fs::is_directory(fs::symlink_status(folder, error)))
        return HttpResponse::Text(404, "no such template");
    const fs::path scratch = context.data.Folder("downloads");
    fs::create_directories(scratch, error);
    int archiveFd = -1;
    try {
        // A temporary of ours, never committed: the open file outlives its name, so nothing is
        // left in the data folder (and what a killed server left is cleared at its next start).
        File::CAtomicFile tar(scratch / "template.tar", File::CAtomicFile::Flush::No);
        if (WriteTemplateArchive(folder, tar.TempPath()))
            archiveFd = ::open(tar.TempPath().c_str(), O_RDONLY | O_CLOEXEC);
    } catch (const CException&) {
        return HttpResponse::Text(500, "cannot make the archive");
    }
    struct stat info {};
    // fstat on the same descriptor gives the length announced for the reply.
    if (archiveFd < 0 || ::fstat(archiveFd, &info) != 0) {
        if (archiveFd >= 0)
            ::close(archiveFd);
        return HttpResponse::Text(500, "cannot make the archive");
    }
    HttpResponse response;
    response.contentType = "application/x-tar";
    response.file = std::make_shared<OpenedFile>(archiveFd);
    response.fileLength = static_cast<unsigned long long>(info.st_size);
    return response;
}

bool AddFile(archive* writer, const fs::path& path, const std::string& name)
{
    // O_NOFOLLOW makes the open fail if the last path component is a link. Size and mtime come
    // from the opened descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_copy_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), info.st_size);
    archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
    bool ok = archive_write_header(writer, entry.get()) == ARCHIVE_OK;
    std::vector<char> buffer(1 << 20);
    // The file is copied in 1 MiB pieces until read returns 0. A read error or a short archive
    // write makes the result false.
    for (ssize_t got; ok && (got = ::read(fd, buffer.data(), buffer.size())) != 0;)
        ok = got > 0 && archive_write_data(writer, buffer.data(), static_cast<size_t>(got)) == got;
    ::close(fd);
    return ok;
}

}  // namespace

bool WriteTemplateArchive(const fs::path& folder, const fs::path& archivePath)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_gnutar(writer.get());
    archive_write_set_bytes_per_block(writer.get(), 64 * 1024);
    // The archive uses GNU tar format, written in 64 KiB blocks to archivePath.
    if (archive_write_open_filename(writer.get(), archivePath.c_str()) != ARCHIVE_OK)
        return false;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end;
    for (; !error && it != end; it.increment(error)) {
        // With symlink_status, links are neither directories nor regular files, so they are
        // skipped. Other special files are skipped too.
        const fs::file_status status = it->symlink_status(error);
        // Names are relative to folder with '/' separators; a directory entry gets a trailing
        // slash.
        const std::string name = it->path().lexically_relative(folder).generic_string();
        if (fs::is_directory(status)) {
            std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
            archive_entry_copy_pathname(entry.get(), (name + "/").c_str());
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
                return false;
        } else if (fs::is_regular_file(status) && !AddFile(writer.get(), it->path(), name)) {
            return false;
        }
    }
    // An iteration error makes the result false, even if every entry written so far succeeded.
    return !error && archive_write_close(writer.get()) == ARCHIVE_OK;
}

void AddTemplatePages(PageRegistry& pages)
{
    pages.Add("Down/TemplateList.asp", TemplateList);
    pages.Add("Down/DownTemplate.asp", DownTemplate);
}

}  // namespace Tamrovel::CourseServer
