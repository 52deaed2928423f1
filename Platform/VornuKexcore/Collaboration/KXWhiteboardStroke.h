#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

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
