#pragma once

// libcurl's calls through a library loaded at the first transfer. Linked directly, libcurl
// and the two dozen libraries it needs (TLS, Kerberos, LDAP, SSH...) are loaded at every
// program start although only downloads and mail use them; loaded here, they cost a start
// nothing. The declarations still come from curl/curl.h, so the types and options are the
// ones the library was built with.

#include <curl/curl.h>
#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace lazycurl {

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

// The library's entry points, loaded once; throws std::runtime_error with the loader's text
// when the library or one of its functions is missing (a later call tries again).
inline const Api &api()
{
    static const Api loaded = [] {
        void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw std::runtime_error(std::string("libcurl could not be loaded: ") + dlerror());
        Api a;
        auto resolve = [library](auto &entry, const char *name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
            if (!entry)
                throw std::runtime_error(std::string("libcurl lacks ") + name);
        };
        resolve(a.global_init, "curl_global_init");
        resolve(a.easy_init, "curl_easy_init");
        resolve(a.easy_cleanup, "curl_easy_cleanup");
        resolve(a.easy_perform, "curl_easy_perform");
        resolve(a.easy_setopt, "curl_easy_setopt");
        resolve(a.easy_getinfo, "curl_easy_getinfo");
        resolve(a.easy_strerror, "curl_easy_strerror");
        resolve(a.slist_append, "curl_slist_append");
        resolve(a.slist_free_all, "curl_slist_free_all");
        return a;
    }();
    return loaded;
}

} // namespace lazycurl
