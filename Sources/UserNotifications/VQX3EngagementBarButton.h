#pragma once

#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QRectF>
#include <QImage>

#include <functional>

class QPainter;

// A round button of the engagement bar, drawn from its image name in theme colours: a
// hover view whose hover-begin and hover-end actions the bar sets (the contact buttons
// open their popover by hovering) and whose press action is its click (a completed
// press of the mouse, a screen reader's press, Space or Return).
class VQX3EngagementBarButton : public VQX3HoverView {
public:
    VQX3EngagementBarButton(const QString& imageBaseName, QWidget* parent = nullptr);

    QString imageBaseName() const { return m_imageBaseName; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The presence picture in the corner (the own presence); null for none.
    virtual void setPresenceStatusImage(const QImage& image);
    QImage presenceStatusImage() const { return m_status; }
    bool isDown() const { return m_down; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The state's suffix of a picture name: "-d" disabled, "-h" under the pointer or
    // pressed, "-n" otherwise.
    QString stateSuffix() const;
    // The bundle's picture of the state ("<name>-n", "-h", "-d"); null when it has none.
    QImage statePicture() const;
    // The round fill in the state's theme colour.
    void paintBackground(QPainter& painter, const QRectF& circle) const;
    // The picture in the rectangle, or, without one, the white glyph of the image name.
    void paintForeground(QPainter& painter, const QRectF& pictureRect) const;
    void paintForeground(QPainter& painter, const QRectF& pictureRect, const QRectF& glyphRect,
                         int glyphPixelSize) const;
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_imageBaseName;
    int m_tag = 0;
    bool m_down = false;
    QImage m_status;
};
