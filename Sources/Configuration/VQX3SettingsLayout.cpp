#include "VQX3SettingsLayout.h"

#include "VQX3XSDConfigurationItem.h"

#include <QLocale>

#include <libxml/xmlreader.h>

namespace VQX3SettingsLayout {

int nodeType(_xmlTextReader* reader) { return xmlTextReaderNodeType(reader); }

int depth(_xmlTextReader* reader) { return xmlTextReaderDepth(reader); }

QString localName(_xmlTextReader* reader) {
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    return name ? QString::fromUtf8(reinterpret_cast<const char*>(name)) : QString();
}

std::string_view localNameView(_xmlTextReader* reader) {
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

bool advance(_xmlTextReader* reader, VQX3SettingsLayoutReading& reading) {
    const int result = xmlTextReaderRead(reader);
    if (result < 0 && !reading.refused) {
        reading.refused = true;
        if (reading.refusal.isEmpty()) {
            reading.refusal = QStringLiteral("the document is not well-formed");
        }
    }
    return result == 1;
}

bool readElementText(_xmlTextReader* reader, VQX3SettingsLayoutReading& reading, QString* text) {
    *text = QString();
    if (xmlTextReaderIsEmptyElement(reader) == 1) {
        return true;
    }
    if (!advance(reader, reading)) {
        return false;
    }
    const int type = nodeType(reader);
    if (type == NodeEndElement) {
        return true;
    }
    if (type != NodeText && type != NodeCData) {
        reading.stopped = true;
        return false;
    }
    const xmlChar* value = xmlTextReaderConstValue(reader);
    if (value) {
        const QByteArray bytes(reinterpret_cast<const char*>(value));
        if (bytes.size() > VQX3SettingsLayoutLimits::MaximumTextLength) {
            reading.refused = true;
            reading.refusal = QStringLiteral("an element's text is longer than %1 bytes")
                                  .arg(VQX3SettingsLayoutLimits::MaximumTextLength);
            return false;
        }
        *text = QString::fromUtf8(bytes);
    }
    return advance(reader, reading);
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace VQX3SettingsLayout
