#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class ColumnFileView;
class FootprintsStore;
class MainWindow;
class QAction;
class QWidget;
struct CommandContext;

// Keeps the commands of the main window's menu bar and toolbar in step with what they can act
// on: a command that would do nothing now (Paste with an empty clipboard, Close Tab on a panel's
// last tab, Copy with nothing selected) is disabled, and the View menu marks the active tab's
// view mode. Follows the active tab, its selection and history, the clipboard, the undo journals
// and the text focus (while a text field has it, Undo and Redo are the field's). Each change
// re-reads everything: a few dozen actions, O(1) per action. Built once the toolbar exists. Main
// thread only.
class MainWindowCommandStates : public QObject {
    Q_OBJECT
public:
    MainWindowCommandStates(MainWindow& window, FootprintsStore& footprints);

    void refresh();

private:
    void followActiveTab();
    // The active panel's column browser, when it shows one: its focused column's selection is
    // what the commands act on.
    ColumnFileView* activeColumns() const;
    void followColumns();
    // The focused text field's typing and its undo, which its Undo and Redo follow.
    void followFocus(QWidget* focus);
    void readClipboard();
    CommandContext readContext() const;
    // Edit's Undo and Redo, named after the step each would take.
    QString undoTitle(const CommandContext& context) const;
    QString redoTitle(const CommandContext& context) const;
    QList<QAction*> commands() const;

    MainWindow& m_window;
    FootprintsStore& m_footprints;
    // Read when the clipboard changes only: another program's clipboard is a round trip.
    bool m_clipboardHoldsItems = false;
    QList<QMetaObject::Connection> m_tabConnections;
    QPointer<ColumnFileView> m_followedColumns;
    QMetaObject::Connection m_columnsConnection;
    QList<QMetaObject::Connection> m_focusConnections;
};
