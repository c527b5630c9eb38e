#pragma once
// The pages of the course server, keyed by path (ASCII case ignored, as the server's original
// host did): "ISAPI/CourseMgr.dll", "Down/TemplateList.asp", ...

#include "DataFolder.h"
#include "HttpMessage.h"
#include "Misbehaviour.h"

#include <functional>
#include <map>
#include <string>

namespace Tamrovel::CourseServer {

struct ServerContext {
    DataFolder& data;
    Misbehaviour& faults;
};

using PageHandler = std::function<HttpResponse(const HttpRequest&, ServerContext&)>;

class PageRegistry {
public:
    void Add(const std::string& path, PageHandler handler);
    // The handler of the path, or nullptr.
    const PageHandler* Find(const std::string& path) const;

private:
    static std::string Key(const std::string& path);
    std::map<std::string, PageHandler> m_pages;
};

// Registration of the page groups. Each later group adds one function here and one call in
// main.cpp.
// Pages under "test/" for the suite's tests and benchmarks (only with --test-pages): echo,
// size, status, reply, headers, misbehave, endless, huge-length, trickle.
void AddTestPages(PageRegistry& pages);

// GET and HEAD of the files below www/ (with byte ranges); the answer when no page matches.
HttpResponse ServeFile(const HttpRequest& request, ServerContext& context);

}  // namespace Tamrovel::CourseServer
