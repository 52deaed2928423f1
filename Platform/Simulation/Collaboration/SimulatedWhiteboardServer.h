#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

// One drawing on a whiteboard surface as the server keeps it: the tool it was drawn
// with (the canvas's tool numbers), its colour (ARGB), its points in canvas
// coordinates and, for the text tools, its text.
struct SimulatedWhiteboardStroke {
    qint64 strokeId = 0;
    int tool = 2;
    quint32 color = 0xff000000u;
    QList<QPointF> points;
    QString text;
    QString author;
};

// What the server tells a client that has a whiteboard open. Calls come inside the
// control or client call that caused them; the SDK stand-in defers them.
class SimulatedWhiteboardListener {
public:
    virtual ~SimulatedWhiteboardListener() = default;
    // Board, surface and the participant who acted.
    virtual void surfaceAdded(const QString&, int, const QString&) {}
    virtual void surfaceRemoved(const QString&, int, const QString&) {}
    virtual void activeSurfaceChanged(const QString&, int, const QString&) {}
    virtual void strokeAdded(const QString&, int, const SimulatedWhiteboardStroke&) {}
    virtual void strokeRemoved(const QString&, int, qint64) {}
    virtual void surfaceCleared(const QString&, int) {}
};

// The deployment's whiteboards, one per conference (named by the caller): their
// surfaces with the drawings of every participant, and the control API that tests and
// the demo use to make the far end draw and to refuse the next requests.
class SimulatedWhiteboardServer {
public:
    enum class Request { Stroke, Clear, AddSurface, RemoveStroke };

    // Opens the board (made with one surface on first use); the active surface's id.
    int open(const QString& board);
    bool exists(const QString& board) const { return m_boards.contains(board); }
    QList<int> surfaces(const QString& board) const;
    int activeSurface(const QString& board) const;
    QList<SimulatedWhiteboardStroke> strokes(const QString& board, int surfaceId) const;

    void addListener(const QString& board, const std::shared_ptr<SimulatedWhiteboardListener>& listener);
    void removeListener(const QString& board, const SimulatedWhiteboardListener* listener);

    // Client requests. Each answers an error text when refused (empty on success); a
    // refused request changes nothing. Every listener of the board hears a success,
    // the requester's own included.
    QString addStroke(const QString& board, int surfaceId, SimulatedWhiteboardStroke& stroke);
    QString removeStroke(const QString& board, int surfaceId, qint64 strokeId);
    QString clear(const QString& board, int surfaceId);
    // The new surface becomes the active one.
    QString addSurface(const QString& board, const QString& by, int* newSurfaceId = nullptr);

    // --- Control API ---------------------------------------------------------------
    // A far-end participant draws on a surface (0: the board's active one); the
    // stroke's id.
    qint64 farEndDraws(const QString& board, SimulatedWhiteboardStroke stroke, int surfaceId = 0);
    int farEndAddsSurface(const QString& board, const QString& by);
    void farEndRemovesSurface(const QString& board, int surfaceId, const QString& by);
    void farEndActivatesSurface(const QString& board, int surfaceId, const QString& by);
    // The next count requests of that kind are refused with the text.
    void refuseNext(Request request, int count, const QString& reason = QStringLiteral("Refused"));

private:
    struct Surface {
        int surfaceId = 0;
        QList<SimulatedWhiteboardStroke> strokes;
    };
    struct Board {
        QList<Surface> surfaces;
        int activeSurface = 0;
        std::vector<std::weak_ptr<SimulatedWhiteboardListener>> listeners;
    };
    Surface* surface(const QString& board, int surfaceId);
    std::vector<std::shared_ptr<SimulatedWhiteboardListener>> listenersOf(const QString& board) const;
    QString refusal(Request request);
    int makeSurface(Board& board);

    QHash<QString, Board> m_boards;
    QHash<int, std::pair<int, QString>> m_refusals;
    qint64 m_nextStrokeId = 1;
    int m_nextSurfaceId = 1;
};
