/*
 * Opens, closes and resizes the floating progress panel. The decisions belong to the schedule:
 * update() passes the centre to it, and its show, close and refit requests come back as signals
 * handled here. In return the controller tells the schedule when the panel has opened or closed.
 * At most one panel is tracked, through a guarded pointer that turns null when the panel is
 * destroyed.
 */
#include "Features/Transfers/Views/TransferProgressWindowController.h"

#include "Common/UI/AuxiliaryWindowTheme.h"
#include "Common/UI/WindowCloseBridge.h"
#include "Features/Transfers/ViewModels/TransferProgressPanelGeometry.h"
#include "Features/Transfers/Views/TransferProgressPanel.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>

namespace {

// Empty when there is no screen, a case passed on as it is to the geometry functions.
std::optional<QRect> availableScreenArea()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

} // namespace

// The application object must exist before the first call, because it becomes the parent of the
// controller.
TransferProgressWindowController& TransferProgressWindowController::shared()
{
    // Owned by the application object, so it goes with the windows it made.
    static QPointer<TransferProgressWindowController> instance =
        new TransferProgressWindowController(std::chrono::milliseconds(500), qApp);
    return *instance;
}

TransferProgressWindowController::TransferProgressWindowController(
    std::chrono::milliseconds showDelay, QObject* parent)
    : QObject(parent)
    , m_schedule(showDelay)
{
    connect(&m_schedule, &TransferProgressPanelSchedule::showRequested, this,
            &TransferProgressWindowController::showWindow);
    connect(&m_schedule, &TransferProgressPanelSchedule::closeRequested, this,
            &TransferProgressWindowController::closeWindow);
    connect(&m_schedule, &TransferProgressPanelSchedule::refitRequested, this,
            &TransferProgressWindowController::scheduleRefit);
}

TransferProgressWindowController::~TransferProgressWindowController()
{
    // Going with the application object, whose widget state is torn down by then: a widget
    // deleted now crashes, and the process is ending anyway.
    if (!QCoreApplication::closingDown())
        delete m_panel.data();
}

void TransferProgressWindowController::update(TransferCenter* center)
{
    m_schedule.update(center);
}

void TransferProgressWindowController::showWindow(TransferCenter* center)
{
    if (m_panel) {
        m_panel->raise();
        return;
    }
    auto* panel = new TransferProgressPanel(center);
    AuxiliaryWindowTheme::apply(panel, UserDefaults::standard());
    // A provisional size, used to place the panel before its rows are measured; the refit
    // scheduled at the end sets the real height.
    const QSize initial(TransferProgressPanelGeometry::width,
                        TransferProgressPanelGeometry::initialHeight);
    panel->resize(initial);
    if (const auto origin =
            TransferProgressPanelGeometry::topRightOrigin(availableScreenArea(), initial))
        panel->move(*origin);
    // Closed by the user or by the controller alike; the schedule tells the two apart.
    new WindowCloseBridge(panel, [this, panel] {
        m_schedule.panelClosed();
        // The comparison keeps a late close of an old panel from clearing the pointer to a newer
        // one.
        if (m_panel == panel)
            m_panel = nullptr;
        // The callback runs while the panel is closing, so deletion waits for the event loop.
        panel->deleteLater();
    });
    m_panel = panel;
    m_schedule.panelOpened();
    panel->show();
    scheduleRefit();
}

// Closes the panel as the user would, so the bridge callback above does the clearing and the
// deletion in both cases.
void TransferProgressWindowController::closeWindow()
{
    if (m_panel)
        m_panel->close();
}

// Waits one turn of the event loop, so that other handlers of the same change, such as the list's
// rebuild, are done before the height is measured.
void TransferProgressWindowController::scheduleRefit()
{
    QTimer::singleShot(0, this, &TransferProgressWindowController::resizeToContent);
}

void TransferProgressWindowController::resizeToContent()
{
    if (!m_panel)
        return;
    // Applies pending layout changes first, otherwise the height could still reflect the previous
    // rows.
    m_panel->layout()->activate();
    const int limit = TransferProgressPanelGeometry::heightLimit(availableScreenArea());
    const int fitting =
        m_panel->layout()->totalHeightForWidth(TransferProgressPanelGeometry::width);
    // QLayout gives -1 when nothing in it trades width for height; the size hint is used then.
    const int wanted = TransferProgressPanelGeometry::wantedHeight(
        fitting > 0 ? fitting : m_panel->sizeHint().height(), limit);
    if (const auto geometry = TransferProgressPanelGeometry::refitted(m_panel->geometry(), wanted))
        m_panel->setGeometry(*geometry);
}
