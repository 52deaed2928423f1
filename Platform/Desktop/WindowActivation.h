#pragma once

#include <QString>

class QWindow;

// Bringing a window of the running program to the front on behalf of a later start of
// it. A desktop that prevents focus stealing lets a program activate a window only with
// the token it gave the start the user asked for: Wayland's activation token, or the
// X11 startup notification identifier (whose "_TIME" part is the time of the user's
// request).
namespace WindowActivation {

// The longest token taken from another start.
constexpr qsizetype MaximumTokenLength = 1024;

// The token the desktop gave this start: "XDG_ACTIVATION_TOKEN", else "DESKTOP_STARTUP_ID",
// as the environment has them now or had them when the process started (Qt's X11
// platform removes the second); empty when there is none or the value is no usable token.
QString tokenFromEnvironment();
// Whether a text can be a token: not longer than MaximumTokenLength, printable, no blanks.
bool isUsableToken(const QString& token);
// The time of the user's request in an X11 startup identifier ("…_TIME<number>"), 0 when
// it names none.
quint32 startupTime(const QString& startupId);

// Asks the window system to activate the shown window, with the token of the start that
// asked for it (ignored when empty or unusable). On X11 the start's notification is
// also ended, since that start has ended without a window of its own.
void activate(QWindow* window, const QString& token);

} // namespace WindowActivation
