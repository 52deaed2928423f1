/*
 * Wraps platform call log records as history entries, where one entry can stand for several merged
 * calls. A group holds its calls as member items and takes its dates and details from the one that
 * started last; canMerge tests whether a call belongs to it and addCallLogItem takes the call in.
 * On top of that record the class derives what the history shows and does: names, durations,
 * images, the matching endpoint, whether a call may be started and the request to rejoin a
 * conference. Contact lookup is asynchronous and answers through handlers. Two process-wide
 * providers can replace the user name and the call gates.
 */
#include "VQX3CallLogItem.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3EndpointAddressParser.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

namespace {

// Returns a reference to the shared slot, so the setter assigns through it and readers see the new
// function. The slot is a function-local static, created on first use. An empty function means
// that no override is set.
std::function<QString()>& sipUsernameProvider() {
    static SharedSlot<std::function<QString()>> provider;
    return *provider;
}

std::function<bool(bool, bool)>& callGatesProvider() {
    static SharedSlot<std::function<bool(bool, bool)>> provider;
    return *provider;
}

QString signedInSipUsername(const VQX3CallEngineSettings& settings) {
    const auto& provider = sipUsernameProvider();
    return provider ? provider() : settings.sipUserName();
}

// Decides whether a call may start. An installed provider has the final word and the managers are
// not asked at all. Otherwise a null manager of the needed kind counts as a closed gate. The
// portal flag matters only for video, where it selects the HTTPUA gate in place of the ordinary
// one.
bool callGate(bool video, bool portal, const VQX3AudioFeatureManager* audioGates,
              const VQX3VideoFeatureManager* videoGates = nullptr) {
    if (const auto& provider = callGatesProvider()) {
        return provider(video, portal);
    }
    if (!video) {
        return audioGates && audioGates->audioCallCanBeStarted();
    }
    if (!videoGates) {
        return false;
    }
    return portal ? videoGates->httpuaVideoCallCanBeStarted() : videoGates->videoCallCanBeStarted();
}

} // namespace

// Passing an empty function removes the override, and the name is read from the settings again.
void VQX3CallLogItem::setSipUsernameProvider(std::function<QString()> provider) {
    sipUsernameProvider() = std::move(provider);
}

void VQX3CallLogItem::setCallGatesProvider(std::function<bool(bool, bool)> provider) {
    callGatesProvider() = std::move(provider);
}

bool VQX3CallLogItem::audioCallCanBeStarted(const VQX3AudioFeatureManager& audioGates) {
    return callGate(false, false, &audioGates);
}

// Creates a group whose first member is the given record. The record must not be null: the
// assertion is gone in release builds and adoptLatest dereferences it at once.
VQX3CallLogItem::VQX3CallLogItem(const KXCallLogItemPtr& item, VQX3CallLogContactsPtr contacts)
    : m_contacts(std::move(contacts)) {
    Q_ASSERT(item);
    m_latestItem = item;
    // The member goes through the tagged constructor. Using this one would make each member create
    // a member of its own without end.
    m_members.append(member(item, m_contacts));
    adoptLatest(item);
}

// Builds a single call inside a group. With m_isGroup false, addCallLogItem ignores it, so groups
// do not nest.
VQX3CallLogItem::VQX3CallLogItem(MemberTag, const KXCallLogItemPtr& item, VQX3CallLogContactsPtr contacts)
    : m_contacts(std::move(contacts)), m_isGroup(false) {
    adoptLatest(item);
}

std::shared_ptr<VQX3CallLogItem> VQX3CallLogItem::member(const KXCallLogItemPtr& item,
                                                         const VQX3CallLogContactsPtr& contacts) {
    return std::make_shared<VQX3CallLogItem>(MemberTag{}, item, contacts);
}

// Both the shared pointer and the function it holds may be empty; either case yields null, which
// callers have to handle. The manager is fetched anew on each call and not stored.
std::shared_ptr<VQX3ContactsManager> VQX3CallLogItem::contactsManager() const {
    return m_contacts && *m_contacts ? (*m_contacts)() : nullptr;
}

// Changes the record, its dates and the cached days together. Setting m_latestItem alone would
// leave canMerge comparing against the day of the previous record.
void VQX3CallLogItem::adoptLatest(const KXCallLogItemPtr& item) {
    m_latestItem = item;
    m_startDate = item->startTime;
    m_endDate = item->endTime;
    updateDays();
}

// Gives the day in the user's time zone. For example, 23:30 UTC on 9 May is 10 May in a zone two
// hours ahead. A date already in local time skips the conversion, and an invalid one gives an
// invalid day.
QDate VQX3CallLogItem::calendarDayOf(const QDateTime& date) {
    if (!date.isValid()) {
        return QDate();
    }
    return date.timeSpec() == Qt::LocalTime ? date.date() : date.toLocalTime().date();
}

// Uses startOfDay and not a fixed 00:00, because in some zones a clock change removes midnight.
QDateTime VQX3CallLogItem::dayOf(const QDateTime& date) {
    const QDate day = calendarDayOf(date);
    return day.isValid() ? day.startOfDay() : QDateTime();
}

void VQX3CallLogItem::updateDays() {
    m_startDay = calendarDayOf(m_startDate);
    m_endDay = calendarDayOf(m_endDate);
}

// A call joins the group only with the same line owner, the same remote number, the same action
// type and a matching day. The day test compares the call's end with the start of the group's
// latest call: if that started on 10 May, a call that ended on 10 May at 00:02 passes even if it
// began on 9 May. When the group has no valid start day, the day test is skipped.
bool VQX3CallLogItem::canMerge(const KXCallLogItem& item) const {
    if (!item.endTime.isValid()) {
        return false;
    }
    if (ownerKey(lineAppearanceOwner()) != ownerKey(item.lineAppearanceOwner)) {
        return false;
    }
    if (m_startDay.isValid() && calendarDayOf(item.endTime) != m_startDay) {
        return false;
    }
    // The null checks are needed because two null strings compare equal, which would merge
    // unrelated calls that carry no number.
    if (remoteNumber().isNull() || item.remoteNumber.isNull() || remoteNumber() != item.remoteNumber) {
        return false;
    }
    return actionType() == item.callLogActionType;
}

// Takes in a call without checking canMerge, so the caller has to ask first. A record equal to an
// existing member replaces it in place, which keeps the count and the member order; otherwise it
// is appended. Null records are ignored.
void VQX3CallLogItem::addCallLogItem(const KXCallLogItemPtr& item) {
    if (!item || !m_isGroup) {
        return;
    }
    auto newMember = member(item, m_contacts);
    bool replaced = false;
    for (auto& existing : m_members) {
        if (existing->isEqual(*newMember)) {
            existing = newMember;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        m_members.append(newMember);
    }
    // The latest is the member that started last; among equal starts the one merged last.
    const auto later = [](const QDateTime& a, const QDateTime& b) { return a.isValid() && (!b.isValid() || a > b); };
    // After a replacement the latest call is searched for again, since the replaced member may
    // have been the latest. With members at 10:00 and 10:05, replacing the second by a version
    // that starts at 09:50 makes the 10:00 call the latest. An invalid start never counts as later
    // than another.
    if (replaced) {
        KXCallLogItemPtr latest = m_members.first()->latestItem();
        for (const auto& m : m_members) {
            if (!later(latest->startTime, m->latestItem()->startTime)) {
                latest = m->latestItem();
            }
        }
        adoptLatest(latest);
    } else if (!later(m_latestItem->startTime, item->startTime)) {
        adoptLatest(item);
    }
}

QList<KXCallLogItemPtr> VQX3CallLogItem::memberCallLogItems() const {
    QList<KXCallLogItemPtr> items;
    items.reserve(m_members.size());
    for (const auto& m : m_members) {
        items.append(m->latestItem());
    }
    return items;
}

// Looks at every member, not just the latest, and compares with KXCallLogItemsEqual, so a
// different pointer to an equal record is found too.
bool VQX3CallLogItem::containsCallLogItem(const KXCallLogItemPtr& item) const {
    for (const auto& m : m_members) {
        if (KXCallLogItemsEqual(m->latestItem(), item)) {
            return true;
        }
    }
    return false;
}

QString VQX3CallLogItem::conferenceId() const {
    VQX3Log::info("[%@] Returning call log conference id: %@. { Called from: %@ }", ClassName,
                  m_latestItem->conferenceId, QStringLiteral("conferenceId"));
    return m_latestItem->conferenceId;
}

QString VQX3CallLogItem::virtualRoomName() const {
    VQX3Log::info("[%@] Returning call log virtual room name: %@. { Called from: %@ }", ClassName,
                  m_latestItem->virtualRoomName, QStringLiteral("virtualRoomName"));
    return m_latestItem->virtualRoomName;
}

QUrl VQX3CallLogItem::portalURL() const {
    VQX3Log::info("[%@] Returning call log portal URL: %@. { Called from: %@ }", ClassName,
                  m_latestItem->portalURL.toString(), QStringLiteral("portalURL"));
    return m_latestItem->portalURL;
}

QString VQX3CallLogItem::username() const {
    VQX3Log::info("[%@] Returning call log user name: %@. { Called from: %@ }", ClassName, m_latestItem->localUserName,
                  QStringLiteral("username"));
    return m_latestItem->localUserName;
}

bool VQX3CallLogItem::isPresentationOnlyMode() const {
    VQX3Log::info("[%@] Returning call log presentation only mode: %hhd. { Called from: %@ }", ClassName,
                  m_latestItem->isPresentationOnlyMode, QStringLiteral("isPresentationOnlyMode"));
    return m_latestItem->isPresentationOnlyMode;
}

// Either the conference id or the room name is enough. The fields are read directly, which avoids
// the log line that each accessor writes.
bool VQX3CallLogItem::isVerdakConferenceAvailable() const {
    return !m_latestItem->conferenceId.isEmpty() || !m_latestItem->virtualRoomName.isEmpty();
}

// Stricter than isVerdakConferenceAvailable: a portal URL and a conference id are both required,
// so a room name alone does not qualify.
bool VQX3CallLogItem::isChangePresentationOnlyModeAllowed() const {
    return !m_latestItem->portalURL.toString().isEmpty() && !m_latestItem->conferenceId.isEmpty();
}

// An index out of range gives a null string, while a participant without name or number gives the
// localized "Unknown", so callers can tell the two apart.
QString VQX3CallLogItem::displayNameForRemoteConferenceParticipantAtIndex(qsizetype index) const {
    const auto& participants = m_latestItem->conferenceRemoteParticipants;
    if (index < 0 || index >= participants.size()) {
        return QString();
    }
    const QString name = displayNameForCallLogParticipant(participants.at(index));
    VQX3Log::info("[%@] Returning conference praticipant: %@ for index: %ld. { Called from: %@ }", ClassName, name,
                  qint64(index), QStringLiteral("displayNameForRemoteConferenceParticipantAtIndex"));
    return name;
}

bool VQX3CallLogItem::hasNetworkOrUserAddress(const KXCallLogParticipant& participant) {
    return participant.sourceType == KXCallLogParticipantSourceType::NetworkAddress ||
           participant.sourceType == KXCallLogParticipantSourceType::UserAddress;
}

// Picks the first participant whose source is a network or user address and returns a copy.
// Participants of other source types are skipped even when they have a display name.
std::optional<KXCallLogParticipant> VQX3CallLogItem::remoteParticipant() const {
    for (const auto& participant : m_latestItem->remoteParticipants) {
        if (hasNetworkOrUserAddress(participant)) {
            VQX3Log::debug(
                "[%@] VQX3CallLogItem::remoteParticipant: participant.displayName='%@'.. { Called from: %@ }",
                ClassName, participant.displayName, QStringLiteral("remoteParticipant"));
            return participant;
        }
    }
    return std::nullopt;
}

// Falls back from display name to number to "Unknown". Taking an optional lets the result of
// remoteParticipant be passed on without a check.
QString VQX3CallLogItem::displayNameForCallLogParticipant(const std::optional<KXCallLogParticipant>& participant) {
    if (participant && !participant->displayName.isEmpty()) {
        return participant->displayName;
    }
    if (participant && !participant->remoteNumber.isEmpty()) {
        return participant->remoteNumber;
    }
    return VQX3LocalizedString("VQX3IncomingCallNotificationView.displayNameLabel.unknown", "Unknown");
}

// A room name wins over the contact, and the contact wins over the participant's own name. From
// two merged calls on, the count is added: room "Daily" with three calls becomes "Daily (3)", with
// one call just "Daily".
QString VQX3CallLogItem::recipientDisplayNameForContact(const std::shared_ptr<VQX3Contact>& contact,
                                                        std::optional<unsigned> displayOrder) const {
    const int count = mergedCount();
    const QString& room = m_latestItem->virtualRoomName;
    if (isVerdakConferenceAvailable() && !room.isEmpty()) {
        return count < 2 ? room : cocoaFormat(QStringLiteral("%@ (%lu)"), room, quint64(count));
    }
    QString base;
    if (contact) {
        // The display order is looked up only when the caller gave none, and 0 is used if there is
        // no contacts manager.
        if (!displayOrder) {
            auto manager = contactsManager();
            displayOrder = manager ? manager->contactDisplayOrder() : 0;
        }
        base = contact->contactDisplayForCase(0, *displayOrder);
    } else {
        base = displayNameForCallLogParticipant(remoteParticipant());
    }
    return count > 1 ? cocoaFormat(QStringLiteral("%@ (%lu)"), base, quint64(count)) : base;
}

// Looks up the contact for the remote number. Without a manager the handler runs with null before
// this method returns; otherwise it runs from the lookup's callback, and an error is reported as
// null as well. Callers must cope with both timings. The item has to be owned by a shared_ptr,
// because shared_from_this throws otherwise.
void VQX3CallLogItem::remoteContactFromParticipantWithCompletionHandler(ContactHandler handler) {
    if (!handler) {
        return;
    }
    auto manager = contactsManager();
    if (!manager) {
        handler(nullptr);
        return;
    }
    const QString number = remoteNumber();
    const unsigned scope = VQX3NSString::isValidAddress(number) ? 0 : 1;
    auto self = shared_from_this(); // the pending request keeps the item alive
    manager->resolveContact(number, scope,
                            [self, handler](const VQX3ContactPtr& contact, const std::optional<Error>& error) {
                                if (error) {
                                    VQX3Log::warn("[%@] Error resolving remote call log participant: %@. { Called "
                                                  "from: %@ }",
                                                  ClassName, error->localizedDescription(),
                                                  QStringLiteral("remoteContactFromParticipantWithCompletionHandler"));
                                    handler(nullptr);
                                    return;
                                }
                                handler(contact);
                            });
}

// Resolves the contact first and then forms the name, so the count in it includes calls merged
// while the lookup was pending. If the item can no longer be locked, the handler is not called.
void VQX3CallLogItem::recipientDisplayNameWithCompletionHandler(std::function<void(const QString& name)> handler) {
    if (!handler) {
        return;
    }
    std::weak_ptr<VQX3CallLogItem> weak = weak_from_this();
    remoteContactFromParticipantWithCompletionHandler([weak, handler](const std::shared_ptr<VQX3Contact>& contact) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        handler(self->recipientDisplayNameForContact(contact));
    });
}

// Fractions are cut off, and negative or NaN input counts as zero. The hours appear only from one
// hour up: 65.9 gives 01:05 and 3725 gives 01:02:05.
QString VQX3CallLogItem::durationDescriptionForSeconds(double seconds) {
    const qint64 total = seconds > 0 ? qint64(seconds) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    const qint64 secs = total % 60;
    if (hours < 1) {
        return cocoaFormat(QStringLiteral("%02ld:%02ld"), minutes, secs);
    }
    return cocoaFormat(QStringLiteral("%02ld:%02ld:%02ld"), hours, minutes, secs);
}

// Covers the latest call alone; the durations of merged calls are not added up.
QString VQX3CallLogItem::durationDescription() const {
    return durationDescriptionForSeconds(m_latestItem->totalDurationInSeconds);
}

// Transferred calls have no case here and get the empty name, although they do have a description
// and an automation id below.
QString VQX3CallLogItem::imageForCallLogItemType(KXCallLogActionType actionType) {
    switch (actionType) {
    case KXCallLogActionType::Missed:
    case KXCallLogActionType::Redirected:
        return QStringLiteral("main-history-missed");
    case KXCallLogActionType::Incoming:
    case KXCallLogActionType::IncomingOther:
        return QStringLiteral("main-history-incoming");
    case KXCallLogActionType::Outgoing:
        return QStringLiteral("main-history-outgoing");
    default:
        return QStringLiteral("");
    }
}

QString VQX3CallLogItem::descriptionForCallLogItemType(KXCallLogActionType actionType) {
    switch (actionType) {
    case KXCallLogActionType::Missed:
        return VQX3LocalizedString("VQX3CallDetailsView.missedCall", "Missed call");
    case KXCallLogActionType::Redirected:
        return VQX3LocalizedString("VQX3CallDetailsView.redirectedCall", "Redirected call");
    case KXCallLogActionType::Incoming:
    case KXCallLogActionType::IncomingOther:
        return VQX3LocalizedString("VQX3CallDetailsView.incomingCall", "Incoming call");
    case KXCallLogActionType::Outgoing:
        return VQX3LocalizedString("VQX3CallDetailsView.outgoingCall", "Outgoing call");
    case KXCallLogActionType::Transferred:
        return VQX3LocalizedString("VQX3CallDetailsView.transferredCall", "Transferred call");
    default:
        return QString();
    }
}

QString VQX3CallLogItem::automationIdForCallLogItemType(KXCallLogActionType actionType) {
    switch (actionType) {
    case KXCallLogActionType::Missed:
        return VQX3AutomationCallLogsMissedRedialButtonIdentifier;
    case KXCallLogActionType::Redirected:
        return VQX3AutomationCallLogsRedirectedRedialButtonIdentifier;
    case KXCallLogActionType::Incoming:
    case KXCallLogActionType::IncomingOther:
        return VQX3AutomationCallLogsIncomingRedialButtonIdentifier;
    case KXCallLogActionType::Outgoing:
        return VQX3AutomationCallLogsOutgoingRedialButtonIdentifier;
    case KXCallLogActionType::Transferred:
        return VQX3AutomationCallLogsTransferredRedialButtonIdentifier;
    default:
        return QStringLiteral("");
    }
}

// The answer is worked out on the first call and kept, so settings passed later have no effect. No
// owner means no bridged line. An owner that dials as 1002 while the user is signed in as 1001
// gives true, and so does an owner that cannot be turned into a dialable string.
bool VQX3CallLogItem::hasBridgedLine(const VQX3CallEngineSettings& settings) {
    if (!m_hasBridgedLineValue) {
        const QString owner = lineAppearanceOwner();
        if (owner.isEmpty()) {
            m_hasBridgedLineValue = false;
        } else {
            const QString dialable = VQX3EndpointAddressParser::defaultParser().callStringFromAddress(owner);
            m_hasBridgedLineValue = dialable.isEmpty() || dialable != signedInSipUsername(settings);
        }
    }
    return *m_hasBridgedLineValue;
}

// Both sides go through the same parser, so different spellings of an address match when they
// reduce to the same call string. The first matching phone endpoint wins; other types are passed
// over.
std::optional<VQX3ContactEndpoint>
VQX3CallLogItem::findPreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints) const {
    if (endpoints.isEmpty()) {
        return std::nullopt;
    }
    const auto& parser = VQX3EndpointAddressParser::defaultParser();
    const QString wanted = parser.callStringFromAddress(remoteNumber());
    // Without this return, an endpoint whose address also parses to an empty string would count as
    // a match.
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (const auto& endpoint : endpoints) {
        if (endpoint.endpointType() == VQX3ContactEndpoint::Phone &&
            parser.callStringFromAddress(endpoint.address()) == wanted) {
            return endpoint;
        }
    }
    return std::nullopt;
}

// A private caller rules out calling back, even for a conference. Otherwise conference details are
// enough on their own, even when the audio gate is closed.
bool VQX3CallLogItem::canMakeAudioCall(const VQX3AudioFeatureManager& audioGates) const {
    if (isCallerIdPrivate()) {
        return false;
    }
    return callGate(false, false, &audioGates) || isVerdakConferenceAvailable();
}

// Unlike audio, a conference does not open the way by itself: it only changes which video gate is
// asked. The null audio manager is fine because callGate does not read it for video.
bool VQX3CallLogItem::canMakeVideoCall(const VQX3VideoFeatureManager& videoGates) const {
    return !isCallerIdPrivate() && callGate(true, isVerdakConferenceAvailable(), nullptr, &videoGates);
}

// Fills the request from the latest call, so in a merged entry the older conferences are not used.
// HTTPUA is allowed unconditionally here, without asking a gate, so check canMakeAudioCall or
// canMakeVideoCall beforehand.
VQX3VerdakDialRequest VQX3CallLogItem::verdakDialRequestWithCallbackNumber(const QString& callbackNumber) const {
    VQX3VerdakDialRequest request;
    request.portalURL = portalURL();
    request.conferenceID = conferenceId();
    request.conferencePasscode = conferencePasscode();
    request.presentationOnlyMode = isPresentationOnlyMode();
    request.callbackNumber = callbackNumber;
    request.allowsHTTPUA = true;
    request.userName = username();
    request.dialString = m_latestItem->remoteNumber;
    return request;
}
