#include "Infrastructure/Decoders/DecoderLibrary.h"

#include "Infrastructure/Decoders/DecoderEntries.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace DecoderLibrary {

const DecoderEntries* entries()
{
    static const DecoderEntries* const loaded = []() -> const DecoderEntries* {
        // Tools without an application object (fuzzers) find their folder through /proc.
        const QString folder = QCoreApplication::instance()
                                   ? QCoreApplication::applicationDirPath()
                                   : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe"))
                                                   .symLinkTarget())
                                         .absolutePath();
        QLibrary library(folder + QStringLiteral("/" TESSAPLUME_DECODERS_LIBRARY));
        const auto entry = reinterpret_cast<const DecoderEntries* (*)()>(
            library.resolve(TESSAPLUME_DECODERS_ENTRY_SYMBOL));
        if (!entry) {
            AppLog::error(LogCategory::general,
                          QStringLiteral("HEIF and PDF pictures unavailable: ")
                              + library.errorString());
            return nullptr;
        }
        return entry();
    }();
    return loaded;
}

void preload()
{
    entries();
}

} // namespace DecoderLibrary
