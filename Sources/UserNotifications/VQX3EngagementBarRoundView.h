#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

// The rounded backing of an edge window. Attached to an edge, it reaches past the
// window's side on that edge, so that only the corners facing away from the screen's
// edge are round; at no edge it fills the window. With the clear colour it draws nothing.
class VQX3EngagementBarRoundView : public QWidget {
public:
    static constexpr int CornerRadius = 30;

    explicit VQX3EngagementBarRoundView(QWidget* window);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // Takes the edge (0 bottom, 1 top, 2 left, 3 right; any other fills the window).
    void setViewType(int edge);
    int viewType() const { return m_viewType; }
    // Back to the window's own bounds, then the edge's side let go.
    void resetConstraints();
    // The view's frame in a window of this size attached to the edge.
    static QRect frameForViewType(int edge, const QSize& windowSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void drawRound(QPainter& painter, const QRectF& area, double radius);

private:
    QColor m_backgroundColor = Qt::transparent;
    int m_viewType = -1;
};

// The space window's backing: a round outline in the space border colour, 4 wide,
// previewing where a dragged bar lands.
class VQX3EngagementBarSpaceRoundView : public VQX3EngagementBarRoundView {
public:
    explicit VQX3EngagementBarSpaceRoundView(QWidget* window);
    QColor borderColor() const { return m_borderColor; }

protected:
    void drawRound(QPainter& painter, const QRectF& area, double radius) override;

private:
    QColor m_borderColor;
};
