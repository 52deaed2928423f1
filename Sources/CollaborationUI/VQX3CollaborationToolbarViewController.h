#pragma once

#include "VQX3CollaborationContentMode.h"
#include "VQX3CollaborationToolbarView.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"

#include <QObject>
#include <QPointer>

#include <QVariantAnimation>

#include <memory>
#include <vector>

class KXActiveParticipant;
class VQX3Collaboration;

// What a collaboration component answers to its toolbar.
class VQX3CollaborationToolbarViewControllerDelegate {
public:
    virtual ~VQX3CollaborationToolbarViewControllerDelegate() = default;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;
    virtual void setCustomZoomValue(double value) = 0;
    virtual void fitToWindowSizeAndPreserve() = 0;
    virtual void detachComponent() = 0;
    virtual void swap() = 0;
    virtual void stopSharing() = 0;
    virtual VQX3CollaborationContentMode contentMode() const = 0;
    virtual void initiateRemoteControl() {}
    virtual void toggleSliderToolbar() {}
    virtual bool sliderToolbarHidden() const { return true; }
};

// Drives a collaboration component's toolbar: names the presenter, offers stop sharing
// to a lecturer, moderator or presenter, and sends every button's request to the
// component.
class VQX3CollaborationToolbarViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationToolbarViewController");

    VQX3CollaborationToolbarViewController(std::shared_ptr<KXActiveParticipant> localParticipant, QString presenterName,
                                           bool presenterIsLocal,
                                           VQX3CollaborationToolbarViewControllerDelegate* delegate);
    ~VQX3CollaborationToolbarViewController() override;

    VQX3CollaborationToolbarView* toolbarView() const { return m_view; }
    // Replaces the view (a subclass's own form) and wires its buttons.
    void setToolbarView(VQX3CollaborationToolbarView* view);
    VQX3CollaborationToolbarMode mode() const;
    void setMode(VQX3CollaborationToolbarMode mode);
    // Slide the toolbar in (to its 40 points) and out (to nothing), animated.
    static constexpr int ToolbarAnimationMs = 250;
    void show();
    void hide();
    // The toolbar's height now: 0 while it is out.
    int toolbarHeight() const;
    void setPresenterName(const QString& name);
    void updateStopSharingButtonState();
    // The collaboration whose slides and remote control the slider button follows.
    void setCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration);
    std::shared_ptr<VQX3Collaboration> collaboration() const { return m_collaboration.lock(); }
    void updateSliderButton();
    // Enters or leaves full screen in the window the toolbar is in.
    void toggleFullscreen();
    // Whether slides may be shown now: the capability allows it, there is a slide and
    // the local user does not control the presenter's computer.
    static bool slidesUsable(bool capabilityAllowed, int slideCount, bool remoteControlActive, bool remoteControlLocal);
    // Dresses the remote-control button for a remote-control state (0 none, 1 pending,
    // 2 established, 3 ending).
    void setupRemoteControlButtonWithState(VQX3ContentSharing::RemoteControlState state);
    // Whether the local participant may stop the sharing.
    static bool mayStopSharing(const KXActiveParticipant* localParticipant);

private:
    void logAction(const char* action) const;
    void wire();
    void animateToolbarHeight(int height);
    void observeCollaboration();

    std::shared_ptr<KXActiveParticipant> m_localParticipant;
    QString m_presenterName;
    bool m_presenterIsLocal = false;
    VQX3CollaborationToolbarViewControllerDelegate* m_delegate = nullptr;
    QPointer<VQX3CollaborationToolbarView> m_view;
    QPointer<QVariantAnimation> m_heightAnimation;
    std::vector<ObserverToken> m_tokens;
    std::vector<ObserverToken> m_collaborationTokens;
    std::weak_ptr<VQX3Collaboration> m_collaboration;
    VQX3ContentSharing::RemoteControlState m_remoteControlState = VQX3ContentSharing::RemoteControlState::None;
};
