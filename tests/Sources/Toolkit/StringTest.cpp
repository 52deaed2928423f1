/*
 * Checks the free functions of VQX3NSString against fixed inputs: comparing and validating texts,
 * taking addresses apart, cleaning, patterns, masking, display formats, wide characters and
 * guarded property reads. Nearly all of it is literal input against literal result, so the edge
 * cases sit in the literals. Where a result depends on time, a test swaps the current clock before
 * the call and must put it back, because that setting is shared beyond the test. Where a failure
 * shows in the log as well, a LogCapture has to exist before the call it watches.
 */
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QUrl>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace VQX3NSString;

TEST(StringTest, EqualityAndEmptiness) {
    EXPECT_TRUE(string1IsEqualToString2(QString(), QString()));
    // QString's own comparison calls a null and an empty string equal. This function keeps them
    // apart, so replacing it with == would change its answer here.
    EXPECT_FALSE(string1IsEqualToString2(QString(), QString("")));
    // Spaces and tabs count as blank, but a line break is content.
    EXPECT_TRUE(isBlankOrEmpty("   \t"));
    EXPECT_FALSE(isBlankOrEmpty("\n"));
    // Spaces are ignored when numbers are compared, while a leading plus counts.
    // normalizePhoneNumberString, tested further down, drops the plus as well, so the two are not
    // interchangeable.
    EXPECT_TRUE(isEqualToPhoneNumberString("1 23", "123"));
    EXPECT_FALSE(isEqualToPhoneNumberString("+12", "12"));
    // A null prefix matches nothing here, whereas QString::startsWith would answer true.
    EXPECT_FALSE(startsWith("abc", QString()));
    EXPECT_TRUE(startsWith("abc", "ab"));
}

TEST(StringTest, Validation) {
    // A row holds a text and the expected answers of isValidAddress, isValidIMAddress and
    // isValidAddressWithLetters, in that order. The validators do not nest: "555 12a4" passes only
    // the third because of its letter, while "12\n3" passes only the first.
    const struct {
        QString text;
        bool address, im, letters;
    } cases[] = {
        {"+1 (800) 555-1234", true, false, true},
        {"*67#", true, false, true},
        {"555 12a4", false, false, true},
        {"   ", false, false, false},
        {"jo@example.com", false, true, false},
        {"jo.x@example", false, false, false},
        {"sip:jo@example.com", false, false, false},
        {"ext12", false, false, true},
        {"12\n3", true, false, false},
    };
    for (const auto& c : cases) {
        // The text is streamed into the message so that a failing row names itself, and EXPECT
        // lets the remaining rows run.
        EXPECT_EQ(isValidAddress(c.text), c.address) << c.text.toStdString();
        EXPECT_EQ(isValidIMAddress(c.text), c.im) << c.text.toStdString();
        EXPECT_EQ(isValidAddressWithLetters(c.text), c.letters) << c.text.toStdString();
    }
    EXPECT_TRUE(isValidIPv4Address("192.168.0.1"));
    EXPECT_FALSE(isValidIPv4Address("256.1.1.1"));
    // Nothing is trimmed first, so a leading space makes the address invalid.
    EXPECT_FALSE(isValidIPv4Address(" 1.2.3.4"));
}

TEST(StringTest, AddressParts) {
    EXPECT_EQ(extractNumberFromAddress("sip:1234@example.com"), "1234");
    EXPECT_EQ(extractNumberFromAddress("sips:jo@example.com"), "jo");
    EXPECT_EQ(extractNumberFromAddress("1234@example.com"), "1234");
    EXPECT_EQ(extractNumberFromAddress("1234"), "1234");
    // The cut is at the first @, so a second one stays in the domain.
    EXPECT_EQ(domainFromEmailAddress("a@b@c"), "b@c");
    EXPECT_EQ(domainFromEmailAddress("abc"), "");
    // The range starts where the scheme does, at index 2 after "x ", and need not be at the start
    // of the text.
    EXPECT_EQ(retrieveSIPRange("x sips:1")->first, 2);
    EXPECT_FALSE(retrieveSIPRange("tel:1"));
    // The two slashes go with the scheme, and the escaped %20 comes back as a space.
    EXPECT_EQ(stringByRemovingScheme(QUrl("https://example.com/a%20b")), "example.com/a b");
    EXPECT_EQ(stringByRemovingScheme(QUrl("tel:123")), "123");
}

TEST(StringTest, HostsWithoutSchemeGainHttps) {
    EXPECT_EQ(stringWithHTTPScheme("example.com"), "https://example.com");
    EXPECT_EQ(stringWithHTTPScheme("mailto:jo@example.com"), "https://mailto:jo@example.com");
    // Left alone are a name without a dot, two dots in a row, a dot at either end, and a text that
    // already has its scheme.
    for (const QString unchanged : {"localhost", "a..b", ".com", "host.", "http://x.y"}) {
        EXPECT_EQ(stringWithHTTPScheme(unchanged), unchanged);
    }
}

TEST(StringTest, CleaningAndNormalising) {
    EXPECT_EQ(stringByRemovingWhitespacesBetweenDigits("1 2 3"), "123");
    EXPECT_TRUE(stringByRemovingWhitespacesBetweenDigits(QString()).isNull());
    EXPECT_EQ(normalizePhoneNumberString("+1 2 3"), "123");
    // U+0663 is the Arabic-Indic digit three. Digits are judged by Unicode, not by the range 0 to
    // 9, so it stays.
    EXPECT_EQ(removeNonDigitCharacters("a1\u0663b"), "1\u0663");
    EXPECT_EQ(stringByTrimmingTrailingCommas("a,b,,"), "a,b");
    EXPECT_EQ(stringByTrimmingTrailingCommas(",,,"), "");
    // The space after the comma means the text does not end in a comma, so nothing is cut.
    EXPECT_EQ(stringByTrimmingTrailingCommas("a, "), "a, ");
    EXPECT_EQ(stringWithExtension("a (b)-c.d\u00A0e"), "abcde");
    EXPECT_EQ(stringByRemovingCharacters("a-b_c", {"-", "_"}), "abc");
}

TEST(StringTest, PatternsAndQuoting) {
    // The result is the captured group, not the whole match "id=42".
    EXPECT_EQ(fragmentMatchingPattern("id=42;", "id=(\\d+)"), "42");
    // A pattern that does not compile gives a null string. The replacing function below does the
    // same and also fills the caller's error text.
    EXPECT_TRUE(fragmentMatchingPattern("x", "(").isNull());
    QString error;
    EXPECT_TRUE(stringByReplacingPattern("x", "(", "", &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(stringByReplacingPattern("ab", "(a)(b)", "$2$1"), "ba");
    // The input is a backslash and a quote. The backslash is doubled, and the quote becomes a
    // backslash followed by the quote entity.
    EXPECT_EQ(exchangeFormattedStringFrom("\\\""), "\\\\\\&quot;");
    // Inner quotes are escaped as above, but this text in quotes and braces also gains an outer
    // pair of bare quote entities.
    EXPECT_EQ(exchangeFormattedStringFrom("\"{x}\""), "&quot;\\&quot;{x}\\&quot;&quot;");
}

TEST(StringTest, LinksAreFoundInOrder) {
    // A host starting with www needs no scheme to be found. The closing bracket belongs to the
    // second link because it has its partner, while the comma after it does not.
    const auto links = linksLocation("see www.example.com and https://a.b/c(d), then mail.");
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0).captured(0), "www.example.com");
    EXPECT_EQ(links.at(1).captured(0), "https://a.b/c(d)");
}

namespace {
// Every reading of the time moves it on by a second.
class RunningClock : public ManualClock {
public:
    // The time is read before the clock moves, so the first caller sees the starting time. now()
    // is const in the base class but advance() changes the clock, hence the cast; the object
    // itself is not const, so this is well defined.
    QDateTime now() const override {
        const QDateTime current = ManualClock::now();
        const_cast<RunningClock*>(this)->advance(1.0);
        return current;
    }
};
} // namespace

TEST(StringTest, MatchingStopsAfterThreeSeconds) {
    Clock::setCurrent(std::make_shared<RunningClock>());
    TestSupport::LogCapture log;
    // Eight matches are there to find, but time passes with each reading of the clock, so the
    // search gives up with two in hand. Running out of time still returns those two.
    const auto matches = safeEnumerateMatchesInString(QRegularExpression("a"), "aaaaaaaa");
    // The clock goes back before the first ASSERT, which would leave the test on failure and let
    // the running clock leak into later tests.
    Clock::setCurrent(nullptr);
    ASSERT_TRUE(matches);
    EXPECT_EQ(matches->size(), 2);
    EXPECT_EQ(log.textsAt(KXULogLevel::Debug).filter("Timed out while trying to parse").size(), 1);
    // A null text gives no result at all, which differs from an empty list of matches.
    EXPECT_FALSE(safeEnumerateMatchesInString(QRegularExpression("a"), QString()));
}

TEST(StringTest, ConfidentialDataEncoding) {
    // Method 1 stars words in place. Short words vanish completely, longer ones keep their first
    // letter: the samples here and below put the change between five characters and six.
    EXPECT_EQ(encodeConfidentialDataWithMethod("Room 12 Attendees", 1), "**** ** A********");
    // Both spaces survive, so the length of the text is kept.
    EXPECT_EQ(encodeConfidentialDataWithMethod("ab  cd", 1), "**  **");
    // Only spaces and tabs part words: a line break is one more character of its word.
    EXPECT_EQ(encodeConfidentialDataWithMethod("ab\ncd\tefghij", 1), "***** e*****");
    EXPECT_EQ(encodeConfidentialDataWithMethod("x", 7), "");
    EXPECT_EQ(encodeConfidentialDataWithMethod("", 0), "");
    // Method 2 is the MD5 digest in upper-case hex, shown with the standard's own test text.
    EXPECT_EQ(encodeConfidentialDataWithMethod("abc", 2), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(encodeConfidentialDataWithMethod("abc", 4).size(), 64);
    const QString masked = encodeConfidentialDataWithDefaultMethod("+15551234");
    EXPECT_EQ(masked.size(), 32);
    EXPECT_EQ(masked, encodeConfidentialDataWithDefaultMethod("+15551234"));
    // The default mask is as long as an MD5 digest in hex and repeatable, yet it must differ from
    // the plain digest of the same text.
    EXPECT_NE(masked, encodeConfidentialDataWithMethod("+15551234", 2));
    // Past the texts remembered, a text masks as it did before.
    for (int i = 0; i < 600; ++i) {
        EXPECT_NE(encodeConfidentialDataWithDefaultMethod(QString::number(i)), masked);
    }
    EXPECT_EQ(masked, encodeConfidentialDataWithDefaultMethod("+15551234"));
    EXPECT_EQ(stringWithStars(0), "");
    // The number of stars is capped at 1023, whatever is asked for.
    EXPECT_EQ(stringWithStars(2000).size(), 1023);
}

TEST(StringTest, FilesAndDisplay) {
    EXPECT_EQ(substractingFileName(QString(219, 'a')).size(), 219);
    // 300 characters in total: the last 220 are kept, so the end of the name with its extension
    // survives and the x's go.
    const QString longName = QString(80, 'x') + QString(220, 'y');
    EXPECT_EQ(substractingFileName(longName), QString(220, 'y'));
    // A unit gives way to the next only above 1024 of it, and fractions are cut off. 1536 is 1.5
    // KB and reads "1 KB"; 1048576 is exactly 1024 KB and stays in KB; 1049600 is 1025 KB and
    // becomes "1 MB".
    const struct {
        quint64 size;
        const char* text;
    } sizes[] = {{0, "0 bytes"}, {1024, "1024 bytes"}, {1025, "1 KB"},
                 {1536, "1 KB"}, {1048576, "1024 KB"}, {1049600, "1 MB"}};
    for (const auto& s : sizes) {
        EXPECT_EQ(fileSizeStringForSize(s.size), s.text);
    }
    EXPECT_EQ(stringForTime(59.9), "0:59");
    EXPECT_EQ(stringForTime(600), "10:00");
    // Minutes are not carried into hours: 3725 seconds are 62 minutes and 5 seconds.
    EXPECT_EQ(stringForTime(3725), "62:05");
    // A duration not known yet reads as nothing elapsed.
    EXPECT_EQ(stringForTime(std::nan("")), "0:00");
    EXPECT_EQ(stringForTime(-3), "0:00");
    // Converting NaN or infinity to an integer is undefined in C++, so such values need an answer
    // of their own before any arithmetic on whole seconds.
    EXPECT_EQ(stringForTime(std::numeric_limits<double>::infinity()), "0:00");
    EXPECT_EQ(guessMIMETypeFromFileName("a.png"), "image/png");
    EXPECT_EQ(guessMIMETypeFromFileName("a.zzqq"), "application/octet-stream");
    EXPECT_EQ(guessMIMETypeFromFileName(QString()), "*/*");
    const QString unique = generateUniqueFileName("shot", "png");
    EXPECT_TRUE(QRegularExpression("^shot\\.[A-Za-z0-9]{6}\\.png$").match(unique).hasMatch()) << unique.toStdString();
    // The dot before the extension is written even when there is no extension.
    EXPECT_TRUE(generateUniqueFileName("a", "").endsWith('.'));

    const QFont font;
    const QFontMetricsF metrics(font);
    EXPECT_EQ(ellipsizeIfNeeded("short", font, 1000), "short");
    const QString text = "a fairly long line of text";
    const double width = metrics.horizontalAdvance("a fairly");
    const QString cut = ellipsizeIfNeeded(text, font, width);
    ASSERT_TRUE(cut.endsWith("..."));
    // The dots are not counted against the width. What precedes them is the longest beginning of
    // the text that fits, as one more character would be too wide, so the whole result can be
    // wider than the limit.
    const QString prefix = cut.chopped(3);
    EXPECT_LE(metrics.horizontalAdvance(prefix), width);
    EXPECT_GT(metrics.horizontalAdvance(text.left(prefix.size() + 1)), width);
}

TEST(StringTest, WideCharacters) {
    // This character takes two UTF-16 units in a QString but must become a single wide character.
    EXPECT_EQ(wideCharString(QString::fromUcs4(U"\U0001F600")).size(), 1u);
    const char32_t buffer[] = {U'a', U'b', 0};
    EXPECT_EQ(stringWithWideCharString(buffer, 1), "a");
    // The length is an upper limit: the terminating zero ends the text first, so the function does
    // not read past this three-element buffer.
    EXPECT_EQ(stringWithWideCharString(buffer, 10), "ab");
    EXPECT_EQ(stringWithWideCharString(nullptr, 3), "");
}

TEST(StringTest, GuardedPropertyRead) {
    TestSupport::LogCapture log;
    QObject object;
    // Setting an undeclared name creates a dynamic property, so a plain QObject is enough here.
    object.setProperty("displayName", "Jo");
    EXPECT_EQ(validateSelectorOfObject("displayName", &object), "Jo");
    EXPECT_EQ(validateSelectorOfObject("missing", &object), "Unknown");
    EXPECT_EQ(validateSelectorOfObject("displayName", nullptr), "Unknown");
    EXPECT_TRUE(log.contains("Nil object passed to validate!", KXULogLevel::Error));

    // The same read through a getter, for a session that is not a QObject.
    struct Session {
        QString name;
    };
    const auto name = [](const Session& session) { return session.name; };
    const Session named{QStringLiteral("Ann")};
    const Session unnamed{};
    EXPECT_EQ(validateSelectorOfObject("remoteDisplayName", "VQX3CallSession", &named, name), "Ann");
    EXPECT_EQ(validateSelectorOfObject("remoteDisplayName", "VQX3CallSession", &unnamed, name), "Unknown");
    // The getter carries no names, so the message is built from the two texts passed along with
    // it. A null value is logged as an error as well as replaced.
    EXPECT_TRUE(log.contains("Property selector remoteDisplayName of object VQX3CallSession returned nil value",
                             KXULogLevel::Error));
    // The cast gives the null pointer its type, so that this call takes the same path as the two
    // above.
    EXPECT_EQ(
        validateSelectorOfObject("remoteDisplayName", "VQX3CallSession", static_cast<const Session*>(nullptr), name),
        "Unknown");
}
