#pragma once

#include "VQX3CallStackRules.h"

#include <QString>
#include <QWidget>

inline const QString VQX3AutomationCallStackItemSubViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewAnswerCallButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewAnswerCallButtonIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewAnswerModeIndicatorIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewAnswerModeIndicatorIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewAnswerVideoCallButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewAnswerVideoCallButtonIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewDisplayNameTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewDisplayNameTextFieldIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewDropCallButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewDropCallButtonIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewJoinCallButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewJoinCallButtonIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewMidCallMenuButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewMidCallMenuButtonIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewMuteCallButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewMuteCallButtonIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewPauseCallButtonIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewPauseCallButtonIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewRecordingStatusIndicatorIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewRecordingStatusIndicatorIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewTimerTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewTimerTextFieldIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewTipLabelIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewTipLabelIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewTransferAnimationIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewTransferAnimationIdentifier");
inline const QString VQX3AutomationCallStackItemSubViewTransferringLabelIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemSubViewTransferringLabelIdentifier");

class QHBoxLayout;
class QLabel;
class QTimer;
class VQX3HoverButton;
class VQX3ToggleButton;

// The content of a plain call row: the remote party's name and the controls that fit
// the call's state. One variant per content (outgoing, incoming, on hold, remote,
// ignored, transferring); every variant makes and shows its own controls only, and has
// none of the others (their accessors give none).
class VQX3CallStackItemSubView : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackItemSubView");
    using Content = VQX3CallStackRules::Content;

    explicit VQX3CallStackItemSubView(Content content, QWidget* parent = nullptr);
    // The variant of a content.
    static VQX3CallStackItemSubView* subViewForContent(Content content, QWidget* parent = nullptr);
    Content content() const { return m_content; }

    // The incoming variant: with video three buttons after the name; audio only, two;
    // in other-phone mode the answer button alone with its badge.
    void setupWithVideoAvailability(bool videoAvailable, bool otherPhoneMode, bool enableAnswerButton);

    QLabel* displayNameTextField() const { return m_displayName; }
    VQX3HoverButton* answerCallButton() const { return m_answer; }
    VQX3HoverButton* answerVideoCallButton() const { return m_answerVideo; }
    VQX3HoverButton* joinCallButton() const { return m_join; }
    VQX3HoverButton* dropCallButton() const { return m_drop; }
    VQX3ToggleButton* muteCallButton() const { return m_mute; }
    VQX3ToggleButton* midCallMenuButton() const { return m_menu; }
    VQX3ToggleButton* pauseCallButton() const { return m_pause; }
    QLabel* tipLabel() const { return m_tip; }
    // Made when it first shows, over the row's top left corner.
    QLabel* recordingStatusIndicator() const { return m_recording; }
    void showRecordingStatus(bool shown);
    bool recordingStatusShown() const;
    QLabel* answerModeIndicator() const { return m_answerMode; }
    // The outgoing content's timer line is made when it first has a text (or is asked for).
    QLabel* timerTextField();
    QLabel* transferLabel() const { return m_transferLabel; }
    // The dots of the transferring variant, one of four frames.
    int transferAnimationFrame() const { return m_frame; }

    void setDisplayName(const QString& name);
    void setTimerText(const QString& text);
    // Drops the receiver's connections to every button (the row is going away or
    // changes its content).
    void releaseButtonTargets(QObject* receiver);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps after the name: the buttons and labels every row has, then
    // what the row's kind adds or changes.
    void makeControls(Content content);
    void applyContent(Content content, const QPalette& white);
    void layOut();
    // Makes the timer line (hidden until it has a text) in the given colour.
    void setupTimerTextFieldWithColor(const QColor& color);
    void stepAnimation();
    Content m_content;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_displayName = nullptr;
    VQX3HoverButton* m_answer = nullptr;
    VQX3HoverButton* m_answerVideo = nullptr;
    VQX3HoverButton* m_join = nullptr;
    VQX3HoverButton* m_drop = nullptr;
    VQX3ToggleButton* m_mute = nullptr;
    VQX3ToggleButton* m_menu = nullptr;
    VQX3ToggleButton* m_pause = nullptr;
    QLabel* m_tip = nullptr;
    QLabel* m_recording = nullptr;
    QLabel* m_answerMode = nullptr;
    QLabel* m_timer = nullptr;
    QLabel* m_transferLabel = nullptr;
    QLabel* m_dots = nullptr;
    QTimer* m_animation = nullptr;
    QString m_fullName;
    QPalette m_namePalette;
    int m_frame = 0;
    int m_step = 1;
    bool m_video = false;
    bool m_otherPhone = false;
};

// The variants, one per content of a plain row.
class VQX3CallStackItemOutgoingSubView : public VQX3CallStackItemSubView {
public:
    explicit VQX3CallStackItemOutgoingSubView(QWidget* parent = nullptr)
        : VQX3CallStackItemSubView(Content::Outgoing, parent) {}
};
class VQX3CallStackItemIncomingSubView : public VQX3CallStackItemSubView {
public:
    explicit VQX3CallStackItemIncomingSubView(QWidget* parent = nullptr)
        : VQX3CallStackItemSubView(Content::Incoming, parent) {}
};
class VQX3CallStackItemOnHoldSubView : public VQX3CallStackItemSubView {
public:
    explicit VQX3CallStackItemOnHoldSubView(QWidget* parent = nullptr)
        : VQX3CallStackItemSubView(Content::OnHold, parent) {}
};
class VQX3CallStackItemRemoteSubView : public VQX3CallStackItemSubView {
public:
    explicit VQX3CallStackItemRemoteSubView(QWidget* parent = nullptr)
        : VQX3CallStackItemSubView(Content::Remote, parent) {}
};
class VQX3CallStackItemIgnoredCallSubView : public VQX3CallStackItemSubView {
public:
    explicit VQX3CallStackItemIgnoredCallSubView(QWidget* parent = nullptr)
        : VQX3CallStackItemSubView(Content::Ignored, parent) {}
};
class VQX3CallStackItemTransferringSubView : public VQX3CallStackItemSubView {
public:
    explicit VQX3CallStackItemTransferringSubView(QWidget* parent = nullptr)
        : VQX3CallStackItemSubView(Content::Transferring, parent) {}
};
