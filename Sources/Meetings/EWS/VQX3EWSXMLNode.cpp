/*
 * Turns the bytes of an XML answer into a tree of nodes and looks values up in it by dotted path.
 * The builder pulls events from libxml2 one at a time: a start tag adds a node below the innermost
 * open element, text is added to that element, and an end tag closes it. Either the whole document
 * is read or nothing is returned. The lookups return pointers into the tree, so the tree must
 * outlive them.
 */
#include "VQX3EWSXMLNode.h"

#include <QStringList>

#include <libxml/xmlreader.h>

// Walks libxml2's text reader once and builds the tree on a stack of open elements.
class VQX3EWSXMLNodeBuilder {
public:
    static QString text(const xmlChar* value) {
        return value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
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
        std::optional<VQX3EWSXMLNode> root;
        // These pointers stay valid because only the innermost open element gains children. When
        // its vector grows and moves its elements, those are all closed and no longer on the
        // stack.
        std::vector<VQX3EWSXMLNode*> open;
        // Errors set this flag and leave the loop instead of returning, so that the reader is
        // freed on every path.
        bool failed = false;
        int result = 0;
        while ((result = xmlTextReaderRead(reader)) == 1) {
            const int type = xmlTextReaderNodeType(reader);
            if (type == XML_READER_TYPE_ELEMENT) {
                VQX3EWSXMLNode* node = nullptr;
                if (open.empty()) {
                    // A second element at the top level means the bytes are not a single document.
                    if (root) {
                        failed = true;
                        break;
                    }
                    root.emplace();
                    node = &*root;
                } else {
                    open.back()->m_children.emplace_back();
                    node = &open.back()->m_children.back();
                }
                node->m_name = text(xmlTextReaderConstName(reader));
                if (xmlTextReaderHasAttributes(reader) == 1) {
                    while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
                        if (xmlTextReaderIsNamespaceDecl(reader) == 1) {
                            continue;
                        }
                        node->m_attributes.emplace_back(text(xmlTextReaderConstName(reader)),
                                                        text(xmlTextReaderConstValue(reader)));
                    }
                    // The reader must be back on the element before the next test: on an
                    // attribute, xmlTextReaderIsEmptyElement answers 0. An element like <a b="1"/>
                    // would then be pushed and never popped, and the parse would fail.
                    xmlTextReaderMoveToElement(reader);
                }
                // An element written as <a/> produces no end event, so it must not go on the
                // stack.
                if (xmlTextReaderIsEmptyElement(reader) != 1) {
                    open.push_back(node);
                }
            } else if (type == XML_READER_TYPE_END_ELEMENT) {
                if (open.empty()) {
                    failed = true;
                    break;
                }
                // Trimmed only at the end tag, because text may come in several pieces: <a> x <b/>
                // y </a> collects " x " and " y ", and only the outer spaces go, leaving "x  y".
                open.back()->m_text = open.back()->m_text.trimmed();
                open.pop_back();
            } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                       type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
                if (!open.empty()) {
                    open.back()->m_text += text(xmlTextReaderConstValue(reader));
                }
            } else if (type == XML_READER_TYPE_ENTITY_REFERENCE || type == XML_READER_TYPE_DOCUMENT_TYPE) {
                // A document type or an unexpanded entity reference rejects the whole document,
                // rather than leaving a gap in the text.
                failed = true;
                break;
            }
        }
        xmlFreeTextReader(reader);
        // The reader ends with 0 after a complete document and with a negative value on a parse
        // error.
        if (failed || result != 0 || !root || !open.empty()) {
            return std::nullopt;
        }
        return root;
    }
};

std::optional<VQX3EWSXMLNode> VQX3EWSXMLNode::parse(const QByteArray& data) {
    return VQX3EWSXMLNodeBuilder::build(data);
}

QString VQX3EWSXMLNode::attribute(const QString& name) const {
    for (const auto& [key, value] : m_attributes) {
        if (key == name) {
            return value.isEmpty() ? QString() : value;
        }
    }
    return {};
}

const VQX3EWSXMLNode* VQX3EWSXMLNode::child(const QString& name) const {
    for (const auto& node : m_children) {
        if (node.m_name == name) {
            return &node;
        }
    }
    return nullptr;
}

// Goes down level by level, keeping every match: with two "b" children that hold two "c" each,
// "b.c" gives four nodes. Parents are taken in order, which keeps the result in document order.
QList<const VQX3EWSXMLNode*> VQX3EWSXMLNode::list(const QString& path) const {
    QList<const VQX3EWSXMLNode*> current{this};
    if (path.isEmpty()) {
        return {};
    }
    for (const QStringView step : QStringView(path).split(u'.')) {
        QList<const VQX3EWSXMLNode*> next;
        for (const VQX3EWSXMLNode* node : current) {
            for (const auto& child : node->m_children) {
                if (child.m_name == step) {
                    next.append(&child);
                }
            }
        }
        if (next.isEmpty()) {
            return {};
        }
        current = std::move(next);
    }
    return current;
}

// Takes the first match at each step and does not go back to try a later sibling, unlike list(),
// which follows them all.
const VQX3EWSXMLNode* VQX3EWSXMLNode::node(const QString& path) const {
    const VQX3EWSXMLNode* current = this;
    for (const QStringView step : QStringView(path).split(u'.')) {
        const VQX3EWSXMLNode* found = nullptr;
        for (const auto& child : current->m_children) {
            if (child.m_name == step) {
                found = &child;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        current = found;
    }
    return current;
}

// For "Items.Id._Key" the last dot is at 8, so node("Items.Id") finds the owner and its attribute
// "Key" is read. A path of just "_Key" reads this element's own attribute.
QString VQX3EWSXMLNode::string(const QString& path) const {
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString last = dot < 0 ? path : path.mid(dot + 1);
    if (last.startsWith(u'_')) {
        const VQX3EWSXMLNode* owner = dot < 0 ? this : node(path.left(dot));
        return owner ? owner->attribute(last.mid(1)) : QString();
    }
    const VQX3EWSXMLNode* found = node(path);
    if (!found || found->m_text.isEmpty()) {
        return {};
    }
    return found->m_text;
}
