#include "Features/PanelMenu/Views/ContextMenuRenderer.h"

#include "Common/UI/ApplicationIcon.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Support/Localization.h"
#include "Features/PanelMenu/Views/TagSwatchRow.h"

#include <QMenu>
#include <QWidgetAction>

namespace {

QString titleOf(const ContextMenuEntry& entry)
{
    const QString text = entry.titleKey.isEmpty() ? entry.title : L10n::text(entry.titleKey);
    // An "&" in a file or application name must show as itself, not mark a mnemonic.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

QIcon iconOf(const ContextMenuEntry& entry)
{
    if (!entry.icon.isEmpty())
        return ApplicationIcon::of(entry.icon);
    return entry.symbol.isEmpty() ? QIcon() : SymbolIcon::icon(entry.symbol);
}

void fill(QMenu* menu, const QList<ContextMenuEntry>& entries,
          const ContextMenuRenderer::Perform& perform, const UserDefaults& defaults)
{
    for (const ContextMenuEntry& entry : entries) {
        switch (entry.kind) {
        case ContextMenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case ContextMenuEntry::Kind::submenu: {
            QMenu* submenu = menu->addMenu(iconOf(entry), titleOf(entry));
            submenu->menuAction()->setObjectName(entry.titleKey);
            submenu->menuAction()->setEnabled(entry.enabled);
            fill(submenu, entry.children, perform, defaults);
            break;
        }
        case ContextMenuEntry::Kind::tagRow: {
            auto* action = new QWidgetAction(menu);
            action->setObjectName(QStringLiteral("tagRow"));
            action->setEnabled(entry.enabled);
            action->setDefaultWidget(
                new TagSwatchRow(entry.tagsCarriedByAll, [perform, entry](const QString& name) {
                    ContextMenuEntry chosen = entry;
                    chosen.title = name;
                    perform(chosen);
                }));
            menu->addAction(action);
            break;
        }
        case ContextMenuEntry::Kind::heading:
        case ContextMenuEntry::Kind::command: {
            QAction* action = menu->addAction(iconOf(entry), titleOf(entry));
            action->setObjectName(!entry.titleKey.isEmpty()        ? entry.titleKey
                                  : !entry.applicationID.isEmpty() ? entry.applicationID
                                                                   : entry.title);
            action->setEnabled(entry.enabled);
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(*entry.checked);
            }
            if (entry.shortcut) {
                if (const std::optional<QKeySequence> key = KeyShortcutKeys::keyEquivalent(
                        ShortcutStore::current(*entry.shortcut, defaults)))
                    action->setShortcut(*key);
            } else if (!entry.key.isEmpty()) {
                action->setShortcut(entry.key);
            }
            // The key is only shown: the window's own shortcuts carry it out.
            action->setShortcutContext(Qt::WidgetShortcut);
            if (entry.kind == ContextMenuEntry::Kind::command)
                QObject::connect(action, &QAction::triggered, menu,
                                 [perform, entry] { perform(entry); });
            break;
        }
        }
    }
}

} // namespace

namespace ContextMenuRenderer {

QMenu* render(const QList<ContextMenuEntry>& entries, const Perform& perform,
              const UserDefaults& defaults, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(menu, entries, perform, defaults);
    return menu;
}

void refill(QMenu* menu, const QList<ContextMenuEntry>& entries, const Perform& perform,
            const UserDefaults& defaults)
{
    // clear() leaves the submenus, which own their own actions.
    const QList<QMenu*> submenus = menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    menu->clear();
    for (QMenu* submenu : submenus)
        submenu->deleteLater();
    fill(menu, entries, perform, defaults);
    // The entries changed while the menu may be on screen: fit it to them.
    if (menu->isVisible())
        menu->adjustSize();
}

} // namespace ContextMenuRenderer
