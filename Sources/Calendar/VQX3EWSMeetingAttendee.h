#pragma once

#include "VQX3EventParticipantProtocol.h"

#include <QString>

#include <memory>

// One attendee, or the organizer, of a calendar-server meeting.
class VQX3EWSMeetingAttendee : public VQX3EventParticipantProtocol {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSMeetingAttendee");

    // Nothing (with the invalid-parameter line) when the e-mail address or the name is
    // missing (a null text); empty texts are accepted.
    static std::shared_ptr<VQX3EWSMeetingAttendee> make(const QString& email, const QString& name,
                                                        quint64 participantStatus);

    const QString& email() const { return m_email; }
    QUrl URL() const override { return {}; }
    QString name() const override { return m_name; }
    bool isCurrentUser() const override { return false; }
    quint64 participantStatus() const override { return m_participantStatus; }
    QString description() const { return QStringLiteral("{ Email='%1' }").arg(m_email); }

    VQX3EWSMeetingAttendee(QString email, QString name, quint64 participantStatus)
        : m_email(std::move(email)), m_name(std::move(name)), m_participantStatus(participantStatus) {}

private:
    QString m_email;
    QString m_name;
    quint64 m_participantStatus = 0;
};
