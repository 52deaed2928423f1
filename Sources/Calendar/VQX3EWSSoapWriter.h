#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <initializer_list>
#include <utility>

// Writes a calendar-server SOAP 1.1 document. Every value goes through the writer's
// escaping, so that no text from the server or the user can change the document.
class VQX3EWSSoapWriter {
public:
    inline static const QString SoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    inline static const QString TypesNamespace =
        QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/types");
    inline static const QString MessagesNamespace =
        QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/messages");
    inline static const QString SchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

    using Attributes = std::initializer_list<std::pair<QString, QString>>;

    // xsi, m, t and soap, as most requests declare them.
    static Attributes standardNamespaces() {
        static const std::initializer_list<std::pair<QString, QString>> namespaces{
            {QStringLiteral("xsi"), SchemaInstanceNamespace},
            {QStringLiteral("m"), MessagesNamespace},
            {QStringLiteral("t"), TypesNamespace},
            {QStringLiteral("soap"), SoapNamespace}};
        return namespaces;
    }

    // Opens soap:Envelope with the given prefixes declared, after an XML declaration of
    // version 1.0 and that encoding name when asked for.
    VQX3EWSSoapWriter(bool declaration, Attributes namespaces, const QString& encoding = QStringLiteral("utf-8"));

    // soap:Header with t:RequestServerVersion of that version; left open for more.
    void beginHeader(const QString& version);
    void endHeader() { end(); }
    void beginBody() { begin(QStringLiteral("soap:Body")); }

    void begin(const QString& name, Attributes attributes = {});
    void end() { m_writer.writeEndElement(); }
    void empty(const QString& name, Attributes attributes);
    void text(const QString& name, const QString& value, Attributes attributes = {});
    // Character data between elements (a line break the template writes), escaped.
    void characters(const QString& value) { m_writer.writeCharacters(value); }

    // Closes every open element and gives the UTF-8 bytes.
    QByteArray finish();

private:
    QByteArray m_bytes;
    QXmlStreamWriter m_writer;
};
