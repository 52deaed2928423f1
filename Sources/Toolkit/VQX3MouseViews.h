#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMouseEvent;

// Views that only change what the pointer does over an area. Delegates are held weakly.

class VQX3MouseClickHandlerView;
class VQX3MouseClickHandlerViewDelegate {
public:
    virtual ~VQX3MouseClickHandlerViewDelegate() = default;
    virtual void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView* view) = 0;
};

// Reports a press to its delegate; the press still goes on to the parent.
class VQX3MouseClickHandlerView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3MouseClickHandlerView(QWidget* parent = nullptr);
    void setMouseClickDelegate(std::weak_ptr<VQX3MouseClickHandlerViewDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<VQX3MouseClickHandlerViewDelegate> m_delegate;
};

class VQX3MouseEventConsumingView;
class VQX3MouseEventConsumingViewDelegate {
public:
    virtual ~VQX3MouseEventConsumingViewDelegate() = default;
    virtual void consumingViewDidHandleMouseDown(VQX3MouseEventConsumingView*, QMouseEvent*) {}
};

// Swallows every mouse event, shows the arrow cursor and tells its delegate of presses.
class VQX3MouseEventConsumingView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3MouseEventConsumingView(QWidget* parent = nullptr);
    void setEventConsumingDelegate(std::weak_ptr<VQX3MouseEventConsumingViewDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

protected:
    bool event(QEvent* event) override;

private:
    std::weak_ptr<VQX3MouseEventConsumingViewDelegate> m_delegate;
};

class VQX3DragableViewDelegate {
public:
    virtual ~VQX3DragableViewDelegate() = default;
    virtual void mouseDown(QMouseEvent* event) = 0;
    virtual void mouseUp(QMouseEvent* event) = 0;
};

// A drag handle: the up-down resize cursor while the pointer is over it; presses and
// releases go to the delegate, which follows the drag itself.
class VQX3DragableView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3DragableView(QWidget* parent = nullptr);
    void setDragableViewDelegate(std::weak_ptr<VQX3DragableViewDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::weak_ptr<VQX3DragableViewDelegate> m_delegate;
};

// Moves a window by a press and drag on one of its views: through the window manager
// where it can, else by following the pointer itself.
class VQX3WindowDragger {
public:
    // True when the press starts a move of the view's window.
    bool press(QWidget* view, QMouseEvent* event);
    bool move(QWidget* view, QMouseEvent* event);
    bool release();

private:
    QPoint m_grabbedAt;
    bool m_dragging = false;
};

// An image by which the window can be moved.
class VQX3DragableImageView : public QLabel {
    Q_OBJECT
public:
    explicit VQX3DragableImageView(QWidget* parent = nullptr);
    bool mouseDownCanMoveWindow() const { return true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VQX3WindowDragger m_dragger;
};

class VQX3ResizingViewDelegate {
public:
    virtual ~VQX3ResizingViewDelegate() = default;
    virtual void didResize(double windowX) = 0;
    virtual void mouseDidUp() = 0;
};

// A left-right resize handle: drags within 180 … 270 (window x) are reported.
class VQX3ResizingView : public QWidget {
    Q_OBJECT
public:
    inline static const double MinimumX = 180;
    inline static const double MaximumX = 270;
    explicit VQX3ResizingView(QWidget* parent = nullptr);
    void setViewDelegate(std::weak_ptr<VQX3ResizingViewDelegate> delegate) { m_delegate = std::move(delegate); }
    static bool reportsPosition(double windowX) { return windowX >= MinimumX && windowX <= MaximumX; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<VQX3ResizingViewDelegate> m_delegate;
};

// A view whose pointer handling (its own and its subviews') can be switched off.
class VQX3View : public QWidget {
    Q_OBJECT
public:
    explicit VQX3View(QWidget* parent = nullptr);
    bool userInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled);

protected:
    void childEvent(QChildEvent* event) override;

private:
    void applyTransparency(QWidget* widget);
    bool m_userInteractionEnabled = true;
};
