#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// An indeterminate progress indicator of the spinning style: twelve spokes around a
// centre, the leading one solid and the others fading behind it. It turns between
// startAnimation and stopAnimation and is not displayed while stopped.
class VQX3ProgressIndicator : public QWidget {
public:
    explicit VQX3ProgressIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    // The spoke that is solid now, 0 to 11.
    int step() const { return m_step; }
    void setColor(const QColor& color);

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_step = 0;
};
