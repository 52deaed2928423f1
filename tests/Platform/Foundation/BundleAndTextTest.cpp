/*
 * These tests check how resources, localized strings and printf-style text come out. The bundle
 * and localization tests write real property lists below the test home directory and read them
 * back through the code under test, so each file must exist before the lookup. The format tests
 * are tables: a row holds a format, its arguments and the exact text wanted, and one loop runs
 * them all. The last test passes C++ values straight to the variadic entry point to pin how each
 * kind of argument is turned into text.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/PropertyList.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(BundleTest, FindsResourcesAndInfoOfTheBundleTree) {
    const QString root = TestSupport::homeDirectory() + "/Resources";
    QDir().mkpath(root + "/sub");
    PropertyList::writeFile(root + "/Info.plist",
                            QVariantMap{{"CFBundleIdentifier", "com.example.app"}, {"CFBundleVersion", "9.1"}});
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement. The lookup needs the file to exist, not to hold anything.
    QFile(root + "/sub/config.plist").open(QIODevice::WriteOnly);
    Bundle bundle(root);
    EXPECT_EQ(bundle.bundleIdentifier(), "com.example.app");
    EXPECT_EQ(bundle.bundleVersion(), "9.1");
    // The name is given without its folder, so the search has to go down into sub.
    EXPECT_EQ(bundle.pathForResource("config", "plist"), root + "/sub/config.plist");
    EXPECT_TRUE(bundle.pathForResource("missing", "plist").isEmpty());
    // Joined to the root, this name leads back to the Info.plist written above. The empty answer
    // therefore shows that a name cannot climb out of the bundle, not that the file is absent.
    EXPECT_TRUE(bundle.pathForResource("../Resources/Info", "plist").isEmpty());
}

TEST(BundleTest, MainBundleComesFromTheEnvironmentOverride) {
    // Nothing in this body chooses a bundle, so the identifier has to come from what was set up
    // before the test started.
    EXPECT_EQ(Bundle::mainBundle().bundleIdentifier(), "com.vornu.lorimel");
    EXPECT_FALSE(Bundle::mainBundle().pathForResource("Info", "plist").isEmpty());
}

TEST(LocalizationTest, LooksUpTheTableAndFallsBackToTheDefault) {
    const QString root = TestSupport::homeDirectory() + "/Resources";
    QDir().mkpath(root);
    PropertyList::writeFile(root + "/Localizable.plist", QVariantMap{{"VQX3Test.title", "Translated"}});
    Bundle::setMainBundle(root);
    // Reset after the bundle is switched, so that the lookups below read the table just written
    // and not one loaded earlier.
    VQX3ResetLocalizationTable();
    EXPECT_EQ(VQX3LocalizedString("VQX3Test.title", "Default"), "Translated");
    EXPECT_EQ(VQX3LocalizedString("VQX3Test.other", "Default"), "Default");
}

// One table row. A null expected text is allowed in the oversized-count test alone, which then
// builds the long result itself; the other loop turns it into a std::string, which must not be
// given null.
struct FormatCase {
    const char* format;
    QVariantList arguments;
    const char* expected;
};

TEST(CocoaFormatTest, RendersTheSpecifiersLogLinesUse) {
    // Integers are cut to the width the conversion names: 70000 as %hd is 70000 - 65536 = 4464,
    // 255 as %hhd is -1, and 1 << 33 as %d keeps its low 32 bits, 0. Exact ties round to even, so
    // 2.25 gives 2.2 and 2.5 gives 2. An unknown conversion stays as text and takes no argument:
    // in "%hy and %@" the x still goes to %@. A list meant as one argument is wrapped in a
    // QVariant, or its elements would become the arguments.
    const std::vector<FormatCase> cases = {
        {"[%@] Called method: %@", {"VQX3Foo", "start"}, "[VQX3Foo] Called method: start"},
        {"%d %i %u", {-3, 4, 5}, "-3 4 5"},
        {"%ld %lu %lld %llu", {qint64(-1) << 40, 7, qint64(1) << 50, 9}, "-1099511627776 7 1125899906842624 9"},
        {"%hhd %hhd", {true, false}, "1 0"},
        {"%s and %c", {"text", "x"}, "text and x"},
        {"%f %.1f %.0f %.3f", {1.5, 2.25, 2.5, -0.1234}, "1.500000 2.2 2 -0.123"},
        {"%x %X %#x %o", {255, 255, 255, 8}, "ff FF 0xff 10"},
        {"100%% %@", {"done"}, "100% done"},
        {"%2$@ before %1$@", {"one", "two"}, "two before one"},
        {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        {"%@ %@", {QVariant(), true}, "(null) 1"},
        {"%@", QVariantList{QVariant(QVariantList{"a", 2})}, "(\n    a,\n    2\n)"},
        {"%@", {QVariantMap{{"key", "some value"}}}, "{\n    key = \"some value\";\n}"},
        // texts in lists and dictionaries: bare when plain, else quoted, lines indented
        {"%@",
         {QStringList{"plain_1.A", "", "two words", "say \"hi\"", "é", "a\nb"}},
         "(\n    plain_1.A,\n    \"\",\n    \"two words\",\n    \"say \\\"hi\\\"\",\n    \"é\",\n    \"a\n    b\"\n)"},
        {"%@ %@", {QStringList(), QVariantList()}, "(\n) (\n)"},
        {"%@",
         {QVariantMap{{"5000", QStringList{"<KXContact: 0x1>", "x"}}, {"a b", QStringList()}}},
         "{\n    5000 = (\n        \"<KXContact: 0x1>\",\n        x\n    );\n    \"a b\" = (\n    );\n}"},
        {"%@ and %d", {"only one"}, "only one and (missing)"},
        {"%d", {"not a number"}, "0"},
        {"trailing %", {}, "trailing %"},
        {"%y unknown", {1}, "%y unknown"},
        // text around and between conversions, as it stands
        {"no conversions: é ü", {}, "no conversions: é ü"},
        {"é%@ü%@", {"a", "b"}, "éaüb"},
        {"%hy and %@", {"x"}, "%hy and x"},
        // the number kinds read straight, with the length modifiers and flags
        {"%u %d %lu", {4294967295u, 4294967295u, 4294967295u}, "4294967295 -1 4294967295"},
        {"%d %lld", {qint64(1) << 33, qint64(-1) << 33}, "0 -8589934592"},
        {"%hd %hhu %hhd", {70000, 257, 255}, "4464 1 -1"},
        {"%+d %+d %+05d %#X %#o", {5, -5, 5, 255, 8}, "+5 -5 +0005 0XFF 10"},
        {"%d %u", {true, false}, "1 0"},
        {"%lld", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%llx %llo", {std::numeric_limits<qint64>::min(), qint64(-1)}, "8000000000000000 1777777777777777777777"},
        // texts with and without a width
        {"%@|%4@|%-4@|%@", {"ab", "ab", "ab", QString()}, "ab|  ab|ab  |"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CocoaFormat::format(c.format, c.arguments).toStdString(), std::string(c.expected)) << c.format;
    }
}

TEST(CocoaFormatTest, OversizedCountsAndUnrepresentableNumbersAreDefined) {
    const double inf = std::numeric_limits<double>::infinity();
    // A width is honoured up to 4096 and dropped from 4097 on; an excessive precision falls back
    // to the default, six decimals for %f. A star still uses up its argument when the width is
    // dropped, so 7 is printed in both star rows. Doubles headed for an integer lose their
    // fraction (-2.9 gives -2), stop at the 64-bit limits when too large, and give 0 for NaN.
    const std::vector<FormatCase> cases = {
        {"%9999999999@|", {"a"}, "a|"},
        {"%-9999999999@|", {"a"}, "a|"},
        {"%999999999@|", {"a"}, "a|"},
        {"%4097d|%4096d", {1, 2}, nullptr},
        {"%.9999999999f", {1.5}, "1.500000"},
        {"%.9999999999s", {"text"}, "text"},
        {"%9999999999$@ %99999999999999999999$@", {"a"}, "(missing) (missing)"},
        {"%*d|", {qint64(1) << 40, 7}, "7|"},
        {"%*d|", {-5, 7}, "7|"},
        {"%ld %ld %ld %ld",
         {inf, -inf, std::nan(""), 1e30},
         "9223372036854775807 -9223372036854775808 0 9223372036854775807"},
        {"%lld %d %u", {-1e30, -2.9, 3.9}, "-9223372036854775808 -2 3"},
    };
    for (const auto& c : cases) {
        const QString shown = CocoaFormat::format(c.format, c.arguments);
        if (c.expected) {
            EXPECT_EQ(shown.toStdString(), std::string(c.expected)) << c.format;
        } else {
            // Width 4096 less the single digit leaves 4095 spaces, while the 1 before the bar has
            // no padding at all.
            EXPECT_EQ(shown, QStringLiteral("1|") + QString(4095, QLatin1Char(' ')) + QLatin1Char('2')) << c.format;
        }
    }
}

TEST(CocoaFormatTest, ConvertsArgumentsOfEveryKind) {
    // A local type with nothing but description(), to show that this method is enough for an
    // object to be printable.
    struct Described {
        QString description() const { return "<described>"; }
    };
    std::shared_ptr<Described> none;
    auto some = std::make_shared<Described>();
    std::optional<int> missing;
    const char* nullText = nullptr;
    // Null pointers and an empty optional print as (null), while a filled pointer or optional
    // prints what it holds.
    EXPECT_EQ(cocoaFormat("%@ %@ %@ %@ %@ %d", Described(), none, some, missing, nullText, std::optional<int>(3)),
              "<described> (null) <described> (null) (null) 3");
    EXPECT_EQ(cocoaFormat("%@", Error("Domain", 5, "Broken")), "Error Domain=Domain Code=5 \"Broken\"");
    EXPECT_EQ(cocoaFormat("%@ %@", std::string("std"), QUrl("https://example.com/a")), "std https://example.com/a");
    int object = 0;
    // Built from the variable's real address, which differs between runs. A plain object pointer
    // prints the same under %@ as under %p, but a null one under %p is 0x0, not (null).
    const auto address = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(&object), 16);
    EXPECT_EQ(cocoaFormat("%p %@ %p", static_cast<const void*>(&object), &object, static_cast<const void*>(nullptr)),
              address + QLatin1Char(' ') + address + QStringLiteral(" 0x0"));
}
