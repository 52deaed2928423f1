#pragma once

#include <QString>

// Why a waiting participant's admission was settled elsewhere: 2 admitted or 3
// refused by another moderator.
class KXPendingParticipantAdmissionCancellationReason {
public:
    KXPendingParticipantAdmissionCancellationReason(int reasonCode, QString anotherModeratorName)
        : m_reasonCode(reasonCode), m_moderator(std::move(anotherModeratorName)) {}
    int reasonCode() const { return m_reasonCode; }
    QString anotherModeratorName() const { return m_moderator; }

private:
    int m_reasonCode = 0;
    QString m_moderator;
};
