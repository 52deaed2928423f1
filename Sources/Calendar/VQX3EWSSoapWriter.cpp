#include "VQX3EWSSoapWriter.h"

VQX3EWSSoapWriter::VQX3EWSSoapWriter(bool declaration, Attributes namespaces, const QString& encoding)
    : m_writer(&m_bytes) {
    if (declaration) {
        // Written as the templates write it (the writer's own declaration names the
        // encoding in capitals only).
        m_writer.writeProcessingInstruction(QStringLiteral("xml"),
                                            QStringLiteral("version=\"1.0\" encoding=\"%1\"").arg(encoding));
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
