#include "CocoaFormat.h"

#include <QLocale>
#include <QMetaType>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

namespace CocoaFormat {
namespace {

void reportMismatch(const QString& format, const char* what) {
    // One warning per process is enough to find the call; the line is still rendered.
    static std::atomic<int> reported{0};
    if (reported.fetch_add(1) < 5) {
        qWarning("[CocoaFormat] %s in format \"%s\"", what, qPrintable(format.left(120)));
    }
}

QString indentLines(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return result;
}

QString describeKeyOrValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.");
        bool simple = !text.isEmpty();
        for (QChar c : text) {
            if (!plain.contains(c)) {
                simple = false;
                break;
            }
        }
        return simple ? text
                      : QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                            QLatin1Char('"');
    }
    return describe(value);
}

bool isIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Widths and precisions above this print as if none were given: no log line needs
// more padding, and a width from outside must not make a string of gigabytes.
constexpr int MaximumWidth = 4096;
// Digits are read up to this value and no further, so that no count overflows.
constexpr int SaturatedCount = 1000000;

int readCount(const QString& format, qsizetype& j) {
    int number = 0;
    while (j < format.size() && format.at(j).isDigit()) {
        if (number < SaturatedCount) {
            number = number * 10 + format.at(j).digitValue();
        }
        ++j;
    }
    return number;
}

struct Conversion {
    QString flags;
    int width = -1;
    int precision = -1;
    QString length;
    QChar kind;
};

QString pad(const QString& text, const Conversion& conversion) {
    if (conversion.width <= text.size() || conversion.width > MaximumWidth) {
        return text;
    }
    const bool left = conversion.flags.contains(QLatin1Char('-'));
    const bool zero = conversion.flags.contains(QLatin1Char('0')) && !left && conversion.kind != QLatin1Char('@') &&
                      conversion.kind != QLatin1Char('s') && conversion.kind != QLatin1Char('c');
    const QString fill(conversion.width - text.size(), zero ? QLatin1Char('0') : QLatin1Char(' '));
    if (left) {
        return text + fill;
    }
    if (zero && (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))) {
        return text.left(1) + fill + text.mid(1);
    }
    return zero ? fill + text : fill + text;
}

qint64 toInteger(const QVariant& value, const QString& format) {
    if (isIntegerType(value.typeId())) {
        return value.toLongLong();
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Truncated toward zero as C converts, but defined for every double: NaN is 0,
        // and what lies beyond 64 bits takes the nearest end of the range.
        const double number = value.toDouble();
        if (std::isnan(number)) {
            return 0;
        }
        if (number >= 9223372036854775808.0) {
            return std::numeric_limits<qint64>::max();
        }
        if (number < -9223372036854775808.0) {
            return std::numeric_limits<qint64>::min();
        }
        return static_cast<qint64>(number);
    }
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    if (!ok) {
        reportMismatch(format, "non-numeric argument for an integer specifier");
    }
    return ok ? number : 0;
}

QString renderOne(const Conversion& conversion, const QVariant& value, const QString& format) {
    const QChar c = conversion.kind;
    QString text;
    if (c == QLatin1Char('@')) {
        text = describe(value);
    } else if (c == QLatin1Char('s')) {
        text = value.isNull() ? QStringLiteral("(null)") : value.toString();
        if (conversion.precision >= 0) {
            text = text.left(conversion.precision);
        }
    } else if (c == QLatin1Char('c')) {
        if (value.typeId() == QMetaType::QString) {
            text = value.toString().left(1);
        } else {
            text = QChar(static_cast<char16_t>(toInteger(value, format)));
        }
    } else if (c == QLatin1Char('d') || c == QLatin1Char('i')) {
        qint64 number = toInteger(value, format);
        if (conversion.length == QLatin1String("hh")) {
            number = static_cast<signed char>(number);
        } else if (conversion.length == QLatin1String("h")) {
            number = static_cast<short>(number);
        } else if (conversion.length.isEmpty()) {
            number = static_cast<int>(number);
        }
        text = QString::number(number);
        if (number >= 0 && conversion.flags.contains(QLatin1Char('+'))) {
            text.prepend(QLatin1Char('+'));
        }
    } else if (c == QLatin1Char('u') || c == QLatin1Char('x') || c == QLatin1Char('X') || c == QLatin1Char('o')) {
        quint64 number = static_cast<quint64>(toInteger(value, format));
        if (conversion.length == QLatin1String("hh")) {
            number = static_cast<unsigned char>(number);
        } else if (conversion.length == QLatin1String("h")) {
            number = static_cast<unsigned short>(number);
        } else if (conversion.length.isEmpty()) {
            number = static_cast<unsigned int>(number);
        }
        const int base = c == QLatin1Char('u') ? 10 : (c == QLatin1Char('o') ? 8 : 16);
        text = QString::number(number, base);
        if (c == QLatin1Char('X')) {
            text = text.toUpper();
        }
        if (conversion.flags.contains(QLatin1Char('#')) && base == 16 && number != 0) {
            text.prepend(c == QLatin1Char('X') ? QStringLiteral("0X") : QStringLiteral("0x"));
        }
    } else if (c == QLatin1Char('f') || c == QLatin1Char('F') || c == QLatin1Char('e') || c == QLatin1Char('E') ||
               c == QLatin1Char('g') || c == QLatin1Char('G')) {
        bool ok = true;
        double number = value.toDouble(&ok);
        if (!ok && !value.isNull()) {
            reportMismatch(format, "non-numeric argument for a floating-point specifier");
            number = 0;
        }
        const int precision = conversion.precision >= 0 ? conversion.precision : 6;
        if (std::isnan(number)) {
            text = QStringLiteral("nan");
        } else if (std::isinf(number)) {
            text = number < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
        } else {
            // printf's own rounding (half to even on the exact binary value), as Cocoa prints.
            const bool alternate = conversion.flags.contains(QLatin1Char('#'));
            char pattern[16];
            std::snprintf(pattern, sizeof pattern, alternate ? "%%#.%d%c" : "%%.%d%c", std::min(precision, 60),
                          c.toLatin1());
            char buffer[512];
            std::snprintf(buffer, sizeof buffer, pattern, number);
            text = QString::fromLatin1(buffer);
        }
        if (number >= 0 && conversion.flags.contains(QLatin1Char('+'))) {
            text.prepend(QLatin1Char('+'));
        }
    } else if (c == QLatin1Char('p')) {
        text = value.isNull() ? QStringLiteral("0x0") : value.toString();
    }
    return pad(text, conversion);
}

} // namespace

QString describe(const QVariant& value) {
    if (value.isNull() && value.typeId() != QMetaType::QString) {
        return QStringLiteral("(null)");
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime().toUTC();
        return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    }
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QByteArray: {
        const QByteArray hex = value.toByteArray().toHex();
        QString text = QStringLiteral("<");
        for (qsizetype i = 0; i < hex.size(); i += 8) {
            if (i > 0) {
                text += QLatin1Char(' ');
            }
            text += QString::fromLatin1(hex.mid(i, 8));
        }
        return text + QLatin1Char('>');
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            return QStringLiteral("(\n)");
        }
        QStringList items;
        for (const QVariant& item : list) {
            items.append(QStringLiteral("    ") + indentLines(describeKeyOrValue(item)));
        }
        return QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        if (map.isEmpty()) {
            return QStringLiteral("{\n}");
        }
        QString text = QStringLiteral("{\n");
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            text += QStringLiteral("    ") + describeKeyOrValue(it.key()) + QStringLiteral(" = ") +
                    indentLines(describeKeyOrValue(it.value())) + QStringLiteral(";\n");
        }
        return text + QLatin1Char('}');
    }
    default:
        if (value.canConvert<QString>()) {
            return value.toString();
        }
        return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
    }
}

QString format(const QString& format, const QVariantList& arguments) {
    QString out;
    out.reserve(format.size() + 32 * arguments.size());
    int nextArgument = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = format.at(i);
        if (ch != QLatin1Char('%')) {
            out += ch;
            continue;
        }
        if (i + 1 >= n) {
            reportMismatch(format, "dangling %");
            out += ch;
            break;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // positional argument: digits followed by '$'
        int position = -1;
        {
            qsizetype k = j;
            const int number = readCount(format, k);
            if (k > j && k < n && format.at(k) == QLatin1Char('$')) {
                position = number - 1;
                j = k + 1;
            }
        }
        Conversion conversion;
        while (j < n && QStringLiteral("-+ #0'").contains(format.at(j))) {
            conversion.flags += format.at(j++);
        }
        bool widthFromArgument = false;
        if (j < n && format.at(j) == QLatin1Char('*')) {
            widthFromArgument = true;
            ++j;
        } else if (j < n && format.at(j).isDigit()) {
            conversion.width = readCount(format, j);
        }
        if (j < n && format.at(j) == QLatin1Char('.')) {
            ++j;
            conversion.precision = readCount(format, j);
            if (conversion.precision > MaximumWidth) {
                conversion.precision = -1;
            }
        }
        while (j < n && QStringLiteral("hlqLzjt").contains(format.at(j))) {
            conversion.length += format.at(j++);
        }
        if (j >= n || !QStringLiteral("@diuxXofFeEgGcsp").contains(format.at(j))) {
            reportMismatch(format, "unknown conversion");
            out += format.mid(i, j - i + (j < n ? 1 : 0));
            i = j;
            continue;
        }
        conversion.kind = format.at(j);
        if (widthFromArgument) {
            if (nextArgument < arguments.size()) {
                const qint64 width = arguments.at(nextArgument++).toLongLong();
                conversion.width = static_cast<int>(std::clamp<qint64>(width, -1, SaturatedCount));
            }
        }
        const int index = position >= 0 ? position : nextArgument++;
        if (index < 0 || index >= arguments.size()) {
            reportMismatch(format, "missing argument");
            out += QStringLiteral("(missing)");
        } else {
            out += renderOne(conversion, arguments.at(index), format);
        }
        i = j;
    }
    return out;
}

} // namespace CocoaFormat
