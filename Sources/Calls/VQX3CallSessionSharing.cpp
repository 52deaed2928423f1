#include "VQX3CallSession.h"

#include "Platform/Foundation/SharedInstances.h"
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

void VQX3CallSession::addCollaboration() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("addCollaboration"));
    m_call->addCollaborationWithCompletionHandler(loggedCompletion(
        {.failureFormat = QStringLiteral("[%@] Add Collaboration to call error: %@. { Called from: %@ }"),
         .alert =
             [](const Error& error) {
                 if (error.code() != KXErrorUserNotFound) {
                     alertError(error);
                     return;
                 }
                 VQX3AlertService::shared().showAlertWithTitle(
                     VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                     VQX3LocalizedString("kVQX3ErrorActionCantBePerformed",
                                         "Sorry, your action can't be performed at this time. If the problem "
                                         "persists, please contact your support team."));
             },
         .successFormat = QStringLiteral("[%@] Add Collaboration succeeded. { Called from: %@ }"),
         .onSuccess = [](VQX3CallSession& self) { self.m_escalatedFromP2P = true; }}));
}

namespace {
std::function<VQX3CallSession::CollaborationState(qint64)>& collaborationStateProvider() {
    static SharedSlot<std::function<VQX3CallSession::CollaborationState(qint64)>> provider;
    return *provider;
}
} // namespace

void VQX3CallSession::setCollaborationStateProvider(std::function<CollaborationState(qint64 callId)> provider) {
    collaborationStateProvider() = std::move(provider);
}

namespace {
VQX3CallSession::RoomSystemSharingFactory& roomSystemSharingFactory() {
    static SharedSlot<VQX3CallSession::RoomSystemSharingFactory> factory;
    return *factory;
}
} // namespace

void VQX3CallSession::setRoomSystemSharingManagerFactory(RoomSystemSharingFactory factory) {
    roomSystemSharingFactory() = std::move(factory);
}

const VQX3CallSession::RoomSystemSharing* VQX3CallSession::roomSystemSharingManager() {
    if (m_roomSystemSharing && m_roomSystemSharing->manager) {
        return &*m_roomSystemSharing;
    }
    const auto& factory = roomSystemSharingFactory();
    const auto conference = isConference() && m_call ? m_call->conference() : nullptr;
    const auto drovik = conference ? conference->drovik() : nullptr;
    if (!factory || !drovik) {
        return nullptr;
    }
    RoomSystemSharing made = factory(drovik);
    if (!made.manager || !made.connectionStatus || !made.requestDisconnectIncludingRoomSystem) {
        return nullptr;
    }
    m_roomSystemSharing = std::move(made);
    return &*m_roomSystemSharing;
}

VQX3CallSession::CollaborationState VQX3CallSession::collaborationState() const {
    const auto& provider = collaborationStateProvider();
    return provider ? provider(m_callId) : CollaborationState();
}

bool VQX3CallSession::canStartBFCPSharingInP2PCall() const {
    const auto& provider = collaborationStateProvider();
    const CollaborationState state = provider ? provider(m_callId) : CollaborationState();
    return state.exists && VQX3CallEngineSettings::conferenceFactoryUri().isNull() && !isConference() &&
           state.isBFCPCollaboration;
}

bool VQX3CallSession::receiveOnlySharingEnabled() const {
    return VQX3CallEngineSettings::configurationValue(
               QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
        .toBool();
}

bool VQX3CallSession::collaborationActive() const {
    const auto& provider = collaborationStateProvider();
    const CollaborationState state = provider ? provider(m_callId) : CollaborationState();
    return state.exists &&
           (state.isSharingActive || state.isWhiteboardActive || state.isLibrarySharingReceivingContent);
}

bool VQX3CallSession::startSharingCapabilityAllowed() const {
    if (VQX3CallEngineSettings::isMirrowelEnabled() || receiveOnlySharingEnabled()) {
        return false;
    }
    if (canStartBFCPSharingInP2PCall()) {
        return true;
    }
    if (isConference() && collaborationState().exists) {
        const auto local = conferenceLocalParticipant();
        return local && (local->isModerator() || local->isPresenter() || local->isLecturer());
    }
    return addCollaborationCapabilityAllowed();
}

bool VQX3CallSession::isP2PCallBFCPSharingActive() const {
    if (!canStartBFCPSharingInP2PCall()) {
        return false;
    }
    return collaborationStateProvider()(m_callId).isSharingActive;
}
