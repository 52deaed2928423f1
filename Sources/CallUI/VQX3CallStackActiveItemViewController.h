#pragma once

#include "VQX3CallStackItemViewController.h"

#include "Sources/MainWindow/VQX3DialPadWindowController.h"

#include <QPointer>

#include <array>

inline const QString VQX3AutomationCallStackActiveItemViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemViewIdentifier");
inline const QString VQX3AutomationCallStackActiveItemActiveSpeakerContentViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemActiveSpeakerContentViewIdentifier");
inline const QString VQX3AutomationCallStackActiveItemActiveSpeakerLabelIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemActiveSpeakerLabelIdentifier");
inline const QString VQX3AutomationCallStackActiveItemAvatarImageViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemAvatarImageViewIdentifier");
inline const QString VQX3AutomationCallStackActiveItemBottomViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemBottomViewIdentifier");
inline const QString VQX3AutomationCallStackActiveItemCallTimerTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemCallTimerTextFieldIdentifier");
inline const QString VQX3AutomationCallStackActiveItemCallTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemCallTitleTextFieldIdentifier");
inline const QString VQX3AutomationCallStackActiveItemDialpadButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemDialpadButtonIdentifier");
inline const QString VQX3AutomationCallStackActiveItemDropCallButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemDropCallButtonIdentifier");
inline const QString VQX3AutomationCallStackActiveItemHttpuaIndicatorImageViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemHttpuaIndicatorImageViewIdentifier");
inline const QString VQX3AutomationCallStackActiveItemLectureModeModeratorIndicatorIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemLectureModeModeratorIndicatorIdentifier");
inline const QString VQX3AutomationCallStackActiveItemLineAppearanceHeaderTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemLineAppearanceHeaderTitleTextFieldIdentifier");
inline const QString VQX3AutomationCallStackActiveItemLineAppearanceHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemLineAppearanceHeaderViewIdentifier");
inline const QString VQX3AutomationCallStackActiveItemMidCallMenuButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemMidCallMenuButtonIdentifier");
inline const QString VQX3AutomationCallStackActiveItemMuteButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemMuteButtonIdentifier");
inline const QString VQX3AutomationCallStackActiveItemMuteModeIndicatorViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemMuteModeIndicatorViewIdentifier");
inline const QString VQX3AutomationCallStackActiveItemParticipantsCountTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemParticipantsCountTextFieldIdentifier");
inline const QString VQX3AutomationCallStackActiveItemPauseButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemPauseButtonIdentifier");
inline const QString VQX3AutomationCallStackActiveItemRecordingIndicatorIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemRecordingIndicatorIdentifier");
inline const QString VQX3AutomationCallStackActiveItemStreamedConferenceIndicatorIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemStreamedConferenceIndicatorIdentifier");
inline const QString VQX3AutomationCallStackActiveItemVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackActiveItemVideoButtonIdentifier");

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class VQX3TooltipPresenter;
class VQX3HoverButton;
class VQX3ToggleButton;
class VQX3CallStackActiveItemViewController;

// The active row's root view: a drop target that also reports mouse presses.
class VQX3CallStackActiveItemView : public VQX3CallStackDragAndDropItemView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackActiveItemView");
    explicit VQX3CallStackActiveItemView(VQX3CallStackActiveItemViewController* delegate, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QObject> m_delegateGuard;
    VQX3CallStackActiveItemViewController* m_delegate = nullptr;
};

// The large row of the call the user talks on: name and picture, the running call
// time (or what the call or the conference admission waits for), who talks, the
// status badges and the in-call controls (mute, video, hold, end, keypad, more).
class VQX3CallStackActiveItemViewController : public VQX3CallStackItemViewController, public VQX3DialPadWindowDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackActiveItemViewController");
    static constexpr double ActiveRowHeight = 108;
    static constexpr double ActiveBridgedLineRowHeight = 137;

    VQX3CallStackActiveItemViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                          std::shared_ptr<VQX3CallMenusSession> menus, qint64 callId);
    ~VQX3CallStackActiveItemViewController() override;

    bool isActiveRow() const override { return true; }
    double expectedViewHeight() override;
    void refreshPauseCallButtonState() override;
    void toggleDialPad();
    void videoCallButtonPressed();

    // The mouse on the root view: the right button opens the menu at the point, the
    // left one closes it.
    void didRightMouseDown(const QPoint& point);
    void didMouseDown();

    QLabel* callTitleTextField() const { return m_title; }
    QLabel* callTimerTextField() const { return m_timer; }
    QLabel* avatarImageView() const { return m_avatar; }
    // The parts few calls show are made when they first show or are asked for (once the
    // view is loaded), in the state they would have had from the start.
    QLabel* participantsCountTextField();
    QLabel* activeSpeakerLabel();
    QWidget* activeSpeakerContentView();
    QLabel* muteModeIndicatorView();
    QLabel* recordingIndicator();
    QLabel* lectureModeModeratorIndicator();
    QLabel* streamedConferenceIndicator();
    QLabel* httpuaIndicatorImageView();
    QLabel* lineAppearanceHeaderTitleTextField();
    VQX3ToggleButton* muteButton() const { return m_mute; }
    VQX3ToggleButton* videoButton() const { return m_video; }
    VQX3ToggleButton* pauseButton() const { return m_pause; }
    VQX3HoverButton* dropCallButton() const { return m_drop; }
    VQX3HoverButton* dialpadButton() const { return m_dialpad; }
    VQX3HoverButton* midCallMenuButton() const { return m_menu; }
    VQX3DialPadWindowController* dialPad() const { return m_dialPad; }

    // The keys of the row's own keypad go into the call as tones.
    void dialPadDidSelectDialButton(int buttonType) override;
    void audioCallWithNumber(const QString&) override {}
    void dialPadDidShow() override {}
    void dialPadDidHide() override {}

protected:
    QWidget* loadView() override;

private:
    // The view's parts, top to bottom: the bridged line's header, the avatar with the
    // title, timer and badges, and the call controls; then their actions and first state.
    void buildLineHeader(QWidget* root, QVBoxLayout* column, const std::shared_ptr<VQX3CallSession>& session);
    void makeLineHeader();
    // The badges after the timer, in their order there.
    enum class Badge { MuteMode, Recording, Streamed, Lecture, Http };
    QLabel* statusBadge(Badge which);
    void showRecordingBadge();
    void buildCallSummary(QWidget* root, QVBoxLayout* column);
    void buildControls(QWidget* root, QVBoxLayout* column);
    void connectControls();
    void showInitialState(const std::shared_ptr<VQX3CallSession>& session);
    // The row's observers, by what they keep current: the call controls, the
    // conference's state, the title and avatar, the mid-call menu and the ringing
    // text. Each runs only once the view is loaded.
    void observeActiveRowNotifications();
    void observeLoaded(const QString& name, bool thisCall,
                       std::function<void(VQX3CallStackActiveItemViewController&)> work);
    void observeCallControls();
    void observeConference();
    void observeCallTitle();
    void observeMidCallMenu();
    void observeRinging();
    void updateMuteButtonState();
    void updateLectureIndicator();
    void updateVideoButtonState();
    QString toolTipForVideoButton() const;
    void updateRecordingIndicator();
    void refreshActiveTalkerIndicator();
    void updateAvatarImage();
    void refreshParticipantsCount();
    // How the log names the row: its class, address and call.
    QString description() const;
    void updateCallTitle();
    void updateStreamingIndicator();
    void updateMidCallMenuItems();
    void callCapabilitiesDidChange();
    void callServiceStateDidChange();
    void updateTimer();
    void admissionEvent(const QString& name);
    void updateLineAppearanceTitle();
    void muteModeBadgeHovered(bool entered);

    QLabel* m_avatar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_timer = nullptr;
    QLabel* m_participants = nullptr;
    QWidget* m_speakerLine = nullptr;
    QLabel* m_speakerLabel = nullptr;
    std::array<QLabel*, 5> m_badges{};
    QWidget* m_top = nullptr;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QHBoxLayout* m_statusRow = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_headerTitle = nullptr;
    VQX3ToggleButton* m_mute = nullptr;
    VQX3ToggleButton* m_video = nullptr;
    VQX3ToggleButton* m_pause = nullptr;
    VQX3HoverButton* m_drop = nullptr;
    VQX3HoverButton* m_dialpad = nullptr;
    VQX3HoverButton* m_menu = nullptr;
    QPointer<VQX3DialPadWindowController> m_dialPad;
    // Made by the row for want of a window manager (hidden and deleted with the row).
    bool m_ownsDialPad = false;
    // The timer line shows the call time, unless an admission text stands in.
    bool m_timerBound = true;
    // Whether the mute-mode badge was ever set (shown or hidden) for the call's mode.
    bool m_muteModeSet = false;
    std::shared_ptr<VQX3TooltipPresenter> m_tooltipHandler;
};
