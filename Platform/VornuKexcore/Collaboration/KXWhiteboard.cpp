#include "KXWhiteboard.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedWhiteboardServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"

#include <algorithm>

namespace {

SimulatedWhiteboardServer& whiteboardServer() {
    return SimulatedDeployment::shared().store<SimulatedWhiteboardServer>();
}

} // namespace

// Hears the server and hands every report to the main thread later, where the
// whiteboard (if it still exists) brings its surfaces up to date.
class KXWhiteboard::Listener : public SimulatedWhiteboardListener {
public:
    explicit Listener(std::weak_ptr<KXWhiteboard> owner) : m_owner(std::move(owner)) {}

    void surfaceAdded(const QString&, int surfaceId, const QString& by) override {
        later([surfaceId, by](KXWhiteboard& board) {
            auto surface = board.adoptSurface(surfaceId);
            board.m_activeSurfaceId = surfaceId;
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidAddSurface(board.shared_from_this(), surface, board.participantNamed(by));
            }
        });
    }
    void surfaceRemoved(const QString&, int surfaceId, const QString& by) override {
        later([surfaceId, by](KXWhiteboard& board) {
            auto surface = board.surfaceWithId(surfaceId);
            if (!surface) {
                return;
            }
            board.m_surfaces.removeAll(surface);
            board.m_activeSurfaceId = whiteboardServer().activeSurface(board.m_board);
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidRemoveSurface(board.shared_from_this(), surface, board.participantNamed(by));
            }
        });
    }
    void activeSurfaceChanged(const QString&, int surfaceId, const QString& by) override {
        later([surfaceId, by](KXWhiteboard& board) {
            board.m_activeSurfaceId = surfaceId;
            auto surface = board.adoptSurface(surfaceId);
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidSetActiveSurface(board.shared_from_this(), surface, board.participantNamed(by));
            }
        });
    }

private:
    void later(std::function<void(KXWhiteboard&)> work) {
        dispatchMain([owner = m_owner, work = std::move(work)] {
            if (auto board = owner.lock()) {
                work(*board);
            }
        });
    }
    std::weak_ptr<KXWhiteboard> m_owner;
};

std::shared_ptr<KXWhiteboard> KXWhiteboard::create(const QString& board, const QString& localUserName,
                                                   std::shared_ptr<KXActiveParticipant> localParticipant) {
    auto whiteboard = std::make_shared<KXWhiteboard>(Token{}, board, localUserName, std::move(localParticipant));
    whiteboard->m_listener = std::make_shared<Listener>(whiteboard);
    whiteboardServer().addListener(board, whiteboard->m_listener);
    if (whiteboardServer().exists(board)) {
        for (int surfaceId : whiteboardServer().surfaces(board)) {
            whiteboard->adoptSurface(surfaceId);
        }
        whiteboard->m_activeSurfaceId = whiteboardServer().activeSurface(board);
    }
    return whiteboard;
}

KXWhiteboard::KXWhiteboard(Token, QString board, QString localUserName,
                           std::shared_ptr<KXActiveParticipant> localParticipant)
    : m_board(std::move(board)), m_localUserName(std::move(localUserName)),
      m_localParticipant(std::move(localParticipant)) {}

KXWhiteboard::~KXWhiteboard() {
    if (m_listener) {
        whiteboardServer().removeListener(m_board, m_listener.get());
    }
}

Error KXWhiteboard::refused(const QString& reason) { return Error(ErrorDomain, RequestRefusedCode, reason); }

KXWhiteboardSurfacePtr KXWhiteboard::surfaceWithId(int surfaceId) const {
    for (const auto& surface : m_surfaces) {
        if (surface->surfaceId() == surfaceId) {
            return surface;
        }
    }
    return nullptr;
}

KXWhiteboardSurfacePtr KXWhiteboard::adoptSurface(int surfaceId) {
    auto surface = surfaceWithId(surfaceId);
    if (!surface) {
        surface = std::make_shared<KXWhiteboardSurface>(surfaceId);
        m_surfaces.append(surface);
    }
    return surface;
}

KXWhiteboardSurfacePtr KXWhiteboard::getActiveSurface() const { return surfaceWithId(m_activeSurfaceId); }

void KXWhiteboard::startWithCompletionHandler(StartHandler completion) {
    const int surfaceId = whiteboardServer().open(m_board);
    auto surface = adoptSurface(surfaceId);
    m_activeSurfaceId = surfaceId;
    dispatchMain([weak = weak_from_this(), surface, completion = std::move(completion)] {
        auto board = weak.lock();
        if (!board) {
            return;
        }
        if (completion) {
            completion(surface, board->participantNamed(board->m_localUserName), std::nullopt);
        }
        if (auto delegate = board->m_delegate.lock()) {
            delegate->whiteboardDidStartWithSurface(board, surface, board->participantNamed(board->m_localUserName));
        }
    });
}

void KXWhiteboard::endWithCompletionHandler(EndHandler completion) {
    dispatchMain([weak = weak_from_this(), completion = std::move(completion)] {
        auto board = weak.lock();
        if (!board) {
            return;
        }
        if (completion) {
            completion(board, std::nullopt);
        }
        if (auto delegate = board->m_delegate.lock()) {
            delegate->whiteboardDidEnd(board);
        }
    });
}

void KXWhiteboard::requestNewSurfaceWithCompletionHandler(StartHandler completion) {
    int newId = 0;
    const QString reason = whiteboardServer().addSurface(m_board, m_localUserName, &newId);
    dispatchMain([weak = weak_from_this(), reason, newId, completion = std::move(completion)] {
        auto board = weak.lock();
        if (!board) {
            return;
        }
        if (!reason.isEmpty()) {
            if (completion) {
                completion(nullptr, nullptr, refused(reason));
            }
            if (auto delegate = board->m_delegate.lock()) {
                delegate->whiteboardAddSurfaceDidFail(board);
            }
            return;
        }
        if (completion) {
            completion(board->surfaceWithId(newId), board->participantNamed(board->m_localUserName), std::nullopt);
        }
    });
}

std::shared_ptr<KXParticipant> KXWhiteboard::participantNamed(const QString& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    auto& slot = m_participants[name];
    if (!slot) {
        const bool local = name == m_localUserName;
        slot = std::make_shared<KXParticipant>(local ? QStringLiteral("local")
                                                     : QStringLiteral("remote-%1").arg(m_participants.size()),
                                               name, QString(), local);
    }
    return slot;
}
