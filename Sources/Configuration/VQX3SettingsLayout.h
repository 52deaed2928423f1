#pragma once

#include <QString>
#include <QStringList>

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
// Reads the text of the field element the reader stands on and leaves the reader on
// the element's last node. An empty or self-closed element gives a null text. False
// when reading must stop (the element holds more than text, or the document failed).
bool readElementText(_xmlTextReader* reader, VQX3SettingsLayoutReading& reading, QString* text);

// A decimal number in the current locale's form; nullopt when the text is not one.
std::optional<double> number(const QString& text);
// "true" is true, anything else false.
inline bool flag(const QString& text) { return text == QLatin1String("true"); }
// The position of the text in the list, 0 when it is not there.
inline qint64 position(const QStringList& names, const QString& text) {
    const qsizetype index = names.indexOf(text);
    return index < 0 ? 0 : index;
}
// The name at a position, or a null text for 0 and positions outside the list.
inline QString name(const QStringList& names, qint64 value) {
    return value > 0 && value < names.size() ? names.at(value) : QString();
}

} // namespace VQX3SettingsLayout
