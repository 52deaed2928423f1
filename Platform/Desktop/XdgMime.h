#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The default handlers of URL schemes through the desktop's own tool, xdg-mime
// ("x-scheme-handler/<scheme>" in mimeapps.list), and the applications that declare
// a scheme in the MimeType of their desktop entry. Handlers are named by desktop id
// ("com.example.app.desktop"). xdg-mime runs with an argument list, never a shell.
//
// Only a change of the default runs xdg-mime; which application is the default is
// read from the XDG files themselves (mimeapps.list, defaults.list, mimeinfo.cache and
// the desktop entries), in the order the tool's generic form reads them. Both never
// wait: they answer through their completion, once, later on the main thread (never
// inside the call). A tool that has not finished within ToolTimeoutMs is stopped and
// counts as failed.
namespace XdgMime {

inline const QString SchemeHandlerPrefix = QStringLiteral("x-scheme-handler/");
inline constexpr int ToolTimeoutMs = 10000;

using StatusCompletion = std::function<void(int status)>;
using HandlerCompletion = std::function<void(const QString& desktopId)>;

// Exit status of "xdg-mime default <desktopId> x-scheme-handler/<scheme>": 0 on
// success; -1 when the tool could not be run or did not finish in time.
void setDefaultSchemeHandler(const QString& scheme, const QString& desktopId, StatusCompletion completion);
// The desktop id that is the scheme's default handler; a null string when none is.
void defaultSchemeHandler(const QString& scheme, HandlerCompletion completion);
// Every application whose desktop entry lists the scheme, in the order of the XDG
// data folders (the user's first); an entry that is hidden does not count. Reads the
// small desktop entry files directly.
QStringList schemeHandlers(const QString& scheme);

// "<XDG_DATA_HOME>/applications", where the user's own desktop entries live.
QString userApplicationsFolder();
// The file of an installed desktop entry; a null string when there is none.
QString desktopEntryPath(const QString& desktopId);
// The file of a desktop entry the system's software installed (the XDG data folders,
// not the user's own); a null string when there is none.
QString systemDesktopEntryPath(const QString& desktopId);

} // namespace XdgMime
