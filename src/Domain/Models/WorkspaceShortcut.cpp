#include "Domain/Models/WorkspaceShortcut.h"

#include <QRegularExpression>

namespace WorkspaceShortcut {

namespace {

constexpr QChar defaultKey = u'`';
constexpr qsizetype keyedPositions = 10;

} // namespace

std::optional<QChar> key(const WorkspaceSnapshot& workspace,
                         const QList<WorkspaceSnapshot>& workspaces)
{
    if (workspace.isDefault)
        return defaultKey;
    qsizetype position = 0;
    for (const WorkspaceSnapshot& candidate : workspaces) {
        if (candidate.isDefault)
            continue;
        if (candidate.id == workspace.id) {
            if (position >= keyedPositions)
                return std::nullopt;
            return QChar(u'0' + static_cast<char16_t>((position + 1) % 10));
        }
        ++position;
    }
    return std::nullopt;
}

std::optional<WorkspaceSnapshot> workspace(const QString& key,
                                           const QList<WorkspaceSnapshot>& workspaces)
{
    if (key == QString(defaultKey)) {
        for (const WorkspaceSnapshot& candidate : workspaces) {
            if (candidate.isDefault)
                return candidate;
        }
        return std::nullopt;
    }
    // A decimal integer with an optional sign and nothing else ("+1" and "-0" read, " 1" does
    // not); a number beyond 64 bits does not read either.
    static const QRegularExpression integerPattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integerPattern.match(key).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 digit = key.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    if (digit < 0 || digit > 9)
        return std::nullopt;
    const qsizetype position = digit == 0 ? 9 : digit - 1;
    qsizetype index = 0;
    for (const WorkspaceSnapshot& candidate : workspaces) {
        if (candidate.isDefault)
            continue;
        if (index == position)
            return candidate;
        ++index;
    }
    return std::nullopt;
}

} // namespace WorkspaceShortcut
