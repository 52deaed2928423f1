#include "VQX3SettingsLayout.h"

#include "VQX3XSDConfigurationItem.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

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

QString ElementText::toString() const {
    return m_null ? QString() : QString::fromUtf8(m_bytes.constData(), m_bytes.size());
}

void ElementText::assign(const char* bytes, qsizetype size) {
    m_bytes.resize(size);
    std::memcpy(m_bytes.data(), bytes, size_t(size));
    m_null = false;
}

bool readElementText(_xmlTextReader* reader, VQX3SettingsLayoutReading& reading, ElementText* text) {
    text->clear();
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
    if (const xmlChar* value = xmlTextReaderConstValue(reader)) {
        const auto* bytes = reinterpret_cast<const char*>(value);
        const qsizetype size = qsizetype(std::strlen(bytes));
        if (size > VQX3SettingsLayoutLimits::MaximumTextLength) {
            reading.refused = true;
            reading.refusal = QStringLiteral("an element's text is longer than %1 bytes")
                                  .arg(VQX3SettingsLayoutLimits::MaximumTextLength);
            return false;
        }
        text->assign(bytes, size);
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

std::optional<double> number(const ElementText& text, VQX3SettingsLayoutReading& reading) {
    // A few plain digits read the same in every locale that writes its digits as ASCII
    // does; anything else goes through the locale.
    const std::string_view bytes = text.bytes();
    const auto asciiDigits = [&reading] {
        if (!reading.asciiDigits) {
            reading.asciiDigits = QLocale().zeroDigit() == QLatin1String("0");
        }
        return *reading.asciiDigits;
    };
    if (!bytes.empty() && bytes.size() <= 9 &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }) && asciiDigits()) {
        int value = 0;
        for (const char c : bytes) {
            value = value * 10 + (c - '0');
        }
        return double(value);
    }
    return number(text.toString());
}

qint64 position(const QStringList& names, const ElementText& text) {
    const std::string_view bytes = text.bytes();
    // A name with a byte outside ASCII matches none of the lists' names.
    if (text.isNull() || std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; })) {
        return 0;
    }
    const QLatin1String wanted(bytes.data(), qsizetype(bytes.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i) == wanted) {
            return i;
        }
    }
    return 0;
}

} // namespace VQX3SettingsLayout
