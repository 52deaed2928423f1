#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/CollaborationUI/VQX3CollaborationComponentViewController.h"
#include "Sources/MainWindow/VQX3DetachableViewController.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Windows/VQX3ConferenceWindowControlling.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>

#include <memory>
#include <vector>

class QKeyEvent;
class VQX3CallSession;
class VQX3CallMenusSession;
class VQX3CollaborationSession;
class VQX3MainWindowSession;
class VQX3UserNotificationsSession;
class VQX3ConferenceAddParticipantWindow;
class VQX3ConferenceMeetingEndReminder;
class VQX3ConferenceStartModerationDialogWindow;
class VQX3ConferenceStartRecordingDialogWindow;
class VQX3ConferenceWindowLeftPanelViewController;
class VQX3VideoComponentViewController;
class VQX3ReceiveContentSharingViewController;
class VQX3WhiteboardViewController;

inline const QString VQX3AutomationConferenceBrandingSplashIdentifier =
    QStringLiteral("VQX3AutomationConferenceBrandingSplashIdentifier");
inline const QString VQX3AutomationReceiveContentSharingViewControllerIdentifier =
    QStringLiteral("VQX3AutomationReceiveContentSharingViewControllerIdentifier");
inline const QString VQX3AutomationReceiveLibrarySharingViewControllerIdentifier =
    QStringLiteral("VQX3AutomationReceiveLibrarySharingViewControllerIdentifier");
inline const QString VQX3AutomationWhiteboardViewControllerIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardViewControllerIdentifier");

// The window of one conference call (or of a two-party call whose received content
// sharing was escalated): the roster side on the left, one component (the call's
// video, or content) on the right and at most one more in the roster slot, either of
// them detachable into a window of its own, swappable and shown full screen. Closing
// it through the controller ends the call, except for a window made for a two-party
// call's sharing. It is its call's collaboration's UI delegate: received sharing,
// library sharing and the whiteboard come and go as content components.
class VQX3ConferenceWindowController : public QObject,
                                       public VQX3ConferenceWindowControlling,
                                       public VQX3ConferenceWindowDelegate,
                                       public VQX3DetachableViewControllerDelegate,
                                       public VQX3SwapComponentsDelegate,
                                       public VQX3CollaborationUiDelegate,
                                       public VQX3CollaborationWhiteboarUiDelegate,
                                       public VQX3CollaborationComponentViewControllerDelegate,
                                       public std::enable_shared_from_this<VQX3ConferenceWindowController> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceWindowController");
    static constexpr double InitialRightPanelPreferredWidth = 744.0;
    static constexpr QSizeF InitialDetachedWindowSize{744.0, 610.0};
    // Full screen passes between the conference window and a detached one this late.
    static constexpr double FullScreenHandoffDelay = 1.0;

    // The conference's window over the signed-in user's session (its calls, windows and
    // the video's contacts and devices).
    static std::shared_ptr<VQX3ConferenceWindowController> initWithConferenceCallSession(
        std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CollaborationSession> collaborations,
        std::shared_ptr<VQX3CallMenusSession> menus, std::shared_ptr<VQX3UserNotificationsSession> notices,
        const std::shared_ptr<VQX3CallSession>& conferenceCallSession);
    ~VQX3ConferenceWindowController() override;

    // The window manager's view of it.
    qint64 callId() const override { return m_callId; }
    VQX3ConferenceWindow* window() const override { return m_window.get(); }
    void showWindow() override;
    void close() override;
    bool isVisible() const override;

    std::shared_ptr<VQX3CallSession> conferenceCallSession() const { return m_callSession.lock(); }
    VQX3ConferenceWindow* conferenceWindow() const { return m_window.get(); }
    VQX3ConferenceWindowLeftPanelViewController* leftPanelController() const { return m_leftPanel.get(); }
    VQX3DetachableViewController* rightPanelController() const { return m_rightPanelController; }
    VQX3VideoComponentViewController* videoComponentViewController() const { return m_videoComponent.get(); }
    QString windowTitle() const { return m_windowTitle; }
    double rightPanelPreferredWidth() const { return m_rightPanelPreferredWidth; }
    QSizeF preferredDetachedWindowSize() const { return m_preferredDetachedWindowSize; }
    bool canSwapComponents() const { return m_canSwapComponents; }
    void setCanSwapComponents(bool canSwap);
    bool isBFCPConference() const { return m_BFCPConference; }
    bool isContentPanelShown() const;

    // The title: "m:ss  Name" while established or held.
    static QString titleForCounter(const QString& counter, const QString& baseTitle);
    void updateTitleFromCounter();
    void toggleRosterButtonClicked(QAbstractButton* sender) override;
    void conferenceRosterVisibilityDidChange();

    void addContentComponent(VQX3DetachableViewController* component);
    void removeContentComponent(VQX3DetachableViewController* component);
    void addContentView(QWidget* view);
    void addVideoComponent();
    void removeVideoComponent();
    void updateVideoComponent(const Notification& notification);
    void updateSwapabilityAndDetachability();
    void updateVideoComponentMode();
    void updateFullscreenCollectionBehaviour();
    bool canEnterFullScreen() const { return m_rightPanelController != nullptr; }
    void toggleFullScreen();
    // Chat comes when the conference allows it.
    void enableChatIfNeeded();
    VQX3ConferenceMeetingEndReminder* meetingEndReminder() const { return m_meetingEndReminder.get(); }
    // The encryption (20) and streaming (19) notices of the conference.
    void showConferenceNotice(int type, bool state);
    // The system notice that video quality dropped for the processor's load, once per drop.
    void showVideoQualityReducedNotificationIfNeeded();
    // The warning that the bridge lost the meeting and could not recover it, shown once
    // at a time over the conference window and closed when the service comes back.
    static QString serviceInterruptionWarningMessage();
    // What a key typed into the window hands to the main window's dial pad: its
    // characters while a call takes tones, nothing otherwise (the key is dropped).
    QString dialPadStringForKeyEvent(const QKeyEvent& event) const;
    bool keyDown(const QKeyEvent& event);
    void conferenceServiceDidBecomeUnavailable(const Notification& notification);

    // The conference's dialogs over this window, each made on first use and reused.
    void showStartRecordingDialogWindow();
    void showBecomeModeratorWindow();
    void showAddParticpantWindow();
    // Where the add-participant window goes: over the right panel while it is shown,
    // else over the whole window.
    QRect addParticipantWindowFrame() const;
    // The shared dial pad against the roster toolbar, adding the typed number to this
    // window's call; false when there is no toolbar or no pad to show.
    bool showDialPadForConferenceWindow();
    VQX3ConferenceStartRecordingDialogWindow* startRecordingDialogWindow() const;
    VQX3ConferenceStartModerationDialogWindow* becomeModeratorWindow() const;
    VQX3ConferenceAddParticipantWindow* addParticipantWindow() const;

    // The meeting's logo over the right-panel component, once per window, for 2 s.
    bool canDisplayBrandingData() const;
    void displayBrandingData(const QHash<QString, QImage>& data, QWidget* view);
    void didDownloadBrandingData();
    QWidget* brandingSplash() const { return m_brandingSplash; }
    // The logo's size in a view: along its dominant side 40% of the view at most, never
    // larger than the picture itself.
    static QSize brandingLogoSize(const QSize& view, const QSize& image);

    // The content component of the call's collaboration (received sharing, library
    // sharing, whiteboard): placed beside the video, which moves to the roster slot.
    void startContentComponent(VQX3DetachableViewController* component);
    void endContentComponent();
    VQX3DetachableViewController* collaborationViewController() const { return m_collaborationViewController; }

    // --- The call's collaboration ---------------------------------------------------------
    std::shared_ptr<VQX3Collaboration> collaboration() const { return m_collaboration; }
    // Keeps it, becomes its UI delegate and its whiteboard's, hands it to the toolbar.
    void setCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration);
    VQX3ReceiveContentSharingViewController* receiveSharingViewController() const {
        return m_receiveSharingViewController.get();
    }
    VQX3CollaborationComponentViewController* receiveLibrarySharingViewController() const {
        return m_receiveLibrarySharingViewController.get();
    }
    VQX3WhiteboardViewController* whiteboardViewController() const { return m_whiteboardViewController.get(); }
    bool isReceivingSharingEnabled() const { return m_receivingSharingEnabled; }
    void setReceivingSharingEnabled(bool enabled);
    // Enabled for a moderator, presenter or lecturer (or in a two-party call's sharing)
    // while the collaboration runs and allows some sharing.
    void updateCollaborationOptionsButtonState();
    QWidget* sharingApplicationSelectionView() const { return m_applicationPicker; }

    void didInitializeCollaboration() override;
    void didEndCollaboration() override;
    void didStartReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) override;
    void didChangeReceivedFrame() override;
    void didPauseReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) override;
    void didResumeReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) override;
    void didEndReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) override;
    void didInitialRecivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing,
                                          const Participant& presenter) override;
    void startContentSharingForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration) override;
    void removeContentSharingForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration) override;
    void didStartReceivingLibrarySharing(const std::shared_ptr<VQX3LibrarySharing>& librarySharing,
                                         const Participant& presenter) override;
    void didEndReceivingLibrarySharing(const std::shared_ptr<VQX3LibrarySharing>& librarySharing) override;
    void didChangeCapabilities() override;
    bool canShowSharingApplicationSelectionView() const override;
    void showSharingApplicationSelectionView(QWidget* view) override;
    void addWhiteboardToolbar() override;
    void didStartSharingWhiteboard(const std::shared_ptr<KXWhiteboard>& whiteboard,
                                   const std::shared_ptr<KXWhiteboardSurface>& surface,
                                   const QString& participant) override;
    void didFinishSharingWhiteboard(const std::shared_ptr<KXWhiteboard>& whiteboard) override;
    void collaborationComponentViewControllerDidChangeContentMode(VQX3CollaborationComponentViewController* component,
                                                                  VQX3CollaborationContentMode contentMode) override;

    // Detaching and swapping.
    void attachComponentViewController(VQX3DetachableViewController* component, bool inFullscreenMode) override;
    void willDetachComponentViewController(VQX3DetachableViewController* component) override;
    void didDetachComponentViewController(VQX3DetachableViewController* component) override;
    void swapComponents() override;
    bool shouldRestorePopoverOnAttach() const { return m_shouldRestorePopoverOnAttach; }
    bool windowDidMove() const { return m_windowDidMove; }
    // What the windows this controller looks after report: the conference window and
    // the detached components' windows.
    void windowShouldClose(QWidget* window);
    void windowDidResize();
    void windowDidChangeFullScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Token {};

public:
    VQX3ConferenceWindowController(Token, std::shared_ptr<VQX3MainWindowSession> session,
                                   std::shared_ptr<VQX3CollaborationSession> collaborations,
                                   std::shared_ptr<VQX3CallMenusSession> menus,
                                   std::shared_ptr<VQX3UserNotificationsSession> notices,
                                   const std::shared_ptr<VQX3CallSession>& conferenceCallSession);

private:
    void setUp();
    // setUp's steps: the call's and the meeting's notifications, the services', then the
    // panels and the video.
    void observeCallAndRoster();
    void observeMeeting(const std::shared_ptr<VQX3CallSession>& session);
    void observeServices(const std::shared_ptr<VQX3CallSession>& session);
    void showPanelsAndVideo(const std::shared_ptr<VQX3CallSession>& session);
    QString makeBaseTitle() const;
    // Beside the main window, laid out at the size it has now.
    void placeWindow();
    void beginPlacingWindow();
    // The other attached component of a two-component window, or none.
    VQX3DetachableViewController* contentComponent() const;
    // The toolbar layout and compact whiteboard of the content component by its place.
    void updateCollaborationMode();
    void updateCollaborationStateWithEnableCollaboration(bool enableCollaboration);
    void placeContentComponent(VQX3CollaborationComponentViewController* component);
    void dropContentComponent(VQX3CollaborationComponentViewController* component);
    void showRemainingContentComponent();
    bool isLocalUserPresenting() const;

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CollaborationSession> m_collaborations;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    // The encryption and streaming notices go through its notification manager.
    const std::shared_ptr<VQX3UserNotificationsSession> m_notices;
    std::weak_ptr<VQX3CallSession> m_callSession;
    qint64 m_callId = 0;
    std::unique_ptr<VQX3ConferenceWindow> m_window;
    std::unique_ptr<VQX3ConferenceWindowLeftPanelViewController> m_leftPanel;
    QPointer<VQX3DetachableViewController> m_rightPanelController;
    std::shared_ptr<VQX3VideoComponentViewController> m_videoComponent;
    QPointer<VQX3DetachableViewController> m_lastDetachedControllerFromRoster;
    QPointer<VQX3DetachableViewController> m_collaborationViewController;
    double m_rightPanelPreferredWidth = InitialRightPanelPreferredWidth;
    QSizeF m_preferredDetachedWindowSize = InitialDetachedWindowSize;
    QString m_windowTitle;
    bool m_canSwapComponents = false;
    bool m_windowDidMove = false;
    bool m_placingWindow = false;
    bool m_shouldRestorePopoverOnAttach = false;
    QList<QPointer<QWidget>> m_delegatingWindows;
    // Where each of those windows last stood outside full screen, by the window.
    QHash<const QWidget*, QPoint> m_normalPositions;
    QSet<const QWidget*> m_changingState;
    bool m_BFCPConference = false;
    bool m_closing = false;
    bool m_dontDisplayBrandingData = false;
    QPointer<QWidget> m_brandingSplash;
    std::unique_ptr<VQX3ConferenceMeetingEndReminder> m_meetingEndReminder;
    QPointer<VQX3ConferenceStartRecordingDialogWindow> m_startRecordingDialog;
    QPointer<VQX3ConferenceStartModerationDialogWindow> m_becomeModeratorDialog;
    QPointer<VQX3ConferenceAddParticipantWindow> m_addParticipantWindow;
    std::vector<ObserverToken> m_tokens;
    bool m_videoQualityReduced = false;
    std::shared_ptr<VQX3Collaboration> m_collaboration;
    std::shared_ptr<VQX3ReceiveContentSharingViewController> m_receiveSharingViewController;
    std::shared_ptr<VQX3CollaborationComponentViewController> m_receiveLibrarySharingViewController;
    std::shared_ptr<VQX3WhiteboardViewController> m_whiteboardViewController;
    bool m_receivingSharingEnabled = true;
    QPointer<QWidget> m_applicationPicker;
    ObserverToken m_roleToken;
};
