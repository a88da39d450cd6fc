/*
 * Loads libcurl at run time with dlopen and fills one process-wide table of its function pointers.
 * EnsureCurl runs the load at most once under std::call_once and returns that table, or null when
 * the library or any call is missing. Curl returns the same table unchecked, so its pointers are
 * usable only after EnsureCurl gave a non-null result.
 */
#include "platform/net/CurlGlobal.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace platform::net {

namespace {

constexpr char kLibrary[] = "libcurl.so.4";

CurlCalls g_calls{};
const CurlCalls* g_loaded = nullptr;

template <typename Call>
bool Resolve(void* library, const char* name, Call& call) {
    // The cast takes the exact pointer type each CurlCalls field declares; dlsym gives null for a
    // name the library lacks.
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

const CurlCalls* Load() {
    // RTLD_NOW resolves the library's own symbols here, so a missing dependency fails at load
    // rather than mid-call.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "net: %s cannot be loaded (%s)\n", kLibrary, dlerror());
        return nullptr;
    }
    CurlCalls& c = g_calls;
    // The && chain stops at the first missing name, leaving the later fields unset.
    const bool all = Resolve(library, "curl_global_init", c.global_init) &&
                     Resolve(library, "curl_easy_init", c.easy_init) &&
                     Resolve(library, "curl_easy_cleanup", c.easy_cleanup) &&
                     Resolve(library, "curl_easy_reset", c.easy_reset) &&
                     Resolve(library, "curl_easy_setopt", c.easy_setopt) &&
                     Resolve(library, "curl_easy_getinfo", c.easy_getinfo) &&
                     Resolve(library, "curl_easy_perform", c.easy_perform) &&
                     Resolve(library, "curl_easy_escape", c.easy_escape) &&
                     Resolve(library, "curl_free", c.free) &&
                     Resolve(library, "curl_share_init", c.share_init) &&
                     Resolve(library, "curl_share_setopt", c.share_setopt) &&
                     Resolve(library, "curl_share_cleanup", c.share_cleanup) &&
                     Resolve(library, "curl_slist_append", c.slist_append) &&
                     Resolve(library, "curl_slist_free_all", c.slist_free_all) &&
                     Resolve(library, "curl_strequal", c.strequal) &&
                     Resolve(library, "curl_url", c.url) &&
                     Resolve(library, "curl_url_set", c.url_set) &&
                     Resolve(library, "curl_url_get", c.url_get) &&
                     Resolve(library, "curl_url_cleanup", c.url_cleanup);
    if (!all) {
        std::fprintf(stderr, "net: %s lacks a call the program uses\n", kLibrary);
        return nullptr;
    }
    // Kept loaded for the rest of the process, as a linked library would be.
    c.global_init(CURL_GLOBAL_DEFAULT);
    return &g_calls;
}

}  // namespace

const CurlCalls* EnsureCurl() {
    static std::once_flag once;
    // Callers racing on first use wait for Load to finish; a failed load is not retried, so later
    // calls also get null.
    std::call_once(once, [] { g_loaded = Load(); });
    return g_loaded;
}

// Before a successful EnsureCurl these pointers are null.
const CurlCalls& Curl() {
    return g_calls;
}

}  // namespace platform::net
