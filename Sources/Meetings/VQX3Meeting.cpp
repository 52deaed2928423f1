#include "VQX3Meeting.h"

#include "VQX3MeetingsSession.h"
#include "VQX3VerdakDialer.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3NSString.h"

#include <QDesktopServices>

#include <algorithm>

namespace {

std::function<QStringList()>& meetingEmergencyNumbers() {
    static SharedSlot<std::function<QStringList()>> provider;
    return *provider;
}

std::function<void(const QUrl&)>& meetingURLOpener() {
    static SharedSlot<std::function<void(const QUrl&)>> opener;
    return *opener;
}

struct MeetingStatusRow {
    const char* key;
    const char* name;
    qint64 order;
};

const MeetingStatusRow& meetingStatusRow(quint64 status) {
    static const MeetingStatusRow rows[] = {
        {"VQX3MeetingDetails.ParticipantStatusUnknown", "Unknown", 7},
        {"VQX3MeetingDetails.ParticipantStatusPending", "Pending", 3},
        {"VQX3MeetingDetails.ParticipantStatusAccepted", "Accepted", 0},
        {"VQX3MeetingDetails.ParticipantStatusDeclined", "Declined", 1},
        {"VQX3MeetingDetails.ParticipantStatusTentative", "Tentative", 2},
        {"VQX3MeetingDetails.ParticipantStatusDelegated", "Delegated", 4},
        {"VQX3MeetingDetails.ParticipantStatusCompleted", "Completed", 5},
        {"VQX3MeetingDetails.ParticipantStatusInProcess", "InProcess", 6},
    };
    return rows[status < 8 ? status : 0];
}

} // namespace

VQX3MeetingParticipantStatus::VQX3MeetingParticipantStatus(quint64 status)
    : m_status(status), m_statusName(nameForParticipantStatus(status)), m_order(orderForParticipantStatus(status)) {}

QString VQX3MeetingParticipantStatus::nameForParticipantStatus(quint64 status) {
    const MeetingStatusRow& row = meetingStatusRow(status);
    return VQX3LocalizedString(row.key, row.name);
}

qint64 VQX3MeetingParticipantStatus::orderForParticipantStatus(quint64 status) {
    return meetingStatusRow(status).order;
}

// --- VQX3Meeting

VQX3Meeting::VQX3Meeting(std::shared_ptr<VQX3CalendarEventProtocol> event, std::weak_ptr<VQX3MeetingsSession> session)
    : m_event(std::move(event)), m_session(std::move(session)) {}

std::shared_ptr<VQX3Meeting> VQX3Meeting::initWithCalendarEvent(std::shared_ptr<VQX3CalendarEventProtocol> event,
                                                                std::weak_ptr<VQX3MeetingsSession> session) {
    if (!event) {
        return nullptr;
    }
    std::shared_ptr<VQX3Meeting> meeting(new VQX3Meeting(std::move(event), std::move(session)));
    meeting->m_locationData =
        VQX3ClickToJoinData::make(meeting->m_event->location(), meeting->m_event->notes(), meeting->m_session);
    meeting->scheduleCallbacks();
    return meeting;
}

VQX3Meeting::~VQX3Meeting() {
    if (m_meetingDidStartBlock) {
        m_meetingDidStartBlock->cancel();
    }
    if (m_meetingDidEndBlock) {
        m_meetingDidEndBlock->cancel();
    }
}

void VQX3Meeting::scheduleCallbacks() {
    if (isAllDay()) {
        return;
    }
    Clock& clock = Clock::current();
    const QDateTime now = clock.now();
    const double toStart = double(now.msecsTo(startDate())) / 1000.0;
    const double toEnd = double(now.msecsTo(endDate())) / 1000.0;
    std::weak_ptr<VQX3Meeting> weak = weak_from_this();
    if (toStart > 0) {
        m_meetingDidStartBlock = clock.schedule(toStart, false, [weak] {
            if (auto self = weak.lock()) {
                if (auto delegate = self->m_delegate.lock()) {
                    delegate->meetingDidStart();
                }
            }
        });
    }
    m_meetingDidEndBlock = clock.schedule(std::max(0.0, toEnd), false, [weak] {
        if (auto self = weak.lock()) {
            if (auto delegate = self->m_delegate.lock()) {
                delegate->meetingDidEnd();
            }
        }
    });
}

QColor VQX3Meeting::calendarColor() const {
    const auto calendar = m_event->calendar();
    return calendar ? calendar->color() : QColor();
}

QString VQX3Meeting::moderatorName() const {
    const auto organizer = m_event->organizer();
    return organizer ? organizer->name() : QString();
}

bool VQX3Meeting::isMyMeeting() const {
    const auto organizer = m_event->organizer();
    return organizer && organizer->isCurrentUser();
}

QString VQX3Meeting::subtitleUserName() const {
    const QString moderator = moderatorName();
    if (!moderator.isEmpty()) {
        return moderator;
    }
    const auto attendees = allParticipants();
    return attendees.isEmpty() || !attendees.first() ? QString() : attendees.first()->name();
}

quint64 VQX3Meeting::totalUserCount() const {
    return quint64(allParticipants().size()) + (moderatorName().isEmpty() ? 0 : 1);
}

QString VQX3Meeting::subtitle() const {
    const QString name = subtitleUserName();
    const quint64 total = totalUserCount();
    if (total == 1 || name.isEmpty()) {
        return name;
    }
    if (total == 2) {
        return VQX3LocalizedString("VQX3MeetingsListItem.OneAttendantSubtitleFormat", "%@ + 1 other")
            .replace(QStringLiteral("%@"), name);
    }
    return VQX3LocalizedString("VQX3MeetingsListItem.SubtitleFormat", "%@ + %lu others")
        .replace(QStringLiteral("%@"), name)
        .replace(QStringLiteral("%lu"), QString::number(total - 1));
}

QString VQX3Meeting::dateTimeDescription() const {
    const QString prefix =
        VQX3NSDate::isToday(startDate()) ? QString() : VQX3NSDate::formattedDateString(startDate()) + QLatin1Char('\n');
    if (isAllDay()) {
        return prefix + VQX3LocalizedString("VQX3Date.AllDayWithoutHyphen", "All Day");
    }
    return prefix + VQX3NSDate::formattedTimeString(startDate()).toUpper() + QLatin1Char('\n') +
           VQX3NSDate::formattedTimeString(endDate()).toUpper();
}

QList<std::shared_ptr<VQX3EventParticipantProtocol>>
VQX3Meeting::participantsWithStatus(const VQX3MeetingParticipantStatus& status) const {
    QList<std::shared_ptr<VQX3EventParticipantProtocol>> found;
    for (const auto& participant : allParticipants()) {
        if (participant && participant->participantStatus() == status.status()) {
            found.append(participant);
        }
    }
    return found;
}

QList<VQX3MeetingParticipantStatus> VQX3Meeting::participantsGroups() const {
    QList<VQX3MeetingParticipantStatus> groups;
    for (const auto& participant : allParticipants()) {
        if (!participant) {
            continue;
        }
        const VQX3MeetingParticipantStatus status(participant->participantStatus());
        if (!groups.contains(status)) {
            groups.append(status);
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.order() < b.order(); });
    return groups;
}

std::shared_ptr<VQX3VerdakMeetingInfo> VQX3Meeting::join() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("join"));
    if (isCloudMeeting()) {
        const QUrl address = meetingAddress();
        if (meetingURLOpener()) {
            meetingURLOpener()(address);
        } else {
            QDesktopServices::openUrl(address);
        }
        return nullptr;
    }
    const auto session = m_session.lock();
    const auto calls = session ? session->callSessionManager() : nullptr;
    const auto video = calls ? calls->videoFeatureManager() : nullptr;
    return dialInWithVideoType(video ? video->preferredVideoType() : VQX3VideoType::NoVideo);
}

std::shared_ptr<VQX3VerdakMeetingInfo> VQX3Meeting::dialInWithVideoType(VQX3VideoType videoType) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("dialInWithVideoType:"));
    VQX3Log::debug("[%@] Dialing in with video type: %@. { Called from: %@ }", ClassName,
                   VQX3ValueToString::stringWithVQX3VideoType(videoType), QStringLiteral("dialInWithVideoType:"));
    if (m_locationData->verdakLocationValidator()) {
        VQX3Log::debug("[%@] Joining verdak conference. { Called from: %@ }", ClassName,
                       QStringLiteral("dialInWithVideoType:"));
        std::weak_ptr<VQX3Meeting> weak = weak_from_this();
        return dialInWithPresentationOnlyMode(false, QString(), videoType, [weak](const std::optional<Error>& error) {
            if (weak.expired()) {
                return;
            }
            if (!error) {
                VQX3Log::info("[%@] Join verdak meeting succesfully. { Called from: %@ }", ClassName,
                              QStringLiteral("dialInWithVideoType:"));
                return;
            }
            VQX3Log::error("[%@] Joining verdak meeting fails with error: %@. { Called from: %@ }", ClassName,
                           error->localizedDescription(), QStringLiteral("dialInWithVideoType:"));
            if (VQX3VerdakDialer::isCannotJoinInPhoneModeError(error)) {
                // The meeting row tells the user from the answer's canJoin.
            } else if (error->code() == KXErrorVirtualRoomNotFound) {
                VQX3AlertService::shared().showAlertWithTitle(VQX3LocalizedString(
                    "VQX3ErrorVirtualRoomNotFound", "The meeting room could not be found or is no longer valid.  "
                                                    "Check the meeting address and try again."));
            } else {
                VQX3AlertService::shared().handleError(*error);
            }
        });
    }
    const QString emergency = isGoingToCallEmergencyService();
    if (!emergency.isEmpty()) {
        std::weak_ptr<VQX3Meeting> weak = weak_from_this();
        VQX3AlertService::shared().showAlertWithMessage(
            VQX3LocalizedString("VQX3Meeting.CallingEmergencyNumberDescription",
                                "You are about to call %@. This is an emergency number.")
                .replace(QStringLiteral("%@"), emergency),
            VQX3AlertImageType::None,
            QStringList{VQX3LocalizedString("VQX3Common.call", "Call"),
                        VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
            QStringLiteral("VQX3ConversationWindowIdentifier"), QRect(), QString(), [weak, videoType](qint64 index) {
                auto self = weak.lock();
                if (index == 0 && self) {
                    self->startCall(videoType);
                }
            });
        return nullptr;
    }
    startCall(videoType);
    return nullptr;
}

void VQX3Meeting::startCall(VQX3VideoType videoType) {
    const auto session = m_session.lock();
    if (auto calls = session ? session->callSessionManager() : nullptr) {
        calls->startVideoCallWithNumberAndOrigination(dialString(), nullptr, videoType, 2);
    }
}

std::shared_ptr<VQX3VerdakMeetingInfo> VQX3Meeting::dialInWithPresentationOnlyMode(bool presentationOnlyMode,
                                                                                   const QString& callbackNumber,
                                                                                   VQX3VideoType videoType,
                                                                                   JoinCompletion completion) {
    const QString called = QStringLiteral("dialInWithPresentationOnlyMode:callbackNumber:videoType:completionHandler:");
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, called, called);
    VQX3Log::debug("[%@] Dialing in with presentationOnlyMode:%hhd and callbackNumber:%@ and videoType:%@. { Called "
                   "from: %@ }",
                   ClassName, presentationOnlyMode, callbackNumber,
                   VQX3ValueToString::stringWithVQX3VideoType(videoType), called);
    const auto verdak = m_locationData->verdakLocationValidator();
    VQX3VerdakDialRequest request;
    if (verdak) {
        request.portalURL = verdak->URL();
        request.conferenceID = verdak->virtualRoom();
        request.conferencePasscode = verdak->virtualRoomPin();
    }
    request.dialString = m_locationData->dialString();
    request.presentationOnlyMode = presentationOnlyMode;
    request.callbackNumber = callbackNumber;
    const qint64 answer = verdak ? verdak->reuqestToJoinAllowedResult() : 0;
    request.allowsHTTPUA = answer == 0 || answer == 1;
    request.videoType = videoType;
    return VQX3VerdakDialer::defaultDialer()->joinWithRequest(m_session.lock(), request, std::move(completion));
}

QString VQX3Meeting::isGoingToCallEmergencyService() const {
    QStringList numbers;
    if (meetingEmergencyNumbers()) {
        numbers = meetingEmergencyNumbers()();
    } else if (const auto session = m_session.lock();
               const auto connection = session ? session->connectionManager() : nullptr) {
        // The signed-in user's call service knows the numbers of the emergency services.
        const auto user = connection->user();
        const auto calls = user ? user->callService() : nullptr;
        numbers = calls ? calls->emergencyNumbers() : QStringList();
    }
    const QString dial = dialString();
    if (numbers.isEmpty() || dial.isEmpty()) {
        return QString();
    }
    const QString digits = VQX3NSString::removeNonDigitCharacters(dial);
    for (const QString& number : numbers) {
        if (VQX3NSString::startsWith(digits, number)) {
            return number;
        }
    }
    return QString();
}

void VQX3Meeting::setEmergencyNumbersProvider(std::function<QStringList()> provider) {
    meetingEmergencyNumbers() = std::move(provider);
}

void VQX3Meeting::setURLOpener(std::function<void(const QUrl&)> opener) { meetingURLOpener() = std::move(opener); }
