#include "PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <plist/plist.h>

#include <limits>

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

QVariant fromNode(plist_t node, int depth) {
    if (!node || depth > 512) {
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
    case PLIST_STRING:
    case PLIST_KEY: {
        char* value = nullptr;
        if (plist_get_node_type(node) == PLIST_KEY) {
            plist_get_key_val(node, &value);
        } else {
            plist_get_string_val(node, &value);
        }
        QString text = QString::fromUtf8(value ? value : "");
        free(value);
        return QVariant(text);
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
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return QVariant(referenceDate().addMSecs(static_cast<qint64>(seconds) * 1000 + microseconds / 1000));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(static_cast<qsizetype>(count));
        for (uint32_t i = 0; i < count; ++i) {
            list.append(fromNode(plist_array_get_item(node, i), depth + 1));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!key) {
                break;
            }
            map.insert(QString::fromUtf8(key), fromNode(value, depth + 1));
            free(key);
        }
        free(iter);
        return QVariant(map);
    }
    default:
        return {};
    }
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
        const qint64 ms = referenceDate().msecsTo(value.toDateTime().toUTC());
        qint64 seconds = ms / 1000;
        qint64 micro = (ms % 1000) * 1000;
        if (micro < 0) {
            micro += 1000000;
            seconds -= 1;
        }
        return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(micro));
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

} // namespace

QVariant read(const QByteArray& bytes, std::optional<Error>* error) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max()) {
        setError(error, ErrorCode::Malformed, QStringLiteral("The property list is empty or too large."));
        return {};
    }
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (plist_is_binary(bytes.constData(), length)) {
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        plist_from_xml(bytes.constData(), length, &root);
    }
    if (!root) {
        setError(error, ErrorCode::Malformed, QStringLiteral("The property list is malformed."));
        return {};
    }
    QVariant result = fromNode(root, 0);
    plist_free(root);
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
    return result;
}

bool writeFile(const QString& path, const QVariant& value, std::optional<Error>* error) {
    const QByteArray xml = toXml(value, error);
    if (xml.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit()) {
        setError(error, ErrorCode::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace PropertyList
