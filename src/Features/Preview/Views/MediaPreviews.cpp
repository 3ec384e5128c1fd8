#include "Features/Preview/Views/MediaPreviews.h"

#include "Features/Preview/Views/MediaPreviewEntries.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

const MediaPreviewEntries* entries()
{
    // Loaded once; a preload on a worker and a first preview on the main thread share the load.
    static const MediaPreviewEntries* const loaded = []() -> const MediaPreviewEntries* {
        // Beside the executable, as installed: <prefix>/bin and <prefix>/lib/tessaplume.
        QLibrary library(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/" TESSAPLUME_MEDIA_LIBRARY));
        // A symbol missing from the executable shows here, not at the first click on Play.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const auto entry = reinterpret_cast<const MediaPreviewEntries* (*)()>(
            library.resolve(TESSAPLUME_MEDIA_ENTRY_SYMBOL));
        if (!entry) {
            AppLog::error(LogCategory::general,
                          QStringLiteral("media previews unavailable: ") + library.errorString());
            return nullptr;
        }
        return entry();
    }();
    return loaded;
}

} // namespace

namespace MediaPreviews {

QWidget* makePdfView(const QUrl& url, QWidget* parent)
{
    const MediaPreviewEntries* media = entries();
    return media ? media->pdfView(url, parent) : nullptr;
}

QWidget* makeVideoView(const QUrl& url, QWidget* parent)
{
    const MediaPreviewEntries* media = entries();
    return media ? media->videoView(url, parent) : nullptr;
}

std::unique_ptr<AudioPlayer> makeAudioPlayer(const QUrl& url)
{
    const MediaPreviewEntries* media = entries();
    return media ? media->audioPlayer(url) : nullptr;
}

void preload()
{
    entries();
}

} // namespace MediaPreviews
