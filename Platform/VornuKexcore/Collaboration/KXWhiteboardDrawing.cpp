/*
 * Keeps a local copy of one board's drawings, one list for each surface, and passes the local
 * user's requests on to the server. Adding, removing and clearing never touch the local copy: the
 * server's change calls come in through Listener, which queues a reload on the main thread, and
 * reload replaces the surface's list and then tells the change listeners. Completions travel a
 * separate path through answerLater. An object must come from create, which registers the listener
 * and loads the surfaces.
 */
#include "KXWhiteboardDrawing.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedWhiteboardServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"

namespace {

SimulatedWhiteboardServer& drawingServer() { return SimulatedDeployment::shared().store<SimulatedWhiteboardServer>(); }

// The colour travels as one 32-bit value with 8 bits a channel, alpha included. The author copied
// here is replaced in addStroke before the drawing is sent.
SimulatedWhiteboardStroke toDrawingServer(const KXWhiteboardStroke& stroke) {
    SimulatedWhiteboardStroke result;
    result.strokeId = stroke.strokeId;
    result.tool = static_cast<int>(stroke.tool);
    result.color = stroke.color.rgba();
    result.points = stroke.points;
    result.text = stroke.text;
    result.author = stroke.author;
    return result;
}

KXWhiteboardStroke fromDrawingServer(const SimulatedWhiteboardStroke& stroke) {
    KXWhiteboardStroke result;
    result.strokeId = stroke.strokeId;
    result.tool = static_cast<unsigned>(stroke.tool);
    // fromRgba keeps the alpha; constructing a QColor directly from the number would make every
    // colour opaque.
    result.color = QColor::fromRgba(stroke.color);
    result.points = stroke.points;
    result.text = stroke.text;
    result.author = stroke.author;
    return result;
}

} // namespace

// Hears the server and brings the surface's drawings up to date later on the main
// thread, while the drawing state still exists.
class KXWhiteboardDrawing::Listener : public SimulatedWhiteboardListener {
public:
    // The drawing owns this listener, so a strong pointer back would form a cycle and the
    // destructor that unregisters it would never run.
    explicit Listener(std::weak_ptr<KXWhiteboardDrawing> owner) : m_owner(std::move(owner)) {}
    // The changed drawing itself is ignored: an event only says which surface to read again in
    // full.
    void strokeAdded(const QString&, int surfaceId, const SimulatedWhiteboardStroke&) override { later(surfaceId); }
    void strokeRemoved(const QString&, int surfaceId, qint64) override { later(surfaceId); }
    void surfaceCleared(const QString&, int surfaceId) override { later(surfaceId); }

private:
    void later(int surfaceId) {
        // Captures a copy of the weak pointer and not this, because the listener may be gone
        // before the queued call runs.
        dispatchMain([owner = m_owner, surfaceId] {
            if (auto drawing = owner.lock()) {
                drawing->reload(surfaceId);
            }
        });
    }
    std::weak_ptr<KXWhiteboardDrawing> m_owner;
};

std::shared_ptr<KXWhiteboardDrawing>
KXWhiteboardDrawing::create(const QString& board, const QString& localUserName,
                            std::shared_ptr<KXActiveParticipant> localParticipant) {
    auto drawing = std::make_shared<KXWhiteboardDrawing>(Token{}, board, localUserName, std::move(localParticipant));
    // The listener needs a weak pointer to the finished object, which a constructor cannot give,
    // hence the separate step here.
    drawing->m_listener = std::make_shared<Listener>(drawing);
    drawingServer().addListener(board, drawing->m_listener);
    // Loaded before returning, so strokes() already answers from the server's state and the caller
    // need not wait for a first change.
    for (int surfaceId : drawingServer().surfaces(board)) {
        drawing->reload(surfaceId);
    }
    return drawing;
}

KXWhiteboardDrawing::KXWhiteboardDrawing(Token, QString board, QString localUserName,
                                         std::shared_ptr<KXActiveParticipant> localParticipant)
    : m_board(std::move(board)), m_localUserName(std::move(localUserName)),
      m_localParticipant(std::move(localParticipant)) {}

KXWhiteboardDrawing::~KXWhiteboardDrawing() {
    // Reloads still queued at this point do nothing, since their weak pointer has expired.
    if (m_listener) {
        drawingServer().removeListener(m_board, m_listener.get());
    }
}

void KXWhiteboardDrawing::reload(int surfaceId) {
    QList<KXWhiteboardStroke> strokes;
    for (const auto& stroke : drawingServer().strokes(m_board, surfaceId)) {
        strokes.append(fromDrawingServer(stroke));
    }
    // Stored before the listeners are called, so that strokes() gives them the new list.
    m_strokes.insert(surfaceId, strokes);
    std::erase_if(m_changeListeners, [](const auto& entry) { return entry.expired(); });
    // A listener may add another one while it runs, which could reallocate the vector, so the loop
    // walks a copy.
    const auto listeners = m_changeListeners;
    for (const auto& entry : listeners) {
        if (auto listener = entry.lock()) {
            (*listener)(surfaceId);
        }
    }
}

// Only a weak pointer is kept, so a caller that drops the token at once is never called. Entries
// whose token is gone are swept out at the next reload.
std::shared_ptr<void> KXWhiteboardDrawing::addChangeListener(ChangeListener listener) {
    auto held = std::make_shared<ChangeListener>(std::move(listener));
    m_changeListeners.push_back(held);
    return held;
}

bool KXWhiteboardDrawing::localParticipantMayClear() const {
    return m_localParticipant &&
           (m_localParticipant->isLecturer() || m_localParticipant->isModerator() || m_localParticipant->isPresenter());
}

// An empty reason means success, and the code is then unused; any other reason becomes an Error
// with that code. If the drawing is destroyed before the queued call runs, the completion is
// dropped without being called.
void KXWhiteboardDrawing::answerLater(const QString& reason, int code, Completion completion) {
    if (!completion) {
        return;
    }
    dispatchMain([weak = weak_from_this(), reason, code, completion = std::move(completion)] {
        if (weak.expired()) {
            return;
        }
        if (reason.isEmpty()) {
            completion(std::nullopt);
        } else {
            completion(Error(ErrorDomain, code, reason));
        }
    });
}

void KXWhiteboardDrawing::addStroke(int surfaceId, const KXWhiteboardStroke& stroke, Completion completion) {
    auto stored = toDrawingServer(stroke);
    stored.author = m_localUserName;
    answerLater(drawingServer().addStroke(m_board, surfaceId, stored), RequestRefusedCode, std::move(completion));
}

void KXWhiteboardDrawing::removeStroke(int surfaceId, qint64 strokeId, Completion completion) {
    answerLater(drawingServer().removeStroke(m_board, surfaceId, strokeId), RequestRefusedCode, std::move(completion));
}

void KXWhiteboardDrawing::clearSurface(int surfaceId, Completion completion) {
    // The role is checked before the server is asked, so a refusal here carries NotPermittedCode
    // (2), while one from the server carries RequestRefusedCode (1).
    if (!localParticipantMayClear()) {
        answerLater(QStringLiteral("Only a lecturer, moderator or presenter may erase all drawings"), NotPermittedCode,
                    std::move(completion));
        return;
    }
    answerLater(drawingServer().clear(m_board, surfaceId), RequestRefusedCode, std::move(completion));
}
