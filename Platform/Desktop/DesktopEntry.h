#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Reading and writing freedesktop.org desktop entries (".desktop" files): the keys of
// the "[Desktop Entry]" group and the quoting rules of its "Exec" key.
namespace DesktopEntry {

// The keys of the "[Desktop Entry]" group with their values unescaped; false with
// an error text when the file cannot be read or has no such group.
bool readFile(const QString& path, QHash<QString, QString>* keys, QString* error);
QHash<QString, QString> parse(const QString& text);

// The program of an "Exec" value (its first argument, quotes removed); empty when
// the value has none.
QString execProgram(const QString& exec);
// One argument in the form an "Exec" value wants it, quoted when it must be.
QString quoteExecArgument(const QString& argument);

// The text of an entry with one key of its "[Desktop Entry]" group set to value
// (added at the group's end when missing); every other line is kept.
QString withKey(const QString& text, const QString& key, const QString& value);

// Written next to the target and moved over it.
bool writeFile(const QString& path, const QString& text, QString* error);

} // namespace DesktopEntry
