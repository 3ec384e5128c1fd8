#pragma once

#include <QObject>
#include <QPointer>

#include <QAbstractItemView>
class QWidget;

// Keeps the active panel's table focused: clicks on empty space, buttons or dividers would
// otherwise leave focus elsewhere and the table's keys would stop working. Never takes focus from
// a text editor or from another item view. Main thread only.
class TableFirstResponderBridge : public QObject {
    Q_OBJECT
public:
    explicit TableFirstResponderBridge(QObject* parent = nullptr);

    QAbstractItemView* tableView() const { return m_tableView; }
    void setTableView(QAbstractItemView* table);

    // Written by the owner: true while its panel is the active one.
    bool shouldEnforceFocus() const { return m_shouldEnforceFocus; }
    void setShouldEnforceFocus(bool enforce) { m_shouldEnforceFocus = enforce; }

    // Gives up focus when the table holds it; otherwise nothing.
    void resignFocus();
    // Starts watching focus changes of the table's window, once; until then focus moves only
    // through the owner's explicit calls.
    void observeWindowIfNeeded();

private:
    void enforceFocusIfNeeded();

    QPointer<QAbstractItemView> m_tableView;
    bool m_shouldEnforceFocus = false;
    bool m_observing = false;
    QPointer<QWidget> m_lastCheckedResponder;
    bool m_hasLastChecked = false;
};
