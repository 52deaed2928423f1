#include "Platform/Foundation/PropertyList.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(PropertyListTest, RoundTripsEveryValueKindThroughXml) {
    const QDateTime date(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QVariantMap value{{"string", QString::fromUtf8("Grüße <&>")},
                            {"integer", qint64(-42)},
                            {"big", qint64(1) << 40},
                            {"real", 2.5},
                            {"yes", true},
                            {"no", false},
                            {"date", date},
                            {"data", QByteArray("\x00\x01\xff", 3)},
                            {"list", QVariantList{1, "two", QVariantMap{{"three", 3}}}},
                            {"empty", QVariantMap()}};
    std::optional<Error> error;
    const QByteArray xml = PropertyList::toXml(value, &error);
    ASSERT_FALSE(error) << error->localizedDescription().toStdString();
    EXPECT_TRUE(xml.startsWith("<?xml"));
    const QVariantMap back = PropertyList::read(xml, &error).toMap();
    ASSERT_FALSE(error);
    EXPECT_EQ(back.value("string").toString(), value.value("string").toString());
    EXPECT_EQ(back.value("integer").toLongLong(), -42);
    EXPECT_EQ(back.value("big").toLongLong(), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(back.value("real").toDouble(), 2.5);
    EXPECT_EQ(back.value("yes").typeId(), QMetaType::Bool);
    EXPECT_TRUE(back.value("yes").toBool());
    EXPECT_FALSE(back.value("no").toBool());
    EXPECT_EQ(back.value("date").toDateTime(), date);
    EXPECT_EQ(back.value("data").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(back.value("list").toList().at(2).toMap().value("three").toInt(), 3);
    EXPECT_TRUE(back.contains("empty"));
}

TEST(PropertyListTest, ReadsTheBinaryForm) {
    // bplist00 holding the dictionary {"a": 1}
    const QByteArray binary = QByteArray::fromHex(
        "62706c6973743030d1010251611001080b0d000000000000010100000000000000030000000000000000000000000000000f");
    std::optional<Error> error;
    const QVariant value = PropertyList::read(binary, &error);
    ASSERT_FALSE(error) << error->localizedDescription().toStdString();
    EXPECT_EQ(value.toMap().value("a").toInt(), 1);
}

TEST(PropertyListTest, MalformedInputAndUnwritableValuesReportErrors) {
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("not a plist"), QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>"),
          QByteArray("bplist00\x01\x02", 10)}) {
        std::optional<Error> error;
        EXPECT_FALSE(PropertyList::read(bad, &error).isValid()) << bad.constData();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), PropertyList::ErrorDomain);
    }
    std::optional<Error> error;
    EXPECT_TRUE(PropertyList::toXml(QVariantList{QVariant()}, &error).isEmpty());
    EXPECT_TRUE(error);
}

TEST(PropertyListTest, WriteFileReplacesTheTargetWholeAndFailsCleanly) {
    const QString path = TestSupport::homeDirectory() + "/nested/folder/file.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{"a", 1}}));
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{"b", 2}}));
    EXPECT_EQ(PropertyList::readFile(path).toMap(), (QVariantMap{{"b", qint64(2)}}));
    EXPECT_EQ(QDir(TestSupport::homeDirectory() + "/nested/folder").entryList(QDir::Files).size(), 1);

    std::optional<Error> error;
    EXPECT_FALSE(PropertyList::writeFile("/proc/forbidden/file.plist", QVariantMap{{"a", 1}}, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(PropertyList::readFile(TestSupport::homeDirectory() + "/missing.plist", &error).isValid());
    EXPECT_EQ(error->code(), static_cast<qint64>(PropertyList::ErrorCode::ReadFailed));
}
