#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What a control asks of whoever shows its custom tooltips: show a message for the
// control after a delay, and take it away again. The controls make one presenter
// each through make(); the alerts layer installs the factory of its tooltip bubbles
// at start-up. Without a factory, make() gives a presenter that shows nothing.
class VQX3TooltipPresenter {
public:
    inline static const double DefaultDelay = 0.5;

    virtual ~VQX3TooltipPresenter() = default;

    void showTooltipForView(QWidget* view, const QString& message) {
        showTooltipForView(view, QRectF(), message, DefaultDelay);
    }
    void showTooltipForView(QWidget* view, const QString& message, double delay) {
        showTooltipForView(view, QRectF(), message, delay);
    }
    // The rectangle is in the view's coordinates; a null rectangle means its bounds.
    virtual void showTooltipForView(QWidget* view, const QRectF& rect, const QString& message, double delay) = 0;
    // Stops a pending tooltip and closes a shown one; harmless when there is neither.
    virtual void cancelCurrentTooltip() = 0;
    // 0 keeps the text on one line; any other width wraps it to that width.
    virtual double tooltipMaxWidth() const = 0;
    virtual void setTooltipMaxWidth(double width) = 0;
    virtual bool isTooltipShown() const = 0;
    // The text of the shown tooltip; empty while none is shown.
    virtual QString shownMessage() const = 0;

    using Factory = std::function<std::shared_ptr<VQX3TooltipPresenter>()>;
    static void setFactory(Factory factory);
    static std::shared_ptr<VQX3TooltipPresenter> make();
};
