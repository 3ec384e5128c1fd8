#include "Features/MenuBarExtra/Views/MenuBarFolderMenu.h"

#include <QDir>
#include <QFileIconProvider>
#include <QMenu>
#include <QPalette>

namespace {

void applyColors(QMenu* menu, const MenuBarFolderMenu::Colors& colors)
{
    QPalette palette = menu->palette();
    if (colors.background) {
        palette.setColor(QPalette::Window, *colors.background);
        palette.setColor(QPalette::Base, *colors.background);
    }
    if (colors.foreground) {
        palette.setColor(QPalette::WindowText, *colors.foreground);
        palette.setColor(QPalette::Text, *colors.foreground);
        palette.setColor(QPalette::ButtonText, *colors.foreground);
    }
    menu->setPalette(palette);
}

// "&" would be read as a mnemonic marker; names are shown as they are.
QString menuText(const QString& name)
{
    QString text = name;
    return text.replace(u'&', QStringLiteral("&&"));
}

void fill(QMenu* menu, const QString& folderPath, const MenuBarFolderMenu::Pick& onPick,
          const MenuBarFolderMenu::Colors& colors)
{
    static const QFileIconProvider icons;
    const QFileInfoList entries =
        QDir(folderPath)
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                           QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QUrl url = QUrl::fromLocalFile(entry.absoluteFilePath());
        if (!entry.isDir()) {
            QAction* action = menu->addAction(icons.icon(entry), menuText(entry.fileName()));
            QObject::connect(action, &QAction::triggered, menu,
                             [onPick, url] { onPick(url, false); });
            continue;
        }
        QMenu* submenu = menu->addMenu(icons.icon(entry), menuText(entry.fileName()));
        applyColors(submenu, colors);
        // The folder itself is the submenu's first entry, so a folder can be picked too.
        QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                         [submenu, url, path = entry.absoluteFilePath(), onPick, colors] {
                             if (!submenu->isEmpty())
                                 return;
                             QAction* open = submenu->addAction(menuText(QDir(path).dirName()));
                             QObject::connect(open, &QAction::triggered, submenu,
                                              [onPick, url] { onPick(url, true); });
                             submenu->addSeparator();
                             fill(submenu, path, onPick, colors);
                         });
    }
}

} // namespace

namespace MenuBarFolderMenu {

QMenu* build(const QUrl& folder, const Pick& onPick, const Colors& colors, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    applyColors(menu, colors);
    fill(menu, folder.toLocalFile(), onPick, colors);
    return menu;
}

} // namespace MenuBarFolderMenu
