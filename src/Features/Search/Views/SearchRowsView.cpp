/*
 * Keeps the search rows in step with the model. When the search opens or closes, rebuild discards
 * the old rows and, for an active search, creates a bar and a toolbar on the same search state; a
 * folder change is passed on to the existing rows instead. Their callbacks lead back here, to
 * close the search or to open the save sheet.
 */
#include "Features/Search/Views/SearchRowsView.h"

#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Features/Search/ViewModels/SmartFolderPanelActions.h"
#include "Features/Search/Views/SearchBarView.h"
#include "Features/Search/Views/SearchToolbarView.h"
#include "Features/Search/Views/SmartFolderSaveSheet.h"

#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

SearchRowsView::SearchRowsView(FileListViewModel& model, SmartFolderPanelActions& actions,
                               QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(actions)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_model.search(), &PanelSearchState::isActiveChanged, this, &SearchRowsView::rebuild);
    connect(&m_model, &FileListViewModel::currentURLChanged, this, [this] {
        if (m_bar)
            m_bar->setCurrentFolder(m_model.currentURL());
        if (m_toolbar)
            m_toolbar->setCurrentFolder(m_model.currentURL());
    });
    rebuild();
}

void SearchRowsView::rebuild()
{
    // Taking an item out of the layout does not delete its widget, so both are disposed of
    // separately. The widget is hidden first because deleteLater leaves it alive until control
    // returns to the event loop.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared at once, so that a folder change arriving before the deletion does not reach the old
    // rows.
    m_bar = nullptr;
    m_toolbar = nullptr;
    const bool active = m_model.search().isActive();
    setVisible(active);
    if (!active)
        return;
    // Closing can come from a key press inside the bar: the bar goes away on the next turn.
    m_bar = new SearchBarView(
        m_model.search(), m_model.currentURL(), [this] { m_model.closeSearch(); }, this);
    m_toolbar = new SearchToolbarView(
        m_model.search(), m_model.currentURL(), [this] { showSaveSmartFolder(); }, this);
    m_layout->addWidget(m_bar);
    m_layout->addWidget(divider(this));
    m_layout->addWidget(m_toolbar);
    m_layout->addWidget(divider(this));
    if (isVisible())
        m_bar->textField()->setFocus(Qt::OtherFocusReason);
}

void SearchRowsView::showSaveSmartFolder()
{
    if (m_sheet)
        return;
    m_sheet = new SmartFolderSaveSheet(
        m_actions.draftName(), [this](const QString& name) { m_actions.save(name); }, this);
    // Deletion on close resets the QPointer, which lets the guard above admit the next sheet.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}
