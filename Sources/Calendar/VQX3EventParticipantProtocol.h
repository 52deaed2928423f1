#pragma once

#include <QString>
#include <QUrl>

// A person of a calendar event as the meetings screens show it, whichever calendar the
// event came from. Participant status: 0 unknown, 1 pending, 2 accepted, 3 declined,
// 4 tentative.
class VQX3EventParticipantProtocol {
public:
    virtual ~VQX3EventParticipantProtocol() = default;
    virtual QUrl URL() const = 0;
    virtual QString name() const = 0;
    virtual bool isCurrentUser() const = 0;
    virtual quint64 participantStatus() const = 0;
};
