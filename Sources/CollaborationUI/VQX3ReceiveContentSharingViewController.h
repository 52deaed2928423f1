#pragma once

#include "VQX3CollaborationComponentViewController.h"

#include "Sources/Toolkit/VQX3TextViews.h"

#include <QPointer>

#include <memory>
#include <vector>

class KXActiveParticipant;
class VQX3MainWindowSession;
class KXParticipant;
class KXScreenSharingView;
class VQX3CallSession;
class VQX3Collaboration;
class VQX3CollaborationView;
class VQX3ContentSharing;
class VQX3RemoteControlClipboardWindow;
class VQX3RemoteControlObserverView;
class VQX3RemoteControlParticipantView;

// What the conference window shows while another participant shares a screen or a
// window: the received picture, zoomable, the presenter's name, the pause cover, and
// remote control of the presenter's computer with its bar and the clipboard sheet.
class VQX3ReceiveContentSharingViewController : public VQX3CollaborationComponentViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ReceiveContentSharingViewController");

    // The presenter's content in one of the session's calls, named from its contacts.
    VQX3ReceiveContentSharingViewController(
        std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3ContentSharing> contentSharing,
        const std::shared_ptr<VQX3Collaboration>& collaboration, std::shared_ptr<KXActiveParticipant> localParticipant,
        const std::shared_ptr<KXParticipant>& presenter,
        std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate = {});
    ~VQX3ReceiveContentSharingViewController() override;

    VQX3CollaborationView* collaborationView() const;
    QWidget* brandingView() const override;
    std::shared_ptr<VQX3ContentSharing> contentSharing() const { return m_contentSharing; }
    VQX3RemoteControlParticipantView* remoteControlParticipantView() const { return m_participantView; }
    VQX3RemoteControlObserverView* remoteControlObserverView() const { return m_observerView; }
    VQX3RemoteControlClipboardWindow* clipboardWindow() const { return m_clipboardWindow; }

    // The host's notices.
    void didStartReceivingContentSharing();
    void updatePauseOverlayVisibility();

    void stopSharing() override;
    void initiateRemoteControl() override;
    void detachComponent() override;
    void setContentMode(VQX3CollaborationContentMode mode) override;

    void closeRemoteControlAction();
    void pasteRemoteControlAction();
    void contentSharingDidChangeState();

private:
    class PasteForwarder;
    // The SDK view of the picture: the content sharing's frames, or over BFCP the video
    // of the call's presentation channel.
    std::unique_ptr<KXScreenSharingView> sharingView(const std::shared_ptr<VQX3Collaboration>& collaboration,
                                                     const std::shared_ptr<VQX3CallSession>& session);
    // The far end's contact names the presenter once it is found.
    void resolveFarEndName(const std::shared_ptr<VQX3CallSession>& session);
    void refreshRemoteControlButton();
    void setRemoteControlButtonEnabledByCapability();

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    std::shared_ptr<VQX3ContentSharing> m_contentSharing;
    QPointer<VQX3RemoteControlParticipantView> m_participantView;
    QPointer<VQX3RemoteControlObserverView> m_observerView;
    QPointer<VQX3RemoteControlClipboardWindow> m_clipboardWindow;
    std::shared_ptr<PasteForwarder> m_pasteForwarder;
    std::vector<ObserverToken> m_tokens;
};
