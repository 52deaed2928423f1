/*
 * Turns a meeting's location text and body text into one way to join it. make() parses both texts,
 * a validator is then built for each on the main thread, and updateJoinable() picks one of the two
 * by a fixed order of preference and tells the observers. The getters all read from that one
 * validator, so numbers, code and link come from the same text and are not mixed. When a validator
 * answers later, locationDidValidate() runs the choice again.
 */
#include "VQX3ClickToJoinData.h"

#include "VQX3MeetingLocationParser.h"
#include "VQX3MeetingsSession.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <QCoreApplication>
#include <QThread>

// Validation calls shared_from_this(), which needs an owning shared_ptr, so the work is done here
// and not in the constructor. If the session is already gone, the settings are taken for a null
// client and parsing still goes ahead.
std::shared_ptr<VQX3ClickToJoinData> VQX3ClickToJoinData::make(const QString& location, const QString& details,
                                                               std::weak_ptr<VQX3MeetingsSession> session) {
    std::shared_ptr<VQX3ClickToJoinData> data(new VQX3ClickToJoinData());
    data->m_session = std::move(session);
    const auto owner = data->m_session.lock();
    const VQX3MeetingsSettings settings = VQX3MeetingsSettings::ofClient(owner ? owner->client() : nullptr);
    data->m_parsedLocation =
        VQX3MeetingLocationParser(location, VQX3MeetingLocationParser::LocationField, settings).parsedLocation();
    data->m_parsedDetails =
        VQX3MeetingLocationParser(details, VQX3MeetingLocationParser::BodyField, settings).parsedLocation();
    data->validateMeetingOnMainThread();
    return data;
}

void VQX3ClickToJoinData::validateMeetingOnMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        validateParsedMeetingLocations();
        return;
    }
    // The captured shared_ptr keeps the object alive until the main queue runs the call, even if
    // the caller drops it. After a make() on another thread, isJoinable() stays false and the
    // getters return empty values until then.
    auto self = shared_from_this();
    dispatchMain([self] { self->validateParsedMeetingLocations(); });
}

void VQX3ClickToJoinData::validateParsedMeetingLocations() {
    // Passed as a weak pointer, so that the validators owned here do not get an owning reference
    // back to this object through it.
    const std::weak_ptr<VQX3MeetingLocationValidatorDelegate> delegate =
        std::static_pointer_cast<VQX3MeetingLocationValidatorDelegate>(shared_from_this());
    m_validatedLocation =
        VQX3MeetingLocationValidator::meetingLocationValidatorWithLocation(m_parsedLocation, delegate, m_session);
    if (m_validatedLocation) {
        m_validatedLocation->validate();
    }
    m_validatedDetails =
        VQX3MeetingLocationValidator::meetingLocationValidatorWithLocation(m_parsedDetails, delegate, m_session);
    if (m_validatedDetails) {
        m_validatedDetails->validate();
    }
    // A first choice is made without waiting for a callback, so the observers get an answer even
    // when neither text produced a validator.
    updateJoinable();
}

void VQX3ClickToJoinData::locationDidValidate() { updateJoinable(); }

void VQX3ClickToJoinData::setJoinable(bool joinable) {
    m_joinable = joinable;
    // The loop runs over a copy because an observer may register another one while it is called,
    // which could invalidate iterators of m_observers. The new observer is first called at the
    // next assignment.
    const auto observers = m_observers;
    for (const auto& observer : observers) {
        observer(joinable);
    }
}

// The order of the branches is the preference. A cloud URL lifts only the location field: if the
// location is joinable by phone alone and the body has a valid meeting URL, the second branch
// takes the body, but if the body has only a cloud URL, the third branch takes the location.
void VQX3ClickToJoinData::updateJoinable() {
    const QString called = QStringLiteral("updateJoinable");
    VQX3Log::debug("[%@] Updating joinable property. { Called from: %@ }", ClassName, called);
    const auto& location = m_validatedLocation;
    const auto& details = m_validatedDetails;
    if (location && location->isJoinable() && (location->hasValidMeetingURL() || location->hasValidCloudMeetingURL())) {
        VQX3Log::debug("[%@] Found joinable verdak location in meeting location field. { Called from: %@ }", ClassName,
                       called);
        m_meetingLocationValidator = location;
        setJoinable(true);
    } else if (details && details->isJoinable() && details->hasValidMeetingURL()) {
        VQX3Log::debug("[%@] Found joinable verdak location in meeting body field. { Called from: %@ }", ClassName,
                       called);
        m_meetingLocationValidator = details;
        setJoinable(true);
    } else if (location && location->isJoinable()) {
        VQX3Log::debug("[%@] Found joinable location in meeting location field. { Called from: %@ }", ClassName,
                       called);
        m_meetingLocationValidator = location;
        setJoinable(true);
    } else if (details && details->isJoinable()) {
        VQX3Log::debug("[%@] Found joinable location in meeting body field. { Called from: %@ }", ClassName, called);
        m_meetingLocationValidator = details;
        setJoinable(true);
    } else {
        VQX3Log::debug("[%@] Joinable location not found. { Called from: %@ }", ClassName, called);
        setJoinable(false);
    }
}

QStringList VQX3ClickToJoinData::bridgeNumbers() const {
    return m_meetingLocationValidator ? m_meetingLocationValidator->bridgeNumbers() : QStringList();
}

QString VQX3ClickToJoinData::accessCode() const {
    return m_meetingLocationValidator ? m_meetingLocationValidator->accessCode() : QString();
}

QUrl VQX3ClickToJoinData::meetingURL() const {
    return m_meetingLocationValidator ? m_meetingLocationValidator->meetingURL() : QUrl();
}

QString VQX3ClickToJoinData::dialString() const {
    return m_meetingLocationValidator ? m_meetingLocationValidator->dialString() : QString();
}

QString VQX3ClickToJoinData::displayableMeetingId() const {
    return m_meetingLocationValidator ? m_meetingLocationValidator->displayableMeetingId() : QString();
}

std::shared_ptr<VQX3VerdakLocationValidator> VQX3ClickToJoinData::verdakLocationValidator() const {
    return m_meetingLocationValidator ? m_meetingLocationValidator->validVerdakLocation() : nullptr;
}

// Empty when nothing was chosen or when the chosen text has no valid verdak location.
QString VQX3ClickToJoinData::virtualRoom() const {
    const auto verdak = verdakLocationValidator();
    return verdak ? verdak->virtualRoom() : QString();
}

QString VQX3ClickToJoinData::virtualRoomPin() const {
    const auto verdak = verdakLocationValidator();
    return verdak ? verdak->virtualRoomPin() : QString();
}

bool VQX3ClickToJoinData::isMyQofMeeting() const {
    return m_meetingLocationValidator && m_meetingLocationValidator->locationIsMyQofMeeting();
}

// A dialable virtual room is itself the number to call. Otherwise the first bridge number that
// differs from the room is taken: room 5500 with bridges 5500 and 7100 gives 7100. With no room,
// or when every bridge equals it, the first bridge is returned, and an empty string if there are
// none.
QString VQX3ClickToJoinData::accessNumber() const {
    const auto verdak = verdakLocationValidator();
    const QStringList bridges = bridgeNumbers();
    if (verdak && verdak->isVirtualRoomDialable()) {
        return verdak->virtualRoom();
    }
    if (verdak && !verdak->virtualRoom().isEmpty()) {
        for (const QString& number : bridges) {
            if (number != verdak->virtualRoom()) {
                return number;
            }
        }
    }
    return bridges.isEmpty() ? QString() : bridges.first();
}

// A joinable verdak location takes precedence, so a text that holds both that and a cloud URL is
// not reported as a cloud meeting.
bool VQX3ClickToJoinData::isCloudMeeting() const {
    const auto verdak = verdakLocationValidator();
    return (!verdak || !verdak->isJoinable()) && m_meetingLocationValidator &&
           m_meetingLocationValidator->hasValidCloudMeetingURL();
}
