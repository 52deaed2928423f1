#pragma once

#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QPointF>

// The collapsed self-view ("SELF"): a press that moves less than 5 clicks it, a longer
// one drags the self-view instead.
class VQX3PIPBadgeButton : public VQX3HoverButton {
    Q_OBJECT
public:
    explicit VQX3PIPBadgeButton(QWidget* parent = nullptr);
    QPointF mouseDownLocation() const { return m_mouseDownLocation; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF m_mouseDownLocation;
};
