/*
 * Chooses an icon for a location once, at construction, and paints it in the largest centred
 * square the widget allows. The static iconFor() makes that choice without needing a widget.
 */
#include "Common/UI/FavoriteIconView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

const QIcon& applicationsIcon()
{
    // Chosen on the first call and then kept, so a later change of icon theme does not lead to
    // another choice. The names run from specific to general, with the style's folder icon as the
    // last resort.
    static const QIcon icon = [] {
        for (const char* name : {"folder-applications", "applications-other", "folder"}) {
            QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
            if (!themed.isNull())
                return themed;
        }
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    }();
    return icon;
}

} // namespace

FavoriteIconView::FavoriteIconView(std::optional<QUrl> url, QString sfSymbol, double pointSize,
                                   QWidget* parent)
    : QWidget(parent)
    , m_icon(iconFor(url, sfSymbol))
    , m_pointSize(pointSize)
{
}

bool FavoriteIconView::isApplicationsFolder(const std::optional<QUrl>& url)
{
    if (!url || !url->isLocalFile())
        return false;
    // The folder the applications favourite resolves to, so sidebar and deck agree.
    const std::optional<QUrl> folder =
        SidebarFavoriteResolver::systemURL(SidebarFavoriteKind::applications);
    // Cleaning both paths makes "/a/b/" equal "/a/b", but symbolic links are not resolved, so a
    // link to the folder does not match.
    return folder && QDir::cleanPath(url->toLocalFile()) == QDir::cleanPath(folder->toLocalFile());
}

QIcon FavoriteIconView::iconFor(const std::optional<QUrl>& url, const QString& sfSymbol)
{
    return isApplicationsFolder(url) ? applicationsIcon() : SymbolIcon::icon(sfSymbol);
}

QSize FavoriteIconView::sizeHint() const
{
    // Rounded up so that a fractional size is not cut: 12.5 gives 13.
    const int side = int(std::ceil(m_pointSize));
    return {side, side};
}

void FavoriteIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int side = std::min(width(), height());
    // A 40 by 20 widget gives a square of 20 at x = 10, y = 0.
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    m_icon.paint(&painter, square, Qt::AlignCenter);
}
