#pragma once

#include <QString>
#include <QStringList>

// The default handlers of URL schemes through the desktop's own tool, xdg-mime
// ("x-scheme-handler/<scheme>" in mimeapps.list), and the applications that declare
// a scheme in the MimeType of their desktop entry. Handlers are named by desktop id
// ("com.example.app.desktop"). xdg-mime runs with an argument list, never a shell.
namespace XdgMime {

inline const QString SchemeHandlerPrefix = QStringLiteral("x-scheme-handler/");

// Exit status of "xdg-mime default <desktopId> x-scheme-handler/<scheme>": 0 on
// success; -1 when the tool could not be run or did not finish.
int setDefaultSchemeHandler(const QString& scheme, const QString& desktopId);
// The desktop id that is the scheme's default handler; a null string when none is.
QString defaultSchemeHandler(const QString& scheme);
// Every application whose desktop entry lists the scheme, in the order of the XDG
// data folders (the user's first); an entry that is hidden does not count.
QStringList schemeHandlers(const QString& scheme);

// "<XDG_DATA_HOME>/applications", where the user's own desktop entries live.
QString userApplicationsFolder();
// The file of an installed desktop entry; a null string when there is none.
QString desktopEntryPath(const QString& desktopId);

} // namespace XdgMime
