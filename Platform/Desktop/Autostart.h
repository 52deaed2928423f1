#pragma once

#include <QList>
#include <QString>

// The user's session login items: XDG autostart entries, one ".desktop" file each in
// "<XDG_CONFIG_HOME>/autostart".
namespace Autostart {

struct Item {
    QString filePath;
    QString program; // the program its "Exec" starts; empty when it cannot be resolved
    QString error;   // why it cannot be resolved
};

QString folder();
// Every entry of the folder in file-name order; hidden (deleted) entries are left out.
QList<Item> items();
// Writes a new entry named "<baseName>.desktop", or "<baseName>-<n>.desktop" when that
// name is taken; an existing entry is never replaced. The new file's path, or a null
// string with the error.
QString addItem(const QString& baseName, const QString& entryText, QString* error);
bool removeItem(const QString& filePath, QString* error);

} // namespace Autostart
