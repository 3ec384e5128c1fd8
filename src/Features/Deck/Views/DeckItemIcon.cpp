#include "Features/Deck/Views/DeckItemIcon.h"

#include "Common/UI/FolderTagTint.h"
#include "Domain/Models/FileItem.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QDateTime>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QPixmap>
#include <QSet>

#include <algorithm>

namespace {

// A remembered picture is read again when asked for after this long, so a new colour tag shows.
constexpr qint64 kFreshForMs = 2000;

// What the disk says an item looks like; read on a pool thread.
struct Look {
    PathProbe::Kind kind = PathProbe::Kind::missing;
    // The colour index of the folder's tint, 0 for none.
    int tint = 0;
    bool operator==(const Look&) const = default;
};

struct Remembered {
    Look look;
    qint64 readAt = 0;
};

DeckItemIcon::Notifier& sharedNotifier()
{
    static auto* const notifier = new DeckItemIcon::Notifier;
    return *notifier;
}

QHash<QString, Remembered>& remembered()
{
    static QHash<QString, Remembered> looks;
    return looks;
}

QSet<QString>& reading()
{
    static QSet<QString> paths;
    return paths;
}

Look readLook(const QUrl& url)
{
    Look look;
    look.kind = PathProbe::statNow(url.toLocalFile());
    if (look.kind != PathProbe::Kind::folder || FileItemReader::readHasCustomIcon(url))
        return look;
    const QList<int> indices = FileItem::colorIndices(FileItemReader::tagEntries(url));
    const auto last =
        std::find_if(indices.crbegin(), indices.crend(), [](int index) { return index >= 1; });
    look.tint = last == indices.crend() ? 0 : *last;
    return look;
}

void readInBackground(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (reading().contains(path))
        return;
    reading().insert(path);
    MainThread::relay(BlockingWorkPool::run([url] { return readLook(url); }))
        .then(MainThread::continuationContext(), [path](const Look& look) {
            reading().remove(path);
            Remembered& entry = remembered()[path];
            const bool differs = entry.readAt == 0 || !(entry.look == look);
            entry = {look, QDateTime::currentMSecsSinceEpoch()};
            if (differs)
                emit sharedNotifier().changed();
        });
}

QIcon genericIcon(const QUrl& url, bool isDirectory)
{
    if (isDirectory)
        return QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    // By name only: the content would have to be read.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension);
    const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    return themed.isNull() ? QFileIconProvider().icon(QAbstractFileIconProvider::File) : themed;
}

QIcon iconFor(const QUrl& url, std::optional<bool> knownDirectory)
{
    if (!url.isLocalFile())
        return genericIcon(url, knownDirectory.value_or(true));
    const auto found = remembered().constFind(url.toLocalFile());
    if (found == remembered().cend()
        || QDateTime::currentMSecsSinceEpoch() - found->readAt > kFreshForMs)
        readInBackground(url);
    if (found == remembered().cend())
        return genericIcon(url, knownDirectory.value_or(true));
    const Look& look = found->look;
    if (look.tint > 0) {
        const QImage tinted = FolderTagTint::tintedFolderIcon(look.tint);
        if (!tinted.isNull())
            return QIcon(QPixmap::fromImage(tinted));
    }
    return genericIcon(url, look.kind == PathProbe::Kind::folder
                                || (look.kind != PathProbe::Kind::file
                                    && knownDirectory.value_or(true)));
}

} // namespace

namespace DeckItemIcon {

QIcon forURL(const QUrl& url)
{
    return iconFor(url, std::nullopt);
}

QIcon forURL(const QUrl& url, bool isDirectory)
{
    return iconFor(url, isDirectory);
}

QIcon forResolution(const BookmarkResolution& resolution)
{
    if (resolution.url)
        return forURL(*resolution.url);
    return QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
}

Notifier& notifier()
{
    return sharedNotifier();
}

} // namespace DeckItemIcon
