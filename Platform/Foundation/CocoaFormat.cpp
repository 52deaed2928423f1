#include "CocoaFormat.h"

#include <QLocale>
#include <QMetaType>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace CocoaFormat {
namespace {

void reportMismatch(QStringView format, const char* what) {
    // One warning per process is enough to find the call; the line is still rendered.
    static std::atomic<int> reported{0};
    if (reported.fetch_add(1) < 5) {
        qWarning("[CocoaFormat] %s in format \"%s\"", what, qPrintable(format.left(120).toString()));
    }
}

QString indentLines(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return result;
}

// A text shows bare when it is made only of these, and quoted otherwise.
bool isPlainCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.';
}

QString describeText(const QString& text) {
    const bool simple = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isPlainCharacter);
    return simple
               ? text
               : QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"');
}

QString describeKeyOrValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        return describeText(*static_cast<const QString*>(value.constData()));
    }
    return describe(value);
}

// "(\n    item,\n    item\n)", each item as describeItem() shows it.
template <typename List, typename Describe>
QString describeList(const List& list, Describe describeItem) {
    if (list.isEmpty()) {
        return QStringLiteral("(\n)");
    }
    QStringList items;
    items.reserve(list.size());
    for (const auto& item : list) {
        items.append(QStringLiteral("    ") + indentLines(describeItem(item)));
    }
    return QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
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

int readCount(QStringView format, qsizetype& j) {
    int number = 0;
    while (j < format.size() && format.at(j).isDigit()) {
        if (number < SaturatedCount) {
            number = number * 10 + format.at(j).digitValue();
        }
        ++j;
    }
    return number;
}

// The flags a conversion may carry, one bit each.
enum Flag : unsigned { LeftFlag = 1, PlusFlag = 2, SpaceFlag = 4, AlternateFlag = 8, ZeroFlag = 16, GroupingFlag = 32 };

unsigned flagOf(QChar c) {
    switch (c.unicode()) {
    case u'-':
        return LeftFlag;
    case u'+':
        return PlusFlag;
    case u' ':
        return SpaceFlag;
    case u'#':
        return AlternateFlag;
    case u'0':
        return ZeroFlag;
    case u'\'':
        return GroupingFlag;
    default:
        return 0;
    }
}

bool isLengthModifier(QChar c) {
    switch (c.unicode()) {
    case u'h':
    case u'l':
    case u'q':
    case u'L':
    case u'z':
    case u'j':
    case u't':
        return true;
    default:
        return false;
    }
}

bool isConversionKind(QChar c) {
    switch (c.unicode()) {
    case u'@':
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'c':
    case u's':
    case u'p':
        return true;
    default:
        return false;
    }
}

// What the length modifiers change: "hh" and "h" narrow the number, none takes it as an
// int (32 bits), any other (l, ll, q, z, ...) keeps all 64 bits.
enum class Length { Int, Short, Char, Wide };

struct Conversion {
    unsigned flags = 0;
    int width = -1;
    int precision = -1;
    Length length = Length::Int;
    QChar kind;

    bool has(Flag flag) const { return (flags & flag) != 0; }
};

Length lengthOf(QStringView modifiers) {
    if (modifiers.isEmpty()) {
        return Length::Int;
    }
    if (modifiers == u"h") {
        return Length::Short;
    }
    if (modifiers == u"hh") {
        return Length::Char;
    }
    return Length::Wide;
}

QString pad(const QString& text, const Conversion& conversion) {
    if (conversion.width <= text.size() || conversion.width > MaximumWidth) {
        return text;
    }
    const bool left = conversion.has(LeftFlag);
    const bool zero = conversion.has(ZeroFlag) && !left && conversion.kind != QLatin1Char('@') &&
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

// Whether pad() leaves every text as it is: no width, or one too large to be kept.
bool padsNothing(const Conversion& conversion) { return conversion.width <= 0 || conversion.width > MaximumWidth; }

qint64 toInteger(const QVariant& value, QStringView format) {
    // The common kinds read straight, as toLongLong() would convert them.
    switch (value.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(value.constData());
    case QMetaType::UInt:
        return *static_cast<const uint*>(value.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(value.constData());
    case QMetaType::Bool:
        return *static_cast<const bool*>(value.constData()) ? 1 : 0;
    default:
        break;
    }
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

// Appends the digits of a number in a base (lower-case letters), as QString::number writes it.
template <typename Number>
void appendNumber(QString& out, Number number, int base = 10) {
    char digits[72];
    const auto end = std::to_chars(digits, digits + sizeof digits, number, base).ptr;
    out.append(QLatin1StringView(digits, end - digits));
}

// The integer conversions (d i u x X o), appended to out as C prints them.
void appendInteger(QString& out, const Conversion& conversion, const QVariant& value, QStringView format) {
    const QChar c = conversion.kind;
    if (c == QLatin1Char('d') || c == QLatin1Char('i')) {
        qint64 number = toInteger(value, format);
        if (conversion.length == Length::Char) {
            number = static_cast<signed char>(number);
        } else if (conversion.length == Length::Short) {
            number = static_cast<short>(number);
        } else if (conversion.length == Length::Int) {
            number = static_cast<int>(number);
        }
        if (number >= 0 && conversion.has(PlusFlag)) {
            out += QLatin1Char('+');
        }
        appendNumber(out, number);
        return;
    }
    quint64 number = static_cast<quint64>(toInteger(value, format));
    if (conversion.length == Length::Char) {
        number = static_cast<unsigned char>(number);
    } else if (conversion.length == Length::Short) {
        number = static_cast<unsigned short>(number);
    } else if (conversion.length == Length::Int) {
        number = static_cast<unsigned int>(number);
    }
    const int base = c == QLatin1Char('u') ? 10 : (c == QLatin1Char('o') ? 8 : 16);
    if (conversion.has(AlternateFlag) && base == 16 && number != 0) {
        out += c == QLatin1Char('X') ? QLatin1StringView("0X") : QLatin1StringView("0x");
    }
    const qsizetype digits = out.size();
    appendNumber(out, number, base);
    if (c == QLatin1Char('X')) {
        for (qsizetype k = digits; k < out.size(); ++k) {
            out[k] = out.at(k).toUpper();
        }
    }
}

bool isIntegerKind(QChar c) {
    return c == QLatin1Char('d') || c == QLatin1Char('i') || c == QLatin1Char('u') || c == QLatin1Char('x') ||
           c == QLatin1Char('X') || c == QLatin1Char('o');
}

QString renderOne(const Conversion& conversion, const QVariant& value, QStringView format) {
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
    } else if (isIntegerKind(c)) {
        appendInteger(text, conversion, value, format);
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
            const bool alternate = conversion.has(AlternateFlag);
            char pattern[16];
            std::snprintf(pattern, sizeof pattern, alternate ? "%%#.%d%c" : "%%.%d%c", std::min(precision, 60),
                          c.toLatin1());
            char buffer[512];
            std::snprintf(buffer, sizeof buffer, pattern, number);
            text = QString::fromLatin1(buffer);
        }
        if (number >= 0 && conversion.has(PlusFlag)) {
            text.prepend(QLatin1Char('+'));
        }
    } else if (c == QLatin1Char('p')) {
        text = value.isNull() ? QStringLiteral("0x0") : value.toString();
    }
    return pad(text, conversion);
}

// Appends one conversion of a value; the usual ones (a text or a number with no width)
// go straight into out, the rest through renderOne().
void appendOne(QString& out, const Conversion& conversion, const QVariant& value, QStringView format) {
    if (padsNothing(conversion)) {
        const QChar c = conversion.kind;
        if (value.typeId() == QMetaType::QString &&
            (c == QLatin1Char('@') || (c == QLatin1Char('p') && !value.isNull()))) {
            out += *static_cast<const QString*>(value.constData());
            return;
        }
        if (isIntegerKind(c)) {
            appendInteger(out, conversion, value, format);
            return;
        }
    }
    out += renderOne(conversion, value, format);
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
        // Read as it is held, not converted to a list of values first.
        return describeList(*static_cast<const QStringList*>(value.constData()), describeText);
    case QMetaType::QVariantList:
        return describeList(value.toList(), describeKeyOrValue);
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

QString format(QStringView format, const QVariant* arguments, qsizetype count) {
    QString out;
    out.reserve(format.size() + 32 * count);
    qsizetype nextArgument = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        // The text up to the next conversion, as it stands.
        const qsizetype percent = format.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            out += format.sliced(i);
            break;
        }
        out += format.sliced(i, percent - i);
        i = percent;
        if (i + 1 >= n) {
            reportMismatch(format, "dangling %");
            out += QLatin1Char('%');
            break;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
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
        while (j < n) {
            const unsigned flag = flagOf(format.at(j));
            if (!flag) {
                break;
            }
            conversion.flags |= flag;
            ++j;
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
        const qsizetype modifiers = j;
        while (j < n && isLengthModifier(format.at(j))) {
            ++j;
        }
        conversion.length = lengthOf(format.sliced(modifiers, j - modifiers));
        if (j >= n || !isConversionKind(format.at(j))) {
            reportMismatch(format, "unknown conversion");
            out += format.sliced(i, j - i + (j < n ? 1 : 0));
            i = j + 1;
            continue;
        }
        conversion.kind = format.at(j);
        if (widthFromArgument) {
            if (nextArgument < count) {
                const qint64 width = arguments[nextArgument++].toLongLong();
                conversion.width = static_cast<int>(std::clamp<qint64>(width, -1, SaturatedCount));
            }
        }
        const qsizetype index = position >= 0 ? position : nextArgument++;
        if (index < 0 || index >= count) {
            reportMismatch(format, "missing argument");
            out += QLatin1StringView("(missing)");
        } else {
            appendOne(out, conversion, arguments[index], format);
        }
        i = j + 1;
    }
    return out;
}

QString pointerText(quintptr address) {
    char digits[2 + 2 * sizeof(quintptr)] = {'0', 'x'};
    const auto end = std::to_chars(digits + 2, digits + sizeof digits, address, 16).ptr;
    return QString::fromLatin1(digits, end - digits);
}

QString format(const QString& text, const QVariantList& arguments) {
    return format(QStringView(text), arguments.constData(), arguments.size());
}

} // namespace CocoaFormat
