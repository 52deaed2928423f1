#pragma once

#include <QIcon>
#include <QString>

// The count of conversations with unread messages as the tray icon and the launcher
// show it.
namespace VQX3UnreadBadge {
// Empty at zero, the number up to 99, then "99+".
QString badgeText(int count);
// The icon with a red disc and the count in its top right corner; the icon itself at
// zero.
QIcon iconWithCount(const QIcon& base, int count, int size = 64);
// The tray icon's tooltip.
QString toolTip(const QString& applicationName, int count);
} // namespace VQX3UnreadBadge
