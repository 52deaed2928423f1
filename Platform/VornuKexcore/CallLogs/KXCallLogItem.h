#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// What kind of call an entry logs. Stored files may hold other values; they show as no kind.
enum class KXCallLogActionType : int {
    None = 0,
    Missed = 1,
    Redirected = 2,
    Incoming = 3,
    Outgoing = 4,
    Transferred = 5,
    IncomingOther = 6, // a second incoming kind, shown as incoming
};

// What address a party of a logged call carries: a network address, a user address, or
// neither.
enum class KXCallLogParticipantSourceType : int { None = 0, NetworkAddress = 1, UserAddress = 2 };

// One party of a logged call.
struct KXCallLogParticipant {
    KXCallLogParticipantSourceType sourceType = KXCallLogParticipantSourceType::None;
    QString displayName;
    QString remoteNumber;
};

// One logged call. Two entries are the same call when their record ids are equal;
// nothing else of them is compared.
class KXCallLogItem {
public:
    qint64 recordId = 0;
    QString remoteNumber;
    QString lineAppearanceOwner;
    KXCallLogActionType callLogActionType = KXCallLogActionType::None;
    QDateTime startTime;
    QDateTime endTime;
    double totalDurationInSeconds = 0;
    bool isCallerPrivate = false;
    QList<KXCallLogParticipant> remoteParticipants;
    QList<KXCallLogParticipant> conferenceRemoteParticipants;
    bool isConference = false;
    QString conferenceId;
    QString virtualRoomName;
    QString conferencePasscode;
    QString localUserName;
    QUrl portalURL;
    bool isPresentationOnlyMode = false;

    bool isEqual(const KXCallLogItem& other) const { return recordId == other.recordId; }
};

using KXCallLogItemPtr = std::shared_ptr<const KXCallLogItem>;

inline bool KXCallLogItemsEqual(const KXCallLogItemPtr& a, const KXCallLogItemPtr& b) {
    return a && b ? a->isEqual(*b) : a == b;
}
