#include "Features/ColumnBrowser/Views/ColumnFileView.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/ViewModels/ColumnStrip.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>

ColumnFileView::ColumnFileView(
    const QUrl& rootURL, PanelID panel, NavigationCoordinator& coordinator, UserDefaults& defaults,
    std::function<void(const QUrl&)> onOpen,
    std::function<void(const std::optional<FileItem>&)> onSelectionChange, QWidget* parent)
    : QWidget(parent)
    , m_rootURL(rootURL)
    , m_panel(panel)
    , m_coordinator(coordinator)
    , m_defaults(defaults)
    , m_onOpen(std::move(onOpen))
{
    m_strip = new ColumnStrip(this);
    m_strip->onSelectionChange = std::move(onSelectionChange);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content = new QWidget(m_scroll);
    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addStretch(1);
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll);

    connect(m_strip, &ColumnStrip::columnsChanged, this, &ColumnFileView::syncPanes);
    connect(m_strip, &ColumnStrip::focusedColumnIDChanged, this, &ColumnFileView::followFocus);
    for (auto changed : {&ColumnStrip::columnsChanged, &ColumnStrip::focusedColumnIDChanged}) {
        connect(m_strip, changed, this, &ColumnFileView::reportShownFolder);
        connect(m_strip, changed, this, &ColumnFileView::commandModelChanged);
    }
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this, [this] {
        if (m_shown)
            focusRootIfActive();
    });
}

ColumnFileView::~ColumnFileView()
{
    // Panes go before the strip they read.
    qDeleteAll(m_panes);
    m_panes.clear();
}

ColumnPane* ColumnFileView::pane(int index) const
{
    if (index < 0 || index >= m_strip->columns().size())
        return nullptr;
    return m_panes.value(m_strip->columns().at(index).id);
}

QUrl ColumnFileView::shownFolder() const
{
    const QUrl folder = m_strip->shownFolder();
    return folder.isEmpty() ? m_rootURL : folder;
}

void ColumnFileView::reportShownFolder()
{
    const QUrl folder = shownFolder();
    if (folder == m_reportedFolder)
        return;
    m_reportedFolder = folder;
    emit shownFolderChanged(folder);
}

ColumnPane* ColumnFileView::keyboardPane() const
{
    const auto& focused = m_strip->focusedColumnID();
    const int index = focused ? m_strip->indexOf(*focused) : -1;
    return pane(index >= 0 ? index : 0);
}

FileListViewModel* ColumnFileView::commandModel() const
{
    int index = 0;
    if (const auto& focused = m_strip->focusedColumnID(); focused && m_strip->indexOf(*focused) >= 0)
        index = m_strip->indexOf(*focused);
    else if (const std::optional<int> active = m_strip->activeColumnIndex())
        index = *active;
    ColumnPane* shown = pane(index);
    return shown ? &shown->controller().model() : nullptr;
}

void ColumnFileView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_strip->rebuild(m_rootURL);
    focusRootIfActive();
}

void ColumnFileView::setRootURL(const QUrl& url)
{
    if (url == m_rootURL)
        return;
    m_rootURL = url;
    if (!m_shown)
        return;
    m_strip->rebuild(url);
    focusRootIfActive();
}

void ColumnFileView::focusRootIfActive()
{
    m_strip->focusRootIfActive(m_coordinator.activePanel() == m_panel);
}

void ColumnFileView::syncPanes()
{
    QHash<QUuid, ColumnPane*> kept;
    for (const ColumnState& column : m_strip->columns()) {
        ColumnPane* pane = m_panes.take(column.id);
        if (!pane) {
            pane =
                new ColumnPane(*m_strip, column.id, m_panel, m_coordinator, m_defaults, m_content);
            pane->setFixedWidth(kColumnWidth);
            connect(pane, &ColumnPane::openRequested, this, [this](const QUrl& url) {
                if (m_onOpen)
                    m_onOpen(url);
            });
            FileListViewModel* paneModel = &pane->controller().model();
            connect(paneModel, &FileListViewModel::errorMessageChanged, this, [this, paneModel] {
                if (!paneModel->errorMessage() || !m_onError)
                    return;
                const QString message = *paneModel->errorMessage();
                paneModel->setErrorMessage(std::nullopt);
                m_onError(message);
            });
            for (auto changed : {&FileListViewModel::selectedItemIDsChanged,
                                 &FileListViewModel::displayItemsChanged})
                connect(paneModel, changed, this, &ColumnFileView::commandModelChanged);
            if (m_onPaneModel)
                m_onPaneModel(*paneModel);
        }
        kept.insert(column.id, pane);
    }
    // Columns that left the strip go with their models; they may be mid-call, so later.
    for (ColumnPane* gone : std::as_const(m_panes)) {
        gone->hide();
        gone->deleteLater();
    }
    m_panes = kept;

    while (QLayoutItem* item = m_row->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && !qobject_cast<ColumnPane*>(widget))
            widget->deleteLater(); // a divider
        delete item;
    }
    for (const ColumnState& column : m_strip->columns()) {
        ColumnPane* pane = m_panes.value(column.id);
        m_row->addWidget(pane);
        pane->show();
        auto* divider = new QFrame(m_content);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setFixedWidth(1);
        divider->setForegroundRole(QPalette::Mid);
        m_row->addWidget(divider);
    }
    m_row->addStretch(1);
    followFocus();
}

void ColumnFileView::followFocus()
{
    const auto& id = m_strip->focusedColumnID();
    if (!id)
        return;
    if (ColumnPane* pane = m_panes.value(*id); pane && !pane->hasFocus() && isVisible())
        pane->setFocus(Qt::OtherFocusReason);
}
