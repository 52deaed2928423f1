#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <memory>

class QWidget;
class VQX3DetachableViewController;

// The host window's controller: told before and after a component leaves it, and asked
// to take the component's view back into its layout.
class VQX3DetachableViewControllerDelegate {
public:
    virtual ~VQX3DetachableViewControllerDelegate() = default;
    virtual void attachComponentViewController(VQX3DetachableViewController* component, bool inFullscreenMode) = 0;
    virtual void willDetachComponentViewController(VQX3DetachableViewController* component) { (void)component; }
    virtual void didDetachComponentViewController(VQX3DetachableViewController* component) { (void)component; }
};

// The host that trades two components' places; the components' swap controls call it.
class VQX3SwapComponentsDelegate {
public:
    virtual ~VQX3SwapComponentsDelegate() = default;
    virtual void swapComponents() = 0;
};

// A component whose view can leave its host window for a window of its own and come
// back. The view itself moves, so whatever it shows (its state, its children) goes
// along unchanged.
class VQX3DetachableViewController : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQX3DetachableViewController");
    inline static const QString DetachedWindowObjectName =
        QStringLiteral("VQX3AutomationDetachedComponentWindowIdentifier");

    explicit VQX3DetachableViewController(QWidget* view = nullptr);
    ~VQX3DetachableViewController() override;

    QWidget* view() const { return m_view; }
    void setView(QWidget* view) { m_view = view; }

    // The component's own window, made on first use and reused for every detach.
    QWidget* detachedWindow();
    void setDetachedWindow(QWidget* window);
    // Nothing while detaching is not allowed.
    void detach();
    void attach();
    // This component (in the host) leaves, the other one (detached) comes back.
    void swapWith(VQX3DetachableViewController* other);
    void setupDetachedWindow();
    void setDetachedContent();
    // Closes the detached window while detached; nothing otherwise.
    void close();
    // The view showing the meeting's branding, laid out by the host; none here.
    virtual QWidget* brandingView() const { return nullptr; }

    bool isDetached() const { return m_detached; }
    virtual void setDetached(bool detached) { m_detached = detached; }
    bool canDetach() const { return m_canDetach; }
    virtual void setCanDetach(bool canDetach) { m_canDetach = canDetach; }
    std::shared_ptr<VQX3DetachableViewControllerDelegate> detachDelegate() const { return m_detachDelegate.lock(); }
    void setDetachDelegate(std::weak_ptr<VQX3DetachableViewControllerDelegate> delegate) {
        m_detachDelegate = std::move(delegate);
    }
    std::shared_ptr<VQX3SwapComponentsDelegate> swapDelegate() const { return m_swapDelegate.lock(); }
    void setSwapDelegate(std::weak_ptr<VQX3SwapComponentsDelegate> delegate) { m_swapDelegate = std::move(delegate); }
    QSizeF detachedContentSize() const { return m_detachedContentSize; }
    void setDetachedContentSize(const QSizeF& size) { m_detachedContentSize = size; }

private:
    static void toggleFullScreen(QWidget* window);

    bool m_detached = false;
    bool m_canDetach = true;
    std::weak_ptr<VQX3DetachableViewControllerDelegate> m_detachDelegate;
    std::weak_ptr<VQX3SwapComponentsDelegate> m_swapDelegate;
    QPointer<QWidget> m_detachedWindow;
    bool m_ownsDetachedWindow = false;
    QSizeF m_detachedContentSize;
    QPointer<QWidget> m_view;
};
