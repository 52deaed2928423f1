#pragma once

#include <QString>

#include <functional>

// A new message in the user's default mail application, through the desktop's own
// tool, xdg-email. Every field goes to it as a separate argument; the recipient goes
// as a "mailto:" address, so that no field can be read as an option.
//
// Nothing here waits for a tool: the completions are called once, later on the main
// thread, never inside the call.
namespace MailComposer {

struct Message {
    QString to;
    QString subject;
    QString body;
    QString attachment; // the full path of one file, or empty
};

// Some mail programs keep xdg-email running while their window is open: a tool that is
// still running this long after its start counts as having handed the message over.
inline constexpr int HandOverWaitMs = 5000;

// Succeeded is true when the mail application took the message; otherwise false with
// the reason.
using ComposeCompletion = std::function<void(bool succeeded, const QString& errorMessage)>;
// The desktop id of the default "mailto:" handler ("thunderbird.desktop") and the file
// of its entry; null strings when there is none (the path also when it is not installed).
using ApplicationCompletion = std::function<void(const QString& desktopId, const QString& path)>;

void compose(const Message& message, ComposeCompletion completion);
void defaultMailApplication(ApplicationCompletion completion);

} // namespace MailComposer
