/*
 * Hands a message to the desktop's default mail application and works out that application's name.
 * Sending is a chain: sendMail asks isMicrosoftOfficeDefaultMailClient, which asks
 * findDefaultMailAppName, and the composer is called only once that answer arrives. The lambdas
 * capture the message's fields and the completion but not the sender, so the chain can finish
 * after the sender is gone.
 */
#include "VQX3MailSender.h"

#include "VQX3MailMessage.h"

#include "Platform/Desktop/MailComposer.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFileInfo>
#include <QUrl>

void VQX3MailSender::sendMail(const std::shared_ptr<const VQX3MailMessage>& message, SendCompletion completion) const {
    if (!message) {
        VQX3Log::error("[%@] Could not send message. Message object is nil", ClassName);
        // Posted rather than called here, so the completion runs only after sendMail has returned,
        // even for a null message.
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion(false);
            }
        });
        return;
    }
    MailComposer::Message mail;
    mail.to = message->to();
    mail.subject = message->subject();
    mail.body = message->body();
    mail.attachment = message->attachment();
    // Which application is the default is only logged; the message goes to it either way.
    isMicrosoftOfficeDefaultMailClient([mail, completion = std::move(completion)](bool) {
        MailComposer::compose(mail, [completion](bool succeeded, const QString& failure) {
            if (!succeeded) {
                VQX3Log::error("[%@] Failed to execute sendmail script: %@", ClassName, failure);
            }
            if (completion) {
                completion(succeeded);
            }
        });
    });
}

void VQX3MailSender::findDefaultMailAppName(NameCompletion completion) const {
    MailComposer::defaultMailApplication([completion = std::move(completion)](const QString& id, const QString& path) {
        if (path.isEmpty()) {
            VQX3Log::error("[%@] VQX3MailSender: findDefaultMailAppName error - %@", ClassName,
                           id.isEmpty() ? QStringLiteral("No application handles mailto: links")
                                        : QStringLiteral("The desktop entry '%1' is not installed").arg(id));
            if (completion) {
                completion(QString());
            }
            return;
        }
        // Full encoding writes a space as %20, the form in which MicrosoftOutlookName is spelled;
        // a decoded name would not compare equal to it.
        const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        VQX3Log::debug("[%@] Default mail application path: %@", ClassName, url);
        QString last = url.section(QLatin1Char('/'), -1);
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        // Only the last extension goes: "my.mail.desktop" becomes "my.mail". A dot at position 0
        // is kept, so the name is not cut down to nothing.
        if (dot > 0) {
            last.truncate(dot);
        }
        VQX3Log::debug("[%@] Default mail application name: %@", ClassName, last);
        if (completion) {
            completion(last);
        }
    });
}

void VQX3MailSender::isMicrosoftOfficeDefaultMailClient(BoolCompletion completion) const {
    findDefaultMailAppName([completion = std::move(completion)](const QString& name) {
        if (completion) {
            // The null name of a failed lookup compares unequal and gives false, so sendMail still
            // goes on to the composer.
            completion(name == MicrosoftOutlookName);
        }
    });
}
