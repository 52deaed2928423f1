/*
 * Runs the phone number helpers over literal inputs and compares the results with literal strings
 * or enumerators, mainly for the United States and Germany. The helpers are called as free
 * functions and keep nothing between calls that the tests depend on, so the rows can be reordered
 * or extended freely. The tests go from finding a region, through comparing and normalising
 * numbers in it, to showing a number and turning it into the digits to dial. A region matters just
 * for numbers written without their country; the dialing rules carry a country code for the same
 * purpose.
 */
#include "Platform/PhoneNumbers/PhoneNumbers.h"

#include <gtest/gtest.h>

using PhoneNumbers::Match;

TEST(PhoneNumbersTest, RegionsComeFromTheCallingCodeOrTheLocale) {
    EXPECT_EQ(PhoneNumbers::regionForCallingCode("49"), QStringLiteral("DE"));
    EXPECT_EQ(PhoneNumbers::regionForCallingCode("+1"), QStringLiteral("US"));
    EXPECT_EQ(PhoneNumbers::regionForCallingCode("0044"), QStringLiteral("GB"));
    // The result has to be a null string, which is stricter than empty: an empty but non-null
    // QString would fail here.
    for (const char* bad : {"", "999", "4x", "-1"}) {
        EXPECT_TRUE(PhoneNumbers::regionForCallingCode(bad).isNull()) << bad;
    }
    EXPECT_EQ(PhoneNumbers::userRegion("33"), QStringLiteral("FR"));
    // Without a calling code the region falls back to the locale. The expected value is asked for
    // rather than written out, so the test holds on a machine with another locale.
    EXPECT_EQ(PhoneNumbers::userRegion(""), PhoneNumbers::localeRegion());
}

TEST(PhoneNumbersTest, NumbersMatchInAnyFormAndExtensionsByTheirDigits) {
    struct Case {
        const char* a;
        const char* b;
        const char* region;
        Match expected;
    };
    // The region says how to read a number without a country. In DE, "030 1234567" becomes
    // +49301234567 and equals the international form, hence Exact. "ZZ" is no country, so "650 253
    // 0000" can be compared by its national part alone. What is no valid number in the region has
    // to agree in what was dialled, and there the star counts: "*72" is not "72".
    const Case cases[] = {
        {"+49 30 1234567", "030 1234567", "DE", Match::Exact},
        {"sip:+49301234567@pbx.example", "0049 (30) 123-4567", "DE", Match::Exact},
        {"tel:+1-650-253-0000", "(650) 253-0000", "US", Match::Exact},
        {"+1 650 253 0000", "1 650 253 0000", "US", Match::Exact},
        {"+49 30 1234567", "+49 30 1234568", "DE", Match::None},
        {"030 1234567", "030 1234567", "US", Match::SameDigits}, // no US number: as dialled
        {"+16502530000", "650 253 0000", "ZZ", Match::NationalNumber},
        {"1002", "sip:1002@demo.lorimel.test", "US", Match::SameDigits},
        {"5000", "5000", "DE", Match::SameDigits},
        {"*72", "*72", "US", Match::SameDigits},
        {"*72", "72", "US", Match::None},
        {"1002", "+1 650 253 1002", "US", Match::None}, // an extension is not the end of a number
        {"1002", "1003", "US", Match::None},
        {"alice@demo.lorimel.test", "alice", "US", Match::None},
        {"", "", "US", Match::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + " in " + c.region);
        EXPECT_EQ(PhoneNumbers::match(c.a, c.b, c.region), c.expected);
        // Matching has to be symmetric, so each pair is tried both ways round with the same
        // expectation.
        EXPECT_EQ(PhoneNumbers::match(c.b, c.a, c.region), c.expected);
    }
    EXPECT_EQ(PhoneNumbers::e164("030 1234567", "DE"), QStringLiteral("+49301234567"));
    // Four digits are no valid German number, so there is no E.164 form, and null comes back
    // instead of "+491002".
    EXPECT_TRUE(PhoneNumbers::e164("1002", "DE").isNull());
    EXPECT_TRUE(PhoneNumbers::e164("sip:bob@host", "DE").isNull());
    // The scheme, the parameter after the semicolon and the host go, while the spaces and
    // punctuation of the number stay as they were written.
    EXPECT_EQ(PhoneNumbers::numberPart("sips:+1 (650) 253-0000;user=phone@host"), QStringLiteral("+1 (650) 253-0000"));
}

TEST(PhoneNumbersTest, NumbersAreShownNationallyAtHomeAndInternationallyElse) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"+49301234567", "DE", "030 1234567"},
        {"+49301234567", "US", "+49 30 1234567"},
        {"6502530000", "US", "(650) 253-0000"},
        {"tel:+16502530000", "DE", "+1 650-253-0000"},
        {"1002", "US", "1002"},
        {"sip:+16502530000@pbx.example", "US", "sip:+16502530000@pbx.example"},
        {"bob", "US", "bob"},
    };
    for (const auto& [number, region, shown] : cases) {
        EXPECT_EQ(PhoneNumbers::formatForDisplay(number, region), QString::fromUtf8(shown)) << number << " " << region;
    }
}

TEST(PhoneNumbersTest, TheDialingRulesRewriteOutsideNumbersOnly) {
    PhoneNumbers::DialingRules us;
    us.outsideLine = "9";
    us.countryCode = "1";
    us.areaCityCode = "650";
    // With this prefix and four-digit extensions, +1 650 253 1002 loses 650253 and is dialled as
    // 1002, without the outside line.
    us.pbxPrefix = "650253";
    us.longDistance = "1";
    us.international = "011";
    us.extensionLengths = {4};
    us.nationalLengths = {10};
    PhoneNumbers::DialingRules local = us;
    local.removeAreaCityCode = true;
    // The prefix has to go in this copy, or 650 253 1002 would turn into the extension 1002 before
    // the rule for the area code could show.
    local.pbxPrefix.clear();
    // Long distance gives 9 + 1 + 2127365000, international gives 9 + 011 + 49301234567. The
    // second rule set drops the 650 and the long distance digit, leaving 9 + 2531002.
    const std::tuple<const char*, const PhoneNumbers::DialingRules*, const char*> cases[] = {
        {"1002", &us, "1002"},                                                 // an extension
        {"5000", &us, "5000"},                                                 // the test line
        {"+1 650 253 1002", &us, "1002"},                                      // the PBX's own range
        {"(212) 736-5000", &us, "912127365000"},                               // long distance
        {"+1 212 736 5000", &us, "912127365000"},                              // "+" of the own country
        {"1 212 736 5000", &us, "912127365000"},                               // with its trunk prefix
        {"+49 30 1234567", &us, "901149301234567"},                            // international
        {"650 253 1002", &local, "92531002"},                                  // the own area code left out
        {"212 736 5000", &local, "912127365000"},                              // another area keeps it
        {"2000000000", &us, "912000000000"},                                   // no valid number, a national length
        {"12000000000", &us, "912000000000"},                                  // and with the trunk prefix
        {"123456", &us, "123456"},                                             // neither: as it is
        {"sip:+12127365000@pbx.example", &us, "sip:+12127365000@pbx.example"}, // SIP addresses untouched
        {"bob@pbx.example", &us, "bob@pbx.example"},
        {"*72 2127365000", &us, "*72 2127365000"}, // feature codes untouched
    };
    for (const auto& [number, rules, dialled] : cases) {
        EXPECT_EQ(PhoneNumbers::applyDialingRules(number, *rules), QString::fromUtf8(dialled)) << number;
    }
    // German rules: numbers read in Germany, "0" for long distance, "00" abroad.
    PhoneNumbers::DialingRules de;
    de.outsideLine = "0";
    de.countryCode = "49";
    de.longDistance = "0";
    de.international = "00";
    // The trunk zero of "030" is replaced, not kept beside the rule's own: 0 for the outside line,
    // 0 for long distance, then 301234567. The American number below gets 0, then 00, then its
    // country code and digits.
    EXPECT_EQ(PhoneNumbers::applyDialingRules("030 1234567", de), QStringLiteral("00301234567"));
    EXPECT_EQ(PhoneNumbers::applyDialingRules("+1 212 736 5000", de), QStringLiteral("00012127365000"));
}
