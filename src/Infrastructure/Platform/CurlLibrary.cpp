/*
 * Loads libcurl at run time and fills a table of its functions, so the app can start without the
 * library. The result is all or nothing: callers get a complete, initialised table or null. The
 * first call to get decides this for the whole process.
 */
#include "Infrastructure/Platform/CurlLibrary.h"

#include <dlfcn.h>

namespace {

template <typename Function> bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const CurlLibrary* load()
{
    // Tried in order; the first name that opens is used.
    static constexpr const char* names[] = {"libcurl.so.4", "libcurl.4.dylib", "libcurl.so"};
    void* library = nullptr;
    for (const char* name : names) {
        if ((library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
    }
    if (!library)
        return nullptr;
    // Static, so the returned pointer stays valid; the library is kept open for the same reason.
    static CurlLibrary curl{};
    CURLcode (*globalInit)(long) = nullptr;
    // Stops at the first missing symbol, so globalInit is called below only when it was found.
    const bool bound = bind(library, "curl_global_init", globalInit)
                       && bind(library, "curl_easy_init", curl.easyInit)
                       && bind(library, "curl_easy_setopt", curl.easySetopt)
                       && bind(library, "curl_easy_perform", curl.easyPerform)
                       && bind(library, "curl_easy_getinfo", curl.easyGetinfo)
                       && bind(library, "curl_easy_cleanup", curl.easyCleanup)
                       && bind(library, "curl_easy_strerror", curl.easyStrerror)
                       && bind(library, "curl_slist_append", curl.slistAppend)
                       && bind(library, "curl_slist_free_all", curl.slistFreeAll);
    // Global set-up is not thread-safe in older libcurl; the function-static load runs it once.
    if (!bound || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &curl;
}

} // namespace

const CurlLibrary* CurlLibrary::get()
{
    // A null result is kept too: a failed load is not tried again.
    static const CurlLibrary* library = load();
    return library;
}
