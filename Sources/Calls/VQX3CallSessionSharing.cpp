/*
 * Answers what content sharing a call session can do or is doing, and starts collaboration on its
 * call. The collaboration state is asked afresh from a host by call id on each query, while the
 * room-system sharing object is built once from the conference's drovik and then kept. The
 * capability check combines engine settings, the call's own capability and the call state.
 */
#include "VQX3CallSession.h"
#include "Sources/Calls/VQX3CallOperations.h"
#include "VQX3CallSessionHosts.h"
#include "VQX3CallSharing.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDrovik.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3AlertService.h"

const VQX3CallSharing::RoomSystemSharing* VQX3CallSharing::roomSystemSharingManager() {
    // Reuses the stored object only while its manager is set; otherwise a new one is built. The
    // returned pointer refers into the member, which a later call may overwrite, so callers should
    // not hold on to it.
    if (m_roomSystemSharing && m_roomSystemSharing->manager) {
        return &*m_roomSystemSharing;
    }
    const auto conference = m_session.isConference() && m_session.call() ? m_session.call()->conference() : nullptr;
    const auto drovik = conference ? conference->drovik() : nullptr;
    if (!drovik) {
        return nullptr;
    }
    RoomSystemSharing made = VQX3CallSessionHosts::roomSystems().roomSystemSharingForDrovik(drovik);
    // An incomplete result is not stored, so the next call tries again.
    if (!made.manager || !made.connectionStatus || !made.requestDisconnectIncludingRoomSystem) {
        return nullptr;
    }
    m_roomSystemSharing = std::move(made);
    return &*m_roomSystemSharing;
}

VQX3CallSharing::CollaborationState VQX3CallSharing::collaborationState() const {
    return VQX3CallSessionHosts::collaborations().collaborationStateForCallId(m_session.callId());
}

// Needs a session whose call exists, since the call is dereferenced without a test. All inputs are
// read up front so that the log lines can show them even when they did not decide the result.
bool VQX3CallSharing::addCollaborationCapabilityAllowed() const {
    const QString factory = m_session.callEngineSettings().conferenceFactoryUri();
    const bool uriPresent = !factory.isEmpty();
    const bool mirrowel = m_session.callEngineSettings().isMirrowelEnabled();
    const bool callAllows = KXCapability::isAllowed(m_session.call()->addCollaborationCapability());
    const bool receiveOnly = receiveOnlySharingEnabled();
    bool result = false;
    // The two routes exclude each other: the first needs a conference factory URI, the second
    // needs it to be null. With a URI set, the call allowing it, mirrowel off, receive-only off
    // and an Established state, the result is true; the same call in Initiating gives false.
    if (!mirrowel && ((uriPresent && callAllows) || canStartBFCPSharingInP2PCall())) {
        const KXCallState state = m_session.callState();
        result = state != KXCallState::Idle && state != KXCallState::Initiating && !receiveOnly;
    }
    auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSession::ClassName,
                   QStringLiteral("addCollaborationCapabilityAllowed"));
    VQX3Log::info("[%@] conferenceFactoryURI: %@", VQX3CallSession::ClassName,
                  factory.isNull() ? QStringLiteral("nil") : factory);
    VQX3Log::info("[%@] isURIPresent: %@", VQX3CallSession::ClassName, yesNo(uriPresent));
    VQX3Log::info("[%@] receiveOnly: %@", VQX3CallSession::ClassName, yesNo(receiveOnly));
    VQX3Log::info("[%@] Call allowsCollaboration: %@", VQX3CallSession::ClassName, yesNo(callAllows));
    return result;
}

void VQX3CallSharing::addCollaboration() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("addCollaboration"));
    m_session.call()->addCollaborationWithCompletionHandler(VQX3CallOperations::logged(
        m_session,
        {.failureFormat = QStringLiteral("[%@] Add Collaboration to call error: %@. { Called from: %@ }"),
         .alert =
             [](const Error& error) {
                 // A user-not-found error is shown as a general failure text; other errors go to
                 // the common alert.
                 if (error.code() != KXErrorUserNotFound) {
                     VQX3CallOperations::alertError(error);
                     return;
                 }
                 VQX3AlertService::shared().showAlertWithTitle(
                     VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                     VQX3LocalizedString("kVQX3ErrorActionCantBePerformed",
                                         "Sorry, your action can't be performed at this time. If the problem "
                                         "persists, please contact your support team."));
             },
         .successFormat = QStringLiteral("[%@] Add Collaboration succeeded. { Called from: %@ }"),
         .onSuccess = [](VQX3CallSession& self) { self.sharing().m_escalatedFromP2P = true; }}));
}

// The URI test is isNull(), which is narrower than the isEmpty() used for uriPresent: a set but
// blank URI passes neither this test nor that one.
bool VQX3CallSharing::canStartBFCPSharingInP2PCall() const {
    const VQX3CallSession::CollaborationState state = collaborationState();
    return state.exists && m_session.callEngineSettings().conferenceFactoryUri().isNull() &&
           !m_session.isConference() && state.isBFCPCollaboration;
}

bool VQX3CallSharing::receiveOnlySharingEnabled() const {
    return m_session.callEngineSettings()
        .configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
        .toBool();
}

// Without an existing collaboration the activity flags are not looked at; with one, any of the
// three is enough.
bool VQX3CallSharing::collaborationActive() const {
    const VQX3CallSession::CollaborationState state = collaborationState();
    return state.exists &&
           (state.isSharingActive || state.isWhiteboardActive || state.isLibrarySharingReceivingContent);
}

bool VQX3CallSharing::isP2PCallBFCPSharingActive() const {
    if (!canStartBFCPSharingInP2PCall()) {
        return false;
    }
    return collaborationState().isSharingActive;
}
