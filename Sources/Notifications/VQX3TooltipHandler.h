#pragma once

#include "Sources/Toolkit/VQX3DeleteLater.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>

class QLabel;
class QWidget;
class ScheduledTimer;
class VQX3TooltipWindow;

// Shows a custom tooltip for a view after a delay, in a bubble (VQX3TooltipWindow)
// next to the view, until the next mouse press in the application. One tooltip at a
// time per handler: a new request replaces the pending one. Nothing but the timer is
// made before the delay has passed; the bubble is made when first needed and dropped
// whenever it closes (a closed bubble is kept, empty, for the next tooltip of any
// handler, so that not every tooltip makes a window). Timers go through Clock, so tests
// move time themselves.
class VQX3TooltipHandler : public VQX3TooltipPresenter {
public:
    inline static const QString ClassName = QStringLiteral("VQX3TooltipHandler");

    VQX3TooltipHandler();
    ~VQX3TooltipHandler() override;
    // Makes every control's tooltips come from handlers of this class.
    static void installAsToolkitPresenter();
    VQX3TooltipHandler(const VQX3TooltipHandler&) = delete;
    VQX3TooltipHandler& operator=(const VQX3TooltipHandler&) = delete;

    using VQX3TooltipPresenter::showTooltipForView;
    void showTooltipForView(QWidget* view, const QRectF& rect, const QString& message, double delay) override;
    void cancelCurrentTooltip() override;

    // 0 keeps the text on one line; any other width wraps it to that width.
    double tooltipMaxWidth() const override { return m_maxWidth; }
    void setTooltipMaxWidth(double width) override { m_maxWidth = width; }

    bool isTooltipPending() const;
    bool isTooltipShown() const override;
    // The text of the shown tooltip; empty while none is shown.
    QString shownMessage() const override;
    // The bubble while the handler holds one (none before the first tooltip and after a close).
    VQX3TooltipWindow* tooltipWindow() const;
    bool tooltipWindowLoaded() const { return m_window != nullptr; }
    void setTooltipWindow(VQX3TooltipWindow* window);
    // The text field of the bubble's content.
    QLabel* tooltipLabel() const;

private:
    class PopoverDelegate;
    VQX3TooltipWindow* loadedTooltipWindow();
    void show(QWidget* view, const QRectF& rect, const QString& message);

    std::shared_ptr<ScheduledTimer> m_timer;
    std::shared_ptr<int> m_alive;
    std::shared_ptr<PopoverDelegate> m_popoverDelegate;
    double m_maxWidth = 0;
    // The window and its label, held as widgets so that this header stays light. The
    // handler owns the window (it may drop it from inside the window's own closing);
    // the label is the window's.
    VQX3LaterDeletedPtr<QWidget> m_window;
    QPointer<QWidget> m_label;
};
