#include "support/LaunchTestSupport.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace LaunchTestSupport {

void useGenericDesktop() {
    const QString home = TestSupport::homeDirectory();
    qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    for (const char* name : {"DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MAILER"}) {
        qunsetenv(name);
    }
    qputenv("XDG_DATA_DIRS", (home + QStringLiteral("/system/share")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (home + QStringLiteral("/system/etc")).toUtf8());
}

QString installApplication(const QString& desktopId, const QStringList& schemes, const QString& exec) {
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/.local/share/applications");
    QDir().mkpath(folder);
    QString mimeTypes;
    for (const QString& scheme : schemes) {
        mimeTypes += QStringLiteral("x-scheme-handler/") + scheme + QLatin1Char(';');
    }
    const QString path = folder + QLatin1Char('/') + desktopId;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\n")
                   .arg(desktopId, exec, mimeTypes)
                   .toUtf8());
    return path;
}

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace LaunchTestSupport
