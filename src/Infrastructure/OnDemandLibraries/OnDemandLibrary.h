#pragma once

#include <mutex>
#include <type_traits>

// A system library the app calls by name but loads only when first called: libcurl, libssh,
// libarchive, GIO and libblkid, with the libraries they need, stay out of start-up. The app's calls land on
// entries of the same names (CurlEntries.cpp, LibsshEntries.cpp, LibarchiveEntries.cpp,
// GioEntries.cpp), each of which looks up the library's own function once and calls it. Any
// thread; the first call blocks its caller while the library loads, so the app preloads them off
// the main thread once the window is up. When the library cannot be loaded the reason is logged
// once and every entry answers as the library answers a failed call.
class OnDemandLibrary {
public:
    // `soname` is what dlopen opens; `failureCode` what an entry answers that returns a status.
    constexpr OnDemandLibrary(const char* soname, int failureCode)
        : m_soname(soname)
        , m_failureCode(failureCode)
    {
    }

    // The library's own function `name`; null when the library or the function is missing.
    template <typename Function> Function resolve(const char* name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    // Loads the library now, so that its first caller finds it ready.
    void preload() { handle(); }

    // What an entry answers when its function is missing: nothing, null, a text that says why
    // (for the entries that describe an error), or the failure code.
    template <typename Result> Result failure() const
    {
        if constexpr (std::is_void_v<Result>)
            return;
        else if constexpr (std::is_same_v<Result, const char*>)
            return "library not available";
        else if constexpr (std::is_pointer_v<Result>)
            return nullptr;
        else
            return static_cast<Result>(m_failureCode);
    }

private:
    void* handle();
    void* symbol(const char* name);

    const char* m_soname;
    int m_failureCode;
    std::once_flag m_loaded;
    void* m_handle = nullptr;
};

namespace OnDemandLibraries {

OnDemandLibrary& curl();
OnDemandLibrary& libssh();
OnDemandLibrary& libarchive();
OnDemandLibrary& gio();
OnDemandLibrary& blkid();

// Loads them all; for a worker thread once start-up is over.
void preload();

} // namespace OnDemandLibraries

// Defines the entry `name` of `library` (an OnDemandLibraries function) with the header's
// signature. The entries stay inside the executable that links them (hidden): a library that
// calls one of these functions, the real one among them, keeps reaching its own.
#define TESSAPLUME_ON_DEMAND_ENTRY(library, Result, name, parameters, arguments)                   \
    extern "C" Result name parameters                                                              \
    {                                                                                              \
        static const auto real = OnDemandLibraries::library().resolve<decltype(&name)>(#name);     \
        if (!real)                                                                                 \
            return OnDemandLibraries::library().failure<Result>();                                 \
        return real arguments;                                                                     \
    }                                                                                              \
    asm(".hidden " #name);
