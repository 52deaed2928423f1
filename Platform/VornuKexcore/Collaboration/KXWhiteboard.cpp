#include "KXWhiteboard.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaborationParticipants.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

void KXWhiteboard::notify(std::function<void(KXWhiteboardDelegate&, const std::shared_ptr<KXWhiteboard>&)> callback) {
    std::weak_ptr<KXWhiteboard> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->m_delegate.lock() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

std::shared_ptr<KXWhiteboardSurface> KXWhiteboard::addSurface() {
    auto surface = std::make_shared<KXWhiteboardSurface>(m_nextSurfaceId++);
    m_surfaces.append(surface);
    return surface;
}

void KXWhiteboard::startWithCompletionHandler(StartHandler completionHandler) {
    auto& server = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    std::optional<Error> error;
    if (auto code = server.takeFailure(SimulatedCollaborationOperation::StartWhiteboard)) {
        error = KXMakeError(*code);
    }
    std::shared_ptr<KXWhiteboardSurface> surface;
    if (!error) {
        m_started = true;
        if (m_surfaces.isEmpty()) {
            addSurface();
        }
        m_active = m_surfaces.first();
        surface = m_active;
    }
    const auto local = m_participants->localUser();
    if (completionHandler) {
        dispatchMain(
            [completionHandler, surface, local, error] { completionHandler(surface, error ? nullptr : local, error); });
    }
}

void KXWhiteboard::endWithCompletionHandler(EndHandler completionHandler) {
    auto& server = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    std::optional<Error> error;
    if (auto code = server.takeFailure(SimulatedCollaborationOperation::EndWhiteboard)) {
        error = KXMakeError(*code);
    }
    if (!error) {
        m_started = false;
    }
    auto self = shared_from_this();
    if (completionHandler) {
        dispatchMain([completionHandler, self, error] { completionHandler(self, error); });
    }
}

void KXWhiteboard::handleEvent(const SimulatedSharingEvent& event) {
    using Kind = SimulatedSharingEvent::Kind;
    const auto participant = m_participants->participant(event.participant);
    using B = std::shared_ptr<KXWhiteboard>;
    if (event.kind == Kind::WhiteboardStarted) {
        m_started = true;
        if (m_surfaces.isEmpty()) {
            addSurface();
        }
        m_active = m_surfaces.first();
        auto surface = m_active;
        notify([surface, participant](KXWhiteboardDelegate& d, const B& b) {
            d.whiteboardDidStartWithSurface(b, surface, participant);
        });
    } else if (event.kind == Kind::WhiteboardEnded) {
        m_started = false;
        notify([](KXWhiteboardDelegate& d, const B& b) { d.whiteboardDidEnd(b); });
    } else if (event.kind == Kind::WhiteboardSurfaceAdded) {
        auto surface = addSurface();
        notify([surface, participant](KXWhiteboardDelegate& d, const B& b) {
            d.whiteboardDidAddSurface(b, surface, participant);
        });
    }
}
