#pragma once

#include <curl/curl.h>

namespace platform::net {

// The HTTP and FTP library's calls. The library is loaded when the online client first needs
// it, not with the program: it brings some thirty libraries of its own (TLS, Kerberos, LDAP,
// SSH), whose loading and start took every start of the trainer tens of milliseconds, and the
// trainer opens no connection.
struct CurlCalls {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_escape) easy_escape;
    decltype(&::curl_free) free;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_share_cleanup) share_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_strequal) strequal;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
};

// Loads and initialises the library once per process, before the first handle is made; null
// when it cannot be loaded (said once on standard error), and no handle is then made. Backend
// files only.
const CurlCalls* EnsureCurl();
// The calls, for code that holds a handle the library made (so EnsureCurl gave them).
const CurlCalls& Curl();

}  // namespace platform::net
