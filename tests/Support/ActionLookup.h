#pragma once

#include <QAction>
#include <QObject>
#include <QString>

namespace TestSupport {

// The action named `name` anywhere under `parent` (a menu bar, a context menu); null when
// `parent` is null or holds none.
inline QAction* childAction(const QObject* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    for (QAction* action : parent->findChildren<QAction*>())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// The action under `parent` that shows `text` as a user reads it, its mnemonic's '&' left out;
// null when `parent` is null or holds none.
inline QAction* shownAction(const QObject* parent, const QString& text)
{
    if (!parent)
        return nullptr;
    for (QAction* action : parent->findChildren<QAction*>())
        if (action->text().remove(u'&') == text)
            return action;
    return nullptr;
}

} // namespace TestSupport
