/*
 * Holds one constant record per stored setting and declares the lookups over those records. Code
 * that knows its setting names the variable, such as Setting::terminalApp; code that has just a
 * key string goes through find(), which searches what all() lists. The records are inline
 * variables, so the program has one object per setting however many sources include the header,
 * and its address identifies it. Constructing them calls PackagingDefaults and the two name
 * functions below, so those calls happen during static initialisation. A new setting takes a
 * declaration here and an entry in all().
 */
#pragma once

#include "Domain/Settings/PackagingDefaults.h"
#include "Domain/Settings/SettingDescriptor.h"

#include <QList>

// Every setting the app stores under a fixed key, declared once: the settings window builds its
// rows from these descriptors and every reader goes through them (UserSetting), so a key, its
// default and its range exist in one place only. Constant; any thread.
namespace Setting {

// Declared ahead of the descriptors because the initialiser of startupPaneMode calls it. Taking
// the names from the enumeration keeps the allowed values in step with the modes the code knows.
QStringList paneModeNames();
// Gives terminalApp its choices in the same way, as a list built anew on each call.
QStringList terminalNames();

// The fields are filled by position: key, kind, default, minimum, maximum, choices, label key,
// page. Minimum and maximum have the same type, so the compiler would accept them swapped. For
// kinds other than number the two zeros are fillers. The default has to be one of the choices,
// because a reader falls back to it: a stored "left" reads as "top".
inline const SettingDescriptor pathBarPosition{QStringLiteral("pathBarPosition"),
                                               SettingKind::choice,
                                               QVariant(QStringLiteral("top")),
                                               0.0,
                                               0.0,
                                               {QStringLiteral("top"), QStringLiteral("bottom")},
                                               "settings.path_bar_position.label",
                                               SettingsPage::general};
// The choices come from the enumeration but the default is spelled out, so a change to the raw
// name of that mode has to be repeated here, or the fallback would be a name outside the list.
inline const SettingDescriptor startupPaneMode{QStringLiteral("startupPaneMode"),
                                               SettingKind::choice,
                                               QVariant(QStringLiteral("single")),
                                               0.0,
                                               0.0,
                                               paneModeNames(),
                                               "settings.pane_startup.label",
                                               SettingsPage::general};
// Readers clamp to 9 to 24: a stored 30 reads as 24 and a stored 6 as 9. The default must itself
// lie inside the range. The other font size settings use the same limits.
inline const SettingDescriptor filePanelFontSize{
    QStringLiteral("filePanelFontSize"),   SettingKind::number,  QVariant(13.0), 9.0, 24.0, {},
    "settings.file_panel_font_size.label", SettingsPage::general};
// The key is what a saved value is found under. Renaming it, here or in another descriptor, leaves
// the user's stored value behind and the setting reads as its default again.
inline const SettingDescriptor listNameColumnAutoWidth{
    QStringLiteral("listNameColumnAutoWidth"), SettingKind::flag,    QVariant(true), 0.0, 0.0, {},
    "settings.list_name_auto_width.label",     SettingsPage::general};
// Starts off, unlike the automatic name column width above, so folder sizes appear in the list
// after the user asks for them.
inline const SettingDescriptor showFolderSizesInList{
    QStringLiteral("showFolderSizesInList"), SettingKind::flag,    QVariant(false), 0.0, 0.0, {},
    "settings.show_folder_sizes.label",      SettingsPage::general};
// As with startupPaneMode, the default is a literal beside a generated list and must stay equal to
// one of the raw names. A stored name that is no longer in the enumeration reads as this default,
// so removing an option needs no migration of stored values.
inline const SettingDescriptor terminalApp{QStringLiteral("terminalApp"),
                                           SettingKind::choice,
                                           QVariant(QStringLiteral("terminal")),
                                           0.0,
                                           0.0,
                                           terminalNames(),
                                           "settings.terminal.label",
                                           SettingsPage::general};
// Two names rather than a flag, so the stored value is text and not a Boolean. The default is the
// second choice: the order of the list says nothing about which one is the default.
inline const SettingDescriptor menuBarVisibility{
    QStringLiteral("menuBarVisibility"),
    SettingKind::choice,
    QVariant(QStringLiteral("hidden")),
    0.0,
    0.0,
    {QStringLiteral("shown"), QStringLiteral("hidden")},
    "settings.menu_bar.label",
    SettingsPage::general};
// Network addresses start empty unless packaging set them (PackagingDefaults): with no address
// the app makes no request.
inline const SettingDescriptor checkForUpdatesAutomatically{
    QStringLiteral("checkForUpdatesAutomatically"),
    SettingKind::flag,
    QVariant(PackagingDefaults::checksForUpdates()),
    0.0,
    0.0,
    {},
    "settings.updates.automatic.label",
    SettingsPage::general};
// The default is the packaging value, already trimmed, and is fixed when the descriptor is
// constructed. An address the user enters here does not change the default of
// checkForUpdatesAutomatically, which looks at the packaging feed alone. As free text it carries
// no check of the address's form, so that falls to the code that uses it.
inline const SettingDescriptor updateFeedURL{QStringLiteral("updateFeedURL"),
                                             SettingKind::text,
                                             QVariant(PackagingDefaults::updateFeedURL()),
                                             0.0,
                                             0.0,
                                             {},
                                             "settings.updates.feed_url.label",
                                             SettingsPage::general};
// Independent of the two update settings: packaging can give a manual host without a feed, or a
// feed without a host. PackagingDefaults trims the default, but nothing in this descriptor trims a
// value the user stored.
inline const SettingDescriptor manualHost{QStringLiteral("manualHost"),
                                          SettingKind::text,
                                          QVariant(PackagingDefaults::manualHost()),
                                          0.0,
                                          0.0,
                                          {},
                                          "settings.updates.manual_host.label",
                                          SettingsPage::general};
// The application that opened folders before Tessaplume was made to (FolderHandler).
inline const SettingDescriptor previousFolderHandler{QStringLiteral("previousFolderHandler"),
                                                     SettingKind::text,
                                                     QVariant(QStringLiteral("")),
                                                     0.0,
                                                     0.0,
                                                     {},
                                                     "",
                                                     SettingsPage::none};
// Free text, so the descriptor cannot tell whether the path exists or is a folder; the code that
// opens the tab has to cope with a stored path that has since gone.
inline const SettingDescriptor newTabStartPath{QStringLiteral("newTabStartPath"),
                                               SettingKind::text,
                                               QVariant(QStringLiteral("")),
                                               0.0,
                                               0.0,
                                               {},
                                               "settings.new_tab_start.label",
                                               SettingsPage::general};
// A second text about the new tab start, kept under its own key. Writing or resetting
// newTabStartPath leaves this one as it was, so code that changes one has to consider the other.
inline const SettingDescriptor newTabStartBookmark{QStringLiteral("newTabStartBookmark"),
                                                   SettingKind::text,
                                                   QVariant(QStringLiteral("")),
                                                   0.0,
                                                   0.0,
                                                   {},
                                                   "",
                                                   SettingsPage::general};
// Has the same two names and the same default as sidebarMode near the end of the header, but is a
// separate stored value: this one is edited on the sidebar page, the other belongs to no page.
// Adding a mode means extending both lists.
inline const SettingDescriptor sidebarStartupMode{
    QStringLiteral("sidebarStartupMode"),
    SettingKind::choice,
    QVariant(QStringLiteral("favorites")),
    0.0,
    0.0,
    {QStringLiteral("favorites"), QStringLiteral("tree")},
    "settings.sidebar_startup.label",
    SettingsPage::sidebar};
// Zero is a legal padding, so readers must not take 0 for "not set". Out of range values are
// pulled in: 25 reads as 20 and -3 as 0.
inline const SettingDescriptor sidebarRowPadding{
    QStringLiteral("sidebarRowPadding"),  SettingKind::number,  QVariant(7.0), 0.0, 20.0, {},
    "settings.sidebar_row_padding.label", SettingsPage::sidebar};
// Applies separately from the tree's size below, so the two sidebar modes can differ.
inline const SettingDescriptor sidebarFontSize{
    QStringLiteral("sidebarFontSize"),  SettingKind::number,  QVariant(13.0), 9.0, 24.0, {},
    "settings.sidebar_font_size.label", SettingsPage::sidebar};
// Shares its label key with sidebarRowPadding, so a changed translation alters both rows. The
// stored key and the default differ: 4 here against 7 there, which makes tree rows tighter until
// the user changes them.
inline const SettingDescriptor sidebarTreeRowPadding{
    QStringLiteral("sidebarTreeRowPadding"), SettingKind::number,  QVariant(4.0), 0.0, 20.0, {},
    "settings.sidebar_row_padding.label",    SettingsPage::sidebar};
// Shares label, range and default with sidebarFontSize, but not the stored value: setting one to
// 16 leaves the other at 13.
inline const SettingDescriptor sidebarTreeFontSize{
    QStringLiteral("sidebarTreeFontSize"), SettingKind::number,  QVariant(13.0), 9.0, 24.0, {},
    "settings.sidebar_font_size.label",    SettingsPage::sidebar};
// First of eight flags, one per standard entry, each stored by itself so that hiding one leaves
// the others alone. They start on, so a new profile shows the full set. The label key is also used
// by menuBarShowHome, so both settings rows share one translation.
inline const SettingDescriptor showFavoriteHome{QStringLiteral("showFavoriteHome"),
                                                SettingKind::flag,
                                                QVariant(true),
                                                0.0,
                                                0.0,
                                                {},
                                                "sidebar.home",
                                                SettingsPage::sidebar};
// Shares "sidebar.documents" with menuBarShowDocuments. A shared label does not mean a shared
// value: the entry can be hidden in one place and shown in the other.
inline const SettingDescriptor showFavoriteDocuments{QStringLiteral("showFavoriteDocuments"),
                                                     SettingKind::flag,
                                                     QVariant(true),
                                                     0.0,
                                                     0.0,
                                                     {},
                                                     "sidebar.documents",
                                                     SettingsPage::sidebar};
// The page, not the label, tells this apart from menuBarShowDesktop, which has the same label key;
// code that builds rows must therefore identify a setting by key or address.
inline const SettingDescriptor showFavoriteDesktop{QStringLiteral("showFavoriteDesktop"),
                                                   SettingKind::flag,
                                                   QVariant(true),
                                                   0.0,
                                                   0.0,
                                                   {},
                                                   "sidebar.desktop",
                                                   SettingsPage::sidebar};
// Paired with menuBarShowDownloads by label in the same way, and stored apart from it.
inline const SettingDescriptor showFavoriteDownloads{QStringLiteral("showFavoriteDownloads"),
                                                     SettingKind::flag,
                                                     QVariant(true),
                                                     0.0,
                                                     0.0,
                                                     {},
                                                     "sidebar.downloads",
                                                     SettingsPage::sidebar};
// The flag says whether the entry is wanted, not whether such a folder is there; the descriptor
// holds nothing about the folder itself.
inline const SettingDescriptor showFavoriteApplications{QStringLiteral("showFavoriteApplications"),
                                                        SettingKind::flag,
                                                        QVariant(true),
                                                        0.0,
                                                        0.0,
                                                        {},
                                                        "sidebar.applications",
                                                        SettingsPage::sidebar};
// Movies come before music and pictures in this group, while the menu bar group puts them last.
// all() repeats both orders, so keep them in step when moving an entry.
inline const SettingDescriptor showFavoriteMovies{QStringLiteral("showFavoriteMovies"),
                                                  SettingKind::flag,
                                                  QVariant(true),
                                                  0.0,
                                                  0.0,
                                                  {},
                                                  "sidebar.movies",
                                                  SettingsPage::sidebar};
// Uses the label key of menuBarShowMusic, so rewording the text changes the row on both pages.
inline const SettingDescriptor showFavoriteMusic{QStringLiteral("showFavoriteMusic"),
                                                 SettingKind::flag,
                                                 QVariant(true),
                                                 0.0,
                                                 0.0,
                                                 {},
                                                 "sidebar.music",
                                                 SettingsPage::sidebar};
// Last of the single entry flags; the flags that follow, apart from showLocationTrash, switch
// whole sections.
inline const SettingDescriptor showFavoritePictures{QStringLiteral("showFavoritePictures"),
                                                    SettingKind::flag,
                                                    QVariant(true),
                                                    0.0,
                                                    0.0,
                                                    {},
                                                    "sidebar.pictures",
                                                    SettingsPage::sidebar};
// Governs a section instead of a single entry. Its label key is not shared with the menu bar,
// where menuBarShowWorkspaces has a text of its own.
inline const SettingDescriptor showWorkspacesSection{QStringLiteral("showWorkspacesSection"),
                                                     SettingKind::flag,
                                                     QVariant(true),
                                                     0.0,
                                                     0.0,
                                                     {},
                                                     "sidebar.workspaces",
                                                     SettingsPage::sidebar};
// Separate from showLocationTrash: section off with Trash on is a state that can be stored, and
// the descriptors do not rule it out. The code that builds the sidebar decides what it means.
inline const SettingDescriptor showLocationsSection{QStringLiteral("showLocationsSection"),
                                                    SettingKind::flag,
                                                    QVariant(true),
                                                    0.0,
                                                    0.0,
                                                    {},
                                                    "sidebar.locations",
                                                    SettingsPage::sidebar};
// Concerns one entry, although it stands among the section flags and is stored in the same form.
inline const SettingDescriptor showLocationTrash{QStringLiteral("showLocationTrash"),
                                                 SettingKind::flag,
                                                 QVariant(true),
                                                 0.0,
                                                 0.0,
                                                 {},
                                                 "sidebar.trash",
                                                 SettingsPage::sidebar};
// Starts on, like the other section flags, so a section stays visible until the user hides it.
inline const SettingDescriptor showTagsSection{QStringLiteral("showTagsSection"),
                                               SettingKind::flag,
                                               QVariant(true),
                                               0.0,
                                               0.0,
                                               {},
                                               "sidebar.tags",
                                               SettingsPage::sidebar};
// Ends the sidebar page's settings in all(); a new one for that page belongs before the deck group
// to keep the list in page order.
inline const SettingDescriptor showSmartFoldersSection{QStringLiteral("showSmartFoldersSection"),
                                                       SettingKind::flag,
                                                       QVariant(true),
                                                       0.0,
                                                       0.0,
                                                       {},
                                                       "sidebar.smart_folders",
                                                       SettingsPage::sidebar};
// Opens the deck page's group. The page is called deck in SettingsPage, while the stored keys and
// label keys carry the tessaplume name, so a search for one word does not find the other.
inline const SettingDescriptor tessaplumeVerticalPadding{
    QStringLiteral("tessaplumeVerticalPadding"), SettingKind::number, QVariant(5.0), 0.0, 20.0, {},
    "settings.tessa_plume.vertical_padding",     SettingsPage::deck};
// Has the same 0 to 20 range as the padding but a default one lower, 4 against 5. The two are
// stored apart, so a layout that adds them up can reach 40 per side at the limits.
inline const SettingDescriptor tessaplumeVerticalMargin{
    QStringLiteral("tessaplumeVerticalMargin"), SettingKind::number, QVariant(4.0), 0.0, 20.0, {},
    "settings.tessa_plume.vertical_margin",     SettingsPage::deck};
// Uses the common 9 to 24 limits: a stored 8.5 reads as 9. The kind is a double, so fractions such
// as 13.5 are kept as they are.
inline const SettingDescriptor tessaplumeFontSize{
    QStringLiteral("tessaplumeFontSize"), SettingKind::number, QVariant(13.0), 9.0, 24.0, {},
    "settings.tessa_plume.font_size",     SettingsPage::deck};
// The default is the second name, so picking the first choice as a fallback would switch groups to
// opening on hover. Use defaultValue, not the head of the list.
inline const SettingDescriptor tessaplumeGroupOpenMode{
    QStringLiteral("tessaplumeGroupOpenMode"),
    SettingKind::choice,
    QVariant(QStringLiteral("click")),
    0.0,
    0.0,
    {QStringLiteral("hover"), QStringLiteral("click")},
    "settings.tessa_plume.group_open_mode",
    SettingsPage::deck};
// Independent of menuBarShowRemoteConnections: the deck and the menu bar can show different
// things, and each has its own label text.
inline const SettingDescriptor tessaplumeShowRemoteConnections{
    QStringLiteral("tessaplumeShowRemoteConnections"),
    SettingKind::flag,
    QVariant(true),
    0.0,
    0.0,
    {},
    "settings.tessa_plume.remote_connections.label",
    SettingsPage::deck};
// One flag for the favourites as a whole on the deck; the single entry flags of the sidebar page
// are different settings and are not changed by it.
inline const SettingDescriptor tessaplumeShowFavorites{
    QStringLiteral("tessaplumeShowFavorites"), SettingKind::flag, QVariant(true), 0.0, 0.0, {},
    "settings.tessa_plume.favorites.label",    SettingsPage::deck};
// Has a label key of its own, unlike the sidebar and menu bar home flags, which share
// "sidebar.home".
inline const SettingDescriptor tessaplumeShowHome{
    QStringLiteral("tessaplumeShowHome"), SettingKind::flag, QVariant(true), 0.0, 0.0, {},
    "settings.tessa_plume.home.label",    SettingsPage::deck};
// The flag covers showing the recent folders. Nothing in the descriptor says that turning it off
// clears or stops recording them.
inline const SettingDescriptor tessaplumeShowRecentFolders{
    QStringLiteral("tessaplumeShowRecentFolders"), SettingKind::flag, QVariant(true), 0.0, 0.0, {},
    "settings.tessa_plume.recent_folders.label",   SettingsPage::deck};
// First of the menu bar's entry flags. They mirror the sidebar's favourites one for one and reuse
// their label keys, but have their own stored keys and page, so a change on one page does not
// reach the other.
inline const SettingDescriptor menuBarShowHome{QStringLiteral("menuBarShowHome"),
                                               SettingKind::flag,
                                               QVariant(true),
                                               0.0,
                                               0.0,
                                               {},
                                               "sidebar.home",
                                               SettingsPage::menuBar};
// The label begins with "sidebar." although the row belongs to the menu bar page. Choose a row's
// page from the page field, not from the prefix of its label.
inline const SettingDescriptor menuBarShowDocuments{QStringLiteral("menuBarShowDocuments"),
                                                    SettingKind::flag,
                                                    QVariant(true),
                                                    0.0,
                                                    0.0,
                                                    {},
                                                    "sidebar.documents",
                                                    SettingsPage::menuBar};
// Kept apart from showFavoriteDesktop, so hiding the desktop in the sidebar leaves it in the menu
// bar.
inline const SettingDescriptor menuBarShowDesktop{QStringLiteral("menuBarShowDesktop"),
                                                  SettingKind::flag,
                                                  QVariant(true),
                                                  0.0,
                                                  0.0,
                                                  {},
                                                  "sidebar.desktop",
                                                  SettingsPage::menuBar};
// Starts on like its sidebar counterpart; the two agree until the user changes one.
inline const SettingDescriptor menuBarShowDownloads{QStringLiteral("menuBarShowDownloads"),
                                                    SettingKind::flag,
                                                    QVariant(true),
                                                    0.0,
                                                    0.0,
                                                    {},
                                                    "sidebar.downloads",
                                                    SettingsPage::menuBar};
// Changing the wording of "sidebar.applications" alters this row and that of
// showFavoriteApplications together.
inline const SettingDescriptor menuBarShowApplications{QStringLiteral("menuBarShowApplications"),
                                                       SettingKind::flag,
                                                       QVariant(true),
                                                       0.0,
                                                       0.0,
                                                       {},
                                                       "sidebar.applications",
                                                       SettingsPage::menuBar};
// From here the order differs from the sidebar group: music, pictures, movies instead of movies,
// music, pictures. Code should not pair the two groups by position.
inline const SettingDescriptor menuBarShowMusic{QStringLiteral("menuBarShowMusic"),
                                                SettingKind::flag,
                                                QVariant(true),
                                                0.0,
                                                0.0,
                                                {},
                                                "sidebar.music",
                                                SettingsPage::menuBar};
// To find the sidebar counterpart go by the matching label key, since the positions in the groups
// differ.
inline const SettingDescriptor menuBarShowPictures{QStringLiteral("menuBarShowPictures"),
                                                   SettingKind::flag,
                                                   QVariant(true),
                                                   0.0,
                                                   0.0,
                                                   {},
                                                   "sidebar.pictures",
                                                   SettingsPage::menuBar};
// Last of the eight entry flags; the settings after it concern sections and how a folder is
// opened.
inline const SettingDescriptor menuBarShowMovies{QStringLiteral("menuBarShowMovies"),
                                                 SettingKind::flag,
                                                 QVariant(true),
                                                 0.0,
                                                 0.0,
                                                 {},
                                                 "sidebar.movies",
                                                 SettingsPage::menuBar};
// Forms a pair with the next flag: this one decides whether the workspaces are shown, the next how
// they are laid out.
inline const SettingDescriptor menuBarShowWorkspaces{
    QStringLiteral("menuBarShowWorkspaces"), SettingKind::flag,    QVariant(true), 0.0, 0.0, {},
    "settings.menu_bar.workspaces.label",    SettingsPage::menuBar};
// Starts off while menuBarShowWorkspaces starts on, so by default the workspaces are shown but not
// permanently expanded. The value can be true while the section is hidden, and it then keeps the
// user's choice for later.
inline const SettingDescriptor menuBarWorkspacesAlwaysExpanded{
    QStringLiteral("menuBarWorkspacesAlwaysExpanded"),
    SettingKind::flag,
    QVariant(false),
    0.0,
    0.0,
    {},
    "settings.menu_bar.workspaces.always_expanded.label",
    SettingsPage::menuBar};
// Repeats the workspaces pair for remote connections, with the same defaults: shown here, and not
// always expanded in the next setting.
inline const SettingDescriptor menuBarShowRemoteConnections{
    QStringLiteral("menuBarShowRemoteConnections"),
    SettingKind::flag,
    QVariant(true),
    0.0,
    0.0,
    {},
    "settings.menu_bar.remote_connections.label",
    SettingsPage::menuBar};
// Stored separately from menuBarWorkspacesAlwaysExpanded, so one section can stay open while the
// other does not.
inline const SettingDescriptor menuBarRemoteConnectionsAlwaysExpanded{
    QStringLiteral("menuBarRemoteConnectionsAlwaysExpanded"),
    SettingKind::flag,
    QVariant(false),
    0.0,
    0.0,
    {},
    "settings.menu_bar.remote_connections.always_expanded.label",
    SettingsPage::menuBar};
// Not an alternative to menuBarOpenInNewTab: both are flags and both start on. Four combinations
// can be stored, and the code that opens a folder from the menu bar has to handle each of them.
inline const SettingDescriptor menuBarOpenInFirstPanel{
    QStringLiteral("menuBarOpenInFirstPanel"),
    SettingKind::flag,
    QVariant(true),
    0.0,
    0.0,
    {},
    "settings.menu_bar.navigation.first_panel.label",
    SettingsPage::menuBar};
// With the default of menuBarOpenInFirstPanel, an untouched profile asks for the first panel and a
// new tab at once. Making these two into one choice would lose the states where both are on or
// both are off.
inline const SettingDescriptor menuBarOpenInNewTab{QStringLiteral("menuBarOpenInNewTab"),
                                                   SettingKind::flag,
                                                   QVariant(true),
                                                   0.0,
                                                   0.0,
                                                   {},
                                                   "settings.menu_bar.navigation.new_tab.label",
                                                   SettingsPage::menuBar};
// A colour is stored as text in one of two forms, "system" or six hex digits such as "#3366CC".
// Code that turns it into a colour has to look for the word first, since "system" is not a colour
// code.
inline const SettingDescriptor focusColor{QStringLiteral("focusColor"),
                                          SettingKind::colour,
                                          QVariant(QStringLiteral("system")),
                                          0.0,
                                          0.0,
                                          {},
                                          "settings.focus_color.section",
                                          SettingsPage::appearance};
// Here "system" is one of three listed choices, not the special word of the colour kind. Another
// stored name, such as "sepia", reads as "system".
inline const SettingDescriptor appearanceMode{
    QStringLiteral("appearanceMode"),
    SettingKind::choice,
    QVariant(QStringLiteral("system")),
    0.0,
    0.0,
    {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")},
    "settings.appearance_mode.label",
    SettingsPage::appearance};
// The label key speaks of the toolbar while the stored key speaks of tessaplume, so search for
// both when tracing this setting. It is edited on the appearance page, not on the deck page with
// the sizes and flags.
inline const SettingDescriptor tessaplumeBackgroundColor{
    QStringLiteral("tessaplumeBackgroundColor"),
    SettingKind::colour,
    QVariant(QStringLiteral("system")),
    0.0,
    0.0,
    {},
    "settings.toolbar_bg.section",
    SettingsPage::appearance};
// First of three separate path bar colours, with the item foreground and the fill. Each can be
// left at "system" while the others hold a fixed colour.
inline const SettingDescriptor pathBarBackgroundColor{QStringLiteral("pathBarBackgroundColor"),
                                                      SettingKind::colour,
                                                      QVariant(QStringLiteral("system")),
                                                      0.0,
                                                      0.0,
                                                      {},
                                                      "settings.path_bar_item.bg_subsection",
                                                      SettingsPage::appearance};
// The label key places it in the same path bar item group as the background above, as its
// foreground part.
inline const SettingDescriptor pathBarItemForegroundColor{
    QStringLiteral("pathBarItemForegroundColor"),
    SettingKind::colour,
    QVariant(QStringLiteral("system")),
    0.0,
    0.0,
    {},
    "settings.path_bar_item.fg_subsection",
    SettingsPage::appearance};
// Has a label section of its own, apart from the path bar item's background and foreground, so
// setting either of those does not alter the fill.
inline const SettingDescriptor pathBarFillColor{QStringLiteral("pathBarFillColor"),
                                                SettingKind::colour,
                                                QVariant(QStringLiteral("system")),
                                                0.0,
                                                0.0,
                                                {},
                                                "settings.path_bar_fill.section",
                                                SettingsPage::appearance};
// Can be true together with pathBarMatchesFilePanel, and the descriptors give neither priority.
// The code that picks the path bar's colour has to decide which comes first.
inline const SettingDescriptor pathBarMatchesToolbar{
    QStringLiteral("pathBarMatchesToolbar"), SettingKind::flag,       QVariant(false), 0.0, 0.0, {},
    "settings.path_bar_bg.match_toolbar",    SettingsPage::appearance};
// Starts off, while the matching flags for the right sidebar and the tab bar start on. Do not
// assume one default for the settings that follow the file panel.
inline const SettingDescriptor pathBarMatchesFilePanel{QStringLiteral("pathBarMatchesFilePanel"),
                                                       SettingKind::flag,
                                                       QVariant(false),
                                                       0.0,
                                                       0.0,
                                                       {},
                                                       "settings.path_bar_bg.match_file_panel",
                                                       SettingsPage::appearance};
// Holds the colour without any transparency: the "#RRGGBB" form has no alpha digits, which is why
// the opacity is a setting of its own.
inline const SettingDescriptor menuBarBackgroundColor{QStringLiteral("menuBarBackgroundColor"),
                                                      SettingKind::colour,
                                                      QVariant(QStringLiteral("system")),
                                                      0.0,
                                                      0.0,
                                                      {},
                                                      "settings.menu_bar_color.bg.label",
                                                      SettingsPage::appearance};
// The lower limit is 0.1, not 0, so a stored 0 reads as 0.1 and the background keeps a tenth of
// its opacity. The scale runs to 1.0, so a percentage such as 50 would be clamped to 1.0 and must
// be divided by 100 before it is stored.
inline const SettingDescriptor menuBarBackgroundOpacity{QStringLiteral("menuBarBackgroundOpacity"),
                                                        SettingKind::number,
                                                        QVariant(1.0),
                                                        0.1,
                                                        1.0,
                                                        {},
                                                        "settings.menu_bar_color.opacity",
                                                        SettingsPage::appearance};
// Has no opacity partner; the menu bar's opacity setting is named and labelled for the background.
inline const SettingDescriptor menuBarForegroundColor{QStringLiteral("menuBarForegroundColor"),
                                                      SettingKind::colour,
                                                      QVariant(QStringLiteral("system")),
                                                      0.0,
                                                      0.0,
                                                      {},
                                                      "settings.menu_bar_color.fg.label",
                                                      SettingsPage::appearance};
// Forms a pair with sidebarBackgroundOpacity in the way the menu bar's colour and opacity do.
inline const SettingDescriptor sidebarBackgroundColor{QStringLiteral("sidebarBackgroundColor"),
                                                      SettingKind::colour,
                                                      QVariant(QStringLiteral("system")),
                                                      0.0,
                                                      0.0,
                                                      {},
                                                      "settings.sidebar_color.bg.label",
                                                      SettingsPage::appearance};
// Same limits as the menu bar's opacity, 0.1 to 1.0, but a separate value. The sidebar can be at
// 0.4 while the menu bar stays opaque at 1.0.
inline const SettingDescriptor sidebarBackgroundOpacity{QStringLiteral("sidebarBackgroundOpacity"),
                                                        SettingKind::number,
                                                        QVariant(1.0),
                                                        0.1,
                                                        1.0,
                                                        {},
                                                        "settings.sidebar_color.opacity",
                                                        SettingsPage::appearance};
// Chosen independently of the background, so the descriptors do not prevent a pair that is hard to
// read, such as the same code in both.
inline const SettingDescriptor sidebarForegroundColor{QStringLiteral("sidebarForegroundColor"),
                                                      SettingKind::colour,
                                                      QVariant(QStringLiteral("system")),
                                                      0.0,
                                                      0.0,
                                                      {},
                                                      "settings.sidebar_color.fg.label",
                                                      SettingsPage::appearance};
// Starts off. The sidebar also has an image file name of its own below, and both can be set at the
// same time, so the drawing code has to choose between them.
inline const SettingDescriptor sidebarUseToolbarImage{
    QStringLiteral("sidebarUseToolbarImage"),
    SettingKind::flag,
    QVariant(false),
    0.0,
    0.0,
    {},
    "settings.sidebar_color.use_toolbar_image.label",
    SettingsPage::appearance};
// Separate from toolbarBackgroundImageOpacity, so the shared image can be fainter in the sidebar
// than in the toolbar. The limits differ as well: this one stops at 0.1, the toolbar's goes down
// to 0.
inline const SettingDescriptor sidebarToolbarImageOpacity{
    QStringLiteral("sidebarToolbarImageOpacity"),
    SettingKind::number,
    QVariant(1.0),
    0.1,
    1.0,
    {},
    "settings.sidebar_color.toolbar_image_opacity",
    SettingsPage::appearance};
// The names are stored and compared exactly as written, capitals included: "toolbarratio" is not
// in the list and reads as "sidebarHeight".
inline const SettingDescriptor sidebarImageFit{
    QStringLiteral("sidebarImageFit"),
    SettingKind::choice,
    QVariant(QStringLiteral("sidebarHeight")),
    0.0,
    0.0,
    {QStringLiteral("sidebarHeight"), QStringLiteral("toolbarRatio")},
    "settings.sidebar_color.image_fit.label",
    SettingsPage::appearance};
// Holds a name as free text and nothing about the image itself, so a stored name says neither that
// the file still exists nor that it can be read.
inline const SettingDescriptor sidebarBackgroundImageFilename{
    QStringLiteral("sidebarBackgroundImageFilename"),
    SettingKind::text,
    QVariant(QStringLiteral("")),
    0.0,
    0.0,
    {},
    "settings.sidebar_color.bg_image.label",
    SettingsPage::appearance};
// A fraction from 0 to 1, not pixels: a stored 120 reads as 1.0. The default is the lower end of
// the range, while the toolbar's vertical position starts in the middle.
inline const SettingDescriptor sidebarBackgroundImageHPosition{
    QStringLiteral("sidebarBackgroundImageHPosition"),
    SettingKind::number,
    QVariant(0.0),
    0.0,
    1.0,
    {},
    "settings.sidebar_color.bg_image.h_position",
    SettingsPage::appearance};
// The stored key is separate from the sidebar's image name, so replacing one image leaves the
// other setting as it was.
inline const SettingDescriptor toolbarBackgroundImageFilename{
    QStringLiteral("toolbarBackgroundImageFilename"),
    SettingKind::text,
    QVariant(QStringLiteral("")),
    0.0,
    0.0,
    {},
    "settings.toolbar_bg_image.section",
    SettingsPage::appearance};
// Here the minimum is 0, so the image can be faded out completely while its file name stays
// stored. The sidebar's opacities stop at 0.1 instead.
inline const SettingDescriptor toolbarBackgroundImageOpacity{
    QStringLiteral("toolbarBackgroundImageOpacity"),
    SettingKind::number,
    QVariant(1.0),
    0.0,
    1.0,
    {},
    "settings.toolbar_bg_image.opacity",
    SettingsPage::appearance};
// The default 0.5 is the midpoint of the 0 to 1 range. Like the horizontal position it is
// relative, so the stored value does not depend on the size of the window.
inline const SettingDescriptor toolbarBackgroundImageVPosition{
    QStringLiteral("toolbarBackgroundImageVPosition"),
    SettingKind::number,
    QVariant(0.5),
    0.0,
    1.0,
    {},
    "settings.toolbar_bg_image.v_position",
    SettingsPage::appearance};
// Not the only colour that depends on this area: the tab bar, the right sidebar and the path bar
// each have a flag for matching the file panel, so check those when changing how this value is
// read.
inline const SettingDescriptor filePanelBackgroundColor{QStringLiteral("filePanelBackgroundColor"),
                                                        SettingKind::colour,
                                                        QVariant(QStringLiteral("system")),
                                                        0.0,
                                                        0.0,
                                                        {},
                                                        "settings.file_panel_color.bg.label",
                                                        SettingsPage::appearance};
// A second background colour for the file panel, stored apart from the main one. If one of them is
// fixed and the other left at "system", the two come from different sources and may not suit each
// other.
inline const SettingDescriptor filePanelZebraColor{QStringLiteral("filePanelZebraColor"),
                                                   SettingKind::colour,
                                                   QVariant(QStringLiteral("system")),
                                                   0.0,
                                                   0.0,
                                                   {},
                                                   "settings.file_panel_color.zebra.label",
                                                   SettingsPage::appearance};
// Completes the file panel's three colours; a text colour that works on the background also has to
// work on the zebra colour.
inline const SettingDescriptor filePanelForegroundColor{QStringLiteral("filePanelForegroundColor"),
                                                        SettingKind::colour,
                                                        QVariant(QStringLiteral("system")),
                                                        0.0,
                                                        0.0,
                                                        {},
                                                        "settings.file_panel_color.fg.label",
                                                        SettingsPage::appearance};
// Starts on, unlike pathBarMatchesFilePanel. The right sidebar's own colours have their own keys,
// so switching this flag does not by itself erase a colour the user chose.
inline const SettingDescriptor rightSidebarMatchesFilePanel{
    QStringLiteral("rightSidebarMatchesFilePanel"),
    SettingKind::flag,
    QVariant(true),
    0.0,
    0.0,
    {},
    "settings.right_sidebar_color.match.label",
    SettingsPage::appearance};
// The default "system" is a value in its own right and does not mean "same as the file panel";
// that is what the flag above expresses.
inline const SettingDescriptor rightSidebarBackgroundColor{
    QStringLiteral("rightSidebarBackgroundColor"),
    SettingKind::colour,
    QVariant(QStringLiteral("system")),
    0.0,
    0.0,
    {},
    "settings.right_sidebar_color.bg.label",
    SettingsPage::appearance};
// One matching flag stands beside this colour and the background, and there is no separate flag
// for the text alone.
inline const SettingDescriptor rightSidebarForegroundColor{
    QStringLiteral("rightSidebarForegroundColor"),
    SettingKind::colour,
    QVariant(QStringLiteral("system")),
    0.0,
    0.0,
    {},
    "settings.right_sidebar_color.fg.label",
    SettingsPage::appearance};
// Same arrangement as the right sidebar: one flag that starts on, followed by a background and a
// foreground with keys of their own.
inline const SettingDescriptor tabBarMatchesFilePanel{
    QStringLiteral("tabBarMatchesFilePanel"), SettingKind::flag,       QVariant(true), 0.0, 0.0, {},
    "settings.tab_bar_color.match.label",     SettingsPage::appearance};
// Can hold a fixed colour while tabBarMatchesFilePanel is on; both are stored, so the reader has
// to consult the flag as well as this value.
inline const SettingDescriptor tabBarBackgroundColor{QStringLiteral("tabBarBackgroundColor"),
                                                     SettingKind::colour,
                                                     QVariant(QStringLiteral("system")),
                                                     0.0,
                                                     0.0,
                                                     {},
                                                     "settings.tab_bar_color.bg.label",
                                                     SettingsPage::appearance};
// The active tab's outline has no colour setting here, just the opacity that follows.
inline const SettingDescriptor tabBarForegroundColor{QStringLiteral("tabBarForegroundColor"),
                                                     SettingKind::colour,
                                                     QVariant(QStringLiteral("system")),
                                                     0.0,
                                                     0.0,
                                                     {},
                                                     "settings.tab_bar_color.fg.label",
                                                     SettingsPage::appearance};
// Starts at half strength, 0.5, and may go down to 0, which makes the outline invisible. Code that
// relies on the outline to mark the active tab cannot count on it being seen.
inline const SettingDescriptor tabBarActiveOutlineOpacity{
    QStringLiteral("tabBarActiveOutlineOpacity"),
    SettingKind::number,
    QVariant(0.5),
    0.0,
    1.0,
    {},
    "settings.tab_bar_color.outline.opacity",
    SettingsPage::appearance};
// Concerns the chips, while tessaplumeBackgroundColor has a label about the toolbar background;
// the two are set independently. Like the other colours it is on the appearance page.
inline const SettingDescriptor tessaplumeChipBackgroundColor{
    QStringLiteral("tessaplumeChipBackgroundColor"),
    SettingKind::colour,
    QVariant(QStringLiteral("system")),
    0.0,
    0.0,
    {},
    "settings.tessa_plume.chip_bg.section",
    SettingsPage::appearance};
// Starts at "system" together with the chip background, so changing one alone mixes a fixed colour
// with one that can follow the system.
inline const SettingDescriptor tessaplumeChipForegroundColor{
    QStringLiteral("tessaplumeChipForegroundColor"),
    SettingKind::colour,
    QVariant(QStringLiteral("system")),
    0.0,
    0.0,
    {},
    "settings.tessa_plume.chip_fg.section",
    SettingsPage::appearance};
// Free text, not a choice, because the installed fonts differ between machines and no fixed list
// could hold them. A stored family may be missing on the present system.
inline const SettingDescriptor appFontFamily{QStringLiteral("appFontFamily"),
                                             SettingKind::text,
                                             QVariant(QStringLiteral("")),
                                             0.0,
                                             0.0,
                                             {},
                                             "settings.app_font.family",
                                             SettingsPage::appearance};
// The default is 12, one less than the 13 of the file panel and the sidebar, with the same 9 to 24
// limits. The sizes are absolute, so changing the file panel's size does not scale this one.
inline const SettingDescriptor tabBarFontSize{
    QStringLiteral("tabBarFontSize"), SettingKind::number,     QVariant(12.0), 9.0, 24.0, {},
    "settings.app_font.size.tab_bar", SettingsPage::appearance};
// Equal to the tab bar's default of 12 but stored apart; code that should keep both bars alike has
// to write both keys.
inline const SettingDescriptor pathBarFontSize{
    QStringLiteral("pathBarFontSize"), SettingKind::number,     QVariant(12.0), 9.0, 24.0, {},
    "settings.app_font.size.path_bar", SettingsPage::appearance};
// Starts at 13 like the file panel and the sidebar. It is on the appearance page, while the file
// panel's size is on the general page and the sidebar's on the sidebar page.
inline const SettingDescriptor rightSidebarFontSize{
    QStringLiteral("rightSidebarFontSize"), SettingKind::number,     QVariant(13.0), 9.0, 24.0, {},
    "settings.app_font.size.right_sidebar", SettingsPage::appearance};
// State the app keeps itself, as the page none shows, and so not a row in the settings window. It
// is separate from sidebarStartupMode, which holds the user's preference for starting up; writing
// this key does not overwrite that preference.
inline const SettingDescriptor sidebarMode{QStringLiteral("sidebarMode"),
                                           SettingKind::choice,
                                           QVariant(QStringLiteral("favorites")),
                                           0.0,
                                           0.0,
                                           {QStringLiteral("favorites"), QStringLiteral("tree")},
                                           "",
                                           SettingsPage::none};
// Starts off, so the right sidebar is hidden in a new profile. The width and the selected tab have
// their own keys and can keep their values while it is hidden.
inline const SettingDescriptor showRightSidebar{QStringLiteral("showRightSidebar"),
                                                SettingKind::flag,
                                                QVariant(false),
                                                0.0,
                                                0.0,
                                                {},
                                                "",
                                                SettingsPage::none};
// Limits apply to kept state too: a stored 150 reads as 200 and a stored 900 as 600, so a damaged
// or outdated value cannot make the sidebar vanish or fill the window without bound.
inline const SettingDescriptor rightSidebarWidth{QStringLiteral("rightSidebarWidth"),
                                                 SettingKind::number,
                                                 QVariant(280.0),
                                                 200.0,
                                                 600.0,
                                                 {},
                                                 "",
                                                 SettingsPage::none};
// Declared as text, not as a choice, so there is no list to check a stored tab name against and no
// fallback for an unknown one. The code that selects the tab has to handle a name it does not
// know.
inline const SettingDescriptor rightSidebarSelectedTab{QStringLiteral("rightSidebarSelectedTab"),
                                                       SettingKind::text,
                                                       QVariant(QStringLiteral("info")),
                                                       0.0,
                                                       0.0,
                                                       {},
                                                       "",
                                                       SettingsPage::none};

} // namespace Setting

namespace SettingsRegistry {

// Every descriptor, in the order of the settings window's pages.
const QList<const SettingDescriptor*>& all();
// The descriptor of `key`, or null.
const SettingDescriptor* find(const QString& key);

} // namespace SettingsRegistry
