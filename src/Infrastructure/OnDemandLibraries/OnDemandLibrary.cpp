/*
 * Opens each system library with dlopen on the first request and hands out its functions by name
 * through dlsym. symbol() goes through handle(), which does the loading, and the accessors at the
 * end each own one static instance for the rest of the process. Nothing here closes a library
 * again, so a pointer once resolved stays usable.
 */
#include "Infrastructure/OnDemandLibraries/OnDemandLibrary.h"

#include "Infrastructure/Logging/AppLog.h"

#include <QString>

#include <archive.h>
#include <curl/curl.h>
#include <libssh/libssh.h>

#include <dlfcn.h>

void* OnDemandLibrary::handle()
{
    // A failed load is not tried again: the flag is spent, m_handle stays null, and later callers
    // get null without a second log line.
    std::call_once(m_loaded, [this] {
        m_handle = ::dlopen(m_soname, RTLD_LAZY | RTLD_LOCAL);
        if (!m_handle)
            AppLog::error(LogCategory::general, QStringLiteral("Cannot load %1: %2")
                                                    .arg(QString::fromUtf8(m_soname),
                                                         QString::fromLocal8Bit(::dlerror())));
    });
    return m_handle;
}

void* OnDemandLibrary::symbol(const char* name)
{
    void* library = handle();
    if (!library)
        return nullptr;
    void* function = ::dlsym(library, name);
    // Logged on each call, but an entry keeps its answer in a static, null included, so each
    // missing function is looked up once per entry.
    if (!function)
        AppLog::error(LogCategory::general,
                      QStringLiteral("%1 lacks %2: %3")
                          .arg(QString::fromUtf8(m_soname), QString::fromUtf8(name),
                               QString::fromLocal8Bit(::dlerror())));
    return function;
}

namespace OnDemandLibraries {

// The sonames name the interface the headers describe, as linking against the library would.
OnDemandLibrary& curl()
{
    static OnDemandLibrary library("libcurl.so.4", CURLE_FAILED_INIT);
    return library;
}

OnDemandLibrary& libssh()
{
    static OnDemandLibrary library("libssh.so.4", SSH_ERROR);
    return library;
}

OnDemandLibrary& libarchive()
{
    static OnDemandLibrary library("libarchive.so.13", ARCHIVE_FATAL);
    return library;
}

// GIO's calls answer FALSE or null when they fail.
OnDemandLibrary& gio()
{
    static OnDemandLibrary library("libgio-2.0.so.0", 0);
    return library;
}

// libblkid's calls answer a negative number or null when they fail.
OnDemandLibrary& blkid()
{
    static OnDemandLibrary library("libblkid.so.1", -1);
    return library;
}

void preload()
{
    curl().preload();
    libssh().preload();
    libarchive().preload();
    gio().preload();
    blkid().preload();
}

} // namespace OnDemandLibraries
