#include "foundation/CurlLibrary.h"

#include "foundation/Exception.h"

#include <dlfcn.h>

#include <string>

namespace Tamrovel::Net {

namespace {

struct LoadedCurl {
    CurlFunctions functions{};
    std::string failure;  // the loader's words when the library could not be used
};

template <typename F>
bool BindCurlFunction(void* library, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(::dlsym(library, name));
    return slot != nullptr;
}

// Opens the library, finds every function of the table and runs libcurl's global set-up (mostly
// the TLS library's), which must come before any other call and only once.
LoadedCurl* LoadCurl()
{
    auto* loaded = new LoadedCurl;
    // Its own namespace: the libraries it brings do not take part in the program's symbol lookups.
    void* library = ::dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        loaded->failure = reason ? reason : kCurlLibraryName;
        return loaded;
    }
    CurlFunctions& f = loaded->functions;
    decltype(&::curl_global_init) globalInit = nullptr;
    const bool found = BindCurlFunction(library, "curl_global_init", globalInit) &&
                       BindCurlFunction(library, "curl_easy_init", f.easy_init) &&
                       BindCurlFunction(library, "curl_easy_cleanup", f.easy_cleanup) &&
                       BindCurlFunction(library, "curl_easy_reset", f.easy_reset) &&
                       BindCurlFunction(library, "curl_easy_setopt", f.easy_setopt) &&
                       BindCurlFunction(library, "curl_easy_getinfo", f.easy_getinfo) &&
                       BindCurlFunction(library, "curl_easy_perform", f.easy_perform) &&
                       BindCurlFunction(library, "curl_easy_strerror", f.easy_strerror) &&
                       BindCurlFunction(library, "curl_share_init", f.share_init) &&
                       BindCurlFunction(library, "curl_share_setopt", f.share_setopt) &&
                       BindCurlFunction(library, "curl_slist_append", f.slist_append) &&
                       BindCurlFunction(library, "curl_slist_free_all", f.slist_free_all) &&
                       BindCurlFunction(library, "curl_url", f.url) &&
                       BindCurlFunction(library, "curl_url_cleanup", f.url_cleanup) &&
                       BindCurlFunction(library, "curl_url_set", f.url_set) &&
                       BindCurlFunction(library, "curl_url_get", f.url_get) &&
                       BindCurlFunction(library, "curl_url_strerror", f.url_strerror) &&
                       BindCurlFunction(library, "curl_free", f.free);
    if (!found) {
        const char* reason = ::dlerror();
        loaded->failure = reason ? reason : kCurlLibraryName;
        loaded->functions = {};
        ::dlclose(library);
        return loaded;
    }
    globalInit(CURL_GLOBAL_DEFAULT);
    return loaded;
}

}  // namespace

const CurlFunctions& Curl()
{
    // Never freed nor closed: handles of threads that end after the program's static objects
    // still call it.
    static const LoadedCurl* const loaded = LoadCurl();
    if (!loaded->failure.empty())
        throw CHttpClientException(std::string("无法载入网络通讯库") + kCurlLibraryName +
                                       "，不能与服务器通讯。请安装libcurl4后再试。",
                                   loaded->failure);
    return loaded->functions;
}

}  // namespace Tamrovel::Net
