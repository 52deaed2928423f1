// The call session's questions: its capability queries, who the call is with and on
// which line, its state, and its received video channels.

#include "VQX3CallSession.h"
#include "VQX3CallSessionHosts.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallDelegate.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Platform/VornuKexcore/Calls/KXVideoResolutionPreference.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VideoChannelInfo.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3EndpointAddressParser.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Core/VQX3AlertService.h"

#include <algorithm>

// --- Capability queries ---------------------------------------------------------------

bool VQX3CallSession::joinCapabilityAllowed() const { return KXCapability::isAllowed(m_call->joinCapability()); }

// Needs m_call to be set, as most of the queries here do; callState() and isConference() are among
// those that also answer for a session without a call.
bool VQX3CallSession::holdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->holdCapability()); }

bool VQX3CallSession::unholdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->unholdCapability()); }

// --- Who the call is with and on which line ---------------------------------------------------

QString VQX3CallIdentity::remoteAddress() const { return m_session.call()->remoteAddress(); }

QString VQX3CallIdentity::remoteDisplayNumber() const { return m_session.call()->remoteNumber(); }

// Uses the contact from the last successful lookup. Until one has arrived, the name falls back to
// what the call itself carries.
QString VQX3CallIdentity::remoteDisplayName() const { return remoteDisplayNameForRemoteContact(m_remoteContact); }

// Picks the first source that is not blank and does not change the cached contact, so a caller can
// try a contact of its own. In a conference the contact is ignored. Otherwise the order is
// contact, the call's display name, then the number: a contact named "  " with a call name "Front
// Desk " gives "Front Desk".
QString VQX3CallIdentity::remoteDisplayNameForRemoteContact(const std::optional<ResolvedContact>& contact) const {
    const auto& call = m_session.call();
    QString name;
    if (m_session.isConference()) {
        auto conference = call->conference();
        // For this kind of conference the call's own display name goes before the subject; for
        // others it is not used at all.
        if (m_session.isYQConference() && !call->remoteDisplayName().trimmed().isEmpty()) {
            name = call->remoteDisplayName();
        } else if (conference && !conference->subject().trimmed().isEmpty()) {
            name = conference->subject();
        } else {
            // A number of 0 stands for none and leaves the placeholder empty. With the English
            // text, 4711 gives "Conference 4711" and 0 gives "Conference ", which the trim below
            // shortens to "Conference".
            const quint64 number = m_session.transfers().conferenceNumber();
            name = VQX3LocalizedString("VQX3CallSession.conferenceTitle", "Conference %@")
                       .replace(QStringLiteral("%@"), number != 0 ? QString::number(number) : QString());
        }
    } else if (contact && !contact->displayName.trimmed().isEmpty()) {
        name = contact->displayName;
    } else if (!call->remoteDisplayName().trimmed().isEmpty()) {
        name = call->remoteDisplayName();
    } else {
        name = call->remoteNumber();
    }
    // The branches test trimmed text but assign it untrimmed, so the trim is done once here. It
    // also exposes a blank remote number, which then becomes "Unknown".
    name = name.trimmed();
    if (name.isEmpty()) {
        name = VQX3LocalizedString("VQX3IncomingCallNotificationView.displayNameLabel.unknown", "Unknown");
    }
    return name;
}

void VQX3CallIdentity::remoteContactWithAddress(const QString& address, ContactResolution completionHandler) {
    // The lookup may outlast the call, so the callback holds the session weakly. If the session is
    // gone by then, the completion handler is not called either. The session must be owned by a
    // shared_ptr, or the weak pointer is empty from the start.
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    VQX3CallSessionHosts::contacts().resolveContact(
        address,
        [weak, completionHandler](const std::optional<ResolvedContact>& contact, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // A failed lookup keeps the earlier contact, while a successful one that found nobody
            // clears it. The cache is updated before the handler runs, so a handler that calls
            // remoteDisplayName() gets the new name.
            if (!error) {
                self->identity().m_remoteContact = contact;
            }
            if (completionHandler) {
                completionHandler(contact, error);
            }
        });
}

void VQX3CallIdentity::remoteContactWithCompletionHandler(ContactResolution completionHandler) {
    remoteContactWithAddress(remoteAddress(), std::move(completionHandler));
}

void VQX3CallIdentity::remoteDisplayNameWithCompletionHandler(
    std::function<void(const QString& name, const std::optional<Error>& error)> completionHandler) {
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    remoteContactWithCompletionHandler(
        [weak, completionHandler](const std::optional<ResolvedContact>& contact, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (self && completionHandler) {
                // The name is built from the contact just delivered, not from the cache. After an
                // error the handler still gets a usable name, taken from the fallbacks if no
                // contact came, together with the error.
                completionHandler(self->identity().remoteDisplayNameForRemoteContact(contact), error);
            }
        });
}

void VQX3CallIdentity::resolveRemoteContact() {
    // The first dialled number of a call made here, else the call's remote address.
    QString address = remoteAddress();
    // A list that is present but empty gives an empty address; it does not fall back to the remote
    // address.
    if (m_session.phoneNumbers()) {
        address = m_session.phoneNumbers()->isEmpty() ? QString() : m_session.phoneNumbers()->first();
    }
    // The id is copied, so the callback needs no access to the session when it posts the change.
    const qint64 callId = m_session.callId();
    remoteContactWithAddress(address,
                             [callId](const std::optional<ResolvedContact>&, const std::optional<Error>& error) {
                                 if (!error) {
                                     // Posted after remoteContactWithAddress() has stored the
                                     // contact, so observers that ask for the display name see the
                                     // result. A failed lookup posts nothing, since the name has
                                     // not changed.
                                     NotificationCenter::defaultCenter().post(VQX3CallDisplayNameChanged, callId);
                                 }
                             });
}

void VQX3CallIdentity::resolveBridgedLineOwnerDisplayNameWithCompletionHandler(
    std::function<void(const QString& name)> completionHandler) {
    if (!completionHandler) {
        VQX3Log::warn("[%@] Called %@ without specifying the completion handler", VQX3CallSession::ClassName,
                      QStringLiteral("resolveBridgedLineOwnerDisplayNameWithCompletionHandler:"));
        return;
    }
    // For a line that is not someone else's, the handler runs at once, before this method returns,
    // with an empty name. Callers must therefore be ready for both an immediate and a later
    // answer.
    if (!isBLACall()) {
        completionHandler(QString());
        return;
    }
    const QString owner = lineAppearanceOwnerAddress();
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    // The owner's contact is not stored in m_remoteContact, because that field describes the other
    // party of the call and feeds its display name.
    VQX3CallSessionHosts::contacts().resolveContact(
        owner, [weak, owner, completionHandler](const std::optional<ResolvedContact>& contact,
                                                const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // An error is only logged. The handler is still called below, normally with the name
            // made from the address.
            if (error) {
                VQX3Log::error("[%@] Error while fetching contact for %@. { Called from: %@ }",
                               VQX3CallSession::ClassName, owner, self->description());
            }
            // A result may exist without an underlying contact. Its ownerDisplayName is then
            // passed over in favour of the owner's address turned into a call string.
            if (contact && contact->contact) {
                completionHandler(contact->ownerDisplayName);
            } else {
                completionHandler(VQX3EndpointAddressParser::defaultParser().callStringFromAddress(owner));
            }
        });
}

QString VQX3CallIdentity::lineAppearanceOwnerAddress() const { return m_session.call()->lineAppearanceOwnerAddress(); }

qint64 VQX3CallIdentity::lineAppearanceId() const { return m_session.call()->lineAppearanceId(); }

QString VQX3CallIdentity::ownerUserPart(const QString& address) {
    // Reduces an address to its lower-case user part so that two spellings can be compared.
    // "SIP:Desk7@host;x=1" loses the scheme, then everything from "@", and ends as "desk7".
    // "tel:4711;ext=2" has no "@", so the cut at ";" gives "4711".
    QString user = address.trimmed();
    const int colon = user.indexOf(QLatin1Char(':'));
    // Only sip, sips and tel are removed, in any letter case. Another prefix stays, so "abc:12" is
    // kept whole instead of being shortened to "12".
    if (colon >= 0 && user.left(colon).compare(QStringLiteral("sip"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    } else if (colon >= 0 && user.left(colon).compare(QStringLiteral("sips"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    } else if (colon >= 0 && user.left(colon).compare(QStringLiteral("tel"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    }
    const int at = user.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        user = user.left(at);
    }
    // Done after the cut at "@", so this also drops parameters that stand inside the user part:
    // "4711;x=1@host" becomes "4711;x=1" and then "4711".
    const int parameters = user.indexOf(QLatin1Char(';'));
    if (parameters >= 0) {
        user = user.left(parameters);
    }
    return user.toLower();
}

bool VQX3CallIdentity::isBLACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(m_session.callEngineSettings().sipUserName());
    // With no owner or no local user there is nothing to compare. Without this test, a blank owner
    // would differ from the user and pass for another person's line.
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    // True when the line belongs to another user. Hosts are not compared: with the local user
    // "4711", an owner "sip:4712@host" gives true and "sip:4711@host" gives false.
    return ownerUserPart(owner) != user;
}

bool VQX3CallIdentity::isMDACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(m_session.callEngineSettings().sipUserName());
    // The same guard as in isBLACall(). When it applies, both methods answer false; otherwise
    // exactly one of them is true, so false from one does not by itself imply the other.
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    return ownerUserPart(owner) == user;
}

// --- State ----------------------------------------------------------------------------

KXCallState VQX3CallSession::callState() const { return m_call ? m_call->state() : KXCallState::Idle; }

KXCallAlertType VQX3CallSession::callAlertType() const { return m_call->alertType(); }

bool VQX3CallSession::callIsIncoming() const { return m_call->isIncoming(); }

// Only Established counts, so a held call is neither active nor idle here. Going through
// callState() also makes this false, not a crash, when there is no call.
bool VQX3CallSession::callIsActive() const { return callState() == KXCallState::Established; }

bool VQX3CallSession::callIsHeld() const { return callState() == KXCallState::Held; }

bool VQX3CallSession::callIsRemote() const { return m_call->isRemote(); }

bool VQX3CallSession::isConference() const { return m_call && m_call->isConference(); }

bool VQX3CallSession::multipleVideoChannelsEnabled() const {
    return KXCapability::isAllowed(m_call->multiVideoChannelsCapability());
}

bool VQX3CallSession::canAutoAnswer() const {
    if (!m_call->canAutoAnswer()) {
        return false;
    }
    // Read once, so that the test and the log line below speak of the same moment.
    const auto screen = VQX3CallEngineSettings::screenState();
    // Each of these conditions alone prevents answering: the screen must be unlocked, awake and
    // free of the screen saver, and the user's session must be the active one.
    if (screen.screenLocked || screen.screenSleeps || screen.screenSaverActive || !screen.userSessionActive) {
        return false;
    }
    // The session's description asks whether the call has video, which asks this: the
    // line names the call without it.
    VQX3Log::debug("[%@] Call can be autoanswered. Call autoanswer '%hhd', screen locked '%hhd', screen sleeps "
                   "'%hhd', screensaver active '%hhd', user session is active '%hhd'.                 Called from "
                   "%@=%p { callID=%ld, state=%@, isConference=%hhd }",
                   ClassName, m_call->canAutoAnswer(), screen.screenLocked, screen.screenSleeps,
                   screen.screenSaverActive, screen.userSessionActive, ClassName, static_cast<const void*>(this),
                   m_callId, VQX3ValueToString::stringWithKXCallState(int(callState())), isConference());
    return true;
}

bool VQX3CallSession::isYQConference() const {
    if (!isConference()) {
        return false;
    }
    auto current = m_call->conference();
    // Being allowed to retrieve the participant list rules this kind out. A conference call whose
    // conference object is absent skips the test and can still answer true.
    if (current && KXCapability::isAllowed(current->retrieveParticipantListCapability())) {
        return false;
    }
    // This looks at the session's own m_conference, not at the call's. If it is not set, neither
    // entry requirement can be known and the answer is true.
    return !(m_conference && (m_conference->isPasscodeRequiredToEnterConference() ||
                              m_conference->isExternalAdmissionRequiredToEnterConference()));
}

bool VQX3CallSession::localUserModerator() const {
    // Outside a conference, or before the local participant is known, the user does not count as
    // moderator.
    auto conference = isConference() ? m_call->conference() : nullptr;
    auto local = conference ? conference->localParticipant() : nullptr;
    return local && local->isModerator();
}

bool VQX3CallSession::localUserLecturer() const {
    auto local = conferenceLocalParticipant();
    return local && local->isLecturer();
}

bool VQX3CallSession::isLocalMute() const { return m_call->isAudioMuted(); }

bool VQX3CallSession::callStartEscalationToConferenceConference() const {
    return transfers().startEscalationToConference();
}

bool VQX3CallSession::callHasConference(const std::shared_ptr<KXConference>& conference) const {
    // Compares identity, not content: it must be the same object. The null test comes first, as a
    // call without a conference would otherwise match a null argument.
    return conference && m_call->conference() == conference;
}

bool VQX3CallSession::callContainsVideoChannelWithId(quint32 channelId) const {
    const auto channels = m_call->videoChannels();
    return std::any_of(channels.begin(), channels.end(), [channelId](const auto& channel) {
        // The cast makes both sides unsigned, so an id compares by its bits whichever way it is
        // declared.
        return channel && quint32(channel->channelId()) == channelId;
    });
}

bool VQX3CallSession::isPresentationVideoChannelAvailable() const {
    const auto channels = m_call->videoChannels();
    return std::any_of(channels.begin(), channels.end(),
                       [](const auto& channel) { return channel && channel->isPresentationChannel(); });
}

qint32 VQX3CallSession::presentationVideoChannelId() const {
    // Stays -1 when there is no presentation channel, so check for that before using the id. With
    // several, the last one in the list is returned: channels 3 and 8 give 8.
    qint32 id = -1;
    for (const auto& channel : m_call->videoChannels()) {
        if (channel && channel->isPresentationChannel()) {
            id = channel->channelId();
        }
    }
    return id;
}

bool VQX3CallSession::isEncryptionEnabled() const {
    auto conference = m_call->conference();
    // Speaks of the conference alone. A call without one answers false, which says nothing about
    // how that call's own media is carried.
    return conference && conference->encryptionStatus() == KXConferenceEncryptionStatus::Encrypted;
}

namespace {
QList<std::shared_ptr<KXParticipant>> dataSetArray(const std::shared_ptr<KXDataSet>& dataSet) {
    // Turns a missing data set into an empty list, so the participant queries below can be looped
    // over without a null test.
    return dataSet ? dataSet->array() : QList<std::shared_ptr<KXParticipant>>();
}
} // namespace

QList<std::shared_ptr<KXParticipant>> VQX3CallSession::conferenceActiveDataSetParticipants() const {
    // Read from the call's conference at each request, not from m_conference, so the list is as
    // current as the call. No conference gives an empty list.
    auto conference = m_call->conference();
    return conference ? dataSetArray(conference->activeParticipants()) : QList<std::shared_ptr<KXParticipant>>();
}

QList<std::shared_ptr<KXParticipant>> VQX3CallSession::conferenceActiveTalkerDataSetParticipants() const {
    auto conference = m_call->conference();
    return conference ? dataSetArray(conference->activeTalkerParticipants()) : QList<std::shared_ptr<KXParticipant>>();
}

QList<std::shared_ptr<KXParticipant>> VQX3CallSession::conferenceDroppedDataSetParticipants() const {
    auto conference = m_call->conference();
    return conference ? dataSetArray(conference->droppedParticipantsDS()) : QList<std::shared_ptr<KXParticipant>>();
}

QList<std::shared_ptr<KXPendingParticipant>> VQX3CallSession::conferencePendingParticipants() const {
    auto conference = m_call->conference();
    // Pending participants come from the conference as a plain list of their own type, so no data
    // set is unpacked here.
    return conference ? conference->pendingParticipants() : QList<std::shared_ptr<KXPendingParticipant>>();
}

QHash<qint32, std::shared_ptr<KXParticipant>> VQX3CallSession::remoteChannelIDToParticipantMap() {
    QHash<qint32, std::shared_ptr<KXParticipant>> map;
    const QList<qint32> shown = videoChannels().remoteVideoChannelIDs();
    if (isConference()) {
        if (m_conference) {
            for (const auto& participant : m_conference->activeVideoSourceParticipants()) {
                // Only channels that are being shown get an entry. With 4 and 7 shown and sources
                // on 4 and 9, the map holds just 4: 9 is not shown, and 7 has no known
                // participant. Callers must expect a shown id to be missing.
                if (participant && shown.contains(participant->videoChannelId())) {
                    map.insert(participant->videoChannelId(), participant);
                }
            }
        }
    } else if (auto remote = m_call->remoteParticipant(); remote && !shown.isEmpty()) {
        // A call between two parties has one remote participant, who is tied to the first shown
        // channel. The emptiness test is needed because first() requires a list with an element.
        map.insert(shown.first(), remote);
    }
    return map;
}

// --- Received video channels ------------------------------------------------------------

bool VQX3CallVideoChannels::isAvailableChannel(const KXVideoChannel& channel) {
    // The direction decides whether video arrives here: a channel that only sends, or is inactive,
    // has nothing to show. Presentation channels are left out even when they receive, since the
    // session finds them through its own queries.
    const auto direction = channel.negotiatedDirection();
    return !channel.isPresentationChannel() && channel.enabled() &&
           (direction == KXMediaDirection::SendReceive || direction == KXMediaDirection::ReceiveOnly);
}

void VQX3CallSession::readVideoDetailsWithCompletionHandler(VideoDetailsHandler handler) {
    // Without a call the handler is dropped, not called with an empty list, so a caller must not
    // wait for an answer. readAudioDetailsWithCompletionHandler() does the same.
    if (!m_call || !handler) {
        return;
    }
    m_call->readVideoDetailsWithCompletionHandler(
        [handler](const QList<std::shared_ptr<KXVideoDetails>>& details) { handler(details); });
}

void VQX3CallSession::readAudioDetailsWithCompletionHandler(AudioDetailsHandler handler) {
    if (!m_call || !handler) {
        return;
    }
    m_call->readAudioDetailsWithCompletionHandler(handler);
}

void VQX3CallSession::networkQualityIndicatorManagerDidReportNetworkQualityChange(VQX3NetworkQualityIndicatorManager*) {
    // Announces only that the quality changed; no value is passed on here, and the reporting
    // manager is not used.
    post(VQX3CallDidCahngeNetworkQualityNotification);
}

int VQX3CallVideoChannels::preferredVideoChannelCount() {
    // Read from the stored defaults on each call, so a changed setting takes effect at the next
    // request; no session is involved.
    return VQX3DeviceDefaults::lastMaxPreferredVideoChannelCount();
}
