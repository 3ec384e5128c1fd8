#include "Features/Workspaces/ViewModels/WorkspaceRowRules.h"

#include <QMimeData>

namespace WorkspaceRowRules {

const QString reorderMimeType = QStringLiteral("application/x-tessaplume-workspace-id");

std::optional<QString> renameTarget(const QString& draft, const QString& storedName)
{
    const QString name = draft.trimmed();
    if (name.isEmpty() || name == storedName)
        return std::nullopt;
    return name;
}

QMimeData* reorderMimeData(const QUuid& id)
{
    const QString text = id.toString(QUuid::WithoutBraces).toUpper();
    auto* data = new QMimeData;
    data->setData(reorderMimeType, text.toUtf8());
    data->setText(text);
    return data;
}

std::optional<QUuid> reorderID(const QMimeData* data, bool fromThisProcess)
{
    if (!fromThisProcess || !data || !data->hasFormat(reorderMimeType))
        return std::nullopt;
    const QString text = QString::fromUtf8(data->data(reorderMimeType)).trimmed();
    // The canonical form only: no braces, no other spellings.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace WorkspaceRowRules
