#pragma once

#include <QString>

class QWidget;

inline const QString VQX3AutomationAnnouncementIdentifier = QStringLiteral("VQX3AutomationAnnouncementIdentifier");

// Texts for screen readers that no control shows: the window that has the focus (or
// else the first ordinary window on screen) holds an invisible notification whose accessible
// name becomes the text, and the accessibility bus hears it shown, which screen
// readers speak at once. Nothing is drawn and nothing takes the focus.
namespace VQX3Announcement {

// Announces the text; an empty text, or no window on screen, announces nothing.
void announce(const QString& text);
// The window an announcement goes to now: the active window when it is an ordinary
// window or dialog, else the first such window on screen, else the active window or any
// window on screen (not a popup); null when none is shown.
QWidget* hostWindow();
// The invisible notification of the window (made on first use), and its last text.
QWidget* announcementView(QWidget* window);
QString lastAnnouncement(QWidget* window);

} // namespace VQX3Announcement
