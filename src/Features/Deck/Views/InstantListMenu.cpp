#include "Features/Deck/Views/InstantListMenu.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/DirectoryChildEntry.h"
#include "Features/Deck/ViewModels/InstantListSource.h"
#include "Features/Deck/Views/DeckItemIcon.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

std::unique_ptr<InstantListMenu> InstantListMenu::make(
    BookmarkItem& item, const std::weak_ptr<InstantListSource>& source, Options options,
    QWidget* parent)
{
    const std::shared_ptr<InstantListSource> owner = source.lock();
    if (!owner)
        return nullptr;
    const std::optional<QUrl> folder = owner->instantListRootURL(item);
    if (!folder && options.header.isEmpty())
        return nullptr;
    return std::unique_ptr<InstantListMenu>(
        new InstantListMenu(source, std::move(options), folder, parent));
}

InstantListMenu::InstantListMenu(std::weak_ptr<InstantListSource> source, Options options,
                                 std::optional<QUrl> folder, QWidget* parent)
    : QMenu(parent)
    , m_source(std::move(source))
    , m_options(std::move(options))
    , m_folder(std::move(folder))
{
    setPalette(appearance(palette(), m_options.background, m_options.foreground));
    installEventFilter(this);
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
    std::optional<QColor> text;
    if (background && background->isValid()) {
        const QColor rgb = background->toRgb();
        const double luminance = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
        text = luminance < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            result.setColor(role, *background);
    }
    if (foreground && foreground->isValid())
        text = *foreground;
    if (!text)
        return result;
    QColor dimmed = *text;
    dimmed.setAlphaF(0.5f);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        result.setColor(role, *text);
        result.setColor(QPalette::Disabled, role, dimmed);
    }
    return result;
}

void InstantListMenu::run(const QPoint& globalPosition)
{
    // Until a press, or a move away from here, a release can only end the press that opened the
    // menu (a menu opened from the keyboard sees a press first).
    m_openedAt = globalPosition;
    m_openingPressHeld = true;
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

bool InstantListMenu::endsOpeningPress(const QPoint& globalPosition) const
{
    return m_openingPressHeld
           && (globalPosition - m_openedAt).manhattanLength() < QApplication::startDragDistance();
}

bool InstantListMenu::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_openingPressHeld = false;
        break;
    case QEvent::MouseMove:
        // Dragged away from where the menu opened: the release chooses the row beneath.
        if (!endsOpeningPress(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))
            m_openingPressHeld = false;
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (endsOpeningPress(mouse->globalPosition().toPoint())) {
            m_openingPressHeld = false;
            return true;
        }
        m_openingPressHeld = false;
        // A menu does not trigger a row that has a submenu; a folder row is chosen on release.
        const QAction* action = static_cast<QMenu*>(watched)->actionAt(mouse->position().toPoint());
        if (action && action->menu() && action->data().canConvert<QUrl>()) {
            choose(action->data().toUrl(), true);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMenu::eventFilter(watched, event);
}

void InstantListMenu::fillFolder(QMenu& menu, const QUrl& folder)
{
    // Listed on the blocking-work pool: a folder on a mount that stopped answering leaves the
    // menu saying so instead of stopping the window.
    QAction* checking = menu.addAction(L10n::text("tessaplume.menu.checking"));
    checking->setEnabled(false);
    checking->setObjectName(QStringLiteral("checking"));
    MainThread::relay(
        BlockingWorkPool::run([folder] { return DirectoryChildEntry::listing(folder); }))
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
            menu.addAction(DeckItemIcon::forURL(child.url, false),
                           menuText(FileNameBytes::displayed(child.name)), this,
                           [this, child] { choose(child.url, false); });
            continue;
        }
        // A folder opens its submenu on hover and is itself chosen by a click on its row.
        QMenu* submenu = menu.addMenu(DeckItemIcon::forURL(child.url, true),
                                      menuText(FileNameBytes::displayed(child.name)));
        // Submenus are windows of their own, which do not inherit the root's palette.
        submenu->setPalette(palette());
        submenu->installEventFilter(this);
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
    // The owner may have rebuilt its rows, and destroyed the source, while the menu was open.
    if (const std::shared_ptr<InstantListSource> source = m_source.lock())
        source->openChild(url, isDirectory);
    if (m_options.onActivate)
        m_options.onActivate();
}
