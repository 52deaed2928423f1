#pragma once

#include <QString>

// The text side of telephone numbers, which needs no numbering plan: the number part of
// an address and its dialable digits. Shared by the program and the numbering-plan module
// (PhoneNumberEngine.h), so that both read a number the same way.
namespace PhoneNumberText {

inline bool isFormattingCharacter(QChar c) {
    return c == u' ' || c == u'-' || c == u'(' || c == u')' || c == u'.' || c == u'/' || c == u'\t' ||
           c.category() == QChar::Separator_Space;
}

inline QString digitsOnly(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return digits;
}

inline QString numberPart(const QString& address) {
    QString part = address.trimmed();
    for (const QLatin1String scheme : {QLatin1String("sip:"), QLatin1String("sips:"), QLatin1String("tel:")}) {
        if (part.startsWith(scheme, Qt::CaseInsensitive)) {
            part = part.mid(scheme.size());
            break;
        }
    }
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part.at(i) == u'@' || part.at(i) == u';') {
            part.truncate(i);
            break;
        }
    }
    part = part.trimmed();
    bool digit = false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (!(isFormattingCharacter(c) || c == u'*' || c == u'#' || c == u',' || (c == u'+' && i == 0))) {
            return {};
        }
    }
    return digit ? part : QString();
}

inline QString dialableDigits(const QString& number) {
    const QString part = numberPart(number);
    if (part.isEmpty()) {
        return {};
    }
    QString digits;
    for (const QChar c : part) {
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#' || c == u',') {
            digits.append(c);
        }
    }
    return digits;
}

// The digits as dialled, "*" and "#" included, a leading "+" left out: how two numbers
// that are no country's compare.
inline QString dialledDigits(const QString& part) {
    const QString digits = dialableDigits(part);
    return digits.startsWith(QLatin1Char('+')) ? digits.mid(1) : digits;
}

} // namespace PhoneNumberText
