/*
 * Shows one call's video and keeps the state that its events share. Remote pictures are reached by
 * channel id: a channel is added first, and then its tile, rendering view or sink can be asked for
 * by the same id. The bottom bar and the mute container are moved by an offset and a target, and
 * the queries about them answer from the target. Clicks leave through the delegate, and the
 * resulting changes come back through the public show, hide, refresh and update methods. The owner
 * sets the mode before it hands over the matching buttons overlay.
 */
#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Video/VQX3VideoComponentOverlayView.h"
#include "Sources/Video/VQX3VideoGeometry.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <tuple>

class KXVideoSink;
class QAbstractButton;
class QLabel;
class QVariantAnimation;
class VQX3BlurView;
class VQX3HoverButton;
class VQX3PIPBadgeButton;
class VQX3RoundImageView;

class VQX3TileLayoutView;
class VQX3Timer;
class VQX3ToggleButton;
class VQX3VideoComponentDelegate;
class VQX3Contact;
class VQX3MainWindowSession;

class VQX3VideoFrameView;
class VQX3VideoRenderingView;

// Being inline, each of these constants is one object for the whole program, however many sources
// include this header. A plain const at this place would give each including source a copy of its
// own.
inline const QString VQX3AutomationVideoComponentViewIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentViewIdentifier");
inline const QString VQX3AutomationVideoComponentLocalVideoViewIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentLocalVideoViewIdentifier");
inline const QString VQX3AutomationVideoComponentViewPipBadgeButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentViewPipBadgeButtonIdentifier");
inline const QString VQX3AutomationVideoComponentViewPipCloseIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentViewPipCloseIdentifier");
inline const QString VQX3AutomationVideoComponentViewDialPadButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentViewDialPadButtonIdentifier");
inline const QString VQX3AutomationVideoComponentViewBlockCameraButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentViewBlockCameraButtonIdentifier");
inline const QString VQX3AutomationVideoComponentViewMuteButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentViewMuteButtonIdentifier");
inline const QString VQX3AutomationVideoComponentViewSideMuteButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentViewSideMuteButtonIdentifier");
// The value repeats the constant's own spelling letter for letter, Optionse included. Code that
// looks the button up by this text has to use the same spelling, so a change here has to reach
// such code too.
inline const QString VQX3AutomationConferenceRosterCollaborationOptionseButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterCollaborationOptionseButtonIdentifier");
inline const QString VQX3AutomationVideoComponentButtonsOverlayContainerIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentButtonsOverlayContainerIdentifier");
inline const QString VQX3AutomationVideoComponentBrandingViewIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentBrandingViewIdentifier");
// The four corner slots of the self-view, each followed by its corner's number.
inline const QString VQX3AutomationVideoComponentSlotViewIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentSlotViewIdentifier");
inline const QString VQX3AutomationVideoComponentLocalVideoContainerIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentLocalVideoContainerIdentifier");
inline const QString VQX3AutomationVideoComponentBlockCameraOverlayIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentBlockCameraOverlayIdentifier");
inline const QString VQX3AutomationVideoComponentTopBarIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentTopBarIdentifier");
inline const QString VQX3AutomationVideoComponentBottomBarIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentBottomBarIdentifier");
inline const QString VQX3AutomationVideoComponentBottomBarGroupIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentBottomBarGroupIdentifier");
inline const QString VQX3AutomationVideoComponentNoIncomingVideoOverlayIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentNoIncomingVideoOverlayIdentifier");
inline const QString VQX3AutomationVideoComponentActiveTalkerBarIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentActiveTalkerBarIdentifier");
inline const QString VQX3AutomationVideoComponentHoldOverlayIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentHoldOverlayIdentifier");
inline const QString VQX3AutomationVideoComponentTitleIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentTitleIdentifier");
inline const QString VQX3AutomationVideoComponentTimeIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentTimeIdentifier");
inline const QString VQX3AutomationVideoComponentActiveTalkerNameIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentActiveTalkerNameIdentifier");
inline const QString VQX3AutomationVideoComponentNoOutgoingVideoImageIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentNoOutgoingVideoImageIdentifier");
inline const QString VQX3AutomationVideoComponentUserBadgeIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentUserBadgeIdentifier");
inline const QString VQX3AutomationVideoComponentMuteButtonContainerIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMuteButtonContainerIdentifier");
inline const QString VQX3AutomationVideoComponentNoIncomingVideoBackgroundIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentNoIncomingVideoBackgroundIdentifier");
inline const QString VQX3AutomationVideoComponentAvatarIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentAvatarIdentifier");
inline const QString VQX3AutomationVideoComponentNoIncomingVideoImageIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentNoIncomingVideoImageIdentifier");
inline const QString VQX3AutomationVideoComponentActiveTalkerIndicatorIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentActiveTalkerIndicatorIdentifier");
inline const QString VQX3AutomationVideoComponentHoldImageIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentHoldImageIdentifier");
inline const QString VQX3AutomationVideoTileIdentifier = QStringLiteral("VQX3AutomationVideoTileIdentifier");
inline const QString VQX3AutomationVideoComponentMoreButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMoreButtonIdentifier");
inline const QString VQX3AutomationVideoComponentAudioVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentAudioVideoButtonIdentifier");
inline const QString VQX3AutomationVideoComponentEndCallButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentEndCallButtonIdentifier");

// The view of a call's video: a tile per received channel in a grid, the user's own
// picture as a self-view that drags to a corner and collapses to a badge, the call
// bars of a component standing alone, the hold, no-video and blocked-camera overlays,
// the active talker's name, and the host of the buttons overlay and the branding.
// It decides nothing about the call: buttons go to the delegate, which calls the
// view back when the call changes.
class VQX3VideoComponentView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoComponentView");
    using Corner = VQX3VideoGeometry::Corner;
    static constexpr int BottomBarHeight = 40;
    static constexpr int TopBarHeight = 25;
    static constexpr int ActiveTalkerBarHeight = 25;
    // In seconds, while the animation time below is in milliseconds. A figure moved from one to
    // the other without converting it would be off by a factor of 1000.
    static constexpr double HideBottomBarAfterSeconds = 10.0;
    // The platform's default animation, for fades of alpha.
    static constexpr int AlphaAnimationMilliseconds = 250;
    // A 16 to 9 shape, since 270 * 16 / 9 = 480. Changing one of the two numbers alone would give
    // the smallest view another shape.
    static constexpr QSize MinimumSize{480, 270};

    // The far end's contact comes from the session's contacts.
    VQX3VideoComponentView(std::shared_ptr<VQX3MainWindowSession> session, VQX3VideoComponentDelegate* delegate,
                           QObject* delegateGuard, QWidget* parent = nullptr);
    // Declared here and defined in the source file because the hide timer is a unique_ptr to a
    // class that this header only forward-declares. Deleting it needs the complete type, so a
    // defaulted destructor written here would not compile for including files that lack the
    // timer's header.
    ~VQX3VideoComponentView() override;

    // --- Tiles ---------------------------------------------------------------------
    void addVideoChannelWithID(qint32 channelId);
    // The controller can ask for the same channel twice: once when the removal is announced and
    // again at its next channel update, because its own list of tracked ids is not changed by the
    // first. An id without a tile is therefore a normal argument here.
    void removeVideoChannelWithID(qint32 channelId);
    // Answers from the table of tiles. The controller asks this before it adds a channel, so that
    // a channel which stays in the call keeps its tile when the list of channels changes.
    bool containsVideoChannelWithID(qint32 channelId) const { return m_tiles.contains(channelId); }
    // The controller tests the result for null before using it, also in callbacks that arrive
    // after a channel may have gone. Look the tile up again by id in such callbacks and do not
    // hold on to the pointer.
    VQX3VideoFrameView* remoteVideoFrameViewForChannelID(qint32 channelId) const;
    VQX3VideoRenderingView* remoteVideoViewForChannelID(qint32 channelId) const;
    std::shared_ptr<KXVideoSink> remoteVideoSinkForChannelID(qint32 channelId) const;
    QList<qint32> videoChannelIDs() const;
    VQX3TileLayoutView* tileView() const { return m_tileView; }
    bool hidesParticipantNameBanners() const { return m_hidesBanners; }
    void setHidesParticipantNameBanners(bool hides);
    QList<qint32> activeTalkerChannelIDs() const { return m_activeTalkerChannelIDs; }
    // The list replaces the earlier one. An empty list is a normal value: the controller passes it
    // when none of the current talkers has a channel on show.
    void setActiveTalkerChannelIDs(const QList<qint32>& channelIds);
    bool remoteVideoChannelInactive() const { return m_remoteVideoChannelInactive; }
    // Stores the flag and nothing more. The controller sets it first and then shows or hides the
    // no-video overlay in a separate call, so setting the flag alone changes nothing on the
    // screen.
    void setRemoteVideoChannelInactive(bool inactive) { m_remoteVideoChannelInactive = inactive; }
    // Rebuilds the grid at a single tile's new shape (when the delegate agrees).
    void updateVideoComponentAspectRatioWithRatio(double ratio);

    // --- Mode and hosting ------------------------------------------------------------
    VQX3VideoGeometry::ComponentMode videoComponentMode() const { return m_mode; }
    // The controller calls this before setButtonsOverlayView, so the view already has the new mode
    // when the overlay for that mode arrives.
    void setVideoComponentMode(VQX3VideoGeometry::ComponentMode mode);
    VQX3VideoComponentOverlayView* buttonsOverlayView() const { return m_overlay; }
    // Null is a valid argument and is what the controller passes for modes without an overlay. The
    // controller schedules the replaced overlay for deletion before this call, so the old one can
    // still exist for a moment while the new one is put in.
    void setButtonsOverlayView(VQX3VideoComponentOverlayView* overlay);
    QWidget* brandingView() const { return m_brandingView; }

    // --- Self-view ---------------------------------------------------------------------
    std::shared_ptr<KXVideoSink> localVideoSink() const;
    VQX3VideoRenderingView* localVideoView() const { return m_localVideoView; }
    VQX3HoverView* localVideoContainer() const { return m_localVideoContainer; }
    VQX3PIPBadgeButton* pipBadgeButton() const { return m_pipBadgeButton; }
    VQX3HoverButton* pipCloseButton() const { return m_pipCloseButton; }
    QLabel* userBadgeImageView() const { return m_userBadgeImageView; }
    QWidget* slotView(Corner corner) const;
    QWidget* currentSlotView() const { return m_currentSlot; }
    bool cameraPreviewIsOpen() const { return m_cameraPreviewIsOpen; }
    Corner cameraPreviewCorner() const { return m_corner; }
    bool isDragging() const { return m_dragging; }
    QSizeF localFrameSize() const { return m_localFrameSize; }
    // Reached by a round trip: the badge click goes to the delegate, which sets the preview's
    // visibility on the call's media, and the notification of that change calls this. A preview
    // switched from elsewhere takes the same last step, so the view and the call do not drift
    // apart. closePIPView is reached in the same way.
    void openPIPView();
    void closePIPView();
    void setupLocalVideoConstraintsWithSize(const QSizeF& size);
    void endCameraPreviewDrag();
    void showPIPBadgeButton();
    void hidePIPBadgeButton();
    // The self-view container's hover actions.
    void showPIPCloseButton();
    void hidePIPCloseButton();

    // --- Bars ----------------------------------------------------------------------------
    void showBottomBar();
    void hideBottomBar();
    // A forwarding name for hiding the bar when the pointer has been idle. It adds no condition of
    // its own, so whatever must keep the bar up has to be decided in hideBottomBar or before this
    // call.
    void inactiveAction() { hideBottomBar(); }
    // A negative target means shown, and the initial 0 means hidden. The target is read instead of
    // the animated offset, so with a target of -40 and an offset that has got to -10 the answer is
    // already true. It turns false as soon as the target goes back to 0.
    bool isBottomBarShown() const { return m_bottomBarTarget < 0; }
    void showMuteButtonContainer();
    void hideMuteButtonContainer();
    // Follows the bottom bar's sign rule but has a target of its own, so the container and the bar
    // can be in different states at the same time.
    bool isMuteButtonContainerShown() const { return m_muteTarget < 0; }
    void showTopBar();
    void hideTopBar();
    // A plain flag, unlike the two bars above: the top bar has no offset and target pair among the
    // fields.
    bool isTopBarShown() const { return m_topBarShown; }
    void setVideoTitle(const QString& title, const QString& timeString);
    void refreshMuteButtonState();
    void refreshBlockCameraButtonState();
    void showCollaborationOptionsButton();
    // The sender may be null. The controller passes null when the options are opened by a call
    // from other code and not by a click, so the sender cannot be relied on as the place to anchor
    // the menu.
    void collaborationOptionsButtonClicked(QWidget* sender);
    void showCollaborationMenuOptions(QWidget* sender);
    // Null before a menu has been opened, and null again once its window has been destroyed,
    // because the field behind it is a QPointer.
    QWidget* collaborationMenuWindow() const { return m_collaborationMenuWindow; }
    // Opens the call's sharing-type menu at the anchor (centred on the screen without
    // one), kept out of the user's own screen share, and answers it; the sharing
    // screens above this layer install it at start-up.
    // Opens the call's sharing menu as a popover at the anchor, with the given arrow
    // position and edge mask, its from-view the sender (possibly none).
    // The sharing menu's width, along which its arrow is placed.
    static constexpr double SharingMenuWidth = 266.0;
    using SharingMenuOpener = std::function<QWidget*(qint64 callId, QWidget* anchor, QWidget* sender,
                                                     double preferredArrowPosition, qint64 edgeMask)>;
    // Static, so one opener serves all the views of the program, and installing another replaces
    // it for views that exist already. A default-constructed std::function holds nothing, and
    // calling it in that state throws, so it has to be tested before use.
    static void setSharingMenuOpener(SharingMenuOpener opener);
    QWidget* bottomBar() const { return m_bottomBar; }
    QWidget* topBar() const { return m_topBar; }
    QLabel* titleTextField() const { return m_titleTextField; }
    QLabel* timeTextField() const { return m_timeTextField; }
    VQX3HoverButton* audioVideoButton() const { return m_audioVideoButton; }
    VQX3HoverButton* collaborationOptionsButton() const { return m_collaborationOptionsButton; }
    VQX3HoverButton* moreButton() const { return m_moreButton; }
    VQX3HoverButton* endCallButton() const { return m_endCallButton; }
    VQX3HoverButton* dialpadButton() const { return m_dialpadButton; }
    VQX3ToggleButton* blockCameraButton() const { return m_blockCameraButton; }
    VQX3ToggleButton* muteButton() const { return m_muteButton; }
    VQX3ToggleButton* sideMuteButton() const { return m_muteButton2; }
    QWidget* muteButtonContainerView() const { return m_muteButtonContainer; }

    // --- State overlays ------------------------------------------------------------------
    void updateCallState();
    // This and the five methods after it leave the time to fade's default argument. That default
    // is written as 250 and is not tied to AlphaAnimationMilliseconds, so changing the constant
    // alone leaves these fades as they are.
    void showHoldOverlay() { fade(m_holdOverlay, true); }
    void hideHoldOverlay() { fade(m_holdOverlay, false); }
    void showNoIncomingVideoOverlay() { fade(m_noIncomingVideoContainer, true); }
    void hideNoIncomingVideoOverlay() { fade(m_noIncomingVideoContainer, false); }
    void showBlockCameraOverlay() { fade(m_blockCameraOverlay, true); }
    void hideBlockCameraOverlay() { fade(m_blockCameraOverlay, false); }
    // An empty name is how the controller says that there is no talker to show, either because
    // nobody is talking or because the talker's name is hidden for this conference.
    void setActiveTalkerName(const QString& name);
    void setAvatarImage(const QImage& image);
    QWidget* holdOverlay() const { return m_holdOverlay; }
    QWidget* noIncomingVideoContainer() const { return m_noIncomingVideoContainer; }
    QWidget* blockCameraOverlay() const { return m_blockCameraOverlay; }
    VQX3RoundImageView* avatarImageView() const { return m_avatarImageView; }
    QWidget* activeTalkerBar() const { return m_activeTalkerBar; }
    QLabel* activeTalkerTextField() const { return m_activeTalkerTextField; }
    // Whether an overlay is (or is fading to being) shown.
    static bool isShown(const QWidget* overlay);

    // The placement of every part for the view's size (also run on each change).
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setupRemoteVideoRenderingViewWithCellWidthToHeightRatio(double ratio);
    void buildSelfView();
    void buildBars();
    void buildTopBar();
    void buildBottomBar();
    void buildCallButtons();
    void buildSideMuteButton();
    void buildBarAnimations();
    // Takes the delegate's method as a pointer to member, so one function can wire a whole row of
    // buttons. A method used here must have exactly this shape: no result and one QWidget pointer
    // for the sender.
    void reportClicks(void (VQX3VideoComponentDelegate::*action)(QWidget* sender), QAbstractButton* button);
    void buildOverlays();
    void resolveRemoteContact();
    void remoteContactResolved(const std::shared_ptr<VQX3Contact>& contact);
    void restackSubviews();
    void pointerMoved(const QPointF& location);
    void pointerPressed(const QPointF& location);
    void pointerDragged(const QPointF& location);
    void pointerReleased();
    void restartHideTimer();
    void chooseSlotDuringDrag();
    // The offset comes in by non-const reference and the target by value, so the same code can
    // serve the offset of the bottom bar and that of the mute container. Pass a member here and
    // not a local variable, as an animation goes on after the call that starts it.
    void animateOffset(QVariantAnimation* animation, double& value, double target);
    void fade(QWidget* overlay, bool shown, int milliseconds = 250);
    void animateAlpha(QWidget* view, double alpha);
    void setAlphaAtOnce(QWidget* view, double alpha);
    void tellTilesWhetherSelfViewIsHovered();
    void observeWindow();
    QSizeF selfViewSize() const;
    double topEdge() const;
    double bottomBarTop() const;
    // Writing class in the return type also declares the name in the surrounding namespace, which
    // is why the call session needs no forward declaration at the top.
    std::shared_ptr<class VQX3CallSession> session() const;

    // A raw pointer that does not notice when the delegate dies. The guard below is the QObject
    // whose lifetime stands for it and turns null at its destruction, so test the guard before
    // calling through this pointer.
    VQX3VideoComponentDelegate* m_delegate;
    QPointer<QObject> m_delegateGuard;
    VQX3VideoGeometry::ComponentMode m_mode = VQX3VideoGeometry::ComponentMode::Detached;
    VQX3TileLayoutView* m_tileView = nullptr;
    // Keyed by channel id, with plain pointers as values. A tile that is deleted has to leave this
    // table in the same step, since containsVideoChannelWithID and later lookups would go on
    // answering for it.
    QHash<qint32, VQX3VideoFrameView*> m_tiles;
    QList<qint32> m_activeTalkerChannelIDs;
    bool m_hidesBanners = false;
    bool m_remoteVideoChannelInactive = false;
    QWidget* m_buttonsOverlayViewContainer = nullptr;
    // The controller owns the decision to delete the overlay and does it through deleteLater. The
    // QPointer turns null when that happens, so the view is not left with a dangling pointer.
    QPointer<VQX3VideoComponentOverlayView> m_overlay;
    QWidget* m_brandingView = nullptr;

    // Self-view.
    VQX3HoverView* m_localVideoContainer = nullptr;
    VQX3VideoRenderingView* m_localVideoView = nullptr;
    VQX3PIPBadgeButton* m_pipBadgeButton = nullptr;
    VQX3HoverButton* m_pipCloseButton = nullptr;
    QLabel* m_userBadgeImageView = nullptr;
    QWidget* m_blockCameraOverlay = nullptr;
    QHash<Corner, QWidget*> m_slots;
    QWidget* m_currentSlot = nullptr;
    // The size used until the local picture's own size is known, close to 16 to 9: 115 / 65 is
    // about 1.77.
    QSizeF m_localFrameSize{115, 65};
    Corner m_corner = Corner::BottomRight;
    bool m_cameraPreviewIsOpen = true;
    bool m_dragging = false;
    bool m_pressed = false;
    QPointF m_lastDragLocation;
    QPointF m_lastDragLocationInContainer;
    QPointF m_freePosition;

    // Bars.
    QWidget* m_bottomBar = nullptr;
    VQX3HoverButton* m_moreButton = nullptr;
    VQX3HoverButton* m_audioVideoButton = nullptr;
    VQX3HoverButton* m_endCallButton = nullptr;
    VQX3HoverButton* m_dialpadButton = nullptr;
    VQX3HoverButton* m_collaborationOptionsButton = nullptr;
    VQX3ToggleButton* m_blockCameraButton = nullptr;
    VQX3ToggleButton* m_muteButton = nullptr;
    QWidget* m_bottomGroup = nullptr;
    QLabel* m_muteButtonContainer = nullptr;
    VQX3ToggleButton* m_muteButton2 = nullptr;
    QWidget* m_topBar = nullptr;
    QLabel* m_titleTextField = nullptr;
    QLabel* m_timeTextField = nullptr;
    QPointer<QWidget> m_collaborationMenuWindow;
    std::unique_ptr<VQX3Timer> m_hideBottomBarTimer;
    QVariantAnimation* m_bottomBarAnimation = nullptr;
    QVariantAnimation* m_muteAnimation = nullptr;
    // Offset is where the bar is now and target is where it is going, and the pair below does the
    // same for the mute container. They start equal at 0, which reads as hidden and at rest. Code
    // that changes where a bar should be has to change the target, because the shown queries look
    // at nothing else.
    double m_bottomBarOffset = 0;
    double m_bottomBarTarget = 0;
    double m_muteOffset = 0;
    double m_muteTarget = 0;
    bool m_bottomBarShowingUp = false;
    bool m_topBarShown = false;

    // State overlays.
    QWidget* m_holdOverlay = nullptr;
    QWidget* m_noIncomingVideoContainer = nullptr;
    VQX3RoundImageView* m_avatarImageView = nullptr;
    // The far end as the contacts know it, whose picture the avatar shows.
    const std::shared_ptr<VQX3MainWindowSession> m_userSession;
    std::shared_ptr<VQX3Contact> m_contact;
    std::unique_ptr<ObserverToken> m_avatarObserver;
    QLabel* m_noIncomingVideoImageView = nullptr;
    VQX3BlurView* m_noIncomingVideoBlurView = nullptr;
    QWidget* m_activeTalkerBar = nullptr;
    QLabel* m_activeTalkerTextField = nullptr;
    QLabel* m_activeTalkerImageView = nullptr;
    // The window around the view can change, for example when the component is detached, and it
    // can be destroyed before the view. Remembering which one is observed makes a change
    // noticeable, and the QPointer covers the destruction.
    QPointer<QWidget> m_observedWindow;
    bool m_observedWindowFullScreen = false;
    std::tuple<int, quint64, QPointF> m_lastPointerEvent;
};
