#pragma once

#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3DetachableViewController.h"
#include "Sources/Video/VQX3VideoComponentDelegate.h"
#include "Sources/Video/VQX3VideoComponentOverlayView.h"
#include "Sources/Video/VQX3VideoGeometry.h"
#include "Sources/Video/VQX3VideoRenderingView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <map>
#include <functional>
#include <memory>
#include <vector>

class KXActiveParticipant;
class QAbstractButton;
class QLabel;
class VQX3CallMenusSession;
class VQX3CallSession;
class VQX3DeviceSettingsWindow;
class VQX3MainWindowSession;

class VQX3TileLayoutView;

class VQX3VideoComponentView;
class VQX3VideoComponentViewController;

inline const QString VQX3AutomationVideoLayoutsPopoverIdentifier =
    QStringLiteral("VQX3AutomationVideoLayoutsPopoverIdentifier");
inline const QString VQX3AutomationVideoComponentCallMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentCallMenuWindowIdentifier");

// Told when the video's shape changes (the two-party video window sizes itself by it).
class VQX3VideoComponentViewControllerDelegte {
public:
    virtual ~VQX3VideoComponentViewControllerDelegte() = default;
    virtual void videoComponentViewControllerDidChangeVideoViewAspectRatio(VQX3VideoComponentViewController* controller,
                                                                           double ratio) = 0;
};

// The video of one call as a component: keeps the component view in step with the
// call (its received channels as tiles wired to the SDK's sources, the camera in the
// self-view, hold and missing video, the talker, the time and the network quality)
// and answers the view's and the overlay's buttons. The newest controller of a call
// is the one that follows it.
class VQX3VideoComponentViewController : public VQX3DetachableViewController,
                                         public VQX3VideoComponentDelegate,
                                         public VQX3VideoRenderingViewDraggingDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoComponentViewController");
    using Mode = VQX3VideoGeometry::ComponentMode;

    // The call's video, with the session's contacts, devices and media services, and the
    // call's menus from the menus' session.
    VQX3VideoComponentViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                     std::shared_ptr<VQX3CallMenusSession> menus,
                                     const std::shared_ptr<VQX3CallSession>& callSession);
    ~VQX3VideoComponentViewController() override;

    VQX3VideoComponentView* videoComponentView() const { return m_view; }
    VQX3VideoComponentViewControllerDelegte* delegate() const { return m_delegateGuard ? m_delegate : nullptr; }
    void setDelegate(VQX3VideoComponentViewControllerDelegte* delegate, QObject* guard);

    Mode videoComponentMode() const;
    void setVideoComponentMode(Mode mode);
    bool canSwap() const { return m_canSwap; }
    void setCanSwap(bool canSwap);
    void setCanDetach(bool canDetach) override;
    void setDetached(bool detached) override;
    void updateDetachButtonState();
    void detach();
    QWidget* brandingView() const override;
    VQX3VideoComponentOverlayView* videoOverlayView() const { return m_overlay; }
    VQX3TileLayoutView* tileLayoutView() const;
    QLabel* networkIndicator() const;
    QAbstractButton* swapButton() const;
    QAbstractButton* detachButton() const;
    QList<qint32> trackedRemoteVideoChannelIDs() const { return m_trackedRemoteVideoChannelIDs; }
    bool verdakLayoutInitialized() const { return m_verdakLayoutInitialized; }
    VQX3Popover* layoutsPopover() const { return m_layoutsPopover; }
    // The call menu, made once: its window opens left of, above or right of the button.
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }
    QString videoTitle() const { return m_videoTitle; }
    void showCollaborationOptionsButton();
    void openCollaborationOptions();

    // The tiles follow the call's received channels.
    void videoChannelsUpdated();
    void reloadTiles() { videoChannelsUpdated(); }
    void updateNetworkQuality();
    void updateActiveTalker();
    void updateCallTime();
    void updateMenus();

    // VQX3VideoComponentDelegate
    std::shared_ptr<VQX3CallSession> callSession() const override { return m_callSession.lock(); }
    void endCallButtonClicked(QWidget* sender) override;
    void muteButtonClicked(QWidget* sender) override;
    void blockCameraButtonClicked(QWidget* sender) override;
    void showMenuButtonClicked(QWidget* sender) override;
    void audioVideoButtonClicked(QWidget* sender) override;
    void dialpadButtonClicked(QWidget* sender) override;
    void detachButtonClicked(QWidget* sender) override;
    void swapButtonClicked(QWidget* sender) override;
    void layoutButtonClicked(QWidget* sender) override;
    void fullscreenButtonClicked(QWidget* sender) override;
    void closePIPButtonClicked(QWidget* sender) override;
    void openPIPButtonClicked(QWidget* sender) override;
    bool videoComponentViewShouldUpdateVideoViewAspectRatio(VQX3VideoComponentView* view, double ratio) override;
    void videoComponentViewDidChangeVideoViewAspectRatio(VQX3VideoComponentView* view, double ratio) override;

    // VQX3VideoRenderingViewDraggingDelegate
    void videoRenderingViewDidChangeDestinationPoint(VQX3VideoRenderingView* view) override;
    void videoRenderingViewDidPerformDragOperationToDestinationPoint(const QPointF& point) override;

    // The controller following a call now (the newest made for it).
    static VQX3VideoComponentViewController* controllerForCallId(qint64 callId);

private:
    void registerNotifications();
    void makeCallMenu(const std::shared_ptr<VQX3CallSession>& session);
    // The notifications registerNotifications hears, by what they concern.
    void registerCallStateNotifications();
    void registerConferenceViewNotifications();
    void registerServiceAndDeviceNotifications();
    // Runs work on the notification (for object, or any when it is empty) while this lives.
    void observe(const QString& name, std::function<void()> work, const QVariant& object);
    void updateAudioVideoButtonForRecording(bool recording);
    void observeChannel(qint32 channelId);
    void updateVideoViewWithChannelID(qint32 channelId, const std::shared_ptr<KXActiveParticipant>& participant);
    void refreshTitlesOfTrackedChannels();
    void conferenceCapabilitiesChanged();
    void updateNameBanners();
    void stopFollowingCall();
    void connectLocalVideo();
    QHash<qint32, std::shared_ptr<KXActiveParticipant>> remoteChannelIDToParticipantMap() const;

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    std::weak_ptr<VQX3CallSession> m_callSession;
    QPointer<VQX3DeviceSettingsWindow> m_deviceSettingsWindow;
    qint64 m_callId = 0;
    VQX3VideoComponentView* m_view = nullptr;
    QPointer<QWidget> m_root;
    QPointer<VQX3VideoComponentOverlayView> m_overlay;
    VQX3VideoComponentViewControllerDelegte* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    QPointer<VQX3Popover> m_layoutsPopover;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
    QString m_videoTitle;
    QList<qint32> m_trackedRemoteVideoChannelIDs;
    bool m_canSwap = false;
    bool m_verdakLayoutInitialized = false;
    std::vector<ObserverToken> m_tokens;
    std::map<qint32, std::vector<ObserverToken>> m_channelTokens;
};
