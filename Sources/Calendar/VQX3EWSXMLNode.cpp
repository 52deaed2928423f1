#include "VQX3EWSXMLNode.h"

#include "VQX3EWSReplyLimits.h"

#include <QHash>
#include <QStringList>
#include <QStringTokenizer>

#include <libxml/xmlreader.h>

struct VQX3EWSXMLDocumentData {
    std::vector<VQX3EWSXMLNode> nodes;
    QStringList names;
    std::vector<std::pair<int, QString>> attributes;
};

// Walks libxml2's text reader once and builds the node array on a stack of open
// elements.
class VQX3EWSXMLNodeBuilder {
public:
    static QString text(const xmlChar* value) {
        return value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    }

    static void trim(QString& value) {
        if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace())) {
            value = value.trimmed();
        }
    }

    static std::optional<VQX3EWSXMLNode> build(const QByteArray& data) {
        if (data.isEmpty()) {
            return std::nullopt;
        }
        xmlTextReaderPtr reader = xmlReaderForMemory(data.constData(), int(data.size()), nullptr, nullptr,
                                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                                         XML_PARSE_NOCDATA | XML_PARSE_COMPACT);
        if (!reader) {
            return std::nullopt;
        }
        VQX3EWSXMLNodeBuilder builder(reader, data.size());
        const bool read = builder.readAll();
        xmlFreeTextReader(reader);
        if (!read || builder.m_nodes.empty() || !builder.m_open.empty()) {
            return std::nullopt;
        }
        VQX3EWSXMLNode root = builder.m_nodes.front();
        root.m_owner = builder.m_document;
        return root;
    }

private:
    VQX3EWSXMLNodeBuilder(xmlTextReaderPtr reader, qsizetype size)
        : m_reader(reader), m_document(std::make_shared<VQX3EWSXMLDocumentData>()), m_nodes(m_document->nodes) {
        m_nodes.reserve(size_t(size / 40) + 16);
    }

    // Reads the whole document; false when it is not well formed, holds an entity or a
    // document type, or the reply was abandoned.
    bool readAll() {
        int result = 0;
        while ((result = xmlTextReaderRead(m_reader)) == 1) {
            if (VQX3EWSReplyLimits::abandoned()) {
                return false;
            }
            const int type = xmlTextReaderNodeType(m_reader);
            if (type == XML_READER_TYPE_ELEMENT) {
                if (m_open.empty() && !m_nodes.empty()) {
                    return false;
                }
                openElement();
            } else if (type == XML_READER_TYPE_END_ELEMENT) {
                if (m_open.empty()) {
                    return false;
                }
                trim(m_nodes[size_t(m_open.back())].m_text);
                m_open.pop_back();
                m_lastChild.pop_back();
            } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                       type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
                appendText();
            } else if (type == XML_READER_TYPE_ENTITY_REFERENCE || type == XML_READER_TYPE_DOCUMENT_TYPE) {
                return false;
            }
        }
        return result == 0;
    }

    // Names come from the reader's dictionary, one pointer per distinct name.
    int nameIndex(const xmlChar* name) {
        auto found = m_names.constFind(name);
        if (found != m_names.constEnd()) {
            return found.value();
        }
        m_document->names.append(text(name));
        return *m_names.insert(name, int(m_document->names.size()) - 1);
    }

    // A new element: linked after its previous sibling (or as its parent's first child),
    // with its attributes; it stays open unless it is empty.
    void openElement() {
        const int index = int(m_nodes.size());
        m_nodes.emplace_back();
        VQX3EWSXMLNode& node = m_nodes.back();
        node.m_document = m_document.get();
        node.m_name = nameIndex(xmlTextReaderConstName(m_reader));
        node.m_localName = nameIndex(xmlTextReaderConstLocalName(m_reader));
        node.m_namespace = nameIndex(xmlTextReaderConstNamespaceUri(m_reader));
        if (!m_open.empty()) {
            int& previous = m_lastChild.back();
            if (previous < 0) {
                m_nodes[size_t(m_open.back())].m_firstChild = index;
            } else {
                m_nodes[size_t(previous)].m_nextSibling = index;
            }
            previous = index;
        }
        if (xmlTextReaderHasAttributes(m_reader) == 1) {
            node.m_firstAttribute = int(m_document->attributes.size());
            while (xmlTextReaderMoveToNextAttribute(m_reader) == 1) {
                if (xmlTextReaderIsNamespaceDecl(m_reader) == 1) {
                    continue;
                }
                m_document->attributes.emplace_back(nameIndex(xmlTextReaderConstName(m_reader)),
                                                    text(xmlTextReaderConstValue(m_reader)));
                ++node.m_attributeCount;
            }
            xmlTextReaderMoveToElement(m_reader);
        }
        if (xmlTextReaderIsEmptyElement(m_reader) != 1) {
            m_open.push_back(index);
            m_lastChild.push_back(-1);
        }
    }

    // Text and CDATA join the open element's text.
    void appendText() {
        if (m_open.empty()) {
            return;
        }
        QString& value = m_nodes[size_t(m_open.back())].m_text;
        if (value.isEmpty()) {
            value = text(xmlTextReaderConstValue(m_reader));
        } else {
            value += text(xmlTextReaderConstValue(m_reader));
        }
    }

    xmlTextReaderPtr m_reader;
    std::shared_ptr<VQX3EWSXMLDocumentData> m_document;
    std::vector<VQX3EWSXMLNode>& m_nodes;
    QHash<const xmlChar*, int> m_names;
    std::vector<int> m_open;      // indexes of the open elements
    std::vector<int> m_lastChild; // the last child of each open element
};

std::optional<VQX3EWSXMLNode> VQX3EWSXMLNode::parse(const QByteArray& data) {
    // Beyond the limits the parser is not even started.
    if (data.size() > VQX3EWSReplyLimits::MaximumReplyBytes || !VQX3EWSReplyLimits::withinLimits(data)) {
        return std::nullopt;
    }
    return VQX3EWSXMLNodeBuilder::build(data);
}

const VQX3EWSXMLNode& VQX3EWSXMLNode::ChildIterator::operator*() const { return m_document->nodes[size_t(m_index)]; }

VQX3EWSXMLNode::ChildIterator& VQX3EWSXMLNode::ChildIterator::operator++() {
    m_index = m_document->nodes[size_t(m_index)].m_nextSibling;
    return *this;
}

const QString& VQX3EWSXMLNode::name() const { return m_document->names.at(m_name); }

QString VQX3EWSXMLNode::attribute(const QString& name) const {
    for (int index = m_firstAttribute; index < m_firstAttribute + m_attributeCount; ++index) {
        const auto& [key, value] = m_document->attributes[size_t(index)];
        if (m_document->names.at(key) == name) {
            return value.isEmpty() ? QString() : value;
        }
    }
    return {};
}

namespace {

const QString VQX3EWSXMLSoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString VQX3EWSXMLMessagesNamespace =
    QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/messages");
const QString VQX3EWSXMLTypesNamespace = QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/types");
const QString VQX3EWSXMLAutodiscoverNamespace =
    QStringLiteral("http://schemas.microsoft.com/exchange/2010/Autodiscover");

} // namespace

// One path step: a local name and the namespaces it may be in (any, when bare).
struct VQX3EWSXMLNode::Step {
    QStringView local;
    const QString* namespaces[2] = {nullptr, nullptr};
    bool anyNamespace = false;

    explicit Step(QStringView step) {
        const qsizetype colon = step.indexOf(u':');
        if (colon < 0) {
            local = step;
            anyNamespace = true;
            return;
        }
        local = step.mid(colon + 1);
        const QStringView prefix = step.left(colon);
        if (prefix == u"s" || prefix == u"soap" || prefix == u"soap11") {
            namespaces[0] = &VQX3EWSXMLSoapNamespace;
        } else if (prefix == u"m") {
            namespaces[0] = &VQX3EWSXMLMessagesNamespace;
        } else if (prefix == u"t") {
            namespaces[0] = &VQX3EWSXMLTypesNamespace;
        } else if (prefix == u"a") {
            namespaces[0] = &VQX3EWSXMLAutodiscoverNamespace;
        } else if (prefix == u"h") {
            namespaces[0] = &VQX3EWSXMLTypesNamespace;
            namespaces[1] = &VQX3EWSXMLAutodiscoverNamespace;
        }
    }
};

const QString& VQX3EWSXMLNode::namespaceForPrefix(QStringView prefix) {
    static const QString none;
    const Step step(prefix.toString() + u':');
    return step.namespaces[0] ? *step.namespaces[0] : none;
}

const QString& VQX3EWSXMLNode::localName() const { return m_document->names.at(m_localName); }

const QString& VQX3EWSXMLNode::namespaceURI() const { return m_document->names.at(m_namespace); }

bool VQX3EWSXMLNode::matchesStep(const Step& step) const {
    if (m_document->names.at(m_localName) != step.local) {
        return false;
    }
    if (step.anyNamespace) {
        return true;
    }
    const QString& uri = m_document->names.at(m_namespace);
    for (const QString* candidate : step.namespaces) {
        if (candidate && *candidate == uri) {
            return true;
        }
    }
    return false;
}

bool VQX3EWSXMLNode::matches(QStringView step) const { return matchesStep(Step(step)); }

const VQX3EWSXMLNode* VQX3EWSXMLNode::childMatching(const Step& step) const {
    for (int index = m_firstChild; index >= 0;) {
        const VQX3EWSXMLNode& node = m_document->nodes[size_t(index)];
        if (node.matchesStep(step)) {
            return &node;
        }
        index = node.m_nextSibling;
    }
    return nullptr;
}

const VQX3EWSXMLNode* VQX3EWSXMLNode::child(const QString& name) const { return childMatching(Step(name)); }

QList<const VQX3EWSXMLNode*> VQX3EWSXMLNode::list(const QString& path) const {
    if (path.isEmpty()) {
        return {};
    }
    QList<const VQX3EWSXMLNode*> current{this};
    for (const QStringView text : QStringTokenizer(path, u'.')) {
        const Step step(text);
        QList<const VQX3EWSXMLNode*> next;
        for (const VQX3EWSXMLNode* node : std::as_const(current)) {
            for (int index = node->m_firstChild; index >= 0;) {
                const VQX3EWSXMLNode& child = m_document->nodes[size_t(index)];
                if (child.matchesStep(step)) {
                    next.append(&child);
                }
                index = child.m_nextSibling;
            }
        }
        if (next.isEmpty()) {
            return {};
        }
        current = std::move(next);
    }
    return current;
}

const VQX3EWSXMLNode* VQX3EWSXMLNode::node(const QString& path) const {
    const VQX3EWSXMLNode* current = this;
    for (const QStringView step : QStringTokenizer(path, u'.')) {
        current = current->childMatching(Step(step));
        if (!current) {
            return nullptr;
        }
    }
    return current;
}

QString VQX3EWSXMLNode::string(const QString& path) const {
    const qsizetype dot = path.lastIndexOf(u'.');
    const QStringView last = dot < 0 ? QStringView(path) : QStringView(path).mid(dot + 1);
    if (last.startsWith(u'_')) {
        const VQX3EWSXMLNode* owner = dot < 0 ? this : node(path.left(dot));
        return owner ? owner->attribute(last.mid(1).toString()) : QString();
    }
    const VQX3EWSXMLNode* found = node(path);
    if (!found || found->m_text.isEmpty()) {
        return {};
    }
    return found->m_text;
}
