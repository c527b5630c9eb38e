#pragma once
// libcurl, opened when the first request needs it instead of being linked: mapping and relocating
// it with the twenty-odd libraries it needs (TLS, Kerberos, LDAP, SSH) cost a window program a good
// part of its start, and most runs make no request. Types and constants come from <curl/curl.h>;
// the functions the suite calls come from this table only.

#include <curl/curl.h>

#include <type_traits>

namespace Tamrovel::Net {

struct CurlFunctions {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_strerror) url_strerror;
    decltype(&::curl_free) free;
};

// The name the library is opened by: the runtime package's, not the -dev package's link.
inline constexpr const char kCurlLibraryName[] = "libcurl.so.4";

// libcurl's functions, the library opened and set up (curl_global_init) by the first call from any
// thread, once a process; a second thread's first call waits for it. A library that cannot be
// loaded throws CHttpClientException in the suite's words (the loader's own in LibraryText), at
// that call and at every later one; the process goes on without requests.
const CurlFunctions& Curl();

// curl_easy_setopt, given only what it reads back from its variable arguments: a long, a curl_off_t
// or a pointer. An int would reach it with its upper half undefined.
template <typename T>
CURLcode SetCurlOption(CURL* handle, CURLoption option, T value)
{
    static_assert(std::is_same_v<T, long> || std::is_same_v<T, curl_off_t> || std::is_pointer_v<T>,
                  "libcurl reads a long, a curl_off_t or a pointer");
    return Curl().easy_setopt(handle, option, value);
}

template <typename T>
CURLcode GetCurlInfo(CURL* handle, CURLINFO info, T* value)
{
    return Curl().easy_getinfo(handle, info, value);
}

}  // namespace Tamrovel::Net
