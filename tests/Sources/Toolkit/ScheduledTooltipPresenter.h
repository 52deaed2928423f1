#pragma once

#include "Platform/Foundation/Clock.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"

#include <QPointer>
#include <QWidget>

// A tooltip presenter for the controls' tests: it keeps the message it would show
// once the delay has passed on the test's clock, and only while the view still
// exists, without drawing a bubble.
class ScheduledTooltipPresenter final : public VQX3TooltipPresenter {
public:
    static void install() {
        VQX3TooltipPresenter::setFactory([] { return std::make_shared<ScheduledTooltipPresenter>(); });
    }

    void showTooltipForView(QWidget* view, const QRectF&, const QString& message, double delay) override {
        cancelCurrentTooltip();
        QPointer<QWidget> target = view;
        m_timer = Clock::current().schedule(delay, false, [this, target, message] {
            if (target) {
                m_shown = message;
            }
        });
    }
    void cancelCurrentTooltip() override {
        if (m_timer) {
            m_timer->cancel();
            m_timer.reset();
        }
        m_shown.clear();
    }
    double tooltipMaxWidth() const override { return m_maxWidth; }
    void setTooltipMaxWidth(double width) override { m_maxWidth = width; }
    bool isTooltipShown() const override { return !m_shown.isEmpty(); }
    QString shownMessage() const override { return m_shown; }

private:
    std::shared_ptr<ScheduledTimer> m_timer;
    QString m_shown;
    double m_maxWidth = 0;
};
