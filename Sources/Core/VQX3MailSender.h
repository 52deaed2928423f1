#pragma once

#include <QString>

#include <memory>

class VQX3MailMessage;

// Opens a new message in the user's default mail application; the user edits and
// sends it there. Stateless: a new sender is made for each mail.
class VQX3MailSender {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MailSender");
    // The name by which the default mail application is Microsoft Outlook.
    inline static const QString MicrosoftOutlookName = QStringLiteral("Microsoft%20Outlook");

    // True when the mail application took the new message.
    bool sendMail(const std::shared_ptr<const VQX3MailMessage>& message) const;
    // The default mail application's name (its desktop entry's name without the
    // extension, as written in the entry's file URL); a null string when there is none.
    QString findDefaultMailAppName() const;
    bool isMicrosoftOfficeDefaultMailClient() const;
};
