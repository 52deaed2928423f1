#pragma once

#include "Sources/Video/VQX3VideoButtons.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class VQX3VideoComponentDelegate;

// The transparent layer of component-level buttons over a video component (detach,
// swap, layout and the network quality). It takes the pointer only where its buttons
// are; the component tells it of pointer movement so it can show itself.
class VQX3VideoComponentOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3VideoComponentOverlayView(VQX3VideoComponentDelegate* delegate, QObject* delegateGuard,
                                           QWidget* parent = nullptr);

    // The part whose bottom edge the component's top-edge controls stay under.
    virtual QWidget* topEdgeView() const = 0;
    virtual QLabel* indicatorView() const = 0;
    virtual void setLayoutButtonEnabled(bool enabled) = 0;
    virtual void setSwapButtonEnabled(bool enabled) = 0;
    virtual void setDetachButtonEnabled(bool enabled) = 0;
    virtual void setDetachButtonState(bool detached) = 0;
    virtual void showButtons() = 0;
    // The pointer moved over the component.
    virtual void pointerMoved() = 0;

protected:
    VQX3VideoComponentDelegate* delegate() const { return m_guard ? m_delegate : nullptr; }
    // Tells the delegate of the button's clicks; `before` runs first on every click.
    void reportClicks(QAbstractButton* button, VQX3VideoButtons::DelegateAction action,
                      std::function<void()> before = {}) {
        VQX3VideoButtons::reportClicks(button, m_delegate, m_guard, action, std::move(before));
    }
    // The pointer is taken only over the visible controls.
    void updateMask();
    void resizeEvent(QResizeEvent* event) override;

private:
    VQX3VideoComponentDelegate* m_delegate;
    QPointer<QObject> m_guard;
};
