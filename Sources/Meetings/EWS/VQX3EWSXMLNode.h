#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A calendar-server answer read as a tree: every element under its qualified name as
// the server wrote it (prefix included), attributes by name, text trimmed. Paths are
// dotted, start below the root element, and a last step "_Name" reads an attribute.
// Empty texts read as nothing, so an absent and an empty value look alike.
class VQX3EWSXMLNode {
public:
    // Nothing for empty bytes or bytes that are not one well-formed document. No DTD is
    // loaded, no entity expanded and nothing is fetched from the network.
    static std::optional<VQX3EWSXMLNode> parse(const QByteArray& data);

    const QString& name() const { return m_name; }
    const QString& text() const { return m_text; }
    QString attribute(const QString& name) const;
    const std::vector<VQX3EWSXMLNode>& children() const { return m_children; }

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
    QString m_name;
    QString m_text;
    std::vector<std::pair<QString, QString>> m_attributes;
    std::vector<VQX3EWSXMLNode> m_children;
};
