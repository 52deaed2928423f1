#pragma once

#include <QIcon>
#include <QString>

// The program's identity on the desktop: the desktop entry its windows belong to and its
// icon. Docks and task bars match a window to its launcher by the entry's name: on
// Wayland through the application id (the desktop file name), on X11 through the window
// class, which every top-level window of the program gets as both of its names.
namespace WindowIdentity {

// Call once, after the application object and before the first window.
void install(const QString& desktopFileName, const QIcon& icon);

// The "WM_CLASS" value for the name: the instance and the class, each ended by a zero.
QByteArray windowClassValue(const QString& desktopFileName);

} // namespace WindowIdentity
