#pragma once

#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>
#include <string_view>

struct _xmlTextReader;
struct VQX3SettingsLayoutReading;

// Pieces of the settings-layout grammar shared by the items that read it.
namespace VQX3SettingsLayout {

// libxml2 node types the items look at.
enum NodeType { NodeElement = 1, NodeText = 3, NodeCData = 4, NodeEndElement = 15 };

int nodeType(_xmlTextReader* reader);
int depth(_xmlTextReader* reader);
QString localName(_xmlTextReader* reader);
// The same without a copy; valid until the reader moves on.
std::string_view localNameView(_xmlTextReader* reader);
// Advances one node; false at the end of the document or on an error (which refuses
// the document).
bool advance(_xmlTextReader* reader, VQX3SettingsLayoutReading& reading);
// A field element's text as the document's UTF-8 bytes, kept after the reader moves
// on, so that a field read as a name, a flag or a number needs no text of its own.
class ElementText {
public:
    // Null for an empty or self-closed element.
    bool isNull() const { return m_null; }
    std::string_view bytes() const { return {m_bytes.constData(), size_t(m_bytes.size())}; }
    // The text itself; a null text when the element had none.
    QString toString() const;
    void assign(const char* bytes, qsizetype size);
    void clear() {
        m_bytes.clear();
        m_null = true;
    }

private:
    QVarLengthArray<char, 256> m_bytes;
    bool m_null = true;
};

// Reads the text of the field element the reader stands on and leaves the reader on
// the element's last node. An empty or self-closed element gives a null text. False
// when reading must stop (the element holds more than text, or the document failed).
bool readElementText(_xmlTextReader* reader, VQX3SettingsLayoutReading& reading, ElementText* text);

// A decimal number in the current locale's form; nullopt when the text is not one.
std::optional<double> number(const QString& text);
std::optional<double> number(const ElementText& text, VQX3SettingsLayoutReading& reading);
// "true" is true, anything else false.
inline bool flag(const ElementText& text) { return text.bytes() == "true"; }
// The position of the text in the list (of names in plain ASCII, as the layouts'
// enumerations are), 0 when it is not there.
qint64 position(const QStringList& names, const ElementText& text);
// The name at a position, or a null text for 0 and positions outside the list.
inline QString name(const QStringList& names, qint64 value) {
    return value > 0 && value < names.size() ? names.at(value) : QString();
}

} // namespace VQX3SettingsLayout
