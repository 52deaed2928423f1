#pragma once

#include <QString>

// A mail to be written in the user's mail application; every field is null until set.
class VQX3MailMessage {
public:
    QString to() const { return m_to; }
    void setTo(const QString& to) { m_to = to; }
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }
    QString body() const { return m_body; }
    void setBody(const QString& body) { m_body = body; }
    // The full path of one file to attach.
    QString attachment() const { return m_attachment; }
    void setAttachment(const QString& attachment) { m_attachment = attachment; }

private:
    QString m_to;
    QString m_subject;
    QString m_body;
    QString m_attachment;
};
