#include "Common/Utilities/URLActionConfirmation.h"

#include "Common/Utilities/UnambiguousText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

namespace {

QString lastPathComponent(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return path;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

URLActionConfirmation::URLActionConfirmation(QObject* parent)
    : QObject(parent)
{
}

std::optional<URLAction> URLActionConfirmation::current() const
{
    if (m_pending.isEmpty())
        return std::nullopt;
    return m_pending.first();
}

void URLActionConfirmation::append(const QList<URLAction>& actions)
{
    if (actions.isEmpty())
        return;
    m_pending.append(actions);
    emit pendingChanged();
}

std::optional<URLAction> URLActionConfirmation::allow()
{
    std::optional<URLAction> action = current();
    removeFirst();
    return action;
}

void URLActionConfirmation::cancel()
{
    removeFirst();
}

void URLActionConfirmation::dismissed()
{
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    emit pendingChanged();
}

void URLActionConfirmation::removeFirst()
{
    if (m_pending.isEmpty())
        return;
    m_pending.removeFirst();
    emit pendingChanged();
}

QString URLActionConfirmation::describeURLAction(const URLAction& action)
{
    const QString key = action.kind == URLAction::Kind::open
                            ? QStringLiteral("url_action.confirm.open_message %@")
                            : QStringLiteral("url_action.confirm.bookmark_message %@");
    QStringList names;
    return L10n::format(key, {describeNames(action.urls)});
}

QString URLActionConfirmation::describeNames(const QList<QUrl>& urls)
{
    QStringList names;
    for (const QUrl& url : urls)
        names.append(UnambiguousText::fromBytes(FileNameBytes::fromText(lastPathComponent(url))));
    return joinedNames(names);
}

QString URLActionConfirmation::joinedNames(const QStringList& names)
{
    QString text = names.mid(0, 3).join(QStringLiteral(", "));
    if (names.size() > 3)
        text += L10n::format(QStringLiteral("url_action.confirm.more %lld"),
                             {QString::number(names.size() - 3)});
    return text;
}
