/*
 * Fills the tab section by section with the row helpers of SettingsForm, each row tied to a
 * setting descriptor. Rows that make sense only in some states get a predicate through
 * enableWhile, together with the keys that the predicate reads; keep the two in step when a
 * condition changes. Image rows are more than plain controls: a picked file goes into a
 * BackgroundImageStore first, then its stored name goes into the setting, and the change signal
 * redraws the row. The sidebar's own picture and the borrowed toolbar picture share three keys,
 * and showEvent settles a conflict between them before the tab appears.
 */
#include "Features/Settings/Views/AppearanceSettingsView.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/Views/FileChooser.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the one factory shared by all instances of the view. A function-local static is built on
// first use, so the factory can be set at any point of start-up without depending on the order of
// global initialisation.
AppearanceSettingsView::ThemeSectionFactory& themeSectionFactory()
{
    static AppearanceSettingsView::ThemeSectionFactory factory;
    return factory;
}

using Symbol = ColorSwatchButton::Symbol;
using Face = ColorSwatchButton::Face;

} // namespace

// Must run before a view is constructed: the constructor reads the factory once, and a view that
// already exists does not gain or lose its theme section.
void AppearanceSettingsView::setThemeSectionFactory(ThemeSectionFactory factory)
{
    themeSectionFactory() = std::move(factory);
}

// Adds the sections in the order in which they appear on the tab. The parameter `defaults` hides
// the method of the same name here, which is why the lambdas that run later reach it as
// this->defaults().
AppearanceSettingsView::AppearanceSettingsView(UserDefaults& defaults, QWidget* parent)
    : SettingsForm(defaults, parent)
{
    setObjectName(QStringLiteral("appearance"));
    if (themeSectionFactory()) {
        const Section themes = addSection("settings.theme.section", "settings.theme.footer");
        // The first pair of parentheses fetches the stored factory, the second calls it with the
        // section's box as the parent.
        addRow(themes, themeSectionFactory()(themes.box));
    }

    const Section mode =
        addSection("settings.appearance_mode.section", "settings.appearance_mode.footer");
    addChoice(mode, Setting::appearanceMode, "settings.appearance_mode.label",
              {{QStringLiteral("system"), L10n::text("settings.appearance_mode.system")},
               {QStringLiteral("light"), L10n::text("settings.appearance_mode.light")},
               {QStringLiteral("dark"), L10n::text("settings.appearance_mode.dark")}});

    const Section focus = addSection("settings.focus_color.section", "settings.focus_color.footer");
    addColour(focus, Setting::focusColor, Face::focus);

    const Section toolbar = addSection("settings.toolbar_bg.section", "settings.toolbar_bg.footer");
    addColour(toolbar, Setting::tessaplumeBackgroundColor);

    const Section toolbarImage =
        addSection("settings.toolbar_bg_image.section", "settings.toolbar_bg_image.footer");
    imageRow(toolbarImage, Setting::toolbarBackgroundImageFilename, BackgroundImageStore::toolbar(),
             "settings.toolbar_bg_image.no_image", "settings.toolbar_bg_image.choose",
             "settings.toolbar_bg_image.change", "settings.toolbar_bg_image.remove",
             "Toolbar bg image install failed: ");
    // An empty file name means that no picture is set, so opacity and vertical position have
    // nothing to act on. Both sliders below share this predicate.
    auto toolbarImageSet = [this] {
        return !UserSetting::text(Setting::toolbarBackgroundImageFilename, this->defaults())
                    .isEmpty();
    };
    for (const auto& [setting, label] :
         {std::pair{&Setting::toolbarBackgroundImageOpacity, "settings.toolbar_bg_image.opacity"},
          std::pair{&Setting::toolbarBackgroundImageVPosition,
                    "settings.toolbar_bg_image.v_position"}}) {
        enableWhile(addSlider(toolbarImage, *setting, label, 0, 1, 80),
                    {&Setting::toolbarBackgroundImageFilename}, toolbarImageSet, true);
    }

    const Section chips =
        addSection("settings.tessa_plume_items.section", "settings.tessa_plume_items.footer");
    addSubheading(chips, "settings.tessa_plume.chip_bg.section");
    addColour(chips, Setting::tessaplumeChipBackgroundColor);
    addSubheading(chips, "settings.tessa_plume.chip_fg.section");
    addColour(chips, Setting::tessaplumeChipForegroundColor);

    buildSidebarSection();

    const Section filePanel =
        addSection("settings.file_panel_color.section", "settings.file_panel_color.footer");
    addSubheading(filePanel, "settings.file_panel_color.bg.label");
    addColour(filePanel, Setting::filePanelBackgroundColor);
    addSubheading(filePanel, "settings.file_panel_color.zebra.label");
    addColour(filePanel, Setting::filePanelZebraColor);
    addSubheading(filePanel, "settings.file_panel_color.fg.label");
    addColour(filePanel, Setting::filePanelForegroundColor);

    // The right sidebar and the tab bars follow the file panel while their switch is on.
    struct Follower {
        const char* header;
        const char* footer;
        const SettingDescriptor& match;
        const SettingDescriptor& background;
        const SettingDescriptor& foreground;
    };
    // Two sections of the same shape, built from one table. While the match switch is on, the
    // section's own background and foreground rows do not apply, as the file panel's colours are
    // followed instead.
    for (const Follower& follower :
         {Follower{"settings.right_sidebar_color.section", "settings.right_sidebar_color.footer",
                   Setting::rightSidebarMatchesFilePanel, Setting::rightSidebarBackgroundColor,
                   Setting::rightSidebarForegroundColor},
          Follower{"settings.tab_bar_color.section", "settings.tab_bar_color.footer",
                   Setting::tabBarMatchesFilePanel, Setting::tabBarBackgroundColor,
                   Setting::tabBarForegroundColor}}) {
        const Section section = addSection(follower.header, follower.footer);
        addFlag(section, follower.match);
        // The predicate outlives the loop, so it keeps a pointer to the descriptor itself and not
        // a reference to the table entry, which is gone once the loop ends.
        const SettingDescriptor* match = &follower.match;
        auto ownColours = [this, match] { return !UserSetting::flag(*match, this->defaults()); };
        addSubheading(section, follower.background.labelKey);
        enableWhile(addColour(section, follower.background), {match}, ownColours, true);
        addSubheading(section, follower.foreground.labelKey);
        enableWhile(addColour(section, follower.foreground), {match}, ownColours, true);
        // Descriptors are compared by address, which works because the table refers to the Setting
        // objects and holds no copies. Only the tab bar section gets the outline slider.
        if (match == &Setting::tabBarMatchesFilePanel) {
            addSubheading(section, "settings.tab_bar_color.outline.label");
            addSlider(section, Setting::tabBarActiveOutlineOpacity,
                      "settings.tab_bar_color.outline.opacity", 0, 1);
        }
    }

    const Section menuBar =
        addSection("settings.menu_bar_color.section", "settings.menu_bar_color.footer");
    addSubheading(menuBar, "settings.menu_bar_color.bg.label");
    addColour(menuBar, Setting::menuBarBackgroundColor);
    // The range starts at 0.1 and not at 0, so the slider cannot make the background vanish
    // completely.
    addSlider(menuBar, Setting::menuBarBackgroundOpacity, "settings.menu_bar_color.opacity", 0.1,
              1);
    addSubheading(menuBar, "settings.menu_bar_color.fg.label");
    addColour(menuBar, Setting::menuBarForegroundColor);

    const Section pathItems =
        addSection("settings.path_bar_item.section", "settings.path_bar_item.footer");
    addSubheading(pathItems, "settings.path_bar_item.bg_subsection");
    addColour(pathItems, Setting::pathBarBackgroundColor);
    addSubheading(pathItems, "settings.path_bar_item.fg_subsection");
    addColour(pathItems, Setting::pathBarItemForegroundColor, Face::placeholder,
              Symbol::textFormat);

    const Section pathFill =
        addSection("settings.path_bar_fill.section", "settings.path_bar_fill.footer");
    // The two "match" switches exclude each other: turning one on turns the other off.
    QCheckBox* matchToolbar = addFlag(pathFill, Setting::pathBarMatchesToolbar);
    QCheckBox* matchPanel = addFlag(pathFill, Setting::pathBarMatchesFilePanel);
    // Only switching on writes the other key. If switching off wrote as well, clearing one switch
    // would set off another write and both could never be off together, which is the state in
    // which the path bar has its own fill colour.
    connect(matchToolbar, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            UserSetting::set(Setting::pathBarMatchesFilePanel, false, this->defaults());
    });
    connect(matchPanel, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            UserSetting::set(Setting::pathBarMatchesToolbar, false, this->defaults());
    });
    // The own colour counts only when both switches are off, so the predicate reads both keys and
    // both are listed.
    enableWhile(
        addColour(pathFill, Setting::pathBarFillColor),
        {&Setting::pathBarMatchesToolbar, &Setting::pathBarMatchesFilePanel},
        [this] {
            return !UserSetting::flag(Setting::pathBarMatchesToolbar, this->defaults())
                   && !UserSetting::flag(Setting::pathBarMatchesFilePanel, this->defaults());
        },
        true);

    buildFontSection();
}

// Decides which picture controls apply from three facts: an own picture is set, the toolbar
// picture is borrowed, and a toolbar picture exists. With only a toolbar picture, the image row
// and the borrow switch apply. Once it is borrowed, the image row drops out, and the switch, the
// fit choice and the opacity slider apply. With an own picture and no borrowing, the image row,
// the horizontal position and the opacity slider apply.
void AppearanceSettingsView::buildSidebarSection()
{
    const Section sidebar =
        addSection("settings.sidebar_color.section", "settings.sidebar_color.footer");
    // The lambdas below capture the object behind this reference, so they stay valid after this
    // method returns, for as long as the UserDefaults object lives.
    UserDefaults& settings = defaults();
    auto own = [&settings] {
        return !UserSetting::text(Setting::sidebarBackgroundImageFilename, settings).isEmpty();
    };
    auto borrowed = [&settings] {
        return UserSetting::flag(Setting::sidebarUseToolbarImage, settings);
    };
    auto toolbarImage = [&settings] {
        return !UserSetting::text(Setting::toolbarBackgroundImageFilename, settings).isEmpty();
    };
    // All the keys the three predicates read between them. Each picture control passes the whole
    // list, even where its own condition needs only one or two of the keys.
    const QList<const SettingDescriptor*> imageKeys{&Setting::sidebarBackgroundImageFilename,
                                                    &Setting::sidebarUseToolbarImage,
                                                    &Setting::toolbarBackgroundImageFilename};

    addSubheading(sidebar, "settings.sidebar_color.bg.label");
    addColour(sidebar, Setting::sidebarBackgroundColor);
    // Opacity applies only to a chosen colour; the stored text "system" means that no colour of
    // its own is set.
    enableWhile(
        addSlider(sidebar, Setting::sidebarBackgroundOpacity, "settings.sidebar_color.opacity", 0.1,
                  1),
        {&Setting::sidebarBackgroundColor},
        [&settings] {
            return UserSetting::text(Setting::sidebarBackgroundColor, settings)
                   != QStringLiteral("system");
        },
        true);
    addSubheading(sidebar, "settings.sidebar_color.fg.label");
    addColour(sidebar, Setting::sidebarForegroundColor);
    addSubheading(sidebar, "settings.sidebar_color.bg_image.label");
    enableWhile(
        imageRow(sidebar, Setting::sidebarBackgroundImageFilename, BackgroundImageStore::sidebar(),
                 "settings.sidebar_color.bg_image.no_image",
                 "settings.sidebar_color.bg_image.choose", "settings.sidebar_color.bg_image.change",
                 "settings.sidebar_color.bg_image.remove", "Sidebar bg image install failed: "),
        imageKeys, [borrowed] { return !borrowed(); }, true);
    enableWhile(
        addSlider(sidebar, Setting::sidebarBackgroundImageHPosition,
                  "settings.sidebar_color.bg_image.h_position", 0, 1),
        imageKeys, [own, borrowed] { return own() && !borrowed(); }, true);
    // An own picture rules out borrowing, so it has to be removed before the switch applies.
    enableWhile(
        addFlag(sidebar, Setting::sidebarUseToolbarImage), imageKeys,
        [own, toolbarImage] { return toolbarImage() && !own(); }, false);
    enableWhile(
        addChoice(sidebar, Setting::sidebarImageFit, "settings.sidebar_color.image_fit.label",
                  {{QStringLiteral("sidebarHeight"),
                    L10n::text("settings.sidebar_color.image_fit.sidebar_height")},
                   {QStringLiteral("toolbarRatio"),
                    L10n::text("settings.sidebar_color.image_fit.toolbar_ratio")}}),
        imageKeys, [borrowed, toolbarImage] { return borrowed() && toolbarImage(); }, false);
    // Despite the setting's name, this slider also applies to the sidebar's own picture: `own`
    // alone is enough to meet the condition.
    enableWhile(
        addSlider(sidebar, Setting::sidebarToolbarImageOpacity,
                  "settings.sidebar_color.toolbar_image_opacity", 0.1, 1),
        imageKeys,
        [own, borrowed, toolbarImage] { return own() || (borrowed() && toolbarImage()); }, true);
}

// Offers the installed font families and the six sizes. The system font is stored as an empty
// string, so it can never be mistaken for a family name.
void AppearanceSettingsView::buildFontSection()
{
    const Section font = addSection("settings.app_font.section", "settings.app_font.footer");
    QStringList families = QFontDatabase::families();
    // Compares in lower case, so that capitals do not split the list. The stable sort keeps names
    // that differ only in case in the order the font database gave them.
    std::stable_sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
    });
    Choices choices{{QString(), L10n::text("settings.app_font.system")}};
    for (const QString& family : families)
        choices.append({family, family});
    QComboBox* picker =
        addChoice(font, Setting::appFontFamily, "settings.app_font.family", choices);
    // The separator goes in after the choices and moves the families down by one. With two
    // families, index 0 is the system font, 1 the separator, and 2 and 3 the families, hence the
    // loop from 2 that shows each name in its own font.
    picker->insertSeparator(1);
    for (int index = 2; index < picker->count(); ++index)
        picker->setItemData(index, QFont(picker->itemText(index), 13), Qt::FontRole);

    struct Size {
        const SettingDescriptor& setting;
        const char* label;
    };
    // The reset button below walks this same table, so a size added here gets both its number
    // field and its reset.
    const Size sizes[] = {{Setting::sidebarFontSize, "settings.app_font.size.sidebar"},
                          {Setting::tessaplumeFontSize, "settings.app_font.size.tessa_plume"},
                          {Setting::tabBarFontSize, "settings.app_font.size.tab_bar"},
                          {Setting::pathBarFontSize, "settings.app_font.size.path_bar"},
                          {Setting::filePanelFontSize, "settings.app_font.size.file_panel"},
                          {Setting::rightSidebarFontSize, "settings.app_font.size.right_sidebar"}};
    for (const Size& size : sizes)
        addNumber(font, size.setting, size.label, 9, 24);
    auto* reset = new QPushButton(L10n::text("settings.app_font.reset_sizes"), font.box);
    reset->setObjectName(QStringLiteral("resetFontSizes"));
    // The click comes long after this method has returned, so the table is captured by copy. The
    // references in the copied entries still lead to the Setting descriptors.
    connect(reset, &QPushButton::clicked, this, [this, sizes] {
        for (const Size& size : sizes)
            UserSetting::set(size.setting, size.setting.defaultValue, this->defaults());
    });
    addRow(font, reset);
}

// Builds a row with preview, file name, pick and remove buttons for one picture setting. The
// lambdas keep references to `setting` and `store` and the bare text pointers, so all of these
// must outlive the row; the callers pass Setting descriptors, the shared stores and string
// literals.
QWidget* AppearanceSettingsView::imageRow(const Section& section, const SettingDescriptor& setting,
                                          BackgroundImageStore& store, const char* noImageKey,
                                          const char* chooseKey, const char* changeKey,
                                          const char* removeKey, const char* failureText)
{
    auto* row = new QWidget(section.box);
    row->setObjectName(setting.key + QStringLiteral("Row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* preview = new QLabel(row);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(64, 36);
    preview->setAlignment(Qt::AlignCenter);
    preview->setAutoFillBackground(true);
    preview->setBackgroundRole(QPalette::Base);
    preview->setFrameShape(QFrame::StyledPanel);
    line->addWidget(preview);
    auto* name = new QLabel(row);
    name->setTextFormat(Qt::PlainText);
    name->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(name, 1);
    auto* pick = new QPushButton(row);
    pick->setObjectName(QStringLiteral("pick"));
    line->addWidget(pick);
    auto* remove = new QPushButton(L10n::text(removeKey), row);
    remove->setObjectName(QStringLiteral("remove"));
    line->addWidget(remove);

    // Redraws the whole row from the stored file name. A name whose picture cannot be loaded gives
    // the generic icon, but the name stays visible and Remove stays enabled, so the dead entry can
    // still be cleared.
    auto show = [this, &setting, &store, preview, name, pick, remove, noImageKey, chooseKey,
                 changeKey] {
        const QString file = UserSetting::text(setting, defaults());
        const std::optional<QImage> image = file.isEmpty() ? std::nullopt : store.loadImage(file);
        // Scaling by expanding fills the preview without bars; the fixed-size label cuts off the
        // rest. A 1000 by 1000 picture becomes 64 by 64 and shows only its middle band.
        if (image)
            preview->setPixmap(QPixmap::fromImage(
                image->scaled(64, 36, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
        else
            preview->setPixmap(QIcon::fromTheme(QStringLiteral("image-x-generic")).pixmap(24));
        name->setText(file.isEmpty() ? L10n::text(noImageKey)
                                     : name->fontMetrics().elidedText(
                                         FileNameBytes::displayed(file), Qt::ElideMiddle, 220));
        pick->setText(L10n::text(file.isEmpty() ? chooseKey : changeKey));
        remove->setEnabled(!file.isEmpty());
    };
    show();
    // The row is the context object, so the connection ends with the row and `show` cannot touch
    // deleted labels. Other keys are ignored, which avoids loading the picture again for unrelated
    // changes.
    connect(&defaults(), &UserDefaults::changed, row, [show, key = setting.key](const QString& k) {
        if (k == key)
            show();
    });
    connect(pick, &QPushButton::clicked, this, [this, &setting, &store, chooseKey, failureText] {
        FileChooserRequest request;
        request.contents = FileChooserRequest::Contents::images;
        request.prompt = L10n::text(chooseKey);
        // Without a chosen file nothing is written, and the current picture stays.
        if (const std::optional<QUrl> file = FileChooser::chooseOne(this, request))
            installImage(setting, store, FileNameBytes::localPath(*file), failureText);
    });
    connect(remove, &QPushButton::clicked, this, [this, &setting, &store] {
        store.removeAll();
        // The row listens to the setting and not to the store, so this write is what brings back
        // the empty preview and disables Remove.
        UserSetting::set(setting, QString(), defaults());
    });
    addRow(section, row);
    return row;
}

// Shared by the pick buttons and the two public install methods. Only AppError is caught; any
// other exception passes on to the caller.
void AppearanceSettingsView::installImage(const SettingDescriptor& setting,
                                          BackgroundImageStore& store, const QString& file,
                                          const char* failureText)
{
    try {
        // The store comes first: if it throws, the next line is skipped and the setting keeps its
        // previous name.
        const QString stored = store.installImage(QUrl::fromLocalFile(file));
        UserSetting::set(setting, stored, defaults());
    } catch (const AppError& error) {
        AppLog::error(LogCategory::general, QString::fromLatin1(failureText) + error.description());
    }
}

void AppearanceSettingsView::installToolbarImage(const QString& file)
{
    installImage(Setting::toolbarBackgroundImageFilename, BackgroundImageStore::toolbar(), file,
                 "Toolbar bg image install failed: ");
}

void AppearanceSettingsView::installSidebarImage(const QString& file)
{
    installImage(Setting::sidebarBackgroundImageFilename, BackgroundImageStore::sidebar(), file,
                 "Sidebar bg image install failed: ");
}

// With both set, the image row is ruled out by the borrowing and the borrow switch by the own
// picture, so neither side could be changed from the tab. Switching the borrowing off frees the
// image row again. In any other state nothing is written.
void AppearanceSettingsView::normalizeSidebarImageState()
{
    if (!UserSetting::text(Setting::sidebarBackgroundImageFilename, defaults()).isEmpty()
        && UserSetting::flag(Setting::sidebarUseToolbarImage, defaults()))
        UserSetting::set(Setting::sidebarUseToolbarImage, false, defaults());
}

void AppearanceSettingsView::showEvent(QShowEvent* event)
{
    // Comes before the base class handles the event, so that the tab is shown with the conflict
    // already settled.
    normalizeSidebarImageState();
    SettingsForm::showEvent(event);
}
