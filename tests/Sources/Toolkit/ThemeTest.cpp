/*
 * Checks how colours, fonts and pictures are looked up by name, partly against the shipped
 * property lists and partly against small resource folders that the tests write themselves. A
 * folder becomes the source of lookups through Bundle::setMainBundle, and the colour table read
 * from it is held until resetColorTable or a change of appearance. The main bundle, application
 * palette and application font are shared by the whole process, so the order of writing files,
 * switching the bundle and resetting matters within a test. Expected values are literal where the
 * table is known, and computed where they depend on the machine's font or screen.
 */
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace VQX3ColorExtension;

namespace {
struct Rgba {
    int r, g, b, a;
};
// Comparing the 8-bit channels one by one avoids QColor's own equality, which also compares the
// colour spec and 16-bit values, and a failure then names the channel that differs.
Rgba rgba(const QColor& c) { return {c.red(), c.green(), c.blue(), c.alpha()}; }
} // namespace

// Six digits give an opaque colour, and eight carry the alpha last: "ff000080" ends in 0x80, so
// alpha is 128. Everything else yields opaque black. "0x00FF00" is eight characters long and
// "12345G" six, so a check of length alone would let both through; the digits themselves have to
// be checked.
TEST(ThemeTest, HexColoursNeedExactlySixOrEightDigits) {
    const struct {
        QString text;
        Rgba expected;
    } cases[] = {
        {"FFFFFF", {255, 255, 255, 255}}, {"ff000080", {255, 0, 0, 128}}, {"ff0000", {255, 0, 0, 255}},
        {"#FFFFFF", {0, 0, 0, 255}},      {"FFF", {0, 0, 0, 255}},        {"", {0, 0, 0, 255}},
        {QString(), {0, 0, 0, 255}},      {"0x00FF00", {0, 0, 0, 255}},   {"12345G", {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        const Rgba got = rgba(colorFromHexString(c.text));
        EXPECT_EQ(got.r, c.expected.r) << c.text.toStdString();
        EXPECT_EQ(got.g, c.expected.g) << c.text.toStdString();
        EXPECT_EQ(got.b, c.expected.b) << c.text.toStdString();
        EXPECT_EQ(got.a, c.expected.a) << c.text.toStdString();
    }
    // Upper and lower case digits mean the same colour, so tables may mix them.
    EXPECT_EQ(colorFromHexString("a1b2c3"), colorFromHexString("A1B2C3"));
}

TEST(ThemeTest, LightenDarkenAndLightness) {
    // The value is added to or taken from each channel: 0.2 + 0.1 = 0.3 for red, 0.6 + 0.1 = 0.7
    // for blue, and 0.4 - 0.1 = 0.3 for green when darkening. The half-transparent input shows
    // that lightening returns an opaque colour.
    const QColor half = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    const QColor lighter = lightenColorByValue(half, 0.1f);
    EXPECT_NEAR(lighter.redF(), 0.3, 1e-3);
    EXPECT_NEAR(lighter.blueF(), 0.7, 1e-3);
    EXPECT_FLOAT_EQ(lighter.alphaF(), 1.0f);
    EXPECT_NEAR(darkenColorByValue(half, 0.1f).greenF(), 0.3, 1e-3);

    // A colour must lie above 0.8 to count as light; exactly 0.8 does not. The yellow's channels
    // also average (1 + 1 + 0.4) / 3 = 0.8, while a luma weighting that favours green would put it
    // near 0.93 and call it light.
    EXPECT_FALSE(isLightColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f)));
    EXPECT_TRUE(isLightColor(QColor::fromRgbF(0.81f, 0.81f, 0.81f)));
    EXPECT_FALSE(isLightColor(QColor::fromRgbF(1.0f, 1.0f, 0.4f)));
}

TEST(ThemeTest, ColourForStringIsStableAndOpaque) {
    EXPECT_EQ(colorForString("calendar-1"), colorForString("calendar-1"));
    // Shows only that these two strings differ; it does not promise a distinct colour for every
    // string.
    EXPECT_NE(colorForString("calendar-1"), colorForString("calendar-2"));
    EXPECT_EQ(colorForString("x").alpha(), 255);
}

TEST(ThemeTest, ShippedTablesHoldEveryKeyTheProgramUses) {
    const QStringList colourKeys = {
        "VQX3White",     "VQX3BlueGray",  "VQX3MidGray", "VQX3MidOrange",
        "VQX3LightGray", "VQX3NavyBlack", "VQX3MidBlue", "VQX3StagingAreaOverlayDisabledColor"};
    const QVariantMap colours =
        PropertyList::readFile(Bundle::mainBundle().pathForResource(ColorTableName, "plist")).toMap();
    // Pins the number of entries, so adding or removing a colour in the shipped table means
    // changing this number too. An unreadable file becomes an empty map and fails here first.
    EXPECT_EQ(colours.size(), 80);
    // The same rule that colorFromHexString keeps. A malformed value would otherwise show up only
    // as black on screen.
    const QRegularExpression hex("^([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$");
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        EXPECT_TRUE(hex.match(it.value().toString()).hasMatch()) << it.key().toStdString();
    }
    for (const QString& key : colourKeys) {
        EXPECT_TRUE(colours.contains(key)) << key.toStdString();
    }
    // These keys are built from a number, so the table must hold the whole run from 1 to 16
    // without a gap.
    for (int i = 1; i <= 16; ++i) {
        EXPECT_TRUE(colours.contains(QString("VQX3ColorPickerColor%1").arg(i)));
    }
    EXPECT_EQ(colorForKeyPath("VQX3White"), QColor(Qt::white));
    EXPECT_GT(VQX3FontExtension::fontSizeForKeyPath("VQX3DefaultFontSize"), 0);
    EXPECT_FALSE(VQX3FontExtension::fontNameForKeyPath("VQX3HelveticaNeueBold").toString().isEmpty());
}

TEST(ThemeTest, TablesAreReadOnceAndMissingKeysFallBack) {
    const QString root = TestSupport::homeDirectory() + "/Resources";
    QDir().mkpath(root);
    PropertyList::writeFile(root + "/Info.plist", QVariantMap{{"CFBundleIdentifier", "com.example.theme"}});
    // "N" holds a number instead of a hex string, to show that a value of the wrong kind ends in
    // black just like a missing key.
    PropertyList::writeFile(root + "/" + ColorTableName + ".plist", QVariantMap{{"VQX3Test", "102030"}, {"N", 5}});
    PropertyList::writeFile(root + "/" + VQX3FontExtension::FontTableName + ".plist",
                            QVariantMap{{"VQX3Name", "DejaVu Sans-Bold"}, {"VQX3Size", 13}, {"VQX3Text", "12.5pt"}});
    Bundle::setMainBundle(root);

    EXPECT_EQ(colorForKeyPath("VQX3Test"), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(colorForKeyPath("VQX3Missing"), QColor(Qt::black));
    EXPECT_EQ(colorForKeyPath("N"), QColor(Qt::black));
    // Cached: a changed file is not read again until reset.
    PropertyList::writeFile(root + "/" + ColorTableName + ".plist", QVariantMap{{"VQX3Test", "FFFFFF"}});
    EXPECT_EQ(colorForKeyPath("VQX3Test"), QColor(0x10, 0x20, 0x30));
    // Only this makes the rewritten file count; the lookup just above still gave the colour read
    // first.
    resetColorTable();
    EXPECT_EQ(colorForKeyPath("VQX3Test"), QColor(Qt::white));

    using namespace VQX3FontExtension;
    // The name lookup hands back the stored value as it is, so a number comes through as 13. The
    // size lookup reads the leading number of a text, which makes "12.5pt" 12.5.
    EXPECT_EQ(fontNameForKeyPath("VQX3Size").toInt(), 13);
    EXPECT_FLOAT_EQ(fontSizeForKeyPath("VQX3Text"), 12.5f);
    // A missing key gives a null value for a name and 0 for a size, so callers can tell it from a
    // real entry.
    EXPECT_TRUE(fontNameForKeyPath("VQX3Nothing").isNull());
    EXPECT_FLOAT_EQ(fontSizeForKeyPath("VQX3Nothing"), 0.0f);
    // The name is split at the hyphen into family and weight. The size is compared with
    // scaledPixelSize(13), not with 13, because it follows the application font of the machine
    // running the test.
    const QFont font = fontForKeys("VQX3Name", "VQX3Size");
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.pixelSize(), scaledPixelSize(13));
}

TEST(ThemeTest, AMissingTableIsTriedAgainOnceItAppears) {
    const QString root = TestSupport::homeDirectory() + "/Empty";
    QDir().mkpath(root);
    PropertyList::writeFile(root + "/Info.plist", QVariantMap{{"CFBundleIdentifier", "com.example.empty"}});
    Bundle::setMainBundle(root);
    // The failed read must not be remembered: the table is written next, and the lookup after it
    // has to find the colour without any reset in between.
    EXPECT_EQ(colorForKeyPath("VQX3Late"), QColor(Qt::black));
    PropertyList::writeFile(root + "/" + ColorTableName + ".plist", QVariantMap{{"VQX3Late", "00FF00"}});
    EXPECT_EQ(colorForKeyPath("VQX3Late"), QColor(Qt::green));
}

TEST(ThemeTest, APictureIsReadOncePerResourceFolder) {
    const QString first = TestSupport::homeDirectory() + "/PicturesOne";
    const QString second = TestSupport::homeDirectory() + "/PicturesTwo";
    for (const auto& [root, colour] : {std::pair{first, QColor(Qt::red)}, std::pair{second, QColor(Qt::blue)}}) {
        QDir().mkpath(root);
        PropertyList::writeFile(root + "/Info.plist", QVariantMap{{"CFBundleIdentifier", "com.example.pictures"}});
        QImage dot(4, 4, QImage::Format_ARGB32);
        dot.fill(colour);
        // An assertion, as the later lookups would fail for the wrong reason without the file. PNG
        // is lossless, so the fill colour comes back exactly.
        ASSERT_TRUE(dot.save(root + "/dot.png"));
    }
    Bundle::setMainBundle(first);
    const QImage read = VQX3ToolkitImages::imageNamed("dot");
    EXPECT_EQ(read.pixelColor(0, 0), QColor(Qt::red));
    // The second time the first reading's data is given again.
    EXPECT_EQ(VQX3ToolkitImages::imageNamed("dot").cacheKey(), read.cacheKey());
    EXPECT_TRUE(VQX3ToolkitImages::imageNamed("no-such-picture").isNull());
    // The vector lookup does not fall back to the PNG of the same name.
    EXPECT_TRUE(VQX3ToolkitImages::svgImageNamed("dot").isNull());
    // Another resource folder's picture of the same name is its own.
    Bundle::setMainBundle(second);
    EXPECT_EQ(VQX3ToolkitImages::imageNamed("dot").pixelColor(0, 0), QColor(Qt::blue));
    // Later lookups must not go to the folders made here.
    Bundle::setMainBundle(Bundle::defaultResourcePath());
}

namespace {
// Sets the colours for the active, inactive and disabled groups alike, since no group is named, so
// window focus does not affect the result.
QPalette paletteWithWindow(const QColor& window, const QColor& text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::Text, text);
    return palette;
}

// Restores the application palette and drops the chosen tables at the end of a test.
struct PaletteScope {
    // Taken when the scope is made, so a test must declare it before its first setPalette.
    QPalette saved = QApplication::palette();
    // Runs on an early return from a failed ASSERT too. The palette goes back before the reset, so
    // the next choice of table is made from the restored colours.
    ~PaletteScope() {
        QApplication::setPalette(saved);
        resetColorTable();
    }
};
} // namespace

// The switch lies between 0x7f and 0x80, the middle of the range: grey 128 is still light and grey
// 127 is dark. "#1d2b3a" covers a tinted window colour.
TEST(ThemeTest, TheWindowColourChoosesTheLightOrDarkTable) {
    const struct {
        const char* window;
        Appearance expected;
    } cases[] = {
        {"#ffffff", Appearance::Light}, {"#efefef", Appearance::Light}, {"#f6f5f4", Appearance::Light},
        {"#808080", Appearance::Light}, {"#7f7f7f", Appearance::Dark},  {"#353535", Appearance::Dark},
        {"#242424", Appearance::Dark},  {"#000000", Appearance::Dark},  {"#1d2b3a", Appearance::Dark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appearanceForWindowColor(QColor(c.window)), c.expected) << c.window;
    }
}

TEST(ThemeTest, EveryColourHasADarkValueAndDrawingColoursStay) {
    const QVariantMap light =
        PropertyList::readFile(Bundle::mainBundle().pathForResource(ColorTableName, "plist")).toMap();
    const QVariantMap dark =
        PropertyList::readFile(Bundle::mainBundle().pathForResource(DarkColorTableName, "plist")).toMap();
    // Two empty maps would have equal keys and leave the loop below with nothing to check.
    ASSERT_FALSE(light.isEmpty());
    // QVariantMap keeps its keys sorted, so this compares the sets of keys whatever their order in
    // the files. A key in only one of the tables fails.
    EXPECT_EQ(QStringList(dark.keys()), QStringList(light.keys()));
    const QRegularExpression hex("^([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$");
    for (auto it = light.cbegin(); it != light.cend(); ++it) {
        const QString key = it.key();
        const QString value = dark.value(key).toString();
        EXPECT_TRUE(hex.match(value).hasMatch()) << key.toStdString();
        // The whiteboard's drawing colours are shared with the far end.
        if (key.startsWith("VQX3ColorPickerColor")) {
            EXPECT_EQ(value, it.value().toString()) << key.toStdString();
        }
    }
    // Light surfaces turn dark and dark texts light, the alpha kept.
    EXPECT_EQ(appearanceForWindowColor(colorForKeyPath("VQX3White", Appearance::Dark)), Appearance::Dark);
    EXPECT_EQ(appearanceForWindowColor(colorForKeyPath("VQX3NavyBlack", Appearance::Dark)), Appearance::Light);
    EXPECT_EQ(colorForKeyPath("VQX3TooltipBackgroundColor", Appearance::Dark).alpha(),
              colorForKeyPath("VQX3TooltipBackgroundColor", Appearance::Light).alpha());
}

TEST(ThemeTest, ADarkPaletteSwitchesTheTablesAndBackAgain) {
    PaletteScope scope;
    // Drops any table chosen by an earlier test, so the first lookup decides from the light
    // palette set here. That lookup also comes before the observer, so it is not counted.
    resetColorTable();
    QApplication::setPalette(paletteWithWindow(QColor("#efefef"), Qt::black));
    EXPECT_EQ(colorForKeyPath("VQX3White"), QColor(Qt::white));

    int announced = 0;
    // Declared after the counter it writes to and after the palette scope, so it is destroyed
    // before both.
    const auto observer = NotificationCenter::defaultCenter().addObserver(VQX3ThemeAppearanceDidChangeNotification,
                                                                          [&](const Notification&) { ++announced; });
    // Chosen again on the palette change itself, without a reset.
    QApplication::setPalette(paletteWithWindow(QColor("#2d2d2d"), Qt::white));
    EXPECT_EQ(currentAppearance(), Appearance::Dark);
    EXPECT_EQ(colorForKeyPath("VQX3White"), colorForKeyPath("VQX3White", Appearance::Dark));
    EXPECT_EQ(announced, 1);
    QApplication::setPalette(paletteWithWindow(QColor("#3a3a3a"), Qt::white)); // still dark
    // The notice follows the appearance, not the palette: #2d2d2d and #3a3a3a both lie below the
    // middle, so the second change is silent.
    EXPECT_EQ(announced, 1);
    QApplication::setPalette(paletteWithWindow(QColor("#f6f5f4"), Qt::black));
    EXPECT_EQ(colorForKeyPath("VQX3White"), QColor(Qt::white));
    EXPECT_EQ(announced, 2);
}

// A few surfaces are plain white in every theme: a menu row's resting background and
// the pop-up list's body. The rows' active look still follows the theme.
TEST(ThemeTest, PlainWhiteSurfacesStayWhiteInTheDarkTheme) {
    PaletteScope scope;
    QApplication::setPalette(paletteWithWindow(QColor("#2d2d2d"), Qt::white));
    // Without these two checks the test could pass in a light theme, where the table's own white
    // is plain white as well.
    ASSERT_EQ(currentAppearance(), Appearance::Dark);
    ASSERT_NE(colorForKeyPath("VQX3White"), QColor(Qt::white));

    VQX3MenuTableCellView cell;
    EXPECT_EQ(cell.normalBackgroundColor(), QColor(Qt::white));
    EXPECT_EQ(cell.highlightedColorView()->backgroundColor(), QColor(Qt::white));
    // From here the row takes the table's VQX3White, which the assertion above has shown to be
    // something other than plain white in this theme.
    cell.setActive(false);
    EXPECT_EQ(cell.highlightedColorView()->backgroundColor(), colorForKeyPath("VQX3White"));

    VQX3CustomComboBoxMenu menu;
    menu.resize(200, 100);
    // grab renders the widget without showing it, so no window has to be exposed first.
    const QImage drawn = menu.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(100, 2), QColor(Qt::white)); // the band above the rows
}

TEST(ThemeTest, AKeyTheDarkTableLacksKeepsItsLightColour) {
    const QString root = TestSupport::homeDirectory() + "/Partial";
    QDir().mkpath(root);
    PropertyList::writeFile(root + "/Info.plist", QVariantMap{{"CFBundleIdentifier", "com.example.partial"}});
    PropertyList::writeFile(root + "/" + ColorTableName + ".plist",
                            QVariantMap{{"VQX3Both", "FFFFFF"}, {"VQX3LightOnly", "102030"}});
    PropertyList::writeFile(root + "/" + DarkColorTableName + ".plist", QVariantMap{{"VQX3Both", "202020"}});
    Bundle::setMainBundle(root);
    resetColorTable();
    // The appearance is named in each call, so the application palette plays no part. The fallback
    // works key by key: one key comes from the dark table, the other from the light one.
    EXPECT_EQ(colorForKeyPath("VQX3Both", Appearance::Dark), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(colorForKeyPath("VQX3LightOnly", Appearance::Dark), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(colorForKeyPath("VQX3Both", Appearance::Light), QColor(Qt::white));
}

// The size is the table's size times the application font's pixels divided by 13. For 22 at 26
// pixels that is 22 * 26 / 13 = 44. With 0 pixels there is nothing to scale by, and the table's
// size stands.
TEST(ThemeTest, TextSizesFollowTheApplicationFont) {
    using VQX3FontExtension::scaledFontSize;
    const struct {
        float tableSize, applicationPixels, expected;
    } cases[] = {
        {13, 13, 13},               // the layout's own default
        {11, 13, 11},               //
        {13, 0, 13},                // no application font: the layout's size
        {13, 12, 12},               // 9 pt at 96 dpi
        {22, 26, 44},               // twice the default
        {13, 56.0f / 3, 56.0f / 3}, // 14 pt at 96 dpi
        {10, 56.0f / 3, 10 * 56.0f / 39},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(scaledFontSize(c.tableSize, c.applicationPixels), c.expected, 1e-4)
            << c.tableSize << " at " << c.applicationPixels;
    }

    const QFont saved = QApplication::font();
    QFont fourteen = saved;
    fourteen.setPointSizeF(14);
    QApplication::setFont(fourteen);
    const float pixels = VQX3FontExtension::applicationFontPixelSize();
    // A font given in points is turned into pixels by the primary screen's dots per inch over 72,
    // so 14 pt is 18.67 pixels at 96 dpi.
    EXPECT_NEAR(pixels, 14 * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72, 1e-3);
    EXPECT_EQ(VQX3FontExtension::defaultFontOfSize("VQX3DefaultFontSize").pixelSize(), qRound(pixels));
    EXPECT_EQ(VQX3FontExtension::scaledPixelSize(26), qRound(2 * pixels));
    QFont pixelFont = saved;
    // A font set in pixels has no point size, so its pixel size has to be used directly. At 26 the
    // factor is 2, and the small size of 11 becomes 22.
    pixelFont.setPixelSize(26);
    QApplication::setFont(pixelFont);
    EXPECT_EQ(VQX3FontExtension::defaultFontOfSize("VQX3DefaultSmallFontSize").pixelSize(), 22);
    QApplication::setFont(saved);
}

// Lengths use the same factor as text but never less than 1, rounded to whole pixels. At 12
// pixels, 38 would shrink to 35 by plain scaling and stays 38 instead.
TEST(ThemeTest, LengthsThatHoldTextGrowWithALargerApplicationFontOnly) {
    using VQX3FontExtension::scaledLength;
    const struct {
        int design;
        float applicationPixels;
        int expected;
    } cases[] = {
        {64, 13, 64},        // the layout's own default: exactly the layout
        {64, 0, 64},         // no application font
        {38, 12, 38},        // a smaller font keeps the layout's room
        {38, 26, 76},        // twice the default
        {64, 56.0f / 3, 92}, // 14 pt at 96 dpi: 64 * 56 / 39 = 91.9
        {28, 56.0f / 3, 40}, // 40.2
        {0, 26, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaledLength(c.design, c.applicationPixels), c.expected) << c.design << " at " << c.applicationPixels;
    }
    const QFont saved = QApplication::font();
    QFont pixelFont = saved;
    pixelFont.setPixelSize(26);
    QApplication::setFont(pixelFont);
    // Without a second argument the application font is used: 190 * 26 / 13 = 380.
    EXPECT_EQ(scaledLength(190), 380);
    QApplication::setFont(saved);
}
