#pragma once

#include <QColor>

// What the whiteboard's tools palette reports: the tool chosen (each variant its own
// operation), clearing, the colour, and that it was dragged.
class VQX3WhiteboardToolsDelegate {
public:
    virtual ~VQX3WhiteboardToolsDelegate() = default;
    virtual void moveClicked() = 0;
    virtual void eraserClicked() = 0;
    virtual void pencilClicked() = 0;
    virtual void markerClicked() = 0;
    virtual void lineClicked() = 0;
    virtual void lineMediumClicked() = 0;
    virtual void lineBigClicked() = 0;
    virtual void squareClicked() = 0;
    virtual void squareFilledClicked() = 0;
    virtual void circleClicked() = 0;
    virtual void circleFilledClicked() = 0;
    virtual void arrowClicked() = 0;
    virtual void textClicked() = 0;
    virtual void textMediumClicked() = 0;
    virtual void textBigClicked() = 0;
    virtual void moveAreaClicked() = 0;
    virtual void clearWhiteboard() = 0;
    virtual void colorChanged(const QColor& color) = 0;
    virtual void shouldRefreshCursorRect() = 0;
    virtual void toolsViewDidDrag() = 0;
};
