#include "SimulatedWhiteboardServer.h"

#include <algorithm>

int SimulatedWhiteboardServer::makeSurface(Board& board) {
    Surface surface;
    surface.surfaceId = m_nextSurfaceId++;
    board.surfaces.append(surface);
    board.activeSurface = surface.surfaceId;
    return surface.surfaceId;
}

int SimulatedWhiteboardServer::open(const QString& board) {
    auto& state = m_boards[board];
    if (state.surfaces.isEmpty()) {
        makeSurface(state);
    }
    return state.activeSurface;
}

QList<int> SimulatedWhiteboardServer::surfaces(const QString& board) const {
    QList<int> ids;
    for (const auto& surface : m_boards.value(board).surfaces) {
        ids.append(surface.surfaceId);
    }
    return ids;
}

int SimulatedWhiteboardServer::activeSurface(const QString& board) const { return m_boards.value(board).activeSurface; }

QList<SimulatedWhiteboardStroke> SimulatedWhiteboardServer::strokes(const QString& board, int surfaceId) const {
    for (const auto& surface : m_boards.value(board).surfaces) {
        if (surface.surfaceId == surfaceId) {
            return surface.strokes;
        }
    }
    return {};
}

void SimulatedWhiteboardServer::addListener(const QString& board,
                                            const std::shared_ptr<SimulatedWhiteboardListener>& listener) {
    m_boards[board].listeners.push_back(listener);
}

void SimulatedWhiteboardServer::removeListener(const QString& board, const SimulatedWhiteboardListener* listener) {
    auto it = m_boards.find(board);
    if (it == m_boards.end()) {
        return;
    }
    std::erase_if(it->listeners, [listener](const std::weak_ptr<SimulatedWhiteboardListener>& entry) {
        const auto locked = entry.lock();
        return !locked || locked.get() == listener;
    });
}

std::vector<std::shared_ptr<SimulatedWhiteboardListener>>
SimulatedWhiteboardServer::listenersOf(const QString& board) const {
    std::vector<std::shared_ptr<SimulatedWhiteboardListener>> result;
    for (const auto& entry : m_boards.value(board).listeners) {
        if (auto listener = entry.lock()) {
            result.push_back(std::move(listener));
        }
    }
    return result;
}

SimulatedWhiteboardServer::Surface* SimulatedWhiteboardServer::surface(const QString& board, int surfaceId) {
    // Clients number the surfaces they show; a drawing on a surface the server has not
    // seen yet makes it.
    auto& state = m_boards[board];
    for (auto& surface : state.surfaces) {
        if (surface.surfaceId == surfaceId) {
            return &surface;
        }
    }
    if (surfaceId <= 0) {
        return nullptr;
    }
    Surface made;
    made.surfaceId = surfaceId;
    state.surfaces.append(made);
    m_nextSurfaceId = std::max(m_nextSurfaceId, surfaceId + 1);
    if (state.activeSurface == 0) {
        state.activeSurface = surfaceId;
    }
    return &state.surfaces.last();
}

QString SimulatedWhiteboardServer::refusal(Request request) {
    auto it = m_refusals.find(static_cast<int>(request));
    if (it == m_refusals.end() || it->first <= 0) {
        return {};
    }
    --it->first;
    return it->second;
}

QString SimulatedWhiteboardServer::addStroke(const QString& board, int surfaceId, SimulatedWhiteboardStroke& stroke) {
    Surface* target = surface(board, surfaceId);
    if (!target) {
        return QStringLiteral("No such surface");
    }
    if (QString refused = refusal(Request::Stroke); !refused.isEmpty()) {
        return refused;
    }
    stroke.strokeId = m_nextStrokeId++;
    target->strokes.append(stroke);
    const auto stored = stroke;
    for (const auto& listener : listenersOf(board)) {
        listener->strokeAdded(board, surfaceId, stored);
    }
    return {};
}

QString SimulatedWhiteboardServer::removeStroke(const QString& board, int surfaceId, qint64 strokeId) {
    Surface* target = surface(board, surfaceId);
    if (!target) {
        return QStringLiteral("No such surface");
    }
    if (QString refused = refusal(Request::RemoveStroke); !refused.isEmpty()) {
        return refused;
    }
    const auto removed = target->strokes.removeIf(
        [strokeId](const SimulatedWhiteboardStroke& stroke) { return stroke.strokeId == strokeId; });
    if (removed == 0) {
        return QStringLiteral("No such drawing");
    }
    for (const auto& listener : listenersOf(board)) {
        listener->strokeRemoved(board, surfaceId, strokeId);
    }
    return {};
}

QString SimulatedWhiteboardServer::clear(const QString& board, int surfaceId) {
    Surface* target = surface(board, surfaceId);
    if (!target) {
        return QStringLiteral("No such surface");
    }
    if (QString refused = refusal(Request::Clear); !refused.isEmpty()) {
        return refused;
    }
    target->strokes.clear();
    for (const auto& listener : listenersOf(board)) {
        listener->surfaceCleared(board, surfaceId);
    }
    return {};
}

QString SimulatedWhiteboardServer::addSurface(const QString& board, const QString& by, int* newSurfaceId) {
    if (QString refused = refusal(Request::AddSurface); !refused.isEmpty()) {
        return refused;
    }
    const int id = makeSurface(m_boards[board]);
    if (newSurfaceId) {
        *newSurfaceId = id;
    }
    for (const auto& listener : listenersOf(board)) {
        listener->surfaceAdded(board, id, by);
    }
    return {};
}

qint64 SimulatedWhiteboardServer::farEndDraws(const QString& board, SimulatedWhiteboardStroke stroke, int surfaceId) {
    if (surfaceId <= 0) {
        surfaceId = open(board);
    }
    Surface* target = surface(board, surfaceId);
    stroke.strokeId = m_nextStrokeId++;
    target->strokes.append(stroke);
    for (const auto& listener : listenersOf(board)) {
        listener->strokeAdded(board, surfaceId, stroke);
    }
    return stroke.strokeId;
}

int SimulatedWhiteboardServer::farEndAddsSurface(const QString& board, const QString& by) {
    open(board);
    const int id = makeSurface(m_boards[board]);
    for (const auto& listener : listenersOf(board)) {
        listener->surfaceAdded(board, id, by);
    }
    return id;
}

void SimulatedWhiteboardServer::farEndRemovesSurface(const QString& board, int surfaceId, const QString& by) {
    auto it = m_boards.find(board);
    if (it == m_boards.end()) {
        return;
    }
    const auto removed =
        it->surfaces.removeIf([surfaceId](const Surface& surface) { return surface.surfaceId == surfaceId; });
    if (removed == 0) {
        return;
    }
    if (it->activeSurface == surfaceId) {
        it->activeSurface = it->surfaces.isEmpty() ? 0 : it->surfaces.last().surfaceId;
    }
    for (const auto& listener : listenersOf(board)) {
        listener->surfaceRemoved(board, surfaceId, by);
    }
}

void SimulatedWhiteboardServer::farEndActivatesSurface(const QString& board, int surfaceId, const QString& by) {
    if (!surface(board, surfaceId)) {
        return;
    }
    m_boards[board].activeSurface = surfaceId;
    for (const auto& listener : listenersOf(board)) {
        listener->activeSurfaceChanged(board, surfaceId, by);
    }
}

void SimulatedWhiteboardServer::refuseNext(Request request, int count, const QString& reason) {
    m_refusals[static_cast<int>(request)] = {count, reason};
}
