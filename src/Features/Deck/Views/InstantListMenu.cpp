#include "Features/Deck/Views/InstantListMenu.h"

#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/DirectoryChildEntry.h"
#include "Features/Deck/ViewModels/InstantListSource.h"
#include "Features/Deck/Views/DeckItemIcon.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QMouseEvent>
#include <QPointer>

namespace {

QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

std::unique_ptr<InstantListMenu> InstantListMenu::make(BookmarkItem& item,
                                                       InstantListSource& source, Options options,
                                                       QWidget* parent)
{
    const std::optional<QUrl> folder = source.instantListRootURL(item);
    if (!folder && options.header.isEmpty())
        return nullptr;
    return std::unique_ptr<InstantListMenu>(
        new InstantListMenu(source, std::move(options), folder, parent));
}

InstantListMenu::InstantListMenu(InstantListSource& source, Options options,
                                 std::optional<QUrl> folder, QWidget* parent)
    : QMenu(parent)
    , m_source(source)
    , m_options(std::move(options))
    , m_folder(std::move(folder))
{
    setPalette(appearance(palette(), m_options.background, m_options.foreground));
    fillRoot();
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (m_options.onMenuTracking)
            m_options.onMenuTracking(true);
    });
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (m_options.onMenuTracking)
            m_options.onMenuTracking(false);
    });
}

QPalette InstantListMenu::appearance(const QPalette& base, const std::optional<QColor>& background,
                                     const std::optional<QColor>& foreground)
{
    QPalette result = base;
    if (background && background->isValid()) {
        const QColor rgb = background->toRgb();
        const double luminance = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
        const QColor text = luminance < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            result.setColor(role, *background);
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            result.setColor(role, text);
    }
    if (foreground && foreground->isValid()) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            result.setColor(role, *foreground);
    }
    return result;
}

void InstantListMenu::run(const QPoint& globalPosition)
{
    exec(globalPosition);
}

void InstantListMenu::fillRoot()
{
    for (const InstantListHeaderEntry& entry : std::as_const(m_options.header)) {
        if (entry.isSeparator())
            addSeparator();
        else
            addAction(menuText(entry.title), this, entry.handler);
    }
    if (!m_folder)
        return;
    if (!m_options.header.isEmpty())
        addSeparator();
    fillFolder(*this, *m_folder);
}

bool InstantListMenu::eventFilter(QObject* watched, QEvent* event)
{
    // A menu does not trigger a row that has a submenu; a folder row is chosen on release.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* menu = static_cast<QMenu*>(watched);
        const QAction* action =
            menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (action && action->menu() && action->data().canConvert<QUrl>()) {
            choose(action->data().toUrl(), true);
            return true;
        }
    }
    return QMenu::eventFilter(watched, event);
}

void InstantListMenu::fillFolder(QMenu& menu, const QUrl& folder)
{
    menu.removeEventFilter(this);
    menu.installEventFilter(this);
    // Listed on the blocking-work pool: a folder on a mount that stopped answering leaves the
    // menu saying so instead of stopping the window.
    QAction* checking = menu.addAction(L10n::text("tessaplume.menu.checking"));
    checking->setEnabled(false);
    checking->setObjectName(QStringLiteral("checking"));
    BlockingWorkPool::run([folder] { return DirectoryChildEntry::listing(folder); })
        .then(MainThread::continuationContext(),
              [self = QPointer<InstantListMenu>(this), menu = QPointer<QMenu>(&menu),
               checking = QPointer<QAction>(checking)](
                  const std::optional<QList<DirectoryChildEntry>>& children) {
                  // A level shown again meanwhile was cleared and asked afresh.
                  if (!self || !menu || !checking)
                      return;
                  delete checking;
                  self->fillChildren(*menu, children);
                  if (menu->isVisible())
                      menu->adjustSize();
              });
}

void InstantListMenu::fillChildren(QMenu& menu,
                                   const std::optional<QList<DirectoryChildEntry>>& children)
{
    if (!children || children->isEmpty()) {
        menu.addAction(L10n::text("tessaplume.menu.empty"))->setEnabled(false);
        return;
    }
    for (const DirectoryChildEntry& child : *children) {
        if (!child.isDirectory) {
            menu.addAction(DeckItemIcon::forURL(child.url, false), menuText(child.name), this,
                           [this, child] { choose(child.url, false); });
            continue;
        }
        // A folder opens its submenu on hover and is itself chosen by a click on its row.
        QMenu* submenu =
            menu.addMenu(DeckItemIcon::forURL(child.url, true), menuText(child.name));
        // Submenus are windows of their own, which do not inherit the root's palette.
        submenu->setPalette(palette());
        connect(submenu, &QMenu::aboutToShow, submenu, [this, submenu, url = child.url] {
            submenu->clear();
            fillFolder(*submenu, url);
        });
        submenu->menuAction()->setData(child.url);
    }
}

void InstantListMenu::choose(const QUrl& url, bool isDirectory)
{
    close();
    m_source.openChild(url, isDirectory);
    if (m_options.onActivate)
        m_options.onActivate();
}
