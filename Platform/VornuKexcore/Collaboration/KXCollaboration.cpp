#include "KXCollaboration.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaborationParticipants.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharing.h"
#include "Platform/VornuKexcore/Collaboration/KXLibrarySharing.h"
#include "Platform/VornuKexcore/Collaboration/KXSlider.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaborationDetails.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

namespace {
using Op = SimulatedCollaborationOperation;

std::optional<Error> collaborationFailure(Op operation) {
    if (auto code = SimulatedDeployment::shared().store<SimulatedCollaborationServer>().takeFailure(operation)) {
        return KXMakeError(*code);
    }
    return std::nullopt;
}
} // namespace

KXCollaboration::KXCollaboration(Token, qint64 callId, qint64 collaborationId, int renderType, const QString& localName)
    : m_callId(callId), m_collaborationId(collaborationId), m_renderType(renderType),
      m_participants(std::make_shared<KXCollaborationParticipants>(localName)),
      m_contentSharing(KXContentSharing::make(callId, m_participants)),
      m_whiteboard(KXWhiteboard::conferenceBoard(QString::number(callId), localName)),
      m_librarySharing(std::make_shared<KXLibrarySharing>()), m_slider(std::make_shared<KXSlider>()) {}

KXCollaboration::~KXCollaboration() = default;

std::shared_ptr<KXCollaboration> KXCollaboration::make(qint64 callId, qint64 collaborationId, int renderType,
                                                       const QString& localName) {
    return std::make_shared<KXCollaboration>(Token{}, callId, collaborationId, renderType, localName);
}

void KXCollaboration::notify(
    std::function<void(KXCollaborationDelegate&, const std::shared_ptr<KXCollaboration>&)> callback) {
    std::weak_ptr<KXCollaboration> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

std::shared_ptr<KXCapability> KXCollaboration::contentSharingCapability() const {
    return KXCapability::allowedCapability();
}

std::shared_ptr<KXCapability> KXCollaboration::receivingSharingControlCapability() const {
    // Receiving is paused or resumed while something is received; a pause that outlived
    // its sharing can still be lifted, so that the next sharing does not start paused.
    return KXCapability::when(m_contentSharing->currentPresenter() != nullptr || m_receivingPaused,
                              KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXCollaboration::whiteboardCapability() const {
    return KXCapability::allowedCapability();
}

std::shared_ptr<KXCapability> KXCollaboration::sliderCapability() const { return KXCapability::allowedCapability(); }

void KXCollaboration::startWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto error = collaborationFailure(Op::StartCollaboration);
    if (!error) {
        m_started = true;
        notify(
            [](KXCollaborationDelegate& d, const std::shared_ptr<KXCollaboration>& c) { d.collaborationDidStart(c); });
        // Started, the collaboration has its details and capabilities: it is initialised.
        notify([](KXCollaborationDelegate& d, const std::shared_ptr<KXCollaboration>& c) {
            d.collaborationDidInitialize(c);
        });
    }
    if (completionHandler) {
        dispatchMain([completionHandler, error] { completionHandler(error); });
    }
}

void KXCollaboration::endWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto error = collaborationFailure(Op::EndCollaboration);
    if (!error) {
        m_started = false;
    }
    if (completionHandler) {
        dispatchMain([completionHandler, error] { completionHandler(error); });
    }
}

void KXCollaboration::changeReceiving(bool pause, KXCompletionHandler completionHandler) {
    auto error = collaborationFailure(pause ? Op::PauseReceiving : Op::ResumeReceiving);
    if (!error) {
        m_receivingPaused = pause;
    }
    if (completionHandler) {
        dispatchMain([completionHandler, error] { completionHandler(error); });
    }
}

void KXCollaboration::pauseReceivingSharingWithCompletionHandler(KXCompletionHandler completionHandler) {
    changeReceiving(true, std::move(completionHandler));
}

void KXCollaboration::resumeReceivingSharingWithCompletionHandler(KXCompletionHandler completionHandler) {
    changeReceiving(false, std::move(completionHandler));
}

void KXCollaboration::acquireCollaborationDetailsWithCompletionHandler(
    std::function<void(const std::shared_ptr<KXCollaborationDetails>&, const std::optional<Error>&)>
        completionHandler) {
    if (!completionHandler) {
        return;
    }
    if (auto error = collaborationFailure(Op::AcquireCollaborationDetails)) {
        dispatchMain([completionHandler, error] { completionHandler(nullptr, error); });
        return;
    }
    auto details = std::make_shared<KXCollaborationDetails>();
    // Content over the call itself goes by BFCP over UDP, a web collaboration by WebSocket.
    details->sharingMode = m_renderType == int(KXCollaborationRenderType::BFCP) ? 1 : 4;
    details->encryptionType = 3;
    const bool presenting = m_contentSharing->isPresenting();
    const bool receiving = !presenting && m_contentSharing->currentPresenter();
    details->contentSharingMode = presenting ? 1 : (receiving ? 2 : 0);
    KXCollaborationStatistics::Values figures{1280, 720, 15, QStringLiteral("H.264"), 512, 1024, 40, 8, 0, 0};
    if (presenting) {
        details->transmitStatistics = std::make_shared<KXCollaborationStatistics>(figures);
    } else if (receiving) {
        details->receiveStatistics = std::make_shared<KXCollaborationReceiveStatistics>(figures, 0, 0, 0);
    }
    dispatchMain([completionHandler, details] { completionHandler(details, std::nullopt); });
}

void KXCollaboration::getParticipantListWithCompletionHandler(ParticipantsHandler completionHandler) {
    if (!completionHandler) {
        return;
    }
    QHash<QString, std::shared_ptr<KXParticipant>> participants;
    // The list names everybody in the collaboration, the local user too; a failed fetch
    // answers with none.
    const auto error = collaborationFailure(Op::FetchParticipants);
    if (!error) {
        participants.insert(m_participants->localUser()->participantId(), m_participants->localUser());
        const auto names = SimulatedDeployment::shared().store<SimulatedCollaborationServer>().participants(m_callId);
        for (const QString& name : names) {
            auto participant = m_participants->participant(name);
            participants.insert(participant->participantId(), participant);
        }
    }
    dispatchMain([completionHandler, participants, error] { completionHandler(participants, error); });
}

void KXCollaboration::handleEvent(const SimulatedSharingEvent& event) {
    using Kind = SimulatedSharingEvent::Kind;
    using C = std::shared_ptr<KXCollaboration>;
    switch (event.kind) {
    case Kind::ServiceAvailability:
        if (event.flag) {
            notify([](KXCollaborationDelegate& d, const C& c) { d.collaborationServiceDidBecomeAvailable(c); });
        } else {
            notify([](KXCollaborationDelegate& d, const C& c) { d.collaborationServiceDidBecomeUnavailable(c); });
        }
        return;
    case Kind::CapabilitiesChanged:
        notify([](KXCollaborationDelegate& d, const C& c) { d.collaborationDidChangeCapabilities(c); });
        m_contentSharing->handleEvent(event);
        return;
    case Kind::WhiteboardStarted:
    case Kind::WhiteboardEnded:
    case Kind::WhiteboardSurfaceAdded:
        m_whiteboard->handleEvent(event);
        return;
    case Kind::LibrarySlideShared:
    case Kind::LibrarySharingEnded: {
        std::weak_ptr<KXLibrarySharing> weak = m_librarySharing;
        auto participant = m_participants->participant(event.participant);
        const quint32 number = event.slideNumbers.value(0);
        const bool ended = event.kind == Kind::LibrarySharingEnded;
        dispatchMain([weak, participant, number, ended] {
            auto sharing = weak.lock();
            auto delegate = sharing ? sharing->delegate() : nullptr;
            if (!delegate) {
                return;
            }
            if (ended) {
                delegate->librarySharingDidEnd(sharing);
            } else {
                delegate->librarySharingDidShareSlide(sharing, number, participant);
            }
        });
        return;
    }
    case Kind::SlidesAdded:
        m_slider->addSlides(event.slideNumbers);
        return;
    case Kind::SlidesRemoved:
        m_slider->removeSlides(event.slideNumbers);
        return;
    default:
        m_contentSharing->handleEvent(event);
    }
}
