/*
 * Writes property lists as XML and reads them back, and reads hand-made binary ones, to pin down
 * which values survive and which input is refused. PropertyList::read takes both forms through one
 * call, while toXml produces the XML one. Failures come back in two ways at once: an invalid or
 * empty result, and an Error put in the optional that was passed in. The file functions are tested
 * last, on a path under the test's home directory and on paths that cannot work.
 */
#include "Platform/Foundation/PropertyList.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(PropertyListTest, RoundTripsEveryValueKindThroughXml) {
    const QDateTime date(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // Several values are there to catch one slip each: the ampersand and angle brackets must be
    // escaped, 1 << 40 (1099511627776) does not fit in 32 bits, and the data starts with a zero
    // byte, so its length 3 has to be given or the array would end up empty.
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
    // The type is checked too, because an integer 1 would also pass toBool().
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
        // A new optional for each input, so that an error left by the one before cannot pass for
        // this one's.
        std::optional<Error> error;
        EXPECT_FALSE(PropertyList::read(bad, &error).isValid()) << bad.constData();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), PropertyList::ErrorDomain);
    }
    std::optional<Error> error;
    // An invalid QVariant has no property list type; one of them inside a list makes the whole
    // output empty, not just that element.
    EXPECT_TRUE(PropertyList::toXml(QVariantList{QVariant()}, &error).isEmpty());
    EXPECT_TRUE(error);
}

TEST(PropertyListTest, AStringOrKeyWithANulIsAnErrorInEitherForm) {
    // Puts a zero byte between the two pieces. It is added as a one-byte QByteArray because a C
    // string would end at it when appended.
    const auto xml = [](const char* before, const char* after) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n") + before +
               QByteArray(1, '\0') + after;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"XML string", xml("<dict><key>a</key><string>c", "d</string></dict></plist>")},
        {"XML key", xml("<dict><key>a", "b</key><string>c</string></dict></plist>")},
        {"XML string in an array", xml("<array><string>", "</string></array></plist>")},
        {"binary ASCII string", QByteArray::fromHex("62706c6973743030d10102516153630064080b0d00000000000001010000000000"
                                                    "00000300000000000000000000000000000011")},
        {"binary UTF-16 string", QByteArray::fromHex("62706c6973743030d1010251616300fc00000064080b0d0000000000000101"
                                                     "000000000000000300000000000000000000000000000014")},
        {"binary ASCII key", QByteArray::fromHex("62706c6973743030d10102536100625163080b0f000000000000010100000000"
                                                 "0000000300000000000000000000000000000011")},
        {"binary UTF-16 key", QByteArray::fromHex("62706c6973743030d101026300e9000000625163080b1200000000000001010000"
                                                  "00000000000300000000000000000000000000000014")},
        {"binary, nested", QByteArray::fromHex("62706c6973743030d101025161a103d104055162527800080b0d0f121400000000"
                                               "00000101000000000000000600000000000000000000000000000017")},
    };
    for (const auto& c : cases) {
        std::optional<Error> error;
        EXPECT_FALSE(PropertyList::read(c.bytes, &error).isValid()) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), PropertyList::ErrorDomain);
        EXPECT_EQ(error->code(), static_cast<qint64>(PropertyList::ErrorCode::Malformed)) << c.name;
    }
    // Keys and strings beyond ASCII still read whole.
    const QVariantMap plain =
        PropertyList::read(QByteArray::fromHex("62706c6973743030d201020304526f6b6100e95466696e656100fc080d1013180000"
                                               "00000000010100000000000000050000000000000000000000000000001b"))
            .toMap();
    EXPECT_EQ(plain, (QVariantMap{{"ok", "fine"}, {QString::fromUtf8("é"), QString::fromUtf8("ü")}}));
    // A key whose bytes are not UTF-8 ({"a\xff\xff\xff\xff\xff\xff\xff\xc1d": "v", "b": "w"}) reads with
    // replacement characters, and writes and reads back as that.
    const QVariant odd =
        PropertyList::read(QByteArray::fromHex("62706c6973743030d2010203045a61ffffffffffffffc16451625176"
                                               "5177080d181a1c00000000000001010000000000000005000000000000"
                                               "0000000000000000001e"));
    // The eight bad bytes between a and d turn into four replacement characters, not eight, so
    // their number is part of what is checked.
    const QVariantMap expected{{QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFDd"), "v"}, {"b", "w"}};
    EXPECT_EQ(odd.toMap(), expected);
    EXPECT_EQ(PropertyList::read(PropertyList::toXml(odd)).toMap(), expected);
}

TEST(PropertyListTest, NestingBeyondAnyRealFileIsAnErrorInEitherForm) {
    const auto xmlArrays = [](int depth) {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + QByteArray("<array>").repeated(depth) +
               QByteArray("</array>").repeated(depth) + "</plist>";
    };
    // A chain of arrays, each holding the next, in the binary form.
    const auto binaryArrays = [](int depth) {
        // Array i is object i and refers to object i + 1; the last one is empty. The outermost
        // array is thus object 0.
        QByteArray bytes("bplist00");
        QList<quint32> offsets;
        for (int i = 0; i < depth; ++i) {
            offsets.append(static_cast<quint32>(bytes.size()));
            if (i + 1 < depth) {
                bytes += '\xa1';
                // The reference takes two bytes, high byte first: object 599 is written as 0x02
                // 0x57. Two bytes reach 65535, which is enough for the 60000 arrays used below.
                bytes += char((i + 1) >> 8);
                bytes += char((i + 1) & 0xff);
            } else {
                bytes += '\xa0';
            }
        }
        // Taken before the offsets are appended, while the size is still the position where the
        // table starts.
        const auto table = static_cast<quint64>(bytes.size());
        for (const quint32 offset : offsets) {
            // Four bytes, high byte first. Two would not do: with 60000 arrays the last one, after
            // the 8-byte header and 59999 arrays of three bytes, starts at 8 + 59999 * 3 = 180005.
            for (int shift = 24; shift >= 0; shift -= 8) {
                bytes += char((offset >> shift) & 0xff);
            }
        }
        // Bytes 16 to 23 stay zero: they give the number of the top object, which is the outermost
        // array, object 0.
        QByteArray trailer(32, '\0');
        trailer[6] = 4; // offset size
        trailer[7] = 2; // reference size
        for (int i = 0; i < 8; ++i) {
            // Eight bytes, high byte first: the shift runs from 56 down to 0. A depth of 600
            // (0x258) leaves 0x02 in byte 14 and 0x58 in byte 15.
            trailer[8 + i] = char((quint64(depth) >> (56 - 8 * i)) & 0xff);
            trailer[24 + i] = char((table >> (56 - 8 * i)) & 0xff);
        }
        return bytes + trailer;
    };
    // 500 levels must still read and 600 must not, so the limit lies between; moving it outside
    // that range breaks this test.
    EXPECT_EQ(PropertyList::read(xmlArrays(500)).typeId(), QMetaType::QVariantList);
    EXPECT_EQ(PropertyList::read(binaryArrays(500)).typeId(), QMetaType::QVariantList);
    // The two very deep inputs must come back as ordinary errors, which a reader that recurses
    // without a limit could not promise: it might run out of stack first.
    for (const QByteArray& deep : {xmlArrays(600), xmlArrays(200000), binaryArrays(600), binaryArrays(60000)}) {
        std::optional<Error> error;
        EXPECT_FALSE(PropertyList::read(deep, &error).isValid());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), static_cast<qint64>(PropertyList::ErrorCode::Malformed));
    }
}

TEST(PropertyListTest, DatesKeepTheirRangeAndThePrecisionOfEachForm) {
    const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    // XML keeps whole seconds: a fraction goes to the earlier second, before 2001 too.
    const struct {
        // For instance, 2000-12-31T23:59:59.999 lies 0.001 s before 2001. Counted from there it is
        // -0.001, and cutting that toward zero would give 2001-01-01; rounding down gives -1 s,
        // which is the 23:59:59 expected.
        QDateTime written;
        QDateTime read;
        const char* xml;
    } cases[] = {
        {utc(2100, 1, 1), utc(2100, 1, 1), "<date>2100-01-01T00:00:00Z</date>"},
        {utc(1900, 1, 1), utc(1900, 1, 1), "<date>1900-01-01T00:00:00Z</date>"},
        {utc(1999, 12, 31, 23, 59, 59, 500), utc(1999, 12, 31, 23, 59, 59), "<date>1999-12-31T23:59:59Z</date>"},
        {utc(2000, 12, 31, 23, 59, 59, 999), utc(2000, 12, 31, 23, 59, 59), "<date>2000-12-31T23:59:59Z</date>"},
        {utc(2001, 1, 1, 0, 0, 0, 1), utc(2001, 1, 1), "<date>2001-01-01T00:00:00Z</date>"},
        {utc(1, 1, 1), utc(1, 1, 1), "<date>0001-01-01T00:00:00Z</date>"},
        {utc(9999, 12, 31, 23, 59, 59, 999), utc(9999, 12, 31, 23, 59, 59), "<date>9999-12-31T23:59:59Z</date>"},
    };
    for (const auto& c : cases) {
        std::optional<Error> error;
        const QByteArray xml = PropertyList::toXml(QVariantList{c.written}, &error);
        ASSERT_FALSE(error) << c.xml;
        EXPECT_TRUE(xml.contains(c.xml)) << xml.constData();
        EXPECT_EQ(PropertyList::read(xml, &error).toList().value(0).toDateTime(), c.read) << c.xml;
        EXPECT_FALSE(error);
    }
    // Year 10000 is one past the last that can be written. QDate has no year 0, so the second
    // entry is an invalid date, just like the default-made third.
    for (const QDateTime& outside : {utc(10000, 1, 1), utc(0, 12, 31, 23, 59, 59), QDateTime()}) {
        std::optional<Error> error;
        EXPECT_TRUE(PropertyList::toXml(QVariantList{outside}, &error).isEmpty());
        EXPECT_TRUE(error);
    }
    // The binary form's double keeps the fraction: [2100-01-01, 1900-01-01, 2000-12-31T23:59:59.75].
    const QVariantList binary =
        PropertyList::read(QByteArray::fromHex("62706c6973743030a30102033341e746d1d000000033c1e7bf48e00000003"
                                               "3bfd0000000000000080c151e0000000000000101000000000000000400000000"
                                               "000000000000000000000027"))
            .toList();
    // A quarter of a second is exact in a double, so the 750 ms can be compared without a
    // tolerance.
    EXPECT_EQ(binary, (QVariantList{utc(2100, 1, 1), utc(1900, 1, 1), utc(2000, 12, 31, 23, 59, 59, 750)}));
}

TEST(PropertyListTest, WriteFileReplacesTheTargetWholeAndFailsCleanly) {
    const QString path = TestSupport::homeDirectory() + "/nested/folder/file.plist";
    // Nothing here has made nested/folder, so writeFile has to create the missing folders itself.
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{"a", 1}}));
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{"b", 2}}));
    EXPECT_EQ(PropertyList::readFile(path).toMap(), (QVariantMap{{"b", qint64(2)}}));
    EXPECT_EQ(QDir(TestSupport::homeDirectory() + "/nested/folder").entryList(QDir::Files).size(), 1);

    std::optional<Error> error;
    EXPECT_FALSE(PropertyList::writeFile("/proc/forbidden/file.plist", QVariantMap{{"a", 1}}, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(PropertyList::readFile(TestSupport::homeDirectory() + "/missing.plist", &error).isValid());
    // The optional still held the write's error, so it is the code that shows the failed read has
    // put its own there.
    EXPECT_EQ(error->code(), static_cast<qint64>(PropertyList::ErrorCode::ReadFailed));
}
