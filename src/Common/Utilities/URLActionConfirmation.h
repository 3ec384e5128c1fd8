#pragma once

#include "Common/Utilities/URLAction.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The main window's confirmation of "tessaplume:" actions, without the dialog: the dialog is
// shown while `pending()` is not empty and offers only its first action; when the dialog closes,
// after either answer or by dismissal, the remaining actions are dropped. Main thread only.
class URLActionConfirmation : public QObject {
    Q_OBJECT
public:
    explicit URLActionConfirmation(QObject* parent = nullptr);

    const QList<URLAction>& pending() const { return m_pending; }
    // The action the dialog offers, or nothing while no dialog is due.
    std::optional<URLAction> current() const;

    // Appends drained actions in order.
    void append(const QList<URLAction>& actions);

    // "Allow": the offered action, for the caller to run, and it leaves the list.
    std::optional<URLAction> allow();
    // "Cancel": the offered action leaves the list.
    void cancel();
    // The dialog is no longer shown: everything still pending is dropped.
    void dismissed();

    // The dialog's message: "url_action.confirm.open_message %@" or
    // "url_action.confirm.bookmark_message %@" with `describeNames` of the action's URLs.
    static QString describeURLAction(const URLAction& action);
    // The last path components of the first three URLs joined with ", ", followed directly by
    // "url_action.confirm.more %lld" with the number of further URLs when there are more. Names
    // are shown unambiguously (UnambiguousText): a newline in a name never reads as two names.
    static QString describeNames(const QList<QUrl>& urls);

signals:
    void pendingChanged();

private:
    static QString joinedNames(const QStringList& names);
    void removeFirst();

    QList<URLAction> m_pending;
};
