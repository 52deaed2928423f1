#pragma once

#include <QString>

class QRegularExpression;

// Text rules for endpoint addresses: whether an address is a SIP URI, and the
// dialable part of a phone address.
class VQX3EndpointAddressParser {
public:
    // The one shared parser; it has no state.
    static VQX3EndpointAddressParser& defaultParser();

    // The address parses as a URL whose scheme is "sip" or "sips", in any case.
    bool isSIPURI(const QString& address) const;

    // The first run that starts with a digit or "*" and goes on with digits, "*",
    // "#" or ",", once the phone-number formatting characters are removed; null
    // when the address has no digit. Any text with a digit gives a run, so
    // "sip:bob@host2.example.com" gives "2": test isSIPURI() and letter-only
    // handles first, before dialling the result.
    QString callStringFromAddress(const QString& address) const;

    // One character that formats a phone number: blanks and tabs (not line
    // breaks), "-", "(" and ")"; the second set adds "+". Built once and shared;
    // strip them with QString::remove(expression).
    static const QRegularExpression& phoneNumberFormattingCharacters();
    static const QRegularExpression& phoneNumberAndPlusFormattingCharacters();
};
