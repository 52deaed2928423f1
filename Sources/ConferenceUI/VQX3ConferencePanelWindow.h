#pragma once

#include <QPoint>
#include <QWidget>

class QToolButton;

// The floating windows of a conference call's small panels (far-end camera, dial-in
// information): no title bar, only a close button at the top left, "VQX3NavyBlack"
// with corners rounded by the given radius, moved by dragging the background.
class VQX3ConferencePanelWindow : public QWidget {
    Q_OBJECT
public:
    VQX3ConferencePanelWindow(double cornerRadius, const QString& closeButtonName);

    QToolButton* closeButton() const { return m_closeButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double m_cornerRadius;
    QToolButton* m_closeButton = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
