#pragma once

#include "Platform/VornuKexcore/CallLogs/KXCallLogItem.h"

#include <memory>

namespace CallLogEntries {

inline const QDateTime Monday = QDateTime(QDate(2026, 3, 2), QTime(9, 0));

// One SDK entry with a participant named by its number, ending `duration` seconds
// after it started.
inline KXCallLogItemPtr entry(qint64 id, int type, const QString& number, const QDateTime& start,
                              QString owner = QString(), double duration = 60) {
    auto item = std::make_shared<KXCallLogItem>();
    item->recordId = id;
    item->callLogActionType = static_cast<KXCallLogActionType>(type);
    item->remoteNumber = number;
    item->lineAppearanceOwner = std::move(owner);
    item->startTime = start;
    item->endTime = start.isValid() ? start.addSecs(qint64(duration)) : QDateTime();
    item->totalDurationInSeconds = duration;
    item->remoteParticipants.append({KXCallLogParticipantSourceType::NetworkAddress, QString(), number});
    return item;
}

} // namespace CallLogEntries
