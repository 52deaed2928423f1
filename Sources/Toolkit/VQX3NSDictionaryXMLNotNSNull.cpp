/*
 * Reads an XML document into nested variant maps and looks values up in them by dotted path. A
 * recursive reader builds the tree, each call consuming one element up to its end tag. The lookups
 * share one recursive walk, then shape its result as text, list or dictionary. Nulls are filtered
 * on the way out, so callers meet an absent value as a null string or an empty optional.
 */
#include "VQX3NSDictionaryXMLNotNSNull.h"

#include <QXmlStreamReader>

namespace VQX3NSDictionaryXMLNotNSNull {

namespace {

// The first value is stored bare and a repeat turns it into a list: children "1", "2", "3" of one
// name go from "1" to ["1", "2"] to ["1", "2", "3"].
void insertChild(QVariantMap& map, const QString& name, const QVariant& value) {
    auto it = map.find(name);
    if (it == map.end()) {
        map.insert(name, value);
    } else {
        // An element's own value is never a list, so a list here holds repeats.
        QVariantList list;
        if (it->typeId() == QMetaType::QVariantList) {
            list = it->toList();
        } else {
            list.append(*it);
        }
        list.append(value);
        *it = list;
    }
}

// Deeper documents are refused: a reply is read recursively, and no reply nests this far.
constexpr int MaximumXMLDepth = 256;

// Reads the element the reader stands on (its start) up to its end. Answers an
// invalid variant for an empty element.
QVariant readElement(QXmlStreamReader& reader, int depth) {
    if (depth > MaximumXMLDepth) {
        // The root counts as depth 1, so the 257th level raises this. A raised error puts the
        // reader at its end, which stops every outer call's loop and makes
        // dictionaryOrNilWithXMLData answer nothing.
        reader.raiseError(QStringLiteral("The document nests deeper than %1 elements.").arg(MaximumXMLDepth));
        return {};
    }
    QVariantMap map;
    // Attributes belong to the current start token, so they are taken before readNext moves on.
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        map.insert(AttributePrefix + attribute.qualifiedName().toString(), attribute.value().toString());
    }
    QString text;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Copied into a string first, because the name is a view into the reader and the
            // recursion advances it.
            const QString name = reader.qualifiedName().toString();
            const QVariant child = readElement(reader, depth + 1);
            if (child.isValid()) {
                insertChild(map, name, child);
            }
        } else if (token == QXmlStreamReader::Characters) {
            // Text arrives in pieces around children and is joined: "Hi <b>x</b> you" gives "Hi
            // you", with both spaces kept.
            text += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    // Indentation between children trims to nothing, so a pure container gets no text entry.
    text = text.trimmed();
    if (map.isEmpty()) {
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (!text.isEmpty()) {
        map.insert(TextKey, text);
    }
    return map;
}

// A list does not use up a key: each element is searched with the same index. With two items whose
// ids are 1 and 2, "item.id" gives ["1", "2"]. Once the keys run out the value is returned as it
// is, so a list at the end stays whole.
QVariant valueForPath(const QVariant& value, const QStringList& keys, qsizetype index) {
    if (index == keys.size()) {
        return value;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        const auto it = map.constFind(keys.at(index));
        return it == map.constEnd() ? QVariant() : valueForPath(*it, keys, index + 1);
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList results;
        for (const QVariant& element : value.toList()) {
            const QVariant result = valueForPath(element, keys, index);
            // Elements without the value are left out, so result positions need not match element
            // positions.
            if (!isNullObject(result)) {
                results.append(result);
            }
        }
        return results.isEmpty() ? QVariant() : QVariant(results);
    }
    return QVariant();
}

QVariant valueForKeyPath(const QVariantMap& dictionary, const QString& keyPath) {
    if (keyPath.isEmpty()) {
        return QVariant();
    }
    // The root's name is not part of a path: in <r><a>1</a></r> the value is at "a".
    return valueForPath(dictionary, keyPath.split(QLatin1Char('.')), 0);
}

QVariant firstIfList(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? QVariant() : list.first();
    }
    return value;
}

} // namespace

std::optional<QVariantMap> dictionaryOrNilWithXMLData(const QByteArray& data) {
    if (data.isEmpty()) {
        return std::nullopt;
    }
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    QVariant root;
    bool sawRoot = false;
    // Reading goes on after the root has ended, so malformed data behind it still counts as an
    // error.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && !sawRoot) {
            sawRoot = true;
            root = readElement(reader, 1);
        }
    }
    if (reader.hasError() || !sawRoot) {
        return std::nullopt;
    }
    // A root with only text has no map to return, so <r>hi</r> becomes a dictionary with "hi"
    // under the text key.
    if (root.typeId() == QMetaType::QString) {
        return validatedValue(QVariantMap{{TextKey, root}}).toMap();
    }
    // An empty root is invalid here and converts to an empty map, so <r/> gives an empty
    // dictionary, not nothing.
    return validatedValue(root.toMap()).toMap();
}

QString stringOrNilValueForKeyPath(const QVariantMap& dictionary, const QString& keyPath) {
    QVariant value = firstIfList(valueForKeyPath(dictionary, keyPath));
    if (value.typeId() == QMetaType::QVariantMap) {
        value = value.toMap().value(TextKey);
    }
    value = validatedValue(value);
    // Only a string counts; a number or a nested list gives a null string without conversion.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::optional<QVariantList> arrayOrNilValueForKeyPath(const QVariantMap& dictionary, const QString& keyPath) {
    // Null members are dropped first, so a list of nothing but nulls comes back as an empty list.
    const QVariant value = validatedValue(valueForKeyPath(dictionary, keyPath));
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
}

std::optional<QVariantMap> dictionaryOrNilValueForKeyPath(const QVariantMap& dictionary, const QString& keyPath) {
    QVariant value = firstIfList(valueForKeyPath(dictionary, keyPath));
    if (value.typeId() == QMetaType::QString) {
        value = QVariantMap{{TextKey, value}};
    }
    value = validatedValue(value);
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

// An empty or null QString is not a null object, since its variant still has the string type.
bool isNullObject(const QVariant& value) { return !value.isValid() || value.typeId() == QMetaType::Nullptr; }

QVariant validatedValue(const QVariant& value) {
    if (isNullObject(value)) {
        return QVariant();
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList cleaned;
        for (const QVariant& element : value.toList()) {
            if (!isNullObject(element)) {
                cleaned.append(element);
            }
        }
        return cleaned;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap cleaned;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!isNullObject(it.value())) {
                cleaned.insert(it.key(), it.value());
            }
        }
        return cleaned;
    }
    return value;
}

} // namespace VQX3NSDictionaryXMLNotNSNull
