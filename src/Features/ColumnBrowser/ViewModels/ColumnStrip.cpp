#include "Features/ColumnBrowser/ViewModels/ColumnStrip.h"

#include <QTimer>

ColumnStrip::ColumnStrip(QObject* parent)
    : QObject(parent)
{
}

int ColumnStrip::indexOf(const QUuid& id) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).id == id)
            return i;
    }
    return -1;
}

const ColumnState* ColumnStrip::column(const QUuid& id) const
{
    const int index = indexOf(id);
    return index < 0 ? nullptr : &m_columns.at(index);
}

void ColumnStrip::setFocusedColumnID(const std::optional<QUuid>& id)
{
    if (m_focusedColumnID == id)
        return;
    m_focusedColumnID = id;
    emit focusedColumnIDChanged();
}

bool ColumnStrip::focusIsInStrip() const
{
    return m_focusedColumnID && indexOf(*m_focusedColumnID) >= 0;
}

std::optional<int> ColumnStrip::activeColumnIndex() const
{
    for (int i = int(m_columns.size()) - 1; i >= 0; --i) {
        if (m_columns.at(i).selectedURL)
            return i;
    }
    return std::nullopt;
}

QUrl ColumnStrip::shownFolder() const
{
    if (m_columns.isEmpty())
        return {};
    int index = focusIsInStrip() ? indexOf(*m_focusedColumnID) : activeColumnIndex().value_or(0);
    const ColumnState& column = m_columns.at(index);
    if (index + 1 < m_columns.size() && column.selectedURL == m_columns.at(index + 1).directory)
        ++index;
    return m_columns.at(index).directory;
}

void ColumnStrip::handleSelection(int index, const FileItem& item)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns.resize(index + 1);
    m_columns[index].selectedURL = item.url();
    if (item.isDirectory)
        m_columns.append(ColumnState{QUuid::createUuid(), item.url(), std::nullopt});
    emit columnsChanged();
    setFocusedColumnID(m_columns.at(index).id);
    if (onSelectionChange)
        onSelectionChange(item);
}

void ColumnStrip::focusColumn(int index)
{
    if (index >= 0 && index < m_columns.size())
        setFocusedColumnID(m_columns.at(index).id);
}

void ColumnStrip::rebuild(const QUrl& url)
{
    m_columns = {ColumnState{QUuid::createUuid(), url, std::nullopt}};
    emit columnsChanged();
    if (onSelectionChange)
        onSelectionChange(std::nullopt);
}

void ColumnStrip::setSelectedURL(const QUuid& id, const std::optional<QUrl>& url)
{
    const int index = indexOf(id);
    if (index < 0 || m_columns.at(index).selectedURL == url)
        return;
    m_columns[index].selectedURL = url;
    emit columnsChanged();
}

void ColumnStrip::focusRootIfActive(bool panelIsActive)
{
    if (!panelIsActive || m_columns.isEmpty() || focusIsInStrip())
        return;
    const QUuid root = m_columns.first().id;
    // A focus set by a click or a selection in the meantime wins.
    QTimer::singleShot(0, this, [this, root] {
        if (!focusIsInStrip() && indexOf(root) >= 0)
            setFocusedColumnID(root);
    });
}
