#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>

class QLabel;
class QWidget;
class ScheduledTimer;

// Shows a custom tooltip for a view after a delay, in a small window of its own next
// to the view. One tooltip at a time per handler: a new request replaces the pending
// one. Timers go through Clock, so tests move time themselves.
class VQX3TooltipHandler {
public:
    inline static const QString ClassName = QStringLiteral("VQX3TooltipHandler");
    inline static const double DefaultDelay = 0.5;

    VQX3TooltipHandler();
    ~VQX3TooltipHandler();
    VQX3TooltipHandler(const VQX3TooltipHandler&) = delete;
    VQX3TooltipHandler& operator=(const VQX3TooltipHandler&) = delete;

    // The whole bounds of the view, after 0.5 s.
    void showTooltipForView(QWidget* view, const QString& message);
    void showTooltipForView(QWidget* view, const QString& message, double delay);
    // The rectangle is in the view's coordinates; a null rectangle means its bounds.
    void showTooltipForView(QWidget* view, const QRectF& rect, const QString& message, double delay);
    // Stops a pending tooltip and closes a shown one; harmless when there is neither.
    void cancelCurrentTooltip();

    // 0 keeps the label at the width of its text.
    double tooltipMaxWidth() const { return m_maxWidth; }
    void setTooltipMaxWidth(double width) { m_maxWidth = width; }

    bool isTooltipPending() const;
    bool isTooltipShown() const;
    // The text of the shown tooltip; empty while none is shown.
    QString shownMessage() const;
    QWidget* tooltipWindow() const;

    // Where the tooltip window goes for a view rectangle (global, top-left origin)
    // and a tooltip size: centred below the rectangle, or above it when the screen
    // area has no room below.
    static QRectF tooltipFrame(const QRectF& anchor, const QSizeF& size, const QRectF& screenArea);

private:
    void show(QWidget* view, const QRectF& rect, const QString& message);
    std::shared_ptr<ScheduledTimer> m_timer;
    std::shared_ptr<int> m_alive;
    double m_maxWidth = 0;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_label;
};
