/*
 * Builds each path on one base folder, and only ensureDataFolder creates that folder, with any
 * missing parents; the other functions just return text.
 */
#include "VQXLStoragePaths.h"

#include <QDir>
#include <QStandardPaths>

namespace VQXLStoragePaths {

QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/VQXLibrary");
}

bool ensureDataFolder() { return QDir().mkpath(dataFolder()); }

QString configurationFilePath() { return dataFolder() + QStringLiteral("/configuration.json"); }

QString identitiesFolder() { return dataFolder() + QStringLiteral("/identities"); }

} // namespace VQXLStoragePaths
