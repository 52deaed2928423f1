#pragma once

#include <QString>

#include <memory>

class QWidget;

// The borderless, always-on-top window that both notification window controllers
// keep. It takes no focus, so it never becomes the active window or an alert host.
namespace VQX3NotificationWindow {

std::unique_ptr<QWidget> makeNotificationWindow(const QString& identifier);
// Puts the window on screen while it has a height; an empty window stays off screen.
void showIfFilled(QWidget& window);

} // namespace VQX3NotificationWindow
