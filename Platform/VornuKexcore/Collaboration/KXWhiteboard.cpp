#include "KXWhiteboard.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedWhiteboardServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"

#include <algorithm>

namespace {

SimulatedWhiteboardServer& whiteboardServer() {
    return SimulatedDeployment::shared().store<SimulatedWhiteboardServer>();
}

SimulatedWhiteboardStroke toWhiteboardServer(const KXWhiteboardStroke& stroke) {
    SimulatedWhiteboardStroke result;
    result.strokeId = stroke.strokeId;
    result.tool = static_cast<int>(stroke.tool);
    result.color = stroke.color.rgba();
    result.points = stroke.points;
    result.text = stroke.text;
    result.author = stroke.author;
    return result;
}

KXWhiteboardStroke fromWhiteboardServer(const SimulatedWhiteboardStroke& stroke) {
    KXWhiteboardStroke result;
    result.strokeId = stroke.strokeId;
    result.tool = static_cast<unsigned>(stroke.tool);
    result.color = QColor::fromRgba(stroke.color);
    result.points = stroke.points;
    result.text = stroke.text;
    result.author = stroke.author;
    return result;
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
                delegate->whiteboardDidAddSurface(&board, surface, by);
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
                delegate->whiteboardDidRemoveSurface(&board, surface, by);
            }
        });
    }
    void activeSurfaceChanged(const QString&, int surfaceId, const QString& by) override {
        later([surfaceId, by](KXWhiteboard& board) {
            board.m_activeSurfaceId = surfaceId;
            auto surface = board.adoptSurface(surfaceId);
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidSetActiveSurface(&board, surface, by);
            }
        });
    }
    void strokeAdded(const QString&, int surfaceId, const SimulatedWhiteboardStroke&) override { reload(surfaceId); }
    void strokeRemoved(const QString&, int surfaceId, qint64) override { reload(surfaceId); }
    void surfaceCleared(const QString&, int surfaceId) override { reload(surfaceId); }

private:
    void reload(int surfaceId) {
        later([surfaceId](KXWhiteboard& board) { board.reloadSurface(surfaceId); });
    }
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

Error KXWhiteboard::refused(const QString& reason, int code) { return Error(ErrorDomain, code, reason); }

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
        surface = std::make_shared<KXWhiteboardSurface>(m_board, surfaceId);
        m_surfaces.append(surface);
    }
    surface->m_strokes.clear();
    for (const auto& stroke : whiteboardServer().strokes(m_board, surfaceId)) {
        surface->m_strokes.append(fromWhiteboardServer(stroke));
    }
    return surface;
}

void KXWhiteboard::reloadSurface(int surfaceId) {
    if (!surfaceWithId(surfaceId)) {
        return;
    }
    adoptSurface(surfaceId);
    notifyChange(surfaceId);
}

void KXWhiteboard::notifyChange(int surfaceId) {
    std::erase_if(m_changeListeners, [](const auto& entry) { return entry.expired(); });
    const auto listeners = m_changeListeners;
    for (const auto& entry : listeners) {
        if (auto listener = entry.lock()) {
            (*listener)(surfaceId);
        }
    }
}

std::shared_ptr<void> KXWhiteboard::addChangeListener(ChangeListener listener) {
    auto held = std::make_shared<ChangeListener>(std::move(listener));
    m_changeListeners.push_back(held);
    return held;
}

KXWhiteboardSurfacePtr KXWhiteboard::getActiveSurface() const { return surfaceWithId(m_activeSurfaceId); }

void KXWhiteboard::startWithCompletionHandler(SurfaceCompletion completion) {
    const int surfaceId = whiteboardServer().open(m_board);
    auto surface = adoptSurface(surfaceId);
    m_activeSurfaceId = surfaceId;
    dispatchMain([weak = weak_from_this(), surface, completion = std::move(completion)] {
        auto board = weak.lock();
        if (!board) {
            return;
        }
        if (completion) {
            completion(surface, board->m_localUserName, std::nullopt);
        }
        if (auto delegate = board->m_delegate.lock()) {
            delegate->whiteboardDidStartWithSurface(board.get(), surface, board->m_localUserName);
        }
    });
}

void KXWhiteboard::endWithCompletionHandler(Completion completion) {
    dispatchMain([weak = weak_from_this(), completion = std::move(completion)] {
        auto board = weak.lock();
        if (!board) {
            return;
        }
        if (completion) {
            completion(std::nullopt);
        }
        if (auto delegate = board->m_delegate.lock()) {
            delegate->whiteboardDidEnd(board.get());
        }
    });
}

void KXWhiteboard::requestNewSurfaceWithCompletionHandler(SurfaceCompletion completion) {
    int newId = 0;
    const QString reason = whiteboardServer().addSurface(m_board, m_localUserName, &newId);
    dispatchMain([weak = weak_from_this(), reason, newId, completion = std::move(completion)] {
        auto board = weak.lock();
        if (!board) {
            return;
        }
        if (!reason.isEmpty()) {
            if (completion) {
                completion(nullptr, board->m_localUserName, refused(reason));
            }
            if (auto delegate = board->m_delegate.lock()) {
                delegate->whiteboardAddSurfaceDidFail(board.get());
            }
            return;
        }
        if (completion) {
            completion(board->surfaceWithId(newId), board->m_localUserName, std::nullopt);
        }
    });
}

bool KXWhiteboard::localParticipantMayClear() const {
    return m_localParticipant &&
           (m_localParticipant->isLecturer() || m_localParticipant->isModerator() || m_localParticipant->isPresenter());
}

namespace {
void answerWhiteboardRequestLater(const std::weak_ptr<KXWhiteboard>& weak, const QString& reason, int code,
                                  KXWhiteboard::Completion completion) {
    if (!completion) {
        return;
    }
    dispatchMain([weak, reason, code, completion = std::move(completion)] {
        if (weak.expired()) {
            return;
        }
        if (reason.isEmpty()) {
            completion(std::nullopt);
        } else {
            completion(Error(KXWhiteboard::ErrorDomain, code, reason));
        }
    });
}
} // namespace

void KXWhiteboard::addStroke(const KXWhiteboardSurfacePtr& surface, const KXWhiteboardStroke& stroke,
                             Completion completion) {
    auto stored = toWhiteboardServer(stroke);
    stored.author = m_localUserName;
    const QString reason =
        surface ? whiteboardServer().addStroke(m_board, surface->surfaceId(), stored) : QStringLiteral("No surface");
    answerWhiteboardRequestLater(weak_from_this(), reason, RequestRefusedCode, std::move(completion));
}

void KXWhiteboard::removeStroke(const KXWhiteboardSurfacePtr& surface, qint64 strokeId, Completion completion) {
    const QString reason = surface ? whiteboardServer().removeStroke(m_board, surface->surfaceId(), strokeId)
                                   : QStringLiteral("No surface");
    answerWhiteboardRequestLater(weak_from_this(), reason, RequestRefusedCode, std::move(completion));
}

void KXWhiteboard::clearSurface(const KXWhiteboardSurfacePtr& surface, Completion completion) {
    if (!localParticipantMayClear()) {
        answerWhiteboardRequestLater(weak_from_this(),
                                     QStringLiteral("Only a lecturer, moderator or presenter may erase all drawings"),
                                     NotPermittedCode, std::move(completion));
        return;
    }
    const QString reason =
        surface ? whiteboardServer().clear(m_board, surface->surfaceId()) : QStringLiteral("No surface");
    answerWhiteboardRequestLater(weak_from_this(), reason, RequestRefusedCode, std::move(completion));
}
