/*
 * Runs a status icon and the popup panel that opens beside it. start() creates the icon and
 * installs an event filter on the application; before it, showPanel() does nothing. The panel is
 * built anew for each showing and discarded on closing, so no widget state carries over. The
 * popover, toggle(), stop() and a hide by the platform all end in closePanel(), which keeps the
 * panel pointers in step.
 */
#include "Features/Tray/Views/TrayController.h"

#include "Common/UI/SymbolIcon.h"
#include "Features/Tray/ViewModels/TrayPanelPlacement.h"
#include "Features/Tray/Views/TrayPopupView.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/LoginItemError.h"
#include "Infrastructure/Platform/LoginItemService.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The artwork installed with the app, else the symbol, else the books emoji drawn as an icon.
QIcon trayIcon(bool dark)
{
    // White artwork goes with a dark palette. fromTheme() returns a null icon when the theme lacks
    // the name, which leads to the next choice.
    const QIcon asset = QIcon::fromTheme(dark ? QStringLiteral("tessaplume-menubar-white")
                                              : QStringLiteral("tessaplume-menubar-black"));
    if (!asset.isNull())
        return asset;
    const QIcon symbol = SymbolIcon::icon(QStringLiteral("books.vertical"));
    if (!symbol.isNull())
        return symbol;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("📚"));
    return QIcon(pixmap);
}

bool paletteIsDark()
{
    // Lightness runs from 0 to 255: a window colour of #1e1e1e has 30 and counts as dark, #ececec
    // has 236 and does not.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

TrayController::TrayController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

TrayController::~TrayController()
{
    // The panel has no parent widget to delete it; with no panel open this deletes null, which
    // does nothing.
    delete m_panel;
}

void TrayController::start()
{
    // A second call would replace the icon and install the filter again.
    if (m_started)
        return;
    m_started = true;
    // Without a system tray the controller still counts as started, so toggle() can open the
    // panel, just without an icon to place it by.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_statusItem = std::make_unique<QSystemTrayIcon>();
        m_statusItem->setToolTip(QStringLiteral("Tessaplume"));
        // A click or a middle click toggles; the context (right) click does nothing.
        connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger
                        || reason == QSystemTrayIcon::MiddleClick)
                        toggle();
                });
    }
    // Comes before show(), so the status item already has an icon when it appears.
    updateIcon();
    qApp->installEventFilter(this);
    if (m_statusItem)
        m_statusItem->show();
}

void TrayController::stop()
{
    closePanel();
    qApp->removeEventFilter(this);
    // The next start() creates a status item without an icon. Were the old value kept,
    // updateIcon() would see no change and leave it blank.
    m_lastAppliedIsDark.reset();
    m_statusItem.reset();
    m_started = false;
}

void TrayController::toggle()
{
    if (m_panel && m_panel->isVisible())
        closePanel();
    else
        showPanel();
}

void TrayController::syncLoginItem(TrayVisibility visibility, LoginItemService& service)
{
    // Registers or unregisters just when the service's state differs from the wish, so repeated
    // calls change nothing more. An AppError is logged and goes no further.
    const bool enabled = service.status() == LoginItemService::Status::enabled;
    try {
        if (visibility == TrayVisibility::shown && !enabled)
            service.registerApp();
        else if (visibility == TrayVisibility::hidden && enabled)
            service.unregisterApp();
    } catch (const AppError& error) {
        AppLog::error(LogCategory::menuBar,
                      QStringLiteral("Login item registration failed: ") + error.description());
    }
}

bool TrayController::eventFilter(QObject* watched, QEvent* event)
{
    // On the application object the filter sees the events of its other objects too, hence the
    // test of `watched`. The zero timer lets this event finish before the palette is read.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        QTimer::singleShot(0, this, &TrayController::updateIcon);
    // A popup hides itself on a click outside it. The cleanup waits for the event loop, since the
    // panel is still handling its Hide here.
    if (watched == m_panel && event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, &TrayController::closePanel);
    return QObject::eventFilter(watched, event);
}

void TrayController::showPanel()
{
    if (!m_started)
        return;
    closePanel();

    auto* panel = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    panel->setObjectName(QStringLiteral("trayPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_popover = new TrayPopupView({m_services.context,
                                        m_services.workspaces,
                                        m_services.defaults,
                                        [this] { closePanel(); },
                                        {},
                                        m_services.openSettingsWindow},
                                       panel);
    layout->addWidget(m_popover);
    panel->adjustSize();
    // A layout that reports no usable size falls back to the default size from panelSize().
    const QSize size = TrayPanelPlacement::panelSize(panel->sizeHint());
    panel->resize(size);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 10, 10);
    // Clips the frameless window to corners of radius 10. The mask does not follow later resizes,
    // so it is made from the final size.
    panel->setMask(QRegion(outline.toFillPolygon().toPolygon()));

    // Some platforms report no geometry for the icon; the panel is then not moved and the window
    // system places it.
    if (m_statusItem && m_statusItem->geometry().isValid()) {
        QList<TrayPanelPlacement::Screen> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append({screen->geometry(), screen->availableGeometry()});
        std::optional<TrayPanelPlacement::Screen> primary;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            primary =
                TrayPanelPlacement::Screen{screen->geometry(), screen->availableGeometry()};
        panel->move(
            TrayPanelPlacement::origin(m_statusItem->geometry(), size, screens, primary));
    }
    // Set before show(), because eventFilter() recognises the panel by comparing with this
    // pointer.
    m_panel = panel;
    panel->installEventFilter(this);
    panel->show();
}

void TrayController::closePanel()
{
    if (!m_panel)
        return;
    QWidget* panel = m_panel;
    // Cleared before hide(), so a nested call returns at the test above. Removing the filter first
    // keeps this hide from queuing another close.
    m_panel = nullptr;
    m_popover = nullptr;
    panel->removeEventFilter(this);
    panel->hide();
    // The close may come from inside the popover's own click handler.
    panel->deleteLater();
}

void TrayController::updateIcon()
{
    const bool dark = paletteIsDark();
    // An empty optional equals neither true nor false, so the first call after a start gets past
    // this test.
    if (m_lastAppliedIsDark == dark)
        return;
    m_lastAppliedIsDark = dark;
    if (m_statusItem)
        m_statusItem->setIcon(trayIcon(dark));
}
