#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3FontExtension.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace VQX3ColorExtension;

namespace {
struct Rgba {
    int r, g, b, a;
};
Rgba rgba(const QColor& c) { return {c.red(), c.green(), c.blue(), c.alpha()}; }
} // namespace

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
    EXPECT_EQ(colorFromHexString("a1b2c3"), colorFromHexString("A1B2C3"));
}

TEST(ThemeTest, LightenDarkenAndLightness) {
    const QColor half = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    const QColor lighter = lightenColorByValue(half, 0.1f);
    EXPECT_NEAR(lighter.redF(), 0.3, 1e-3);
    EXPECT_NEAR(lighter.blueF(), 0.7, 1e-3);
    EXPECT_FLOAT_EQ(lighter.alphaF(), 1.0f);
    EXPECT_NEAR(darkenColorByValue(half, 0.1f).greenF(), 0.3, 1e-3);

    EXPECT_FALSE(isLightColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f)));
    EXPECT_TRUE(isLightColor(QColor::fromRgbF(0.81f, 0.81f, 0.81f)));
    EXPECT_FALSE(isLightColor(QColor::fromRgbF(1.0f, 1.0f, 0.4f)));
}

TEST(ThemeTest, ColourForStringIsStableAndOpaque) {
    EXPECT_EQ(colorForString("calendar-1"), colorForString("calendar-1"));
    EXPECT_NE(colorForString("calendar-1"), colorForString("calendar-2"));
    EXPECT_EQ(colorForString("x").alpha(), 255);
}

TEST(ThemeTest, ShippedTablesHoldEveryKeyTheProgramUses) {
    const QStringList colourKeys = {
        "VQX3White",     "VQX3BlueGray",  "VQX3MidGray", "VQX3MidOrange",
        "VQX3LightGray", "VQX3NavyBlack", "VQX3MidBlue", "VQX3StagingAreaOverlayDisabledColor"};
    const QVariantMap colours =
        PropertyList::readFile(Bundle::mainBundle().pathForResource(ColorTableName, "plist")).toMap();
    EXPECT_EQ(colours.size(), 80);
    const QRegularExpression hex("^([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$");
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        EXPECT_TRUE(hex.match(it.value().toString()).hasMatch()) << it.key().toStdString();
    }
    for (const QString& key : colourKeys) {
        EXPECT_TRUE(colours.contains(key)) << key.toStdString();
    }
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
    resetColorTable();
    EXPECT_EQ(colorForKeyPath("VQX3Test"), QColor(Qt::white));

    using namespace VQX3FontExtension;
    EXPECT_EQ(fontNameForKeyPath("VQX3Size").toInt(), 13);
    EXPECT_FLOAT_EQ(fontSizeForKeyPath("VQX3Text"), 12.5f);
    EXPECT_TRUE(fontNameForKeyPath("VQX3Nothing").isNull());
    EXPECT_FLOAT_EQ(fontSizeForKeyPath("VQX3Nothing"), 0.0f);
    const QFont font = fontForKeys("VQX3Name", "VQX3Size");
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.pixelSize(), 13);
}

TEST(ThemeTest, AMissingTableIsTriedAgainOnceItAppears) {
    const QString root = TestSupport::homeDirectory() + "/Empty";
    QDir().mkpath(root);
    PropertyList::writeFile(root + "/Info.plist", QVariantMap{{"CFBundleIdentifier", "com.example.empty"}});
    Bundle::setMainBundle(root);
    EXPECT_EQ(colorForKeyPath("VQX3Late"), QColor(Qt::black));
    PropertyList::writeFile(root + "/" + ColorTableName + ".plist", QVariantMap{{"VQX3Late", "00FF00"}});
    EXPECT_EQ(colorForKeyPath("VQX3Late"), QColor(Qt::green));
}
