#pragma once

#include <QString>

// A new message in the user's default mail application, through the desktop's own
// tool, xdg-email. Every field goes to it as a separate argument; the recipient goes
// as a "mailto:" address, so that no field can be read as an option.
namespace MailComposer {

struct Message {
    QString to;
    QString subject;
    QString body;
    QString attachment; // the full path of one file, or empty
};

// True when the mail application took the message; otherwise false with the reason.
// A tool that is still running after a few seconds (some mail programs keep it
// waiting) counts as having handed the message over.
bool compose(const Message& message, QString* errorMessage);

// The desktop id of the default "mailto:" handler ("thunderbird.desktop"), and the
// file of its entry; null strings when there is none.
QString defaultMailApplication();
QString defaultMailApplicationPath();

} // namespace MailComposer
