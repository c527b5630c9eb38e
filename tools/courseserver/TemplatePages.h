#pragma once
// The site-template pages: Down/TemplateList.asp?Type= lists the template folders of
// www/<Type>/, Down/DownTemplate.asp?Type=&Name= sends one of them as a tar archive (GNU
// format, names as their UTF-8 bytes, regular files and folders only). Each template's Preview.jpg is served
// as a file of www/ (/<Type>/<name>/Preview.jpg). Type and Name arrive as CP936 bytes.

#include "PageRegistry.h"

#include <filesystem>
#include <string>

namespace Tamrovel::CourseServer {

void AddTemplatePages(PageRegistry& pages);

// Writes the files and folders below folder into a new tar archive (symbolic links left out).
// False when something could not be read or written.
bool WriteTemplateArchive(const std::filesystem::path& folder, const std::filesystem::path& archive);

}  // namespace Tamrovel::CourseServer
