/*
 * Builds the General tab and keeps its special rows in step with what they show. Plain settings go
 * through SettingsForm's helpers; the folder handler, tray switch, address fields and start folder
 * have their own write and refresh code. In those, a user action writes to the defaults or the
 * handler, and a refresh then reads the stored state back, so changes made elsewhere show up in
 * the same way. The start folder is a pair of keys, path and bookmark, and each way of changing
 * the path must also keep, replace or drop the bookmark.
 */
#include "Features/Settings/Views/GeneralSettingsView.h"

#include "Common/Utilities/AppRuntime.h"
#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Models/TerminalAppOption.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/Views/FileChooser.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/OpenWith/FolderHandler.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/TerminalLauncher.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

GeneralSettingsView::GeneralSettingsView(UserDefaults& defaults, QWidget* parent)
    : SettingsForm(defaults, parent)
{
    setObjectName(QStringLiteral("general"));
    buildFolderHandlerSection();

    const Section pane = addSection("settings.file_pane.section", "settings.pane_startup.footer");
    Choices layouts;
    // The raw name is what gets stored, so renaming a mode's raw name would leave existing
    // settings without a matching entry.
    for (PaneStartupMode mode : allPaneStartupModes)
        layouts.append({rawName(mode), L10n::text(PaneStartupModes::localizationKey(mode))});
    addChoice(pane, Setting::startupPaneMode, "settings.pane_startup.label", layouts);
    // The Appearance tab has a field for this key as well, with the limits 9 and 24 written out;
    // keep them in agreement with the descriptor's.
    addNumber(pane, Setting::filePanelFontSize, "settings.file_panel_font_size.label",
              Setting::filePanelFontSize.minimum, Setting::filePanelFontSize.maximum);
    addFlag(pane, Setting::listNameColumnAutoWidth);
    addFlag(pane, Setting::showFolderSizesInList)
        ->setToolTip(L10n::text("settings.show_folder_sizes.help"));

    buildStartSection();

    const Section terminal = addSection("settings.terminal.section", "settings.terminal.footer");
    addChoice(
        terminal, Setting::terminalApp, "settings.terminal.label",
        terminalChoices(TerminalLauncher(), UserSetting::text(Setting::terminalApp, defaults)));

    const Section menuBar = addSection("settings.menu_bar.section", "settings.menu_bar.footer");
    // Built by hand because the setting holds the texts "shown" and "hidden" and not a flag.
    auto* tray = new QCheckBox(L10n::text("settings.menu_bar.label"), menuBar.box);
    tray->setObjectName(Setting::menuBarVisibility.key);
    auto showTray = [this, tray] {
        // Without the blocker, setChecked could emit toggled, and a mere refresh would write the
        // setting again. Any text other than "shown" unticks the box.
        const QSignalBlocker block(tray);
        tray->setChecked(UserSetting::text(Setting::menuBarVisibility, this->defaults())
                         == QStringLiteral("shown"));
    };
    showTray();
    connect(&defaults, &UserDefaults::changed, tray, [showTray](const QString& key) {
        if (key == Setting::menuBarVisibility.key)
            showTray();
    });
    connect(tray, &QCheckBox::toggled, this, [this](bool on) {
        UserSetting::set(Setting::menuBarVisibility,
                         on ? QStringLiteral("shown") : QStringLiteral("hidden"), this->defaults());
    });
    addRow(menuBar, tray);
    // Without a tray the switch can show no icon, and the app quits with its last window.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        auto* noTray = new QLabel(L10n::text("settings.menu_bar.no_tray"), menuBar.box);
        noTray->setObjectName(QStringLiteral("noTrayNotice"));
        noTray->setWordWrap(true);
        noTray->setForegroundRole(QPalette::PlaceholderText);
        addRow(menuBar, noTray);
    }

    const Section pathBar =
        addSection("settings.path_bar.section", "settings.path_bar_position.footer");
    addChoice(pathBar, Setting::pathBarPosition, "settings.path_bar_position.label",
              {{QStringLiteral("top"), L10n::text("settings.path_bar_position.top")},
               {QStringLiteral("bottom"), L10n::text("settings.path_bar_position.bottom")}});

    buildUpdatesSection();
}

// Shows which program opens folders, with one button to take over that role and one to give it
// back. The handler object is created before the first refresh, which reads from it.
void GeneralSettingsView::buildFolderHandlerSection()
{
    const Section info = addSection("", "settings.general.open_folders_with_tessaplume.footer");
    m_folderHandler =
        std::make_unique<FolderHandler>(ApplicationCatalog::shared(), defaults(),
                                        QUrl::fromLocalFile(SystemFolderURLs::realHomePath()));
    auto* row = new QWidget(info.box);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    m_folderHandlerState = new QLabel(row);
    m_folderHandlerState->setObjectName(QStringLiteral("folderHandlerState"));
    m_folderHandlerState->setTextFormat(Qt::PlainText);
    m_folderHandlerState->setWordWrap(true);
    line->addWidget(m_folderHandlerState, 1);
    m_makeFolderHandler =
        new QPushButton(L10n::text("settings.general.open_folders_with_tessaplume.label"), row);
    m_makeFolderHandler->setObjectName(QStringLiteral("makeFolderHandler"));
    line->addWidget(m_makeFolderHandler);
    m_undoFolderHandler = new QPushButton(L10n::text("settings.folder_handler.undo"), row);
    m_undoFolderHandler->setObjectName(QStringLiteral("undoFolderHandler"));
    line->addWidget(m_undoFolderHandler);
    addRow(info, row);
    connect(m_makeFolderHandler, &QPushButton::clicked, this, [this] {
        m_folderHandler->makeTessaplume();
        // Read back from the handler and not assumed: if the takeover did not succeed, the row
        // goes on showing the program that is really in charge.
        refreshFolderHandler();
    });
    connect(m_undoFolderHandler, &QPushButton::clicked, this, [this] {
        m_folderHandler->undo();
        refreshFolderHandler();
    });
    // Another program may change the default while the window is open.
    connect(&ApplicationCatalog::shared(), &ApplicationCatalog::changed, this,
            &GeneralSettingsView::refreshFolderHandler);
    refreshFolderHandler();
}

// Exactly one of the two buttons is enabled at a time. With no handler at all, `ours` is false, so
// taking over is offered and undo is not.
void GeneralSettingsView::refreshFolderHandler()
{
    const std::optional<ApplicationRecord> handler = m_folderHandler->current();
    const bool ours = handler && handler->id == FolderHandler::applicationID;
    m_folderHandlerState->setText(
        handler
            ? L10n::format(QStringLiteral("settings.folder_handler.current %@"), {handler->name})
            : L10n::text("settings.folder_handler.none"));
    m_makeFolderHandler->setEnabled(!ours);
    m_undoFolderHandler->setEnabled(ours);
}

// Lists the terminals that can be started, plus the stored one even if it cannot, in the order of
// allTerminalAppOptions. An option counts as startable when the launcher gives a program path for
// it: a path ending in "/foot" yields the program name "foot", an empty path yields an empty name.
SettingsForm::Choices GeneralSettingsView::terminalChoices(const TerminalLauncher& launcher,
                                                           const QString& stored)
{
    Choices choices;
    for (TerminalAppOption option : allTerminalAppOptions) {
        const QString program = QFileInfo(launcher.executable(option)).fileName();
        const bool chosen = rawName(option) == stored;
        // Only what can start here, but never hide the user's own choice.
        if (program.isEmpty() && !chosen)
            continue;
        QString name = option == TerminalAppOption::terminal
                           ? L10n::text("settings.terminal.system")
                       : option == TerminalAppOption::desktop
                           ? L10n::format(QStringLiteral("settings.terminal.desktop %@"), {program})
                           : displayName(option);
        // Only the stored option gets this far without a program; the suffix tells the user why it
        // does not work.
        if (program.isEmpty())
            name += L10n::text("settings.terminal.not_installed");
        choices.append({rawName(option), name});
    }
    return choices;
}

// Accepts an empty text, which is how an address is cleared. Anything else must parse strictly,
// use https, name a host and carry no user name or password. QUrl lowers the case of the scheme,
// so "HTTPS" passes too.
bool GeneralSettingsView::isSecureAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    const QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty()
           && url.userInfo().isEmpty();
}

void GeneralSettingsView::buildUpdatesSection()
{
    const Section updates = addSection("settings.updates.section", "settings.updates.footer");
    QCheckBox* automatic = addFlag(updates, Setting::checkForUpdatesAutomatically);
    // Without a feed the switch could do nothing.
    enableWhile(
        automatic, {&Setting::updateFeedURL},
        [this] { return !UserSetting::text(Setting::updateFeedURL, defaults()).isEmpty(); }, false);
    addAddressField(updates, Setting::updateFeedURL);
    addAddressField(updates, Setting::manualHost);
}

// Adds a labelled address field with a notice underneath that is hidden until an entry is refused.
// `setting` is kept by reference in both handlers, so it must outlive the field.
void GeneralSettingsView::addAddressField(const Section& section, const SettingDescriptor& setting)
{
    auto* row = new QWidget(section.box);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(L10n::text(setting.labelKey), row));
    auto* field = new QLineEdit(row);
    field->setObjectName(setting.key);
    field->setPlaceholderText(QStringLiteral("https://"));
    field->setText(UserSetting::text(setting, defaults()));
    line->addWidget(field, 1);
    column->addLayout(line);
    auto* problem = new QLabel(L10n::text("settings.updates.feed_url.invalid"), row);
    problem->setObjectName(setting.key + QStringLiteral(".problem"));
    problem->setForegroundRole(QPalette::PlaceholderText);
    problem->setVisible(false);
    column->addWidget(problem);
    // Runs on Return or when the field loses the focus, not at each keystroke. A refused text
    // stays in the field for correction, while the setting keeps its last accepted value.
    connect(field, &QLineEdit::editingFinished, this, [this, field, problem, &setting] {
        const QString text = field->text().trimmed();
        const bool accepted = isSecureAddress(text);
        problem->setVisible(!accepted);
        if (accepted)
            UserSetting::set(setting, text, defaults());
    });
    connect(&defaults(), &UserDefaults::changed, field,
            [this, field, problem, &setting](const QString& key) {
                if (key != setting.key)
                    return;
                const QSignalBlocker block(field);
                // A change of the key replaces whatever is in the field, including a refused
                // entry, so the notice has to go with it.
                field->setText(UserSetting::text(setting, defaults()));
                problem->setVisible(false);
            });
    addRow(section, row);
}

// Defined here because destroying the owned FolderHandler needs its full type, which this file
// includes.
GeneralSettingsView::~GeneralSettingsView() = default;

// Gives the fixed entries of the start folder picker: the root, the home folder and five user
// folders. It is worked out anew on each refresh, so no paths or titles are cached between calls.
QList<GeneralSettingsView::BuiltInLocation> GeneralSettingsView::builtInStartLocations()
{
    const QString home = SystemFolderURLs::realHomePath();
    using XdgFolders::UserFolder;
    return {
        {QStringLiteral("/"), L10n::text("settings.new_tab_start.boot_disk")},
        {home, L10n::text("sidebar.home")},
        {XdgFolders::userFolder(UserFolder::documents),
         XdgFolders::userFolderTitle(UserFolder::documents, L10n::text("sidebar.documents"))},
        {XdgFolders::userFolder(UserFolder::desktop),
         XdgFolders::userFolderTitle(UserFolder::desktop, L10n::text("sidebar.desktop"))},
        {XdgFolders::userFolder(UserFolder::pictures),
         XdgFolders::userFolderTitle(UserFolder::pictures, L10n::text("sidebar.pictures"))},
        {XdgFolders::userFolder(UserFolder::videos),
         XdgFolders::userFolderTitle(UserFolder::videos, L10n::text("sidebar.movies"))},
        {XdgFolders::userFolder(UserFolder::music),
         XdgFolders::userFolderTitle(UserFolder::music, L10n::text("sidebar.music"))},
    };
}

// Builds the picker, the choose button and the path row, then connects them to the defaults. The
// widgets come first, as refreshStartSection uses all three members.
void GeneralSettingsView::buildStartSection()
{
    const Section start =
        addSection("settings.new_tab_start.section", "settings.new_tab_start.footer");
    auto* pickerRow = new QWidget(start.box);
    auto* line = new QHBoxLayout(pickerRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(L10n::text("settings.new_tab_start.label"), pickerRow));
    line->addStretch(1);
    m_startPicker = new QComboBox(pickerRow);
    m_startPicker->setObjectName(Setting::newTabStartPath.key);
    line->addWidget(m_startPicker);
    addRow(start, pickerRow);
    // `activated` reports only choices made by the user, so refilling the picker in code never
    // writes the setting.
    connect(m_startPicker, &QComboBox::activated, this, [this](int index) {
        const QString path = m_startPicker->itemData(index).toString();
        // Read before the write below, because that write can lead to refreshStartSection, which
        // empties the picker and makes `index` meaningless.
        const bool storedFolderAgain = m_startPicker->itemData(index, Qt::UserRole + 1).toBool();
        UserSetting::set(Setting::newTabStartPath, path, defaults());
        // The bookmark belongs to the folder picked with Choose…; any other entry drops it.
        if (!storedFolderAgain)
            defaults().remove(Setting::newTabStartBookmark.key);
    });

    auto* chooseRow = new QWidget(start.box);
    auto* chooseLine = new QHBoxLayout(chooseRow);
    chooseLine->setContentsMargins(0, 0, 0, 0);
    chooseLine->addStretch(1);
    auto* choose = new QPushButton(QIcon::fromTheme(QStringLiteral("folder-new")),
                                   L10n::text("settings.new_tab_start.choose"), chooseRow);
    chooseLine->addWidget(choose);
    choose->setObjectName(QStringLiteral("chooseStartFolder"));
    connect(choose, &QPushButton::clicked, this, [this] {
        FileChooserRequest request;
        request.pick = FileChooserRequest::Pick::folder;
        request.title = L10n::text("common.choose");
        request.startFolder = SystemFolderURLs::realHome();
        if (const std::optional<QUrl> folder = FileChooser::chooseOne(this, request))
            chooseStartFolder(FileNameBytes::localPath(*folder));
    });
    addRow(start, chooseRow);

    m_startPathRow = new QWidget(start.box);
    auto* pathLine = new QHBoxLayout(m_startPathRow);
    pathLine->setContentsMargins(0, 0, 0, 0);
    m_startPathLabel = new QLabel(m_startPathRow);
    m_startPathLabel->setTextFormat(Qt::PlainText);
    m_startPathLabel->setForegroundRole(QPalette::PlaceholderText);
    pathLine->addWidget(m_startPathLabel, 1);
    auto* clear = new QToolButton(m_startPathRow);
    clear->setObjectName(QStringLiteral("clearStartFolder"));
    clear->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    clear->setText(QStringLiteral("×"));
    clear->setToolTip(L10n::text("settings.new_tab_start.clear"));
    connect(clear, &QToolButton::clicked, this, &GeneralSettingsView::clearStartFolder);
    pathLine->addWidget(clear);
    addRow(start, m_startPathRow);

    refreshStartSection();
    connect(&defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == Setting::newTabStartPath.key)
            refreshStartSection();
    });
    // Favourites added, renamed or removed while the window is open.
    if (ModelContext* context = AppRuntime::modelContext())
        connect(context, &ModelContext::saved, this, &GeneralSettingsView::refreshStartSection);
}

// Rebuilds the picker from scratch: first the entry with an empty path, then the fixed places, the
// custom favourites and, if none of these covers it, the stored folder. Paths are compared as
// exact strings, so a trailing slash makes a different folder.
void GeneralSettingsView::refreshStartSection()
{
    const QString stored = UserSetting::text(Setting::newTabStartPath, defaults());
    // Keeps the picker silent until the method ends, as clearing and refilling would otherwise
    // announce passing selections.
    const QSignalBlocker block(m_startPicker);
    m_startPicker->clear();
    m_startPicker->addItem(L10n::text("settings.new_tab_start.follow"), QString());
    m_startPicker->insertSeparator(m_startPicker->count());
    bool listed = false;
    for (const BuiltInLocation& location : builtInStartLocations()) {
        m_startPicker->addItem(location.displayName, location.path);
        listed = listed || location.path == stored;
    }
    // The user's own sidebar favourites; a stored path that is any favourite's needs no entry.
    const QList<SidebarFavorite*> favorites = sidebarFavorites();
    bool customs = false;
    for (const SidebarFavorite* favorite : favorites) {
        listed = listed || favorite->pathString() == stored;
        if (favorite->kind() != SidebarFavoriteKind::custom)
            continue;
        // Puts one separator before the first custom favourite, and none when there are no custom
        // ones.
        if (!customs)
            m_startPicker->insertSeparator(m_startPicker->count());
        customs = true;
        // A favourite without a name of its own shows the last part of its path: "/data/Photos"
        // appears as "Photos".
        const QString name = favorite->displayName().isEmpty()
                                 ? QFileInfo(favorite->pathString()).fileName()
                                 : favorite->displayName();
        m_startPicker->addItem(FileNameBytes::displayed(name), favorite->pathString());
    }
    if (!stored.isEmpty() && !listed) {
        m_startPicker->insertSeparator(m_startPicker->count());
        m_startPicker->addItem(FileNameBytes::displayed(QFileInfo(stored).fileName()), stored);
        // Picking the stored folder again keeps its bookmark.
        m_startPicker->setItemData(m_startPicker->count() - 1, true, Qt::UserRole + 1);
    }
    // The first entry with the path is selected, so a fixed place wins over a favourite of the
    // same folder. An empty stored path finds the entry at index 0.
    m_startPicker->setCurrentIndex(m_startPicker->findData(stored));
    m_startPathRow->setVisible(!stored.isEmpty());
    QString shown = stored;
    const QString home = QDir::homePath();
    // The slash keeps a sibling folder from matching. With the home "/home/me", the path
    // "/home/me/Work" becomes "~/Work", while "/home/me2" stays whole.
    if (shown == home || shown.startsWith(home + u'/'))
        shown = u'~' + shown.mid(home.size());
    m_startPathLabel->setText(FileNameBytes::displayed(shown));
}

// A missing context or a failed fetch gives an empty list, so the picker still offers its fixed
// places and the stored folder.
QList<SidebarFavorite*> GeneralSettingsView::sidebarFavorites() const
{
    ModelContext* context = AppRuntime::modelContext();
    if (!context)
        return {};
    try {
        return context->fetch<SidebarFavorite>();
    } catch (const AppError&) {
        return {};
    }
}

// Stores the path and a bookmark for the same folder. If no bookmark can be made, the old one is
// removed, since it would belong to the folder chosen before.
void GeneralSettingsView::chooseStartFolder(const QString& path)
{
    UserSetting::set(Setting::newTabStartPath, path, defaults());
    if (std::optional<QByteArray> bookmark =
            ItemReference::createPreferringScope(QUrl::fromLocalFile(path)))
        defaults().setData(Setting::newTabStartBookmark.key, *bookmark);
    else
        defaults().remove(Setting::newTabStartBookmark.key);
}

// Clears both keys together. The empty path brings the picker back to its first entry and hides
// the path row.
void GeneralSettingsView::clearStartFolder()
{
    UserSetting::set(Setting::newTabStartPath, QString(), defaults());
    defaults().remove(Setting::newTabStartBookmark.key);
}
