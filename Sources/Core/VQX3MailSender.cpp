#include "VQX3MailSender.h"

#include "VQX3MailMessage.h"

#include "Platform/Desktop/MailComposer.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFileInfo>
#include <QUrl>

bool VQX3MailSender::sendMail(const std::shared_ptr<const VQX3MailMessage>& message) const {
    if (!message) {
        VQX3Log::error("[%@] Could not send message. Message object is nil", ClassName);
        return false;
    }
    isMicrosoftOfficeDefaultMailClient();
    MailComposer::Message mail;
    mail.to = message->to();
    mail.subject = message->subject();
    mail.body = message->body();
    mail.attachment = message->attachment();
    QString failure;
    if (!MailComposer::compose(mail, &failure)) {
        VQX3Log::error("[%@] Failed to execute sendmail script: %@", ClassName, failure);
        return false;
    }
    return true;
}

QString VQX3MailSender::findDefaultMailAppName() const {
    const QString path = MailComposer::defaultMailApplicationPath();
    if (path.isEmpty()) {
        const QString id = MailComposer::defaultMailApplication();
        VQX3Log::error("[%@] VQX3MailSender: findDefaultMailAppName error - %@", ClassName,
                       id.isEmpty() ? QStringLiteral("No application handles mailto: links")
                                    : QStringLiteral("The desktop entry '%1' is not installed").arg(id));
        return {};
    }
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    VQX3Log::debug("[%@] Default mail application path: %@", ClassName, url);
    QString last = url.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        last.truncate(dot);
    }
    VQX3Log::debug("[%@] Default mail application name: %@", ClassName, last);
    return last;
}

bool VQX3MailSender::isMicrosoftOfficeDefaultMailClient() const {
    return findDefaultMailAppName() == MicrosoftOutlookName;
}
