#include "VQX3EWSSoapWriter.h"

VQX3EWSSoapWriter::VQX3EWSSoapWriter(bool declaration, Attributes namespaces) : m_writer(&m_bytes) {
    if (declaration) {
        m_writer.writeStartDocument(QStringLiteral("1.0"));
    }
    m_writer.writeStartElement(QStringLiteral("soap:Envelope"));
    for (const auto& [prefix, uri] : namespaces) {
        m_writer.writeAttribute(QStringLiteral("xmlns:") + prefix, uri);
    }
}

void VQX3EWSSoapWriter::beginHeader(const QString& version) {
    begin(QStringLiteral("soap:Header"));
    empty(QStringLiteral("t:RequestServerVersion"), {{QStringLiteral("Version"), version}});
}

void VQX3EWSSoapWriter::begin(const QString& name, Attributes attributes) {
    m_writer.writeStartElement(name);
    for (const auto& [key, value] : attributes) {
        m_writer.writeAttribute(key, value);
    }
}

void VQX3EWSSoapWriter::empty(const QString& name, Attributes attributes) {
    m_writer.writeEmptyElement(name);
    for (const auto& [key, value] : attributes) {
        m_writer.writeAttribute(key, value);
    }
}

void VQX3EWSSoapWriter::text(const QString& name, const QString& value, Attributes attributes) {
    begin(name, attributes);
    m_writer.writeCharacters(value);
    end();
}

QByteArray VQX3EWSSoapWriter::finish() {
    m_writer.writeEndDocument();
    return m_bytes;
}
