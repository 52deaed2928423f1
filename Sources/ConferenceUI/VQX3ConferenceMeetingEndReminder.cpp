#include "VQX3ConferenceMeetingEndReminder.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3Timer.h"

VQX3ConferenceMeetingEndReminder::VQX3ConferenceMeetingEndReminder(qint64 callId, std::function<QString()> title)
    : m_callId(callId), m_title(std::move(title)) {}

VQX3ConferenceMeetingEndReminder::~VQX3ConferenceMeetingEndReminder() { removeEndMeetingDateChangedNotification(); }

bool VQX3ConferenceMeetingEndReminder::isScheduled() const { return m_timer && m_timer->isValid(); }

QString VQX3ConferenceMeetingEndReminder::informativeTextForSecondsLeft(qint64 secondsLeft) {
    const qint64 minutes = std::clamp<qint64>((secondsLeft + 59) / 60, 1, LeadSeconds / 60);
    return cocoaFormat(VQX3LocalizedString("VQX3ConferenceMenuExtendMeetingItemMinutesWithSufixAndNumberTitle",
                                           "Meeting ends in %lu minutes"),
                       quint64(minutes));
}

void VQX3ConferenceMeetingEndReminder::scheduleNotificationWithDate(const QDateTime& endDate) {
    if (!endDate.isValid()) {
        VQX3Log::debug("[%@] No date passed for schedule the notification. { Called from: %@ }", ClassName,
                       QString::number(m_callId));
        return;
    }
    removeEndMeetingDateChangedNotification();
    m_endDate = endDate;
    m_deliveryDate = endDate.addSecs(-LeadSeconds);
    const double delay = double(Clock::current().now().msecsTo(m_deliveryDate)) / 1000.0;
    if (delay <= 0) {
        deliver();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    m_timer = VQX3Timer::scheduledTimerWithTimeInterval(delay, false, [this, alive] {
        if (!alive.expired()) {
            deliver();
        }
    });
}

void VQX3ConferenceMeetingEndReminder::removeEndMeetingDateChangedNotification() {
    if (m_timer) {
        m_timer->stopTimer();
        m_timer.reset();
    }
}

void VQX3ConferenceMeetingEndReminder::deliver() {
    auto notification = std::make_shared<UserNotification>();
    notification->identifier =
        QStringLiteral("%1-%2").arg(VQX3ConferenceEndMeetingDateChangedNotificationIdentifier).arg(m_callId);
    // The conference's name, or the placeholder the title's source gives for none.
    notification->title = m_title ? m_title() : QString();
    // The text tells the time really left: a meeting joined late is not told five.
    notification->informativeText = informativeTextForSecondsLeft(Clock::current().now().secsTo(m_endDate));
    notification->hasActionButton = true;
    notification->actionButtonTitle =
        VQX3LocalizedString("VQX3EndMeetingDateChangedNotificationActionButtonTitle", "Extend");
    notification->hasReplyButton = false;
    notification->soundName = QStringLiteral("incoming_im.wav");
    notification->userInfo.insert(VQX3UserNotificationCallIdKey, m_callId);
    notification->userInfo.insert(VQX3UserNotificationTypeKey,
                                  VQX3ConferenceEndMeetingDateChangedNotificationIdentifier);
    if (auto center = UserNotificationCenter::defaultUserNotificationCenter()) {
        center->deliverNotification(notification);
    }
}
