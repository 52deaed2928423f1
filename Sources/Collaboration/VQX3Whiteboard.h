/*
 * Declares the owner of a call's whiteboard and the two interfaces it reports to. One interface
 * hears of sharing starting and finishing, the other of surfaces being added, removed or made
 * active. The owner is itself the board's delegate, so events flow from the board through it to
 * whichever of the two is registered and still alive.
 */
#pragma once

#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"

#include <QString>

#include <functional>
#include <memory>

// The conference window: adds or removes the whiteboard component.
class VQX3AlertHandler;
class VQX3CollaborationWhiteboarUiDelegate {
public:
    virtual ~VQX3CollaborationWhiteboarUiDelegate() = default;
    // Called before the whiteboard delegate receives the surface through didSetActiveSurface().
    virtual void didStartSharingWhiteboard(const std::shared_ptr<KXWhiteboard>& whiteboard,
                                           const std::shared_ptr<KXWhiteboardSurface>& surface,
                                           const QString& participant) = 0;
    virtual void didFinishSharingWhiteboard(const std::shared_ptr<KXWhiteboard>& whiteboard) = 0;
};

// The whiteboard component: shows the surfaces of the conference's whiteboard as its
// owner hands them on.
class VQX3CollaborationWhiteboarDelegate {
public:
    virtual ~VQX3CollaborationWhiteboarDelegate() = default;
    virtual void didAddSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) = 0;
    virtual void didRemoveSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) = 0;
    // Also called at the end of each start, so the first surface arrives the same way as later
    // changes.
    virtual void didSetActiveSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) = 0;
};

// One call's whiteboard sharing: started and stopped here, its surface events relayed
// to the conference window and the whiteboard component. Main thread only.
class VQX3Whiteboard : public KXWhiteboardDelegate, public std::enable_shared_from_this<VQX3Whiteboard> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Whiteboard");

    // A start or an end that fails is told through the alert presenter it is given.
    static std::shared_ptr<VQX3Whiteboard> initWithWhiteboard(std::shared_ptr<KXWhiteboard> whiteboard,
                                                              VQX3AlertHandler& alerts);
    // Public for std::make_shared; initWithWhiteboard() is what attaches a board. The object has
    // to be owned by a shared_ptr, because the completions reach it through weak_from_this(),
    // which is empty otherwise.
    explicit VQX3Whiteboard(VQX3AlertHandler& alerts) : m_alerts(alerts) {}

    // Does nothing without a board. The outcome arrives through the delegates or as an alert, not
    // as a return value.
    void startWhiteboardSharing();
    // The completion may be empty. It also runs when the end fails or when there is no board.
    void stopWhiteboardSharingWithCompletionHandler(std::function<void()> completion = {});
    // Empty when there is no board; activeSurface() is null then.
    QList<std::shared_ptr<KXWhiteboardSurface>> surfaces() const;
    std::shared_ptr<KXWhiteboardSurface> activeSurface() const;
    std::shared_ptr<KXWhiteboard> whiteboard() const { return m_whiteboard; }
    void setWhiteboard(std::shared_ptr<KXWhiteboard> whiteboard) { m_whiteboard = std::move(whiteboard); }
    bool isWhiteboardSharingEnabled() const { return m_whiteboardSharingEnabled; }
    // Posts the change notification only when the value differs from the current one.
    void setWhiteboardSharingEnabled(bool enabled);
    void setWhiteboardUiDelegate(std::weak_ptr<VQX3CollaborationWhiteboarUiDelegate> delegate) {
        m_whiteboardUiDelegate = std::move(delegate);
    }
    // Null once the delegate is gone or if none was set, so callers test the result before each
    // use.
    std::shared_ptr<VQX3CollaborationWhiteboarUiDelegate> whiteboardUiDelegate() const {
        return m_whiteboardUiDelegate.lock();
    }
    void setWhiteboardDelegate(std::weak_ptr<VQX3CollaborationWhiteboarDelegate> delegate) {
        m_whiteboardDelegate = std::move(delegate);
    }
    std::shared_ptr<VQX3CollaborationWhiteboarDelegate> whiteboardDelegate() const {
        return m_whiteboardDelegate.lock();
    }

    void whiteboardDidStartWithSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) override;
    void whiteboardDidEnd(KXWhiteboard*) override;
    void whiteboardDidSetActiveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) override;
    void whiteboardDidAddSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) override;
    void whiteboardDidRemoveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&, const QString&) override;
    void whiteboardStartDidFail(KXWhiteboard*) override;
    void whiteboardEndDidFail(KXWhiteboard*) override;
    void whiteboardAddSurfaceDidFail(KXWhiteboard*) override;
    void whiteboardDidFailRemovingSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&) override;
    void whiteboardDidFailSettingActiveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&) override;

private:
    // Shared by the start completion and the board's own callback, so both have the same effects
    // in the same order.
    void started(const std::shared_ptr<KXWhiteboard>& whiteboard, const KXWhiteboardSurfacePtr& surface,
                 const QString& participant);
    void finished(const std::shared_ptr<KXWhiteboard>& whiteboard);

    void alertStartFailed();
    void alertEndFailed();

    // Held by reference, so the alert handler must outlive this object.
    VQX3AlertHandler& m_alerts;
    // May be null; the methods that use it check first.
    std::shared_ptr<KXWhiteboard> m_whiteboard;
    // Both delegates are weak: this object keeps neither alive, and registering one makes no
    // ownership cycle.
    std::weak_ptr<VQX3CollaborationWhiteboarUiDelegate> m_whiteboardUiDelegate;
    std::weak_ptr<VQX3CollaborationWhiteboarDelegate> m_whiteboardDelegate;
    bool m_whiteboardSharingEnabled = false;
};
