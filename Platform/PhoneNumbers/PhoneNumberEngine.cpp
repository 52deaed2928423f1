// The numbering-plan module (PhoneNumberEngine.h): what PhoneNumbers.h answers through
// libphonenumber. Only its entry is exported.

#include "PhoneNumberEngine.h"
#include "PhoneNumberText.h"

#include <QLocale>

#include <phonenumbers/phonenumberutil.h>

#include <string>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const QString UnknownRegion = QStringLiteral("ZZ");

PhoneNumberUtil& util() { return *PhoneNumberUtil::GetInstance(); }

std::string utf8(const QString& text) { return text.toStdString(); }

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The number parsed under region, when it is a valid number of a country.
bool parseValid(const QString& part, const QString& region, PhoneNumber* number) {
    if (part.isEmpty() || part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('#')) ||
        part.contains(QLatin1Char(','))) {
        return false;
    }
    return util().Parse(utf8(part), utf8(region.isEmpty() ? UnknownRegion : region), number) ==
               PhoneNumberUtil::NO_PARSING_ERROR &&
           util().IsValidNumber(*number);
}

using PhoneNumbers::DialingRules;
using PhoneNumbers::Match;
using PhoneNumberText::dialableDigits;
using PhoneNumberText::dialledDigits;
using PhoneNumberText::digitsOnly;
using PhoneNumberText::numberPart;

QString localeRegion() {
    const QString name = QLocale().name(); // "de_DE"
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0) {
        return UnknownRegion;
    }
    const QString region = name.mid(underscore + 1, 2).toUpper();
    return util().GetCountryCodeForRegion(utf8(region)) != 0 ? region : UnknownRegion;
}

QString regionForCallingCode(const QString& callingCode) {
    QString digits = callingCode.trimmed();
    if (digits.startsWith(QLatin1Char('+'))) {
        digits = digits.mid(1);
    } else if (digits.startsWith(QLatin1String("00"))) {
        digits = digits.mid(2);
    }
    bool ok = false;
    const int code = digits.toInt(&ok);
    if (!ok || code <= 0 || digits != digitsOnly(digits)) {
        return {};
    }
    std::string region;
    util().GetRegionCodeForCountryCode(code, &region);
    return region == utf8(UnknownRegion) ? QString() : fromUtf8(region);
}

QString userRegion(const QString& provisionedCallingCode) {
    const QString region = regionForCallingCode(provisionedCallingCode);
    return region.isEmpty() ? localeRegion() : region;
}

QString e164(const QString& number, const QString& region) {
    PhoneNumber parsed;
    if (!parseValid(numberPart(number), region, &parsed)) {
        return {};
    }
    std::string formatted;
    util().Format(parsed, PhoneNumberUtil::E164, &formatted);
    return fromUtf8(formatted);
}

Match match(const QString& a, const QString& b, const QString& region) {
    const QString partA = numberPart(a);
    const QString partB = numberPart(b);
    if (partA.isEmpty() || partB.isEmpty()) {
        return Match::None;
    }
    PhoneNumber numberA;
    PhoneNumber numberB;
    const bool validA = parseValid(partA, region, &numberA);
    const bool validB = parseValid(partB, region, &numberB);
    if (validA && validB) {
        return util().IsNumberMatch(numberA, numberB) == PhoneNumberUtil::EXACT_MATCH ? Match::Exact : Match::None;
    }
    if (validA != validB) {
        // One names no country the region gives it: the same national number still
        // matches, a number that is only the end of the other (an extension) does not.
        const PhoneNumber& valid = validA ? numberA : numberB;
        const QString other = validA ? partB : partA;
        const auto result = util().IsNumberMatchWithOneString(valid, utf8(other));
        if (result == PhoneNumberUtil::EXACT_MATCH || result == PhoneNumberUtil::NSN_MATCH) {
            return Match::NationalNumber;
        }
        return Match::None;
    }
    // Neither is a number of a country: the digits as dialled, "*" and "#" included,
    // a leading "+" left out.
    const QString digitsA = dialledDigits(partA);
    return !digitsA.isEmpty() && digitsA == dialledDigits(partB) ? Match::SameDigits : Match::None;
}

QString formatForDisplay(const QString& number, const QString& region) {
    const QString trimmed = number.trimmed();
    QString written = trimmed;
    if (written.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        written = written.mid(4);
    }
    PhoneNumber parsed;
    if (numberPart(trimmed) != written || !parseValid(written, region, &parsed)) {
        return number;
    }
    std::string numberRegion;
    util().GetRegionCodeForNumber(parsed, &numberRegion);
    std::string formatted;
    util().Format(parsed, fromUtf8(numberRegion) == region ? PhoneNumberUtil::NATIONAL : PhoneNumberUtil::INTERNATIONAL,
                  &formatted);
    return fromUtf8(formatted);
}

QString applyDialingRules(const QString& number, const DialingRules& rules) {
    const QString written = number.trimmed();
    if (numberPart(written) != written) {
        return number; // a SIP address, a URI or a name
    }
    const QString digits = dialableDigits(written);
    if (digits.contains(QLatin1Char('*')) || digits.contains(QLatin1Char('#')) || digits.contains(QLatin1Char(','))) {
        return number;
    }
    const bool plus = digits.startsWith(QLatin1Char('+'));
    const QString plain = digitsOnly(digits);
    if (!plus && rules.extensionLengths.contains(qint32(plain.size()))) {
        return number;
    }
    const QString region = userRegion(rules.countryCode);
    const QString own = digitsOnly(rules.countryCode);
    const int ownCode = own.isEmpty() ? util().GetCountryCodeForRegion(utf8(region)) : own.toInt();

    QString nationalNumber;
    PhoneNumber parsed;
    if (parseValid(digits, region, &parsed)) {
        std::string significant;
        util().GetNationalSignificantNumber(parsed, &significant);
        if (int(parsed.country_code()) != ownCode || ownCode == 0) {
            return rules.outsideLine + rules.international + QString::number(parsed.country_code()) +
                   fromUtf8(significant);
        }
        nationalNumber = fromUtf8(significant);
    } else if (!plus && rules.nationalLengths.contains(qint32(plain.size()))) {
        nationalNumber = plain;
    } else if (!plus && !rules.longDistance.isEmpty() && plain.startsWith(rules.longDistance) &&
               rules.nationalLengths.contains(qint32(plain.size() - rules.longDistance.size()))) {
        nationalNumber = plain.mid(rules.longDistance.size());
    } else {
        return number;
    }

    const QString pbx = digitsOnly(rules.pbxPrefix);
    if (!pbx.isEmpty() && nationalNumber.startsWith(pbx) && nationalNumber.size() > pbx.size()) {
        const QString extension = nationalNumber.mid(pbx.size());
        if (rules.extensionLengths.isEmpty() || rules.extensionLengths.contains(qint32(extension.size()))) {
            return extension;
        }
    }
    const QString area = digitsOnly(rules.areaCityCode);
    if (rules.removeAreaCityCode && !area.isEmpty() && nationalNumber.startsWith(area) &&
        nationalNumber.size() > area.size()) {
        return rules.outsideLine + nationalNumber.mid(area.size());
    }
    return rules.outsideLine + rules.longDistance + nationalNumber;
}

int matchValue(const QString& a, const QString& b, const QString& region) { return int(match(a, b, region)); }

} // namespace

extern "C" __attribute__((visibility("default"))) const PhoneNumberEngineEntry* lorimelPhoneNumberEngine() {
    static const PhoneNumberEngineEntry entry{localeRegion, regionForCallingCode, e164,
                                              matchValue,   formatForDisplay,     applyDialingRules};
    return &entry;
}
