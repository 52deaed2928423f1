#include "KXCollaborationService.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaboration.h"

class KXCollaborationService::Listener : public SimulatedCollaborationServer::Listener {
public:
    explicit Listener(std::weak_ptr<KXCollaborationService> service) : m_service(std::move(service)) {}
    void collaborationOpened(qint64 callId, int renderType) override {
        if (auto service = m_service.lock()) {
            service->opened(callId, renderType);
        }
    }
    void collaborationClosed(qint64 callId) override {
        if (auto service = m_service.lock()) {
            service->closed(callId);
        }
    }
    void sharingEvent(qint64 callId, const SimulatedSharingEvent& event) override {
        auto service = m_service.lock();
        auto collaboration = service ? service->collaborationForCallId(callId) : nullptr;
        if (!collaboration) {
            return;
        }
        if (collaboration->collaborationRenderType() == KXCollaborationRenderType::BFCP) {
            if (event.kind == SimulatedSharingEvent::Kind::PeerStartedSharing) {
                service->presentationChannel(callId, true);
            } else if (event.kind == SimulatedSharingEvent::Kind::PeerEndedSharing) {
                service->presentationChannel(callId, false);
            }
        }
        collaboration->handleEvent(event);
    }

private:
    std::weak_ptr<KXCollaborationService> m_service;
};

std::shared_ptr<KXCollaborationService> KXCollaborationService::create(const QString& localName,
                                                                       std::weak_ptr<KXCallService> calls) {
    std::shared_ptr<KXCollaborationService> service(new KXCollaborationService(localName));
    service->m_calls = std::move(calls);
    service->m_listener = std::make_shared<Listener>(service);
    SimulatedDeployment::shared().store<SimulatedCollaborationServer>().addListener(service->m_listener);
    return service;
}

KXCollaborationService::~KXCollaborationService() = default;

void KXCollaborationService::opened(qint64 callId, int renderType) {
    auto collaboration = KXCollaboration::make(callId, m_nextCollaborationId++, renderType, m_localName);
    m_collaborations.insert(callId, collaboration);
    std::weak_ptr<KXCollaborationService> weak = weak_from_this();
    dispatchMain([weak, collaboration] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) {
            delegate->collaborationServiceDidCreateCollaboration(self, collaboration);
        }
    });
    // The collaboration service of the call is reachable from the start.
    collaboration->handleEvent({.kind = SimulatedSharingEvent::Kind::ServiceAvailability, .flag = true});
    // Added to a call, the collaboration starts.
    collaboration->startWithCompletionHandler({});
}

void KXCollaborationService::presentationChannel(qint64 callId, bool active) {
    auto calls = m_calls.lock();
    if (auto call = calls ? calls->callWithId(callId) : nullptr) {
        call->setPresentationChannelActive(active);
    }
}

void KXCollaborationService::closed(qint64 callId) {
    auto collaboration = m_collaborations.take(callId);
    if (!collaboration) {
        return;
    }
    std::weak_ptr<KXCollaborationService> weak = weak_from_this();
    dispatchMain([weak, collaboration] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) {
            delegate->collaborationServiceDidRemoveCollaboration(self, collaboration);
        }
    });
}
