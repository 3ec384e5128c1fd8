#pragma once

#include "Domain/Models/FileItem.h"
#include "Features/ColumnBrowser/ViewModels/ColumnState.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

// The columns of a column browser, left to right: the first lists the root folder, and each
// further column lists the folder selected in the column before it. Also holds which column has
// keyboard focus, shared by every column. Main thread only.
class ColumnStrip : public QObject {
    Q_OBJECT
public:
    explicit ColumnStrip(QObject* parent = nullptr);

    const QList<ColumnState>& columns() const { return m_columns; }
    int indexOf(const QUuid& id) const;
    const ColumnState* column(const QUuid& id) const;

    const std::optional<QUuid>& focusedColumnID() const { return m_focusedColumnID; }
    void setFocusedColumnID(const std::optional<QUuid>& id);
    // Whether the focus is on one of the current columns.
    bool focusIsInStrip() const;

    // The last column, from the right, that has a selection; none when no column has one.
    std::optional<int> activeColumnIndex() const;

    // The folder the user is working in: the focused column's (else that of the column with the
    // latest standing selection, else the first), or the folder its selection opens in the next
    // column. Empty while there is no column. O(columns).
    QUrl shownFolder() const;

    // A column reports a selected item: the columns to its right go, the item becomes its
    // selection, a folder gets a new column to the right, focus stays in this column, and the
    // item is reported through `onSelectionChange`. Reselecting the same folder still replaces
    // the columns to the right with a fresh one.
    void handleSelection(int index, const FileItem& item);
    // Moves focus to the column at `index`; nothing outside the strip.
    void focusColumn(int index);
    // One fresh column for `url`; reports that nothing is selected.
    void rebuild(const QUrl& url);
    // Writes a column's selected item (the columns themselves stay).
    void setSelectedURL(const QUuid& id, const std::optional<QUrl>& url);
    // Gives the first column focus after the current event when the panel is active and the
    // focus is not already in the strip, checking again before it does.
    void focusRootIfActive(bool panelIsActive);

    std::function<void(const std::optional<FileItem>&)> onSelectionChange;

signals:
    void columnsChanged();
    void focusedColumnIDChanged();

private:
    QList<ColumnState> m_columns;
    std::optional<QUuid> m_focusedColumnID;
};
