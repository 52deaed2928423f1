/*
 * Keeps a local copy of a conference board's surfaces and active surface in step with the
 * whiteboard server. Server reports reach the nested listener, which queues them for the main
 * thread, where they change the surface list and then reach the delegate. Starting and ending
 * change the board's own state at once and queue only the notifications; a new surface is
 * requested from the server and enters the list through the listener. Queued work holds the board
 * weakly, so once the board is gone its completions and delegate calls are dropped. Boards must be
 * made through the factory functions, since both the listener and the queued work need a shared
 * owner.
 */
#include "KXWhiteboard.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/Collaboration/SimulatedWhiteboardServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QHash>

#include <algorithm>

namespace {

SimulatedWhiteboardServer& whiteboardServer() {
    return SimulatedDeployment::shared().store<SimulatedWhiteboardServer>();
}

// The failure a test asked of the collaboration's next request of that kind, if any.
std::optional<Error> whiteboardFailure(SimulatedCollaborationOperation operation) {
    if (auto code = SimulatedDeployment::shared().store<SimulatedCollaborationServer>().takeFailure(operation)) {
        return KXMakeError(*code);
    }
    return std::nullopt;
}

// The boards open in this process, by local user and board name.
QHash<QString, std::weak_ptr<KXWhiteboard>>& openBoards() {
    // Weak entries let a board die with its last user; an expired entry stays in the map until the
    // same key is opened again.
    static SharedSlot<QHash<QString, std::weak_ptr<KXWhiteboard>>> boards;
    return *boards;
}

} // namespace

// Hears the server and hands every report to the main thread later, where the
// whiteboard (if it still exists) brings its surfaces up to date.
class KXWhiteboard::Listener : public SimulatedWhiteboardListener {
public:
    // The board owns its listener, so a strong pointer back would keep both alive for good.
    explicit Listener(std::weak_ptr<KXWhiteboard> owner) : m_owner(std::move(owner)) {}

    void surfaceAdded(const QString&, int surfaceId, const QString& by) override {
        later([surfaceId, by](KXWhiteboard& board) {
            // Adopting instead of appending matters here: a start or an earlier report may already
            // have listed this surface, and it must not appear twice.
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
            // A surface that is no longer listed was already dealt with, so neither the active
            // surface nor the delegate is touched.
            if (!surface) {
                return;
            }
            board.m_surfaces.removeAll(surface);
            // Asks for the active surface when the work runs, not when the removal was reported,
            // so the board takes up the server's current choice.
            board.m_activeSurfaceId = whiteboardServer().activeSurface(board.m_board);
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidRemoveSurface(&board, surface, by);
            }
        });
    }
    void activeSurfaceChanged(const QString&, int surfaceId, const QString& by) override {
        later([surfaceId, by](KXWhiteboard& board) {
            board.m_activeSurfaceId = surfaceId;
            // The surface may become active before its own report has been handled, so it is
            // listed here if needed and the delegate gets a real object.
            auto surface = board.adoptSurface(surfaceId);
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidSetActiveSurface(&board, surface, by);
            }
        });
    }

private:
    void later(std::function<void(KXWhiteboard&)> work) {
        if (auto board = m_owner.lock()) {
            board->later(std::move(work));
        }
    }
    std::weak_ptr<KXWhiteboard> m_owner;
};

std::shared_ptr<KXWhiteboard> KXWhiteboard::create(const QString& board, const QString& localUserName,
                                                   std::shared_ptr<KXActiveParticipant> localParticipant) {
    auto whiteboard = std::make_shared<KXWhiteboard>(Token{}, board, localUserName, std::move(localParticipant));
    // Done here and not in the constructor, because the weak owner can only be formed once a
    // shared pointer holds the board.
    whiteboard->m_listener = std::make_shared<Listener>(whiteboard);
    // Registered before the surfaces are read, so one added in between is still reported; adopting
    // keeps a surface seen both ways from being listed twice.
    whiteboardServer().addListener(board, whiteboard->m_listener);
    // A board the server does not know yet stays without surfaces. Surfaces found here do not mark
    // the board as started; that takes a start, local or from the far end.
    if (whiteboardServer().exists(board)) {
        for (int surfaceId : whiteboardServer().surfaces(board)) {
            whiteboard->adoptSurface(surfaceId);
        }
        whiteboard->m_activeSurfaceId = whiteboardServer().activeSurface(board);
    }
    return whiteboard;
}

std::shared_ptr<KXWhiteboard> KXWhiteboard::conferenceBoard(const QString& board, const QString& localUserName) {
    // The line break keeps the two parts apart: without it, user "ab" with board "c" and user "a"
    // with board "bc" would share the key "abc".
    const QString key = localUserName + QLatin1Char('\n') + board;
    if (auto open = openBoards().value(key).lock()) {
        return open;
    }
    auto whiteboard = create(board, localUserName);
    // Replaces an expired entry for the same key, if there is one.
    openBoards().insert(key, whiteboard);
    return whiteboard;
}

KXWhiteboard::KXWhiteboard(Token, QString board, QString localUserName,
                           std::shared_ptr<KXActiveParticipant> localParticipant)
    : m_board(std::move(board)), m_localUserName(std::move(localUserName)),
      m_localParticipant(std::move(localParticipant)) {}

KXWhiteboard::~KXWhiteboard() {
    // The listener is set only by the factory, so an object that never got that far has nothing to
    // take back.
    if (m_listener) {
        whiteboardServer().removeListener(m_board, m_listener.get());
    }
}

void KXWhiteboard::later(std::function<void(KXWhiteboard&)> work) {
    dispatchMain([weak = weak_from_this(), work = std::move(work)] {
        // The locked pointer holds the board until the work returns, even if the work releases the
        // last other reference.
        if (auto board = weak.lock()) {
            work(*board);
        }
    });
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

// Finds the surface or creates it, so each id has one object in the list. Removal relies on this,
// as it compares pointers and not ids.
KXWhiteboardSurfacePtr KXWhiteboard::adoptSurface(int surfaceId) {
    auto surface = surfaceWithId(surfaceId);
    if (!surface) {
        surface = std::make_shared<KXWhiteboardSurface>(surfaceId);
        m_surfaces.append(surface);
    }
    return surface;
}

// Null while the active id matches no listed surface, as on a new board before its first start.
KXWhiteboardSurfacePtr KXWhiteboard::getActiveSurface() const { return surfaceWithId(m_activeSurfaceId); }

void KXWhiteboard::startWithCompletionHandler(SurfaceCompletion completion) {
    if (auto error = whiteboardFailure(SimulatedCollaborationOperation::StartWhiteboard)) {
        later([error, completion = std::move(completion)](KXWhiteboard&) {
            if (completion) {
                completion(nullptr, QString(), error);
            }
        });
        return;
    }
    // State changes before the completion is queued, so a caller sees the board as started, with
    // its active surface, as soon as this call returns.
    m_started = true;
    const int surfaceId = whiteboardServer().open(m_board);
    auto surface = adoptSurface(surfaceId);
    m_activeSurfaceId = surfaceId;
    // The surface is captured directly, so the completion gets it even if a report removes it from
    // the list before this turn.
    dispatchMain([weak = weak_from_this(), surface, completion = std::move(completion)] {
        auto board = weak.lock();
        if (!board) {
            return;
        }
        // The requester is answered before the delegate, both in the same turn.
        if (completion) {
            completion(surface, board->m_localUserName, std::nullopt);
        }
        if (auto delegate = board->m_delegate.lock()) {
            delegate->whiteboardDidStartWithSurface(board.get(), surface, board->m_localUserName);
        }
    });
}

void KXWhiteboard::endWithCompletionHandler(Completion completion) {
    if (auto error = whiteboardFailure(SimulatedCollaborationOperation::EndWhiteboard)) {
        later([error, completion = std::move(completion)](KXWhiteboard&) {
            if (completion) {
                completion(error);
            }
        });
        return;
    }
    // Only the shared state ends: the surfaces and the active one stay listed, and a later start
    // adopts whatever surface the server then opens.
    m_started = false;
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
    // An empty reason means the server accepted the request, and only then is the new id used.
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
            // Looked up, not adopted: the surface is listed by the listener's report, so that
            // report has to run before this turn for the completion to get a surface and not null.
            // The delegate's success call comes from the same report, which is why none is made
            // here.
            completion(board->surfaceWithId(newId), board->m_localUserName, std::nullopt);
        }
    });
}

void KXWhiteboard::handleEvent(const SimulatedSharingEvent& event) {
    using Kind = SimulatedSharingEvent::Kind;
    // Copied because the queued work below outlives the event reference.
    const QString by = event.participant;
    switch (event.kind) {
    case Kind::WhiteboardStarted: {
        // Follows the same steps as a local start, but there is no completion and the delegate is
        // given the far participant's name.
        m_started = true;
        const int surfaceId = whiteboardServer().open(m_board);
        auto surface = adoptSurface(surfaceId);
        m_activeSurfaceId = surfaceId;
        later([surface, by](KXWhiteboard& board) {
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidStartWithSurface(&board, surface, by);
            }
        });
        return;
    }
    case Kind::WhiteboardEnded:
        m_started = false;
        later([](KXWhiteboard& board) {
            if (auto delegate = board.m_delegate.lock()) {
                delegate->whiteboardDidEnd(&board);
            }
        });
        return;
    case Kind::WhiteboardSurfaceAdded:
        // The server tells every open board of the conference, this one included.
        whiteboardServer().farEndAddsSurface(m_board, by);
        return;
    default:
        return;
    }
}
