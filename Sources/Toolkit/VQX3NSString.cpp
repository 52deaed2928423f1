#include "VQX3NSString.h"

#include <QRegularExpression>

namespace VQX3NSString {

namespace {
QString trimmedOfWhitespace(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}
} // namespace

bool validateStringMatchRegex(const QString& text, const QString& pattern) {
    const QString trimmed = trimmedOfWhitespace(text);
    if (trimmed.isEmpty()) {
        return false;
    }
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        return false;
    }
    const QRegularExpressionMatch match = expression.match(trimmed);
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == trimmed.size();
}

bool isValidAddressWithLetters(const QString& text) {
    // "." does not cross a line feed, so a text with one never matches whole.
    return validateStringMatchRegex(text, QStringLiteral(".*\\d+.*"));
}

bool isCaseInsensitiveEqualToString(const QString& text, const QString& other) {
    if (other.isNull() || text.isNull()) {
        return false;
    }
    return text.toLower() == other.toLower();
}

} // namespace VQX3NSString
