#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

using GKeyFile = struct _GKeyFile;

// Reading and writing freedesktop.org desktop entries (".desktop" files) through
// GLib's key-file parser: the keys of the "[Desktop Entry]" group and the quoting
// rules of its "Exec" key.
namespace DesktopEntry {

// One parsed entry (or another file in the key-file format, such as mimeapps.list).
// An empty KeyFile has no groups. Values come back with the format's escapes undone; a key that is missing or whose
// value does not have the asked type answers the empty value.
class KeyFile {
public:
    static inline const QString MainGroup = QStringLiteral("Desktop Entry");

    // False with the parser's error text when the text is not a key file.
    bool loadText(const QString& text, QString* error = nullptr);
    bool loadFile(const QString& path, QString* error = nullptr);

    bool hasGroup(const QString& group) const;
    bool hasKey(const QString& key, const QString& group = MainGroup) const;
    // The keys of a group as they stand in the file, localised forms ("Name[de]") too.
    QStringList keys(const QString& group = MainGroup) const;
    QString string(const QString& key, const QString& group = MainGroup) const;
    // The value for a locale ("de_DE", the program's own when empty), falling back
    // the way the format says: de_DE@euro, de_DE, de@euro, de, then the plain key.
    QString localeString(const QString& key, const QString& locale = QString(), const QString& group = MainGroup) const;
    // A list value: items end at unescaped ';' (or ','), "\;" stays in the item.
    QStringList stringList(const QString& key, const QString& group = MainGroup) const;
    bool boolean(const QString& key, const QString& group = MainGroup) const;
    int integer(const QString& key, const QString& group = MainGroup) const;

    // Sets a string value (escaped as the format wants), adding the group or key at
    // its end when missing; copies of a KeyFile share one file.
    void setString(const QString& key, const QString& value, const QString& group = MainGroup);
    // The file as text, with its comments and blank lines.
    QString text() const;

private:
    std::shared_ptr<GKeyFile> m_file;
};

// The entry at path; false with an error text when the file cannot be read, is not
// a key file or has no "[Desktop Entry]" group.
bool readFile(const QString& path, KeyFile* entry, QString* error);
// The keys of the "[Desktop Entry]" group with their values unescaped (localised
// forms under their own names); empty when the text is not an entry.
QHash<QString, QString> parse(const QString& text);

// The program of an "Exec" value (its first argument, quotes removed); empty when
// the value has none.
QString execProgram(const QString& exec);
// One argument in the form an "Exec" value wants it, quoted when it must be.
QString quoteExecArgument(const QString& argument);

// The text of an entry with one key of its "[Desktop Entry]" group set to value
// (added at the group's end when missing); every other group, key, translation and
// comment is kept. A text that is not a key file gives an entry of that key alone.
QString withKey(const QString& text, const QString& key, const QString& value);

// Written next to the target and moved over it.
bool writeFile(const QString& path, const QString& text, QString* error);

} // namespace DesktopEntry
