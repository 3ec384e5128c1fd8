#include "Features/Transfers/Views/TransferProgressPanel.h"

#include "Domain/Support/Localization.h"
#include "Features/Transfers/ViewModels/TransferProgressPanelGeometry.h"
#include "Features/Transfers/Views/TransferJobListView.h"

#include <QVBoxLayout>

TransferProgressPanel::TransferProgressPanel(TransferCenter* center, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Stays visible while another application is active.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setWindowTitle(L10n::text("transfer.progress_window.title"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the controller sizes the panel; rows beyond its height limit stay out of view.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_list = new TransferJobListView(
        center, {.entrySpacing = 8, .rowSpacing = 4, .margins = QMargins(12, 10, 12, 10)}, this);
    layout->addWidget(m_list, 0, Qt::AlignTop);
    setFixedWidth(TransferProgressPanelGeometry::width);
}
