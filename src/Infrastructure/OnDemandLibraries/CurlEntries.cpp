// The libcurl functions the S3 client and the update check call (see OnDemandLibrary.h).
#include "Infrastructure/OnDemandLibraries/OnDemandLibrary.h"

// The entries below define curl_easy_setopt and curl_easy_getinfo themselves, so the header's
// type-checking macros of those names must not exist here.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

// clang-format off
TESSAPLUME_ON_DEMAND_ENTRY(curl, void, curl_easy_cleanup, (CURL* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(curl, CURL *, curl_easy_init, (), ())
TESSAPLUME_ON_DEMAND_ENTRY(curl, CURLcode, curl_easy_perform, (CURL* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(curl, void, curl_easy_reset, (CURL* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(curl, const char *, curl_easy_strerror, (CURLcode a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(curl, CURLcode, curl_global_init, (long a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(curl, struct curl_slist *, curl_slist_append, (struct curl_slist* a0, const char* a1), (a0, a1))
TESSAPLUME_ON_DEMAND_ENTRY(curl, void, curl_slist_free_all, (struct curl_slist* a0), (a0))
// clang-format on

// libcurl reads an option's argument by the option's number: a long, an object pointer, a
// function pointer, a curl_off_t, or a blob's pointer, in that order of ranges. It is passed on
// with the type it was given.
extern "C" CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    static const auto real =
        OnDemandLibraries::curl().resolve<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    if (!real)
        return CURLE_FAILED_INIT;
    std::va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(handle, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(handle, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(handle, option, va_arg(arguments, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(handle, option, va_arg(arguments, curl_off_t));
    else
        result = real(handle, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}
asm(".hidden curl_easy_setopt");

// Every piece of information is written through a pointer.
extern "C" CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    static const auto real =
        OnDemandLibraries::curl().resolve<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
    if (!real)
        return CURLE_FAILED_INIT;
    std::va_list arguments;
    va_start(arguments, info);
    const CURLcode result = real(handle, info, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}
asm(".hidden curl_easy_getinfo");
