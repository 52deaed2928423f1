#pragma once

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3TooltipPresenter;

namespace VQX3HoverPointer {
// Where the pointer is, in global coordinates. Asking the window system is a round trip
// to it: one reading serves every hover control that moves or changes size under the
// pointer (a layout pass, every frame of an animation) until the pointer moves, enters
// or leaves one of the program's windows, or a button or a drag moves it.
QPoint globalPosition();
} // namespace VQX3HoverPointer

// The pointer tracking the hover widgets share, over any widget class. The enter and
// leave events end in handleMouseEntered and handleMouseExited (which code may also
// run itself), hover() follows them, and a widget adds its own look and reports in
// hoverDidBegin and hoverDidEnd. A leave after the hover has already ended reports
// nothing again.
template <typename Base>
class VQX3HoverTracking : public Base {
public:
    using Base::Base;

    bool hover() const { return m_hover; }
    void handleMouseEntered() {
        m_hover = true;
        hoverDidBegin();
    }
    void handleMouseExited() {
        m_hover = false;
        hoverDidEnd();
    }
    // Brings the hover state in line with where the pointer is now.
    void updateTrackingAreas() {
        const bool inside = this->rect().contains(this->mapFromGlobal(VQX3HoverPointer::globalPosition()));
        if (inside && !m_hover) {
            handleMouseEntered();
        } else if (!inside && m_hover) {
            handleMouseExited();
        }
    }

protected:
    virtual void hoverDidBegin() {}
    virtual void hoverDidEnd() {}
    // Sets the state alone, without the widget's hover work (a hover that ends quietly).
    void setHoverState(bool hover) { m_hover = hover; }

    // A control that moves or changes size under the pointer (a list scrolled, a bar
    // laid out again) refreshes its hover as its tracking area would.
    bool event(QEvent* event) override {
        const bool handled = Base::event(event);
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && this->isVisible() &&
            this->window()->underMouse()) {
            updateTrackingAreas();
        }
        return handled;
    }
    void enterEvent(QEnterEvent* event) override {
        Base::enterEvent(event);
        handleMouseEntered();
    }
    void leaveEvent(QEvent* event) override {
        Base::leaveEvent(event);
        if (m_hover) {
            handleMouseExited();
        }
    }

private:
    bool m_hover = false;
};

// The delayed custom tooltip of a hover widget: shown for the widget when the pointer
// arrives and taken away when it leaves, and when the tooltip itself goes with its
// widget. Its text is the fixed text, or else what the message block gives; with a
// condition block the block must agree, without one the tooltip shows unless the
// widget chose otherwise.
class VQX3HoverTooltip {
public:
    using MessageBlock = std::function<QString()>;
    using ConditionBlock = std::function<bool()>;

    // A presenter from VQX3TooltipPresenter::make().
    VQX3HoverTooltip();
    ~VQX3HoverTooltip();
    VQX3HoverTooltip(const VQX3HoverTooltip&) = delete;
    VQX3HoverTooltip& operator=(const VQX3HoverTooltip&) = delete;

    const std::shared_ptr<VQX3TooltipPresenter>& presenter() const { return m_presenter; }
    void setPresenter(std::shared_ptr<VQX3TooltipPresenter> presenter) { m_presenter = std::move(presenter); }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    MessageBlock messageBlock() const { return m_messageBlock; }
    void setMessageBlock(MessageBlock block) { m_messageBlock = std::move(block); }
    ConditionBlock conditionBlock() const { return m_conditionBlock; }
    void setConditionBlock(ConditionBlock block) { m_conditionBlock = std::move(block); }
    void setShowsWithoutCondition(bool shows) { m_showsWithoutCondition = shows; }

    // The text to show now; empty when there is none or the condition says no.
    QString message() const;
    // Shows the message for the view after the presenter's usual delay; nothing
    // without a message.
    void showFor(QWidget* view) const;
    void cancel() const;

private:
    std::shared_ptr<VQX3TooltipPresenter> m_presenter;
    QString m_text;
    MessageBlock m_messageBlock;
    ConditionBlock m_conditionBlock;
    bool m_showsWithoutCondition = true;
};
