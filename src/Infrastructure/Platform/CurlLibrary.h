#pragma once

#include <curl/curl.h>

// The libcurl entry points the app uses, bound at run time from the system's libcurl
// ("libcurl.so.4", "libcurl.4.dylib"), so no part of the build has to link it. The library is
// opened and initialised once, on first use; any thread.
struct CurlLibrary {
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);

    // The bound library, or null when it is missing or lacks an entry point.
    static const CurlLibrary* get();
};
