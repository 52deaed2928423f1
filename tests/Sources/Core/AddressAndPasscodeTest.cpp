#include "Sources/Core/VQX3EndpointAddressParser.h"
#include "Sources/Core/VQX3NSURLExtension.h"
#include "Sources/Core/VQX3NumberFormatter.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

TEST(VQX3EndpointAddressParserTest, IsSIPURI) {
    const auto& parser = VQX3EndpointAddressParser::defaultParser();
    EXPECT_EQ(&parser, &VQX3EndpointAddressParser::defaultParser());
    const struct {
        QString address;
        bool sip;
    } cases[] = {
        {"sips:alice@example.com", true},
        {"sip:1234@pbx.example.com", true},
        {"SIP:bob@example.com", true},
        {"tel:+15551234", false},
        {"sip: bob@example.com", false},
        {"alice@example.com", false},
        {"", false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parser.isSIPURI(c.address), c.sip) << c.address.toStdString();
    }
}

TEST(VQX3EndpointAddressParserTest, CallStringFromAddress) {
    const auto& parser = VQX3EndpointAddressParser::defaultParser();
    const struct {
        QString address;
        QString call; // null: no dialable string
    } cases[] = {
        {"+1 (555) 123-4567", "15551234567"},
        {"sip:4711@pbx.example.com", "4711"},
        {"*72 555 1234", "*725551234"},
        {"5551234,,99#", "5551234,,99#"},
        {"ext. 12 x 34", "12"},
        {"#123", "123"},
        {"\t12\t-34", "1234"},
        {"alice", QString()},
        {"( ) - ", QString()},
        {"12\n34", QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        const QString call = parser.callStringFromAddress(c.address);
        EXPECT_EQ(call, c.call) << c.address.toStdString();
        EXPECT_EQ(call.isNull(), c.call.isNull()) << c.address.toStdString();
    }
}

TEST(VQX3EndpointAddressParserTest, FormattingCharacterSets) {
    QString number = QStringLiteral("+1 (555)\t123-4567\u00a0x\n");
    EXPECT_EQ(QString(number).remove(VQX3EndpointAddressParser::phoneNumberFormattingCharacters()), "+15551234567x\n");
    EXPECT_EQ(number.remove(VQX3EndpointAddressParser::phoneNumberAndPlusFormattingCharacters()), "15551234567x\n");
}

TEST(VQX3NumberFormatterTest, PartialStringValidation) {
    using Range = VQX3NumberFormatter::Range;
    const QString digits20 = QStringLiteral("12345678901234567890");
    const QString digits16 = digits20.left(16);
    const struct {
        const char* name;
        QString proposed;
        Range proposedRange;
        QString original;
        Range originalRange;
        bool accepted;
        bool replaced;
        QString text;
        Range selection;
    } cases[] = {
        {"empty", "", {0, 0}, "1", {0, 1}, true, false, "", {0, 0}},
        {"negative", "-5", {2, 0}, "-", {1, 0}, true, false, "-5", {2, 0}},
        {"leading zero", "0123", {4, 0}, "012", {3, 0}, true, false, "0123", {4, 0}},
        {"plus sign", "+7", {2, 0}, "+", {1, 0}, true, false, "+7", {2, 0}},
        {"letter", "12a", {3, 0}, "12", {2, 0}, false, false, "12", {2, 0}},
        {"lone minus", "-", {1, 0}, "", {0, 0}, false, false, "", {0, 0}},
        {"leading blank", " 1", {1, 0}, "1", {0, 0}, false, false, "1", {0, 0}},
        {"sign inside", "1-2", {2, 0}, "12", {1, 0}, false, false, "12", {1, 0}},
        {"sixteen", digits16, {16, 0}, digits16.left(15), {15, 0}, true, false, digits16, {16, 0}},
        {"paste 20 into empty", digits20, {20, 0}, "", {0, 0}, false, true, digits16, {16, 0}},
        {"type into full", digits16 + "9", {17, 0}, digits16, {16, 0}, false, true, digits16, {16, 0}},
        {"paste in middle over selection",
         "12" + digits20 + "89",
         {22, 0},
         "123489",
         {2, 2},
         false,
         true,
         "12" + digits20.left(12) + "89",
         {14, 0}},
        // text the program set longer than the maximum: deletions work, insertions do not
        {"delete from overlong",
         digits20.left(19),
         {19, 0},
         digits20,
         {19, 1},
         false,
         true,
         digits20.left(19),
         {19, 0}},
        {"insert into overlong", digits20 + "5", {21, 0}, digits20, {20, 0}, false, true, digits20, {20, 0}},
    };
    for (const auto& c : cases) {
        const auto result =
            VQX3NumberFormatter::isPartialStringValid(c.proposed, c.proposedRange, c.original, c.originalRange);
        EXPECT_EQ(result.accepted, c.accepted) << c.name;
        EXPECT_EQ(result.replaced, c.replaced) << c.name;
        EXPECT_EQ(result.text, c.text) << c.name;
        EXPECT_EQ(result.selection, c.selection) << c.name;
    }
}

TEST(VQX3NumberFormatterTest, ObjectValueIsText) {
    VQX3NumberFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(QStringLiteral("0042")), "0042");
    EXPECT_TRUE(formatter.stringForObjectValue(42).isNull());
    QVariant value;
    EXPECT_TRUE(formatter.getObjectValue(&value, QStringLiteral("x1")));
    EXPECT_EQ(value, QVariant(QStringLiteral("x1")));
}

TEST(VQX3NumberFormatterTest, LineEditTakesOnlyASignedNumberOfSixteenCharacters) {
    QLineEdit field;
    field.setValidator(new VQX3NumberFormatter(&field));
    QTest::keyClicks(&field, "12a3");
    EXPECT_EQ(field.text(), "123");
    field.clear();
    field.insert(QStringLiteral("12345678901234567890"));
    EXPECT_EQ(field.text(), "1234567890123456");
    EXPECT_EQ(field.cursorPosition(), 16);
    QTest::keyClick(&field, Qt::Key_9);
    EXPECT_EQ(field.text(), "1234567890123456");
    field.setCursorPosition(4);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, "77");
    EXPECT_EQ(field.text(), "1237567890123456");
    EXPECT_EQ(field.cursorPosition(), 4);
}

TEST(VQX3NSURLExtensionTest, HighResolutionFileURL) {
    const struct {
        QUrl url;
        bool highResolution;
    } cases[] = {
        {QUrl::fromLocalFile("/images/icon@2x.png"), true},
        {QUrl::fromLocalFile("/images@2x/icon.png"), false},
        {QUrl::fromLocalFile("/images/set@2x/"), true},
        {QUrl("https://example.com/icon@2x.png"), false},
        {QUrl(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3NSURLExtension::representsHighResolutionFileURL(c.url), c.highResolution)
            << c.url.toString().toStdString();
    }
}

TEST(VQX3NSURLExtensionTest, HostComparisonIgnoresCase) {
    const QUrl url("https://Portal.Example.com/a");
    EXPECT_TRUE(VQX3NSURLExtension::hostIsEqualToHostOfURL(url, QUrl("http://portal.example.COM:8080/b")));
    EXPECT_FALSE(VQX3NSURLExtension::hostIsEqualToHostOfURL(url, QUrl("https://example.com/")));
    EXPECT_FALSE(VQX3NSURLExtension::hostIsEqualToHostOfURL(url, QUrl("file:///a")));
    EXPECT_FALSE(VQX3NSURLExtension::hostIsEqualToHostOfURL(QUrl("file:///a"), QUrl("file:///a")));
}
