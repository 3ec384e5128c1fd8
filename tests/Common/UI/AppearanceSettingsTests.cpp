/*
 * Checks the small helpers behind the appearance settings: hex colours read and written, fallbacks
 * for colours and fonts, the light or dark choice for auxiliary windows, and a callback on window
 * close. Most tests pass values straight to a function. The theme test goes through a defaults
 * file in a scratch folder, and the close test through a real widget that can refuse.
 */
#include "Common/UI/AppFont.h"
#include "Common/UI/AuxiliaryWindowTheme.h"
#include "Common/UI/ColorHex.h"
#include "Common/UI/FocusColorSetting.h"
#include "Common/UI/BackgroundColorSetting.h"
#include "Common/UI/WindowCloseBridge.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ColorHexTest, ParsesSixDigitsAfterOneOptionalHash)
{
    const QColor blue(10, 132, 255);
    EXPECT_EQ(ColorHex::colorFromHex("#0A84FF"), blue);
    EXPECT_EQ(ColorHex::colorFromHex("0a84ff"), blue);
    // Six characters are required, but a leading plus passes as a sign: the remaining 0A84F is
    // read as the number 00A84F, giving 00, A8, 4F. A minus sign is refused below.
    EXPECT_EQ(ColorHex::colorFromHex("+0A84F"), QColor(0x00, 0xA8, 0x4F));
    for (const char* text : {"##0A84FF", "#FFF", "#0A84FF00", "system", "", "#0A84FG", "#-A84FF"})
        EXPECT_FALSE(ColorHex::colorFromHex(text)) << text;
}

TEST(ColorHexTest, WritesUpperCaseHexOrNothingOutsideSRGB)
{
    EXPECT_EQ(ColorHex::toHexRGB(QColor(Qt::red)), "#FF0000");
    EXPECT_EQ(ColorHex::toHexRGB(*ColorHex::colorFromHex("0a84ff")), "#0A84FF");
    // Half of 255 is 127.5, which rounds up to 128, or 80 in hex.
    EXPECT_EQ(ColorHex::toHexRGB(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), "#808080");
    // A red of 1.2 lies outside the range and yields no text; it is not clamped to FF0000. An
    // invalid colour yields none either.
    EXPECT_FALSE(ColorHex::toHexRGB(QColor::fromRgbF(1.2f, 0.0f, 0.0f)));
    EXPECT_FALSE(ColorHex::toHexRGB(QColor()));
}

TEST(BackgroundColorSettingTest, FallsBackToTheControlBackground)
{
    const QColor control = QApplication::palette().color(QPalette::Active, QPalette::Base);
    // "teal" is a colour name Qt knows, yet it falls back too, because only hex text counts.
    for (const char* text : {"system", "", "#12", "teal"})
        EXPECT_EQ(BackgroundColorSetting::resolveColor(text), control) << text;
    EXPECT_EQ(BackgroundColorSetting::resolveColor("#000000"), QColor(Qt::black));
}

TEST(FocusColorSettingTest, ThirteenPresetsSystemFirst)
{
    const QList<FocusColorSetting::Preset>& presets = FocusColorSetting::palette();
    ASSERT_EQ(presets.size(), 13);
    EXPECT_EQ(presets[0].rawValue, "system");
    EXPECT_FALSE(presets[0].color);
    EXPECT_EQ(presets[1].rawValue, "#0A84FF");
    EXPECT_EQ(presets[12].localizationKey, "settings.focus_color.brown");
    // Starts at 1 because the system preset has no colour of its own. The others need one, and
    // their raw value must parse as hex.
    for (qsizetype i = 1; i < presets.size(); ++i) {
        EXPECT_TRUE(presets[i].color) << i;
        EXPECT_TRUE(ColorHex::colorFromHex(presets[i].rawValue)) << i;
    }
}

TEST(AppFontTest, EmptyFamilyIsTheSystemFont)
{
    const QFont system = AppFont::font("", 15, QFont::Bold);
    EXPECT_EQ(system.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(system.pointSizeF(), 15);
    EXPECT_EQ(system.weight(), QFont::Bold);
    const QFont custom = AppFont::font("No Such Family", 11, QFont::Light);
    // family returns the name asked for, not the font Qt substitutes, so this holds although no
    // such font is installed.
    EXPECT_EQ(custom.family(), "No Such Family");
    EXPECT_EQ(custom.weight(), QFont::Light);
}

TEST(AuxiliaryWindowThemeTest, PanelColourDecidesTheAppearanceElseTheSetting)
{
    const auto scratch = TestSupport::makeScratchDir();
    UserDefaults defaults(scratch->path() + "/defaults.json");
    using A = AuxiliaryWindowTheme::Appearance;
    struct Case {
        QString background;
        QString mode;
        std::optional<A> expected;
    };
    // A readable panel colour wins over the mode: white with "dark" gives light. Otherwise the
    // mode decides, and it is case-sensitive, so "Dark" gives no appearance.
    const Case cases[] = {
        {"#FFFFFF", "dark", A::light}, {"#202020", "light", A::dark}, {"system", "light", A::light},
        {"system", "dark", A::dark},   {"system", "system", {}},      {"nonsense", "Dark", {}},
    };
    for (const Case& c : cases) {
        // Both keys are written in each round, so nothing carries over from the case before.
        defaults.set("filePanelBackgroundColor", c.background);
        defaults.set("appearanceMode", c.mode);
        QWidget window;
        EXPECT_EQ(AuxiliaryWindowTheme::apply(&window, defaults), c.expected)
            << c.background.toStdString() << " " << c.mode.toStdString();
        if (c.background.startsWith('#')) {
            EXPECT_EQ(window.palette().color(QPalette::Window), QColor(c.background));
        }
    }
}

TEST(WindowCloseBridgeTest, CallsBackOncePerAcceptedClose)
{
    // Stands in for a window that may veto closing: close returns false as long as the event is
    // not accepted, and the callback must then stay silent.
    struct Refusing : QWidget {
        bool refuse = true;
        void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuse); }
    };
    Refusing window;
    int closes = 0;
    new WindowCloseBridge(&window, [&] { ++closes; });
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_EQ(closes, 0);
    window.refuse = false;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(closes, 1);
    // Showing and closing the same window again must count once more, so the bridge has to keep
    // working after its first call.
    window.show();
    window.close();
    EXPECT_EQ(closes, 2);
}
