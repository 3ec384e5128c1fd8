/*
 * Builds a read-only table with one row per rebindable command: its title on the left, its
 * recorder on the right. The recorders read and write the settings themselves, so this view keeps
 * no binding state.
 */
#include "Features/Settings/Views/ShortcutsSettingsView.h"

#include "Domain/Support/Localization.h"
#include "Features/Settings/Views/ShortcutRecorderField.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

ShortcutsSettingsView::ShortcutsSettingsView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcuts"));
    auto* column = new QVBoxLayout(this);
    // The row count is fixed here, so it must match the number of actions the loop below walks
    // through.
    auto* table = new QTableWidget(int(shortcutActionCount), 2, this);
    table->setObjectName(QStringLiteral("shortcutTable"));
    table->setMinimumHeight(180);
    table->setHorizontalHeaderLabels(
        {L10n::text("shortcuts.column.action"), L10n::text("shortcuts.column.shortcut")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    int row = 0;
    for (ShortcutAction action : allShortcutActions()) {
        auto* title = new QTableWidgetItem(L10n::text(ShortcutActions::localizationKey(action)));
        table->setItem(row, 0, title);
        table->setCellWidget(row, 1, new ShortcutRecorderField(action, defaults, table));
        ++row;
    }
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measured from the first recorder, so this has to follow the loop that creates it. A hint of
    // 30 pixels gives rows of 36.
    table->verticalHeader()->setDefaultSectionSize(table->cellWidget(0, 1)->sizeHint().height()
                                                   + 6);
    column->addWidget(table, 1);
    auto* footer = new QLabel(L10n::text("shortcuts.footer"), this);
    footer->setWordWrap(true);
    footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(footer);
}

ShortcutRecorderField* ShortcutsSettingsView::field(ShortcutAction action) const
{
    // The search is recursive, which it must be because the recorders sit inside the table.
    return findChild<ShortcutRecorderField*>(rawName(action));
}
