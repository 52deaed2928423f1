#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

// One drawing of a whiteboard surface: the tool it was drawn with (the canvas's tool
// numbers), its colour, its points in canvas coordinates and, for text, its text.
struct KXWhiteboardStroke {
    qint64 strokeId = 0;
    unsigned tool = 2;
    QColor color = Qt::black;
    QList<QPointF> points;
    QString text;
    QString author;
};

// One page of a whiteboard with the drawings of every participant, as the server last
// reported them. Opaque to the application: it hands surfaces to the canvas.
class KXWhiteboardSurface {
public:
    KXWhiteboardSurface(QString board, int surfaceId) : m_board(std::move(board)), m_surfaceId(surfaceId) {}

    QString board() const { return m_board; }
    int surfaceId() const { return m_surfaceId; }
    const QList<KXWhiteboardStroke>& strokes() const { return m_strokes; }

private:
    friend class KXWhiteboard;
    QString m_board;
    int m_surfaceId = 0;
    QList<KXWhiteboardStroke> m_strokes;
};

using KXWhiteboardSurfacePtr = std::shared_ptr<KXWhiteboardSurface>;
