#pragma once

#include <QIcon>
#include <QString>

#include <functional>

// The program's identity on the desktop: the desktop entry its windows belong to and its
// icon. Docks and task bars match a window to its launcher by the entry's name: on
// Wayland through the application id (the desktop file name), on X11 through the window
// class, which every top-level window of the program gets as both of its names.
namespace WindowIdentity {

// Call once, after the application object and before the first window. The icon is made
// and given to the windows once the first top-level window has been shown: a window's
// icon is rendered at every size the window system takes when the window is made, which
// the first window would otherwise wait for, and the window system takes an icon that
// comes later as well.
void install(const QString& desktopFileName, std::function<QIcon()> makeIcon);

// The "WM_CLASS" value for the name: the instance and the class, each ended by a zero.
QByteArray windowClassValue(const QString& desktopFileName);

} // namespace WindowIdentity
