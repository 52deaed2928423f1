#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

struct VQX3EWSXMLDocumentData;

// A calendar-server answer read as a tree: every element with its namespace URI and
// local name, attributes by name, text trimmed. Paths are dotted, start below the root
// element, and a last step "_Name" reads an attribute. Empty texts read as nothing, so
// an absent and an empty value look alike.
//
// A step names its element as "prefix:LocalName" with one of the fixed prefixes below,
// or as a bare "LocalName". Elements are matched by namespace URI and local name, never
// by the prefix the server chose: "s:Body" finds a SOAP body written as soap:Body,
// soap11:Body or in the default namespace alike. The fixed prefixes are "s", "soap" and
// "soap11" (SOAP 1.1 envelope), "m" (messages), "t" (types), "a" (autodiscover) and "h"
// (the version header: types or autodiscover). A bare step matches the local name in
// any namespace (answers whose namespace varies by server release); an unknown prefix
// matches nothing.
//
// The nodes of a document sit in one array in document order, linked by index; the
// node that parse() gives owns the document, and every node reached from it lives as
// long as that one.
class VQX3EWSXMLNode {
public:
    // Nothing for empty bytes or bytes that are not one well-formed document. No DTD is
    // loaded, no entity expanded and nothing is fetched from the network.
    static std::optional<VQX3EWSXMLNode> parse(const QByteArray& data);

    // The qualified name as the server wrote it, prefix included.
    const QString& name() const;
    const QString& localName() const;
    const QString& namespaceURI() const;
    // The (first) namespace URI of a fixed prefix; empty for an unknown one.
    static const QString& namespaceForPrefix(QStringView prefix);
    // Whether this element is the one a path step names.
    bool matches(QStringView step) const;
    const QString& text() const { return m_text; }
    QString attribute(const QString& name) const;

    class ChildIterator {
    public:
        ChildIterator(const VQX3EWSXMLDocumentData* document, int index) : m_document(document), m_index(index) {}
        const VQX3EWSXMLNode& operator*() const;
        ChildIterator& operator++();
        bool operator!=(const ChildIterator& other) const { return m_index != other.m_index; }

    private:
        const VQX3EWSXMLDocumentData* m_document;
        int m_index;
    };
    struct Children {
        const VQX3EWSXMLDocumentData* document;
        int first;
        ChildIterator begin() const { return {document, first}; }
        ChildIterator end() const { return {document, -1}; }
    };
    Children children() const { return {m_document, m_firstChild}; }

    // The first child of that name, or null.
    const VQX3EWSXMLNode* child(const QString& name) const;
    // Every node at the path, in document order (elements repeated on the way included).
    QList<const VQX3EWSXMLNode*> list(const QString& path) const;
    // The first node at the path, or null.
    const VQX3EWSXMLNode* node(const QString& path) const;
    // The text (or attribute) at the path; a null text for a missing or empty value.
    QString string(const QString& path) const;

private:
    friend class VQX3EWSXMLNodeBuilder;
    friend struct VQX3EWSXMLDocumentData;
    struct Step;
    const VQX3EWSXMLNode* childMatching(const Step& step) const;
    bool matchesStep(const Step& step) const;

    const VQX3EWSXMLDocumentData* m_document = nullptr;
    std::shared_ptr<const VQX3EWSXMLDocumentData> m_owner; // the root only
    int m_name = 0;
    int m_localName = 0;
    int m_namespace = 0;
    int m_firstChild = -1;
    int m_nextSibling = -1;
    int m_firstAttribute = 0;
    int m_attributeCount = 0;
    QString m_text;
};
