#include "PropertyList.h"

#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace PropertyList {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

void setError(std::optional<Error>* error, ErrorCode code, const QString& text) {
    if (error) {
        *error = Error(ErrorDomain, static_cast<qint64>(code), text);
    }
}

// Seconds since the reference date that the XML form can hold: years 1 to 9999.
constexpr double EarliestXmlSeconds = -63113904000.0; // 0001-01-01T00:00:00Z
constexpr double LatestXmlSeconds = 252423993599.0;   // 9999-12-31T23:59:59Z

// Why a read fails although libplist took the input: a string or key that holds a
// NUL character, or a date that QDateTime cannot hold.
struct ReadFailure {
    ErrorCode code = ErrorCode::Malformed;
    QString text;
};

// libplist keeps a date as a double and a key with its length, but hands the date
// out cut to 32 bits and the key only through an assertion that it holds no NUL.
// The binary form of the single node carries both whole.
QByteArray nodeAsBinary(plist_t node) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    QByteArray binary(bytes ? bytes : "", bytes ? static_cast<qsizetype>(length) : 0);
    free(bytes);
    return binary;
}

constexpr qsizetype BinaryObjectOffset = 8; // after "bplist00"

std::optional<quint64> bigEndian(const QByteArray& bytes, qsizetype offset, qsizetype size) {
    if (offset < 0 || size < 1 || size > 8 || offset + size > bytes.size()) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (qsizetype i = 0; i < size; ++i) {
        value = (value << 8) | static_cast<quint8>(bytes.at(offset + i));
    }
    return value;
}

std::optional<double> dateSeconds(plist_t node) {
    const QByteArray binary = nodeAsBinary(node);
    if (binary.size() <= BinaryObjectOffset || static_cast<quint8>(binary.at(BinaryObjectOffset)) != 0x33) {
        return std::nullopt;
    }
    const std::optional<quint64> bits = bigEndian(binary, BinaryObjectOffset + 1, 8);
    if (!bits) {
        return std::nullopt;
    }
    double seconds = 0;
    static_assert(sizeof(seconds) == sizeof(*bits));
    std::memcpy(&seconds, &*bits, sizeof(seconds));
    return seconds;
}

// Where the characters of a string object of a binary property list lie.
struct BinaryString {
    bool utf16 = false;
    qsizetype start = 0;
    qsizetype count = 0;
};

// The element count of the object at offset (its marker's low half, or the integer
// after it when that is 15) and where the elements start.
std::optional<std::pair<quint64, qsizetype>> binaryCountAt(const QByteArray& binary, qsizetype offset) {
    const std::optional<quint64> marker = bigEndian(binary, offset, 1);
    if (!marker) {
        return std::nullopt;
    }
    quint64 count = *marker & 0x0f;
    qsizetype start = offset + 1;
    if (count == 0x0f) {
        const std::optional<quint64> intMarker = bigEndian(binary, start, 1);
        if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0x0f) > 3) {
            return std::nullopt;
        }
        const qsizetype size = qsizetype(1) << (*intMarker & 0x0f);
        const std::optional<quint64> value = bigEndian(binary, start + 1, size);
        if (!value) {
            return std::nullopt;
        }
        count = *value;
        start += 1 + size;
    }
    return std::make_pair(count, start);
}

std::optional<BinaryString> binaryStringAt(const QByteArray& binary, qsizetype offset) {
    const std::optional<quint64> marker = bigEndian(binary, offset, 1);
    if (!marker || ((*marker >> 4) != 0x5 && (*marker >> 4) != 0x6)) {
        return std::nullopt;
    }
    const bool utf16 = (*marker >> 4) == 0x6;
    const auto counted = binaryCountAt(binary, offset);
    if (!counted) {
        return std::nullopt;
    }
    const auto [count, start] = *counted;
    const quint64 available = static_cast<quint64>(binary.size() - start) / (utf16 ? 2 : 1);
    if (count > available) {
        return std::nullopt;
    }
    return BinaryString{utf16, start, static_cast<qsizetype>(count)};
}

QString binaryStringText(const QByteArray& binary, const BinaryString& string) {
    const char* data = binary.constData() + string.start;
    if (!string.utf16) {
        return QString::fromLatin1(data, string.count);
    }
    QString text(string.count, Qt::Uninitialized);
    for (qsizetype i = 0; i < string.count; ++i) {
        text[i] = QChar(char16_t((static_cast<quint8>(data[2 * i]) << 8) | static_cast<quint8>(data[2 * i + 1])));
    }
    // libplist turns bytes that are not UTF-8 into unpaired surrogates; they read as
    // the replacement character, as such bytes in a string do.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (text.at(i).isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

// The text of a key node, from its binary form.
std::optional<QString> keyText(plist_t node) {
    const QByteArray binary = nodeAsBinary(node);
    const std::optional<BinaryString> string = binaryStringAt(binary, BinaryObjectOffset);
    if (!string) {
        return std::nullopt;
    }
    return binaryStringText(binary, *string);
}

// The object table of a binary property list, as far as it is consistent.
struct BinaryTable {
    const QByteArray& binary;
    qsizetype trailer = 0;
    qsizetype offsetSize = 0;
    qsizetype referenceSize = 0;
    quint64 objects = 0;
    quint64 top = 0;
    quint64 table = 0;

    static std::optional<BinaryTable> of(const QByteArray& binary) {
        constexpr qsizetype trailerSize = 32;
        if (binary.size() < BinaryObjectOffset + trailerSize) {
            return std::nullopt;
        }
        BinaryTable t{binary};
        t.trailer = binary.size() - trailerSize;
        t.offsetSize = static_cast<quint8>(binary.at(t.trailer + 6));
        t.referenceSize = static_cast<quint8>(binary.at(t.trailer + 7));
        const std::optional<quint64> objects = bigEndian(binary, t.trailer + 8, 8);
        const std::optional<quint64> top = bigEndian(binary, t.trailer + 16, 8);
        const std::optional<quint64> table = bigEndian(binary, t.trailer + 24, 8);
        if (t.offsetSize < 1 || t.offsetSize > 8 || t.referenceSize < 1 || t.referenceSize > 8 || !objects || !top ||
            !table || *table > static_cast<quint64>(t.trailer) ||
            *objects > (static_cast<quint64>(t.trailer) - *table) / static_cast<quint64>(t.offsetSize)) {
            return std::nullopt; // libplist refuses it
        }
        t.objects = *objects;
        t.top = *top;
        t.table = *table;
        return t;
    }

    std::optional<qsizetype> offset(quint64 index) const {
        if (index >= objects) {
            return std::nullopt;
        }
        const std::optional<quint64> value =
            bigEndian(binary, static_cast<qsizetype>(table + index * static_cast<quint64>(offsetSize)), offsetSize);
        if (!value || *value >= static_cast<quint64>(trailer)) {
            return std::nullopt;
        }
        return static_cast<qsizetype>(*value);
    }

    // The objects an array, set or dictionary refers to (a dictionary's keys, then its values).
    std::vector<quint64> children(quint64 index) const {
        const std::optional<qsizetype> at = offset(index);
        const std::optional<quint64> marker = at ? bigEndian(binary, *at, 1) : std::nullopt;
        const quint64 kind = marker ? *marker >> 4 : 0;
        if (kind != 0xa && kind != 0xc && kind != 0xd) {
            return {};
        }
        const auto counted = binaryCountAt(binary, *at);
        if (!counted) {
            return {};
        }
        const auto [count, start] = *counted;
        if (count > static_cast<quint64>(trailer) || start > trailer) {
            return {};
        }
        const quint64 references = kind == 0xd ? 2 * count : count;
        if (references > static_cast<quint64>(trailer - start) / static_cast<quint64>(referenceSize)) {
            return {};
        }
        std::vector<quint64> result;
        result.reserve(static_cast<size_t>(references));
        for (quint64 i = 0; i < references; ++i) {
            result.push_back(*bigEndian(binary, start + static_cast<qsizetype>(i) * referenceSize, referenceSize));
        }
        return result;
    }
};

// Whether a binary property list holds a string or key with a NUL character. libplist
// cuts an ASCII one short at the NUL without a word, and keeps a UTF-16 one whole
// (which its accessors then abort on).
bool binaryHoldsNul(const BinaryTable& table) {
    for (quint64 i = 0; i < table.objects; ++i) {
        const std::optional<qsizetype> offset = table.offset(i);
        const std::optional<BinaryString> string = offset ? binaryStringAt(table.binary, *offset) : std::nullopt;
        if (string && binaryStringText(table.binary, *string).contains(QChar(0))) {
            return true;
        }
    }
    return false;
}

// Containers nest at most this deep. libplist reads and frees nested containers
// recursively (and reads a deep binary chain in quadratic time), so a deeper file
// would exhaust the stack or stall the reader.
constexpr int MaximumDepth = 512;

// Whether the containers of a binary property list nest deeper than MaximumDepth, or
// one holds itself (which libplist refuses as well).
bool binaryTooDeep(const BinaryTable& table) {
    if (table.objects <= static_cast<quint64>(MaximumDepth) || table.top >= table.objects) {
        return false;
    }
    // A walk from the top object that enters each object once; the stack is the chain
    // of containers that holds the current one.
    enum : quint8 { Unseen, Open, Done };
    std::vector<quint8> state(static_cast<size_t>(table.objects), Unseen);
    std::vector<int> height(static_cast<size_t>(table.objects), 0);
    struct Frame {
        quint64 index;
        std::vector<quint64> children;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({table.top, table.children(table.top)});
    state[static_cast<size_t>(table.top)] = Open;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.children.size()) {
            const quint64 child = frame.children[frame.next++];
            if (child >= table.objects) {
                continue;
            }
            if (state[static_cast<size_t>(child)] == Open) {
                return true;
            }
            if (state[static_cast<size_t>(child)] == Done) {
                if (height[static_cast<size_t>(child)] + static_cast<int>(stack.size()) > MaximumDepth) {
                    return true;
                }
                continue;
            }
            if (stack.size() >= static_cast<size_t>(MaximumDepth)) {
                return true;
            }
            state[static_cast<size_t>(child)] = Open;
            std::vector<quint64> children = table.children(child);
            stack.push_back({child, std::move(children)});
            continue;
        }
        int tallest = 0;
        for (const quint64 child : frame.children) {
            if (child < table.objects) {
                tallest = std::max(tallest, height[static_cast<size_t>(child)]);
            }
        }
        height[static_cast<size_t>(frame.index)] = tallest + 1;
        state[static_cast<size_t>(frame.index)] = Done;
        stack.pop_back();
    }
    return false;
}

// Whether the arrays and dictionaries of an XML property list nest deeper than
// MaximumDepth.
bool xmlTooDeep(const QByteArray& xml) {
    int depth = 0;
    for (qsizetype at = xml.indexOf('<'); at >= 0; at = xml.indexOf('<', at + 1)) {
        const QByteArrayView rest = QByteArrayView(xml).sliced(at + 1);
        const bool closing = rest.startsWith("/");
        const QByteArrayView name = closing ? rest.sliced(1) : rest;
        if (!name.startsWith("array") && !name.startsWith("dict")) {
            continue;
        }
        const qsizetype end = xml.indexOf('>', at);
        if (closing) {
            --depth;
        } else if (end > 0 && xml.at(end - 1) != '/' && ++depth > MaximumDepth) {
            return true;
        }
    }
    return false;
}

QVariant fromNode(plist_t node, int depth, std::optional<ReadFailure>* failure) {
    if (!node || depth > MaximumDepth) {
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // libplist keeps every integer here; negative numbers come back as their two's complement.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        if (value && std::memchr(value, 0, length)) {
            *failure = ReadFailure{ErrorCode::Malformed,
                                   QStringLiteral("The property list holds a string with a NUL character.")};
            return {};
        }
        return QVariant(QString::fromUtf8(value ? value : "", value ? static_cast<qsizetype>(length) : 0));
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        QByteArray data(value ? value : "", static_cast<qsizetype>(length));
        free(value);
        return QVariant(data);
    }
    case PLIST_DATE: {
        const std::optional<double> seconds = dateSeconds(node);
        // QDateTime counts milliseconds in 64 bits; the binary form's double holds more.
        if (!seconds || !std::isfinite(*seconds) || std::fabs(*seconds) > 9.0e12) {
            *failure =
                ReadFailure{ErrorCode::Unsupported, QStringLiteral("The property list holds a date out of range.")};
            return {};
        }
        return QVariant(referenceDate().addMSecs(std::llround(*seconds * 1000.0)));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(static_cast<qsizetype>(count));
        for (uint32_t i = 0; i < count; ++i) {
            list.append(fromNode(plist_array_get_item(node, i), depth + 1, failure));
            if (*failure) {
                return {};
            }
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            plist_t value = nullptr;
            // The key is read from its node: libplist's copy of it aborts on a NUL.
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value) {
                break;
            }
            const std::optional<QString> key = keyText(plist_dict_item_get_key(value));
            if (!key || key->contains(QChar(0))) {
                *failure = ReadFailure{ErrorCode::Malformed,
                                       QStringLiteral("The property list holds a key with a NUL character.")};
                break;
            }
            map.insert(*key, fromNode(value, depth + 1, failure));
            if (*failure) {
                break;
            }
        }
        free(iter);
        if (*failure) {
            return {};
        }
        return QVariant(map);
    }
    default:
        return {};
    }
}

// A date node for any number of seconds: libplist makes them only from 32 bits, but
// reads the binary form's double whole.
plist_t newDate(double seconds) {
    QByteArray binary("bplist00\x33", 9);
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof(bits));
    for (int shift = 56; shift >= 0; shift -= 8) {
        binary.append(static_cast<char>((bits >> shift) & 0xff));
    }
    binary.append(static_cast<char>(BinaryObjectOffset)); // the offset table: one object at 8
    const qsizetype table = binary.size() - 1;
    QByteArray trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = 1; // one object; the top object is 0
    trailer[31] = static_cast<char>(table);
    binary.append(trailer);
    plist_t node = nullptr;
    plist_from_bin(binary.constData(), static_cast<uint32_t>(binary.size()), &node);
    return node;
}

plist_t toNode(const QVariant& value, QString* failure, int depth) {
    if (depth > 512) {
        *failure = QStringLiteral("nesting too deep");
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), static_cast<uint64_t>(data.size()));
    }
    case QMetaType::QDateTime: {
        // The XML form keeps whole seconds: the earlier whole second is the one written
        // (libplist would round toward the reference date).
        const QDateTime date = value.toDateTime();
        const qint64 ms = date.isValid() ? referenceDate().msecsTo(date.toUTC()) : 0;
        const double seconds = std::floor(static_cast<double>(ms) / 1000.0);
        if (!date.isValid() || seconds < EarliestXmlSeconds || seconds > LatestXmlSeconds) {
            *failure = QStringLiteral("a date outside the years 1 to 9999 has no property-list form");
            return nullptr;
        }
        return newDate(seconds);
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList()) {
            plist_t child = toNode(item, failure, depth + 1);
            if (!child) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t child = toNode(it.value(), failure, depth + 1);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    default:
        *failure = value.isValid() ? QStringLiteral("a value of type %1 has no property-list form")
                                         .arg(QString::fromLatin1(value.typeName()))
                                   : QStringLiteral("a missing value has no property-list form");
        return nullptr;
    }
}

// libplist writes the years before 1000 without leading zeros ("1-01-01T…"); the
// form has four digits.
void padDateYears(QByteArray& xml) {
    static const QByteArray open("<date>");
    for (qsizetype at = xml.indexOf(open); at >= 0; at = xml.indexOf(open, at + 1)) {
        const qsizetype start = at + open.size();
        const qsizetype dash = xml.indexOf('-', start);
        if (dash > start && dash - start < 4) {
            xml.insert(start, QByteArray(4 - (dash - start), '0'));
        }
    }
}

} // namespace

QVariant read(const QByteArray& bytes, std::optional<Error>* error) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max()) {
        setError(error, ErrorCode::Malformed, QStringLiteral("The property list is empty or too large."));
        return {};
    }
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (plist_is_binary(bytes.constData(), length)) {
        const std::optional<BinaryTable> table = BinaryTable::of(bytes);
        if (table && binaryHoldsNul(*table)) {
            setError(error, ErrorCode::Malformed,
                     QStringLiteral("The property list holds a string with a NUL character."));
            return {};
        }
        if (table && binaryTooDeep(*table)) {
            setError(error, ErrorCode::Malformed, QStringLiteral("The property list nests too deep."));
            return {};
        }
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        // No XML text holds a NUL; libplist would cut a key short at it.
        if (bytes.contains('\0')) {
            setError(error, ErrorCode::Malformed, QStringLiteral("The property list holds a NUL character."));
            return {};
        }
        if (xmlTooDeep(bytes)) {
            setError(error, ErrorCode::Malformed, QStringLiteral("The property list nests too deep."));
            return {};
        }
        plist_from_xml(bytes.constData(), length, &root);
    }
    if (!root) {
        setError(error, ErrorCode::Malformed, QStringLiteral("The property list is malformed."));
        return {};
    }
    std::optional<ReadFailure> failure;
    QVariant result = fromNode(root, 0, &failure);
    plist_free(root);
    if (failure) {
        setError(error, failure->code, failure->text);
        return {};
    }
    if (!result.isValid()) {
        setError(error, ErrorCode::Unsupported, QStringLiteral("The property list holds no readable value."));
    }
    return result;
}

QVariant readFile(const QString& path, std::optional<Error>* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, ErrorCode::ReadFailed, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }
    return read(file.readAll(), error);
}

QVariantMap salvageDictionary(const QByteArray& bytes) {
    if (bytes.isEmpty() ||
        plist_is_binary(bytes.constData(), static_cast<uint32_t>(qMin<qsizetype>(bytes.size(), 8)))) {
        return {};
    }
    QByteArray clean;
    clean.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r') {
            clean.append(c);
        }
    }
    const QVariant whole = read(clean);
    if (whole.typeId() == QMetaType::QVariantMap) {
        return whole.toMap();
    }
    // Entry by entry: each top-level key with its value is read as a dictionary of its
    // own, so one bad value or a cut costs only the entries it touches.
    const QString text = QString::fromUtf8(clean);
    static const QString head =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");
    static const QString tail = QStringLiteral("</dict></plist>\n");
    QVariantMap result;
    QXmlStreamReader reader(text);
    int depth = 0;
    qint64 entryStart = -1;
    bool inDictionary = false;
    bool valueNext = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid) {
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                inDictionary = reader.name() == QLatin1String("dict");
                if (!inDictionary) {
                    break;
                }
                entryStart = reader.characterOffset();
            }
            continue;
        }
        if (token != QXmlStreamReader::EndElement) {
            continue;
        }
        --depth;
        if (!inDictionary || depth != 2) {
            if (depth < 2) {
                break; // the dictionary ended
            }
            continue;
        }
        // An element of the dictionary's own level ended: a key, then its value.
        if (!valueNext) {
            valueNext = reader.name() == QLatin1String("key");
            if (!valueNext) {
                entryStart = reader.characterOffset();
            }
            continue;
        }
        valueNext = false;
        const qint64 end = reader.characterOffset();
        const QString entry = text.mid(entryStart, end - entryStart);
        entryStart = end;
        const QVariant one = read((head + entry + tail).toUtf8());
        if (one.typeId() == QMetaType::QVariantMap) {
            const QVariantMap pair = one.toMap();
            for (auto it = pair.cbegin(); it != pair.cend(); ++it) {
                result.insert(it.key(), it.value());
            }
        }
    }
    return result;
}

QByteArray toXml(const QVariant& value, std::optional<Error>* error) {
    QString failure;
    plist_t root = toNode(value, &failure, 0);
    if (!root) {
        setError(error, ErrorCode::Unsupported, failure);
        return {};
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    QByteArray result(xml ? xml : "", static_cast<qsizetype>(length));
    free(xml);
    padDateYears(result);
    return result;
}

bool writeFile(const QString& path, const QVariant& value, std::optional<Error>* error) {
    const QByteArray xml = toXml(value, error);
    if (xml.isEmpty()) {
        return false;
    }
    QString failure;
    if (!AtomicFile::write(path, xml, &failure)) {
        setError(error, ErrorCode::WriteFailed, failure);
        return false;
    }
    return true;
}

} // namespace PropertyList
