#include "Features/Deck/Views/DeckItemIcon.h"

#include "Common/UI/FolderTagTint.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPixmap>

namespace DeckItemIcon {

QIcon forURL(const QUrl& url)
{
    const QImage tinted = FolderTagTint::eligibleTintedIcon(url);
    if (!tinted.isNull())
        return QIcon(QPixmap::fromImage(tinted));
    return QFileIconProvider().icon(QFileInfo(url.toLocalFile()));
}

QIcon forResolution(const BookmarkResolution& resolution)
{
    if (resolution.url)
        return forURL(*resolution.url);
    return QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
}

} // namespace DeckItemIcon
