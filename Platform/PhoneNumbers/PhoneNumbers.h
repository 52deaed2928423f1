#pragma once

#include <QList>
#include <QString>

// Telephone numbers through libphonenumber: parsing under a region (the country whose
// national numbers are written without a country code), matching, display formatting
// and the provisioned dialing rules. A "number" here is text as users and servers
// write it: "+49 30 1234567", "(650) 253-0000", "tel:+1...", or the user part of a SIP
// address ("sip:1002@host"). Short internal numbers (extensions such as 1002 or 5000)
// are not numbers of any country: they match and dial by their digits alone.
namespace PhoneNumbers {

// The numbering plans (a module of their own, PhoneNumberEngine.h) are loaded on a worker
// thread now, so that the first number read on the main thread does not wait for them.
// Without it they load at the first call that needs them.
void loadInBackground();

// The region of the program's locale ("DE" for de_DE), or "ZZ" (unknown) when the
// locale names no country.
QString localeRegion();
// The region of a country calling code ("49", "+49", "001" → "DE", "US"); a null
// string when the code is no country's.
QString regionForCallingCode(const QString& callingCode);
// The region numbers are read in: that of the provisioned country code when it names
// one, else the locale's.
QString userRegion(const QString& provisionedCallingCode);

// The user part of a number or address: the scheme ("sip:", "sips:", "tel:") and the
// domain and parameters ("@host", ";user=phone") left out. A null string when what is
// left is not a telephone number (letters, no digit).
QString numberPart(const QString& address);
// The number in E.164 form ("+49301234567") when it is a valid number of a country
// (national numbers read in region); a null string otherwise (short numbers too).
QString e164(const QString& number, const QString& region);
// The digits of a number with its "+", "*", "#" and "," ("+1 (555) 020-1002" →
// "+15550201002"); a null string when it is not a telephone number.
QString dialableDigits(const QString& number);

enum class Match : int {
    None = 0,
    // Neither is a valid number of a country, and both have the same digits.
    SameDigits = 1,
    // The same number, both with their country (written or the region's).
    Exact = 2,
    // The same national number where one of them gives no country of its own.
    NationalNumber = 3,
};
// Whether two numbers are the same number for the user in region: the same valid
// number (written in any of its forms), or for numbers that are not (extensions), the
// same digits. A short number never matches a longer one that ends in it.
Match match(const QString& a, const QString& b, const QString& region);

// A number written for people: national form for the region's own numbers
// ("030 1234567"), international form for others ("+1 650-253-0000"); anything that is
// not a valid number of a country (extensions, SIP addresses) as it stands.
QString formatForDisplay(const QString& number, const QString& region);

// The dialing rules of a deployment: what a number becomes when the user's PBX dials it.
struct DialingRules {
    QString outsideLine;   // dialled before every outside number ("9")
    QString countryCode;   // the user's country calling code ("1", "49")
    QString areaCityCode;  // the user's own area code ("30")
    QString pbxPrefix;     // the national number start of the PBX's own numbers ("555020")
    QString longDistance;  // the national (trunk) prefix ("1", "0")
    QString international; // the international prefix ("011", "00")
    QList<qint32> extensionLengths;
    QList<qint32> nationalLengths;
    bool removeAreaCityCode = false;

    // The region the rules' numbers are read in (the locale's when no country code is set).
    QString region() const { return userRegion(countryCode); }
};

// The number the rules dial for a number:
// - anything that is not a telephone number (SIP addresses with a name, text) and
//   numbers with "*", "#" or "," stay as they are;
// - a number without "+" whose length is an extension length is dialled as it is;
// - a number of the PBX's own range (its national number starts with the PBX prefix
//   and the rest has an extension length, any length when none is set) dials the rest;
// - a number of the user's country dials outside line, long-distance prefix and national
//   number, or outside line and the number without its area code when that is the
//   user's own and removeAreaCityCode is set;
// - a number of another country dials outside line, international prefix, country code
//   and national number;
// - a number without "+" that is no valid number of the region but has a national length
//   counts as a national number (without the long-distance prefix it may start with);
//   every other number stays as it is.
QString applyDialingRules(const QString& number, const DialingRules& rules);

} // namespace PhoneNumbers
