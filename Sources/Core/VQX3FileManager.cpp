#include "VQX3FileManager.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString VQX3FileManager::supportDirectoryPath() {
    // The user's data root ($XDG_DATA_HOME) with the bundle identifier as our
    // folder, independent of how the process names itself.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString path = QDir(root).filePath(Bundle::mainBundle().bundleIdentifier());
    // The folder is there on every call but the first: one look instead of a creation.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        VQX3Log::error("[%@] Error creating directory: %@", ClassName, QStringLiteral("cannot create %1").arg(path));
        return {};
    }
    return path;
}

QString VQX3FileManager::temporaryFolderPath() { return QDir::tempPath() + QLatin1Char('/'); }

QString VQX3FileManager::configurationFileTemplatePath() const {
    return Bundle::mainBundle().pathForResource(QStringLiteral("config"), QStringLiteral("plist"));
}

QString VQX3FileManager::configurationFilePath() const {
    const QString folder = supportDirectoryPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Config.plist"));
}
