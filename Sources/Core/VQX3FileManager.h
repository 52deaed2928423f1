#pragma once

#include <QString>

// Where the application keeps its files outside the bundle, and the template of
// the local preferences among its resources.
class VQX3FileManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3FileManager");

    // The per-user application-support folder, "<AppDataLocation>/<bundle id>",
    // made on every call; a null string when it cannot be made.
    static QString supportDirectoryPath();
    static QString temporaryFolderPath();

    QString configurationFileTemplatePath() const;
    QString configurationFilePath() const;
};
