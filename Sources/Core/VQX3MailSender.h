#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3MailMessage;

// Opens a new message in the user's default mail application; the user edits and
// sends it there. Stateless: a new sender is made for each mail, and it may go away
// before its completions are called. They are called once, later on the main thread,
// never inside the call.
class VQX3MailSender {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MailSender");
    // The name by which the default mail application is Microsoft Outlook.
    inline static const QString MicrosoftOutlookName = QStringLiteral("Microsoft%20Outlook");

    using SendCompletion = std::function<void(bool handedOver)>;
    using NameCompletion = std::function<void(const QString& name)>;
    using BoolCompletion = std::function<void(bool result)>;

    // True when the mail application took the new message.
    void sendMail(const std::shared_ptr<const VQX3MailMessage>& message, SendCompletion completion) const;
    // The default mail application's name (its desktop entry's name without the
    // extension, as written in the entry's file URL); a null string when there is none.
    void findDefaultMailAppName(NameCompletion completion) const;
    void isMicrosoftOfficeDefaultMailClient(BoolCompletion completion) const;
};
