#include "Features/Tray/Views/WorkspacesMenuGroup.h"

#include "Common/UI/ElidedLabel.h"
#include "Domain/Models/WorkspaceShortcut.h"
#include "Domain/Support/Localization.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TraySection.h"
#include "Features/Tray/Views/TraySymbolLabel.h"

#include <QBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

WorkspacesMenuGroup::WorkspacesMenuGroup(bool alwaysExpanded, Activate onActivate, QWidget* parent)
    : QWidget(parent)
    , m_onActivate(std::move(onActivate))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_section = new TraySection(QStringLiteral("rectangle.3.group"),
                                   L10n::text("menu.workspace"), alwaysExpanded, this);
    layout->addWidget(m_section);
}

void WorkspacesMenuGroup::setWorkspaces(const QList<WorkspaceSnapshot>& workspaces,
                                        const QUuid& activeWorkspaceID)
{
    QList<QWidget*> rows;
    for (const WorkspaceSnapshot& workspace : workspaces)
        rows.append(makeRow(workspace, workspaces, activeWorkspaceID));
    m_section->setRows(rows);
}

void WorkspacesMenuGroup::setAlwaysExpanded(bool alwaysExpanded)
{
    m_section->setAlwaysExpanded(alwaysExpanded);
}

QWidget* WorkspacesMenuGroup::makeRow(const WorkspaceSnapshot& workspace,
                                      const QList<WorkspaceSnapshot>& all,
                                      const QUuid& activeWorkspaceID)
{
    TrayClickableRow* row = TraySection::makeRow();
    row->setObjectName(QStringLiteral("workspaceRow"));
    auto* layout = static_cast<QBoxLayout*>(row->layout());

    auto* check =
        new TraySymbolLabel(QStringLiteral("checkmark"), 11, 13, QStringLiteral("✓"), row);
    check->setObjectName(QStringLiteral("checkmark"));
    // Kept in the layout while hidden, so every name starts at the same place.
    QSizePolicy keep = check->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    check->setSizePolicy(keep);
    check->setVisible(workspace.id == activeWorkspaceID);
    layout->addWidget(check);

    auto* name = new ElidedLabel(workspace.displayName(), row);
    name->setObjectName(QStringLiteral("name"));
    QFont font = name->font();
    font.setPixelSize(13);
    name->setFont(font);
    layout->addWidget(name, 1);

    if (workspace.isDefault) {
        auto* lock =
            new TraySymbolLabel(QStringLiteral("lock.fill"), 9, 0, QStringLiteral("🔒"), row);
        lock->setObjectName(QStringLiteral("lock"));
        layout->addWidget(lock);
    }
    layout->addSpacing(4);
    if (const std::optional<QChar> key = WorkspaceShortcut::key(workspace, all)) {
        // The desktop's own way of writing the key, as the menus show it ("Alt+1").
        const QKeySequence sequence(QKeyCombination(Qt::AltModifier, Qt::Key(key->unicode())));
        auto* hint = new QLabel(sequence.toString(QKeySequence::NativeText), row);
        hint->setObjectName(QStringLiteral("shortcutHint"));
        hint->setTextFormat(Qt::PlainText);
        QFont hintFont = hint->font();
        hintFont.setPixelSize(11);
        hint->setFont(hintFont);
        hint->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(hint);
    }

    const QUuid id = workspace.id;
    connect(row, &TrayClickableRow::clicked, this, [this, id] { m_onActivate(id); });
    return row;
}
