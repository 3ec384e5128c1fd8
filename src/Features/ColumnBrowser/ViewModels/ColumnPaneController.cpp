#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"

#include "Features/ColumnBrowser/ViewModels/ColumnStrip.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include <QCoreApplication>

#include <algorithm>

ColumnPaneController::ColumnPaneController(ColumnStrip& strip, const QUuid& columnID, PanelID panel,
                                           std::shared_ptr<FileSystemRepositoryProtocol> repository,
                                           QObject* parent)
    : QObject(parent)
    , m_strip(&strip)
    , m_columnID(columnID)
    , m_panel(panel)
{
    const ColumnState* column = strip.column(columnID);
    m_model =
        new FileListViewModel(column ? column->directory : QUrl(), std::move(repository), this);
    connect(&strip, &ColumnStrip::focusedColumnIDChanged, this, &ColumnPaneController::followFocus);
}

ColumnPaneController::~ColumnPaneController()
{
    m_model->stopMonitoring();
}

int ColumnPaneController::index() const
{
    return m_strip ? m_strip->indexOf(m_columnID) : -1;
}

bool ColumnPaneController::isFocused() const
{
    return m_strip && m_strip->focusedColumnID() == m_columnID;
}

bool ColumnPaneController::isLastColumn() const
{
    return m_strip && index() >= 0 && index() == m_strip->columns().size() - 1;
}

bool ColumnPaneController::isActiveColumn() const
{
    return m_strip && index() >= 0 && m_strip->activeColumnIndex() == index();
}

const ItemPositions& ColumnPaneController::positions() const
{
    m_positions.setItems(m_model->displayItems());
    return m_positions;
}

void ColumnPaneController::load()
{
    const ColumnState* column = m_strip ? m_strip->column(m_columnID) : nullptr;
    if (!column)
        return;
    m_model->stopMonitoring();
    m_model->setCurrentURL(column->directory);
    QPointer<ColumnPaneController> self = this;
    m_model->reload().then(QCoreApplication::instance(), [self] {
        // The watcher starts only if the model still shows this folder after the delay.
        if (self && self->index() >= 0)
            self->m_model->scheduleMonitoringStart();
    });
}

void ColumnPaneController::focusColumn()
{
    if (m_strip)
        m_strip->setFocusedColumnID(m_columnID);
}

void ColumnPaneController::setSelectedURL(const std::optional<QUrl>& url)
{
    if (m_strip)
        m_strip->setSelectedURL(m_columnID, url);
}

void ColumnPaneController::handleRowClick(const FileItem& item, Qt::KeyboardModifiers modifiers)
{
    if (index() < 0)
        return;
    focusColumn();
    if (modifiers & Qt::ControlModifier) {
        QSet<QUrl> selection = m_model->selectedItemIDs();
        if (!selection.remove(item.url()))
            selection.insert(item.url());
        m_model->setSelectedItemIDs(selection);
        m_selectionAnchor = item.url();
        setSelectedURL(item.url());
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        std::optional<QUrl> anchor = m_selectionAnchor;
        if (!anchor)
            anchor = m_model->anySelectedID();
        if (anchor) {
            selectRange(*anchor, item.url());
            setSelectedURL(item.url());
            return;
        }
    }
    select(item);
    m_selectionAnchor = item.url();
}

void ColumnPaneController::select(const FileItem& item)
{
    const int position = index();
    if (position < 0)
        return;
    m_model->setSelectedItemIDs({item.url()});
    setSelectedURL(item.url());
    focusColumn();
    m_strip->handleSelection(position, item);
}

void ColumnPaneController::selectRange(const QUrl& anchor, const QUrl& target)
{
    const ItemPositions& listed = positions();
    const std::optional<int> from = listed.indexOf(anchor);
    const std::optional<int> to = listed.indexOf(target);
    if (!from || !to) {
        m_model->setSelectedItemIDs({target});
        m_selectionAnchor = target;
        return;
    }
    m_model->setSelectedItemIDs(
        listed.urlsAt(IndexRanges::between(*from, *to, int(listed.items().size()))));
}

bool ColumnPaneController::handleArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_model->renamingItemID() || index() < 0)
        return false;
    const bool extend = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Up:
        moveSelection(false, extend);
        return true;
    case Qt::Key_Down:
        moveSelection(true, extend);
        return true;
    case Qt::Key_Left: {
        const int position = index();
        if (autoSelectOnFocus()) {
            m_model->setSelectedItemIDs({});
            setSelectedURL(std::nullopt);
        }
        m_strip->focusColumn(position - 1);
        return true;
    }
    case Qt::Key_Right: {
        const ColumnState* column = m_strip->column(m_columnID);
        if (column && column->selectedURL) {
            const auto item = m_model->item(*column->selectedURL);
            if (item && item->isDirectory)
                m_strip->focusColumn(index() + 1);
        }
        return true;
    }
    default:
        return false;
    }
}

void ColumnPaneController::moveSelection(bool forward, bool extend)
{
    const int step = forward ? 1 : -1;
    if (extend) {
        if (const auto url = m_model->extendSelection(step)) {
            m_scrollTargetID = url;
            emit scrollTargetRequested(*url);
        }
        return;
    }
    const auto url = m_model->moveSelection(step);
    if (!url)
        return;
    const auto item = m_model->item(*url);
    if (!item)
        return;
    setSelectedURL(*url);
    m_scrollTargetID = url;
    emit scrollTargetRequested(*url);
    if (m_strip && index() >= 0)
        m_strip->handleSelection(index(), *item);
}

QList<int> ColumnPaneController::rowsInBand(double minY, double maxY, double rowHeight,
                                            double topPadding, int count)
{
    QList<int> rows;
    for (int i = 0; i < count; ++i) {
        const double top = topPadding + i * rowHeight;
        if (minY < top + rowHeight && top < maxY)
            rows.append(i);
    }
    return rows;
}

void ColumnPaneController::updateMarquee(QPointF start, QPointF current, double fontSize)
{
    if (index() < 0)
        return;
    const double minX = std::min(start.x(), current.x());
    const double maxX = std::max(start.x(), current.x());
    const double minY = std::min(start.y(), current.y());
    const double maxY = std::max(start.y(), current.y());
    m_marqueeBand = QRectF(minX, minY, maxX - minX, maxY - minY);
    emit marqueeBandChanged();
    focusColumn();
    const QList<FileItem>& items = m_model->displayItems();
    const QList<int> hits =
        rowsInBand(minY, maxY, rowHeight(fontSize), kTopPadding, int(items.size()));
    m_model->setSelectedItemIDs(
        positions().urlsAt(IndexRanges::of(std::vector<int>(hits.cbegin(), hits.cend()))));
    m_selectionAnchor = hits.isEmpty() ? std::nullopt : std::optional(items.at(hits.first()).url());
    setSelectedURL(m_selectionAnchor);
}

void ColumnPaneController::endMarquee()
{
    m_marqueeBand.reset();
    emit marqueeBandChanged();
}

void ColumnPaneController::followFocus()
{
    if (!isFocused() || !autoSelectOnFocus())
        return;
    if (m_model->selectionCount() > 0 || m_model->displayItems().isEmpty())
        return;
    select(m_model->displayItems().first());
}
