#include "VQX3EndpointAddressParser.h"

#include "Sources/Support/VQX3NSString.h"

#include <QRegularExpression>
#include <QUrl>

VQX3EndpointAddressParser& VQX3EndpointAddressParser::defaultParser() {
    static VQX3EndpointAddressParser parser;
    return parser;
}

bool VQX3EndpointAddressParser::isSIPURI(const QString& address) const {
    if (address.isNull()) {
        return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("sip") || scheme == QLatin1String("sips");
}

QString VQX3EndpointAddressParser::callStringFromAddress(const QString& address) const {
    if (!VQX3NSString::isValidAddressWithLetters(address)) {
        return {};
    }
    QString remainder = address;
    remainder.remove(phoneNumberFormattingCharacters());
    if (remainder.isEmpty()) {
        return {};
    }
    static const QRegularExpression dialable(QStringLiteral("(\\*|\\d)[#,\\*\\d]*"));
    const QRegularExpressionMatch match = dialable.match(remainder);
    return match.hasMatch() ? match.captured(0) : QString();
}

// Horizontal white space is the space separators plus the tab.
const QRegularExpression& VQX3EndpointAddressParser::phoneNumberFormattingCharacters() {
    static const QRegularExpression characters(QStringLiteral("[\\p{Zs}\\t\\-()]"));
    return characters;
}

const QRegularExpression& VQX3EndpointAddressParser::phoneNumberAndPlusFormattingCharacters() {
    static const QRegularExpression characters(QStringLiteral("[\\p{Zs}\\t\\-()+]"));
    return characters;
}
