#pragma once

// libcurl's calls through a library loaded at the first transfer. Linked directly, libcurl
// and the two dozen libraries it needs (TLS, Kerberos, LDAP, SSH...) are loaded at every
// program start although only downloads and mail use them; loaded here, they cost a start
// nothing. The declarations still come from curl/curl.h, so the types and options are the
// ones the library was built with. See LazyLibrary.h.

#include "LazyLibrary.h"

#include <curl/curl.h>

namespace lazycurl {

inline constexpr lazylib::Library kLibrary{"libcurl.so.4", "libcurl4", "download files or send e-mail"};

struct Api
{
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// The entry points of that library; throws lazylib::Missing (a std::runtime_error) with a text
// for the user when it cannot be loaded.
inline Api load(const lazylib::Library &library)
{
    Api a = lazylib::load<Api>(library, [](Api &fns, auto resolve) {
        resolve(fns.global_init, "curl_global_init");
        resolve(fns.easy_init, "curl_easy_init");
        resolve(fns.easy_cleanup, "curl_easy_cleanup");
        resolve(fns.easy_perform, "curl_easy_perform");
        resolve(fns.easy_setopt, "curl_easy_setopt");
        resolve(fns.easy_getinfo, "curl_easy_getinfo");
        resolve(fns.easy_strerror, "curl_easy_strerror");
        resolve(fns.slist_append, "curl_slist_append");
        resolve(fns.slist_free_all, "curl_slist_free_all");
    });
    return a;
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazycurl
