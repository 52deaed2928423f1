/*
 * Lists, adds and removes the desktop entries of the user's autostart folder. Nothing is cached:
 * items() reads the folder at each call, and the paths it and addItem() return are what
 * removeItem() takes.
 */
#include "Autostart.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Autostart {

QString folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

QList<Item> items() {
    QList<Item> result;
    const QDir dir(folder());
    const QStringList names = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        Item item;
        item.filePath = dir.filePath(name);
        DesktopEntry::KeyFile entry;
        // An entry that cannot be read is still listed, with its path and the error, so that the
        // caller can show it or remove it.
        if (!DesktopEntry::readFile(item.filePath, &entry, &item.error)) {
            result.append(item);
            continue;
        }
        if (entry.boolean(QStringLiteral("Hidden"))) {
            continue;
        }
        item.program = DesktopEntry::execProgram(entry.string(QStringLiteral("Exec")));
        if (item.program.isEmpty()) {
            item.error = QStringLiteral("No program in the Exec key of '%1'").arg(item.filePath);
        } else {
            item.program = QFileInfo(item.program).absoluteFilePath();
        }
        result.append(item);
    }
    return result;
}

QString addItem(const QString& baseName, const QString& entryText, QString* error) {
    // A slash would put the file in some other folder than this one.
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/'))) {
        if (error) {
            *error = QStringLiteral("Invalid entry name '%1'").arg(baseName);
        }
        return {};
    }
    const QDir dir(folder());
    QString path = dir.filePath(baseName + QStringLiteral(".desktop"));
    // Numbering starts at 2: with "app.desktop" and "app-2.desktop" present, the new file becomes
    // "app-3.desktop".
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.filePath(QStringLiteral("%1-%2.desktop").arg(baseName).arg(n));
    }
    if (!DesktopEntry::writeFile(path, entryText, error)) {
        return {};
    }
    return path;
}

// A file that does not exist counts as a failure, with the system's reason in the error.
bool removeItem(const QString& filePath, QString* error) {
    QFile file(filePath);
    if (!file.remove()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

} // namespace Autostart
