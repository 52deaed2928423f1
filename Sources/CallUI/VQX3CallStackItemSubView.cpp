/*
 * Builds the inside of a plain call row: the other party's name plus the buttons, labels and
 * badges that suit one kind of call. The kind is fixed at construction: subViewForContent picks a
 * subclass, and the base constructor makes that content's controls, adjusts them and lays them
 * out. Controls a content lacks stay null, so code that reaches them either checks the pointer or
 * runs just for contents that have them. layOut can run again later, since it rebuilds the box
 * from m_content, the two mode flags and the timer's text. Clicks are connected by the owner,
 * which drops them through releaseButtonTargets.
 */
#include "VQX3CallStackItemSubView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/CallUI/VQX3CallStackRules.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

QImage subViewImage(const QString& name) { return VQX3ToolkitImages::imageNamed(name); }

// Shared by hover and toggle buttons, so each caller gets back its own button type. The image
// argument is a base name: "call-appearance-join-call" loads "call-appearance-join-call-n" for the
// normal look and "call-appearance-join-call-h" for hovering. The button starts hidden and first
// appears when layOut places it.
template <class Button>
Button* newBorderlessButton(QWidget* parent, const QString& name, const QString& accessibilityKey, const QString& label,
                            const QString& image) {
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setAccessibleName(VQX3LocalizedString(accessibilityKey, label));
    button->setNormalImage(subViewImage(image + QStringLiteral("-n")));
    button->setHoverImage(subViewImage(image + QStringLiteral("-h")));
    button->setFixedSize(24, 24);
    // The button can be reached with the Tab key, but a click on it does not move the keyboard
    // focus.
    button->setFocusPolicy(Qt::TabFocus);
    button->hide();
    return button;
}

// With alternate set, two more pictures are loaded for the button's second state, with the endings
// -a and -ah. The mid-call menu button passes false and keeps a single pair.
VQX3ToggleButton* newBorderlessToggleButton(QWidget* parent, const QString& name, const QString& key,
                                            const QString& label, const QString& image, bool alternate) {
    auto* button = newBorderlessButton<VQX3ToggleButton>(parent, name, key, label, image);
    if (alternate) {
        button->setAlternateNormalImage(subViewImage(image + QStringLiteral("-a")));
        button->setAlternateHoverImage(subViewImage(image + QStringLiteral("-ah")));
    }
    return button;
}

// Labels start hidden because some have no text or picture yet; whoever fills or places one also
// shows it.
QLabel* makeLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->hide();
    return label;
}

// Gives the accessible name for a kind of row. Outgoing is listed and breaks out to the last
// return instead of using a default case, so a compiler that checks enum switches can point out a
// content added later.
QString variantLabel(VQX3CallStackRules::Content content) {
    using C = VQX3CallStackRules::Content;
    switch (content) {
    case C::Incoming:
        return QStringLiteral("Call Stack Incoming");
    case C::OnHold:
        return QStringLiteral("Call Stack On Hold");
    case C::Remote:
        return QStringLiteral("Call Stack Remote");
    case C::Ignored:
        return VQX3LocalizedString("VQX3CallStackItemIgnoredCallSubView.accessibility", "Call Stack Ignored");
    case C::Transferring:
        return VQX3LocalizedString("VQX3CallStackItemTransferringSubView.accessibility", "Call Stack Transfering");
    case C::Outgoing:
        break;
    }
    return QStringLiteral("Call Stack Outgoing");
}

} // namespace

// Without a parent the result belongs to the caller until it is put into a widget. Outgoing shares
// the final return, so a value that matches no case still yields a usable row and not a null
// pointer.
VQX3CallStackItemSubView* VQX3CallStackItemSubView::subViewForContent(Content content, QWidget* parent) {
    switch (content) {
    case Content::Incoming:
        return new VQX3CallStackItemIncomingSubView(parent);
    case Content::OnHold:
        return new VQX3CallStackItemOnHoldSubView(parent);
    case Content::Remote:
        return new VQX3CallStackItemRemoteSubView(parent);
    case Content::Ignored:
        return new VQX3CallStackItemIgnoredCallSubView(parent);
    case Content::Transferring:
        return new VQX3CallStackItemTransferringSubView(parent);
    case Content::Outgoing:
        break;
    }
    return new VQX3CallStackItemOutgoingSubView(parent);
}

// The last three steps depend on their order. applyContent writes to controls that makeControls
// has made, and it also makes the on-hold timer and the transferring labels, which layOut then
// places without checking for null.
VQX3CallStackItemSubView::VQX3CallStackItemSubView(Content content, QWidget* parent)
    : QWidget(parent), m_content(content) {
    setObjectName(VQX3AutomationCallStackItemSubViewIdentifier);
    setAccessibleName(variantLabel(content));
    m_displayName = new QLabel(this);
    m_displayName->setObjectName(VQX3AutomationCallStackItemSubViewDisplayNameTextFieldIdentifier);
    m_displayName->setAccessibleName(
        VQX3LocalizedString("VQX3CallStackItemSubView.displayNameTextField.accessibility", "Call Stack Name"));
    m_displayName->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                          QStringLiteral("VQX3DefaultFontSize")));
    // White where the theme's white reads on the rows, else the theme's text colour.
    QPalette white = m_displayName->palette();
    white.setColor(
        QPalette::WindowText,
        VQX3CallStackRules::rowTextColor(QStringLiteral("VQX3White"), QStringLiteral("VQX3DefaultTextFieldTextColor")));
    m_displayName->setPalette(white);
    // This floor matches the 20 used in setDisplayName, so the text is never cut for less room
    // than the label has.
    m_displayName->setMinimumWidth(20);
    // Ignoring the horizontal size hint keeps a long name from claiming its full width and pushing
    // the buttons out of the row. The stretch given in layOut decides the width instead.
    m_displayName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The name is shortened to the room the row leaves it, which changes with the
    // controls beside it (the hold timer's text), not only with the row's width.
    m_displayName->installEventFilter(this);
    makeControls(content);
    applyContent(content, white);
    layOut();
}

// A content's controls; those of other contents it never shows are not made.
void VQX3CallStackItemSubView::makeControls(Content content) {
    // The order of creation below sets both the default Tab order and the stacking, with later
    // siblings on top. The answer-mode badge comes last here and so lies over the answer button.
    const bool incoming = content == Content::Incoming;
    const bool ignored = content == Content::Ignored;
    const bool remote = content == Content::Remote;
    const bool outgoing = content == Content::Outgoing;
    const bool onHold = content == Content::OnHold;
    // An ignored call can still be picked up, so it shares the answer button with an incoming one;
    // applyContent then gives it other pictures.
    if (incoming || ignored) {
        m_answer = newBorderlessButton<VQX3HoverButton>(
            this, VQX3AutomationCallStackItemSubViewAnswerCallButtonIdentifier,
            QStringLiteral("VQX3CallStackItemSubView.answerCallButton.accessibility"),
            QStringLiteral("Call Stck Answer Call"), QStringLiteral("call-appearance-answer-audio"));
    }
    if (incoming) {
        m_answerVideo = newBorderlessButton<VQX3HoverButton>(
            this, VQX3AutomationCallStackItemSubViewAnswerVideoCallButtonIdentifier,
            QStringLiteral("VQX3CallStackItemSubView.answerVideoCallButton.accessibility"),
            QStringLiteral("Call Stack Answer Video Call"), QStringLiteral("roster-media-answerVideo-call"));
    }
    if (remote) {
        m_join = newBorderlessButton<VQX3HoverButton>(
            this, VQX3AutomationCallStackItemSubViewJoinCallButtonIdentifier,
            QStringLiteral("VQX3CallStackItemSubView.joinCallButton.accessibility"),
            QStringLiteral("Call Stack Join Call"), QStringLiteral("call-appearance-join-call"));
    }
    // One button serves both kinds of row: it ends an outgoing call and ignores an incoming one.
    // applyContent sets the wording that fits.
    if (outgoing || incoming) {
        m_drop = newBorderlessButton<VQX3HoverButton>(
            this, VQX3AutomationCallStackItemSubViewDropCallButtonIdentifier,
            QStringLiteral("VQX3CallStackItemSubView.dropCallButton.accessibility"),
            QStringLiteral("Call Stack Drop Call"), QStringLiteral("roster-media-drop-call"));
    }
    if (outgoing) {
        m_mute = newBorderlessToggleButton(this, VQX3AutomationCallStackItemSubViewMuteCallButtonIdentifier,
                                           QStringLiteral("VQX3CallStackItemSubView.muteCallButton.accessibility"),
                                           QStringLiteral("Call Stack Mute Call"),
                                           QStringLiteral("roster-media-mute-call-small"), true);
    }
    if (outgoing || onHold) {
        m_menu = newBorderlessToggleButton(this, VQX3AutomationCallStackItemSubViewMidCallMenuButtonIdentifier,
                                           QStringLiteral("VQX3CallStackItemSubView.midCallMenuButton.accessibility"),
                                           QStringLiteral("Call Stack Mid Call Menu"),
                                           QStringLiteral("call-appearance-midcall-menu"), false);
    }
    if (onHold) {
        m_pause = newBorderlessToggleButton(this, VQX3AutomationCallStackItemSubViewPauseCallButtonIdentifier,
                                            QStringLiteral("VQX3CallStackItemSubView.pauseCallButton.accessibility"),
                                            QStringLiteral("Call Stack Pause Call"),
                                            QStringLiteral("call-appearance-pause-call"), true);
    }
    if (remote || ignored) {
        // The tip is cut at its end with an ellipsis when the row is too narrow for it.
        m_tip = new VQX3ElidedLabel(this);
        m_tip->setObjectName(VQX3AutomationCallStackItemSubViewTipLabelIdentifier);
        m_tip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_tip->setMinimumWidth(0);
        m_tip->hide();
        m_tip->setAccessibleName(
            VQX3LocalizedString("VQX3CallStackItemSubView.tipLabel.accessibility", "Call Stack Tip"));
        QPalette tip = m_tip->palette();
        tip.setColor(QPalette::WindowText,
                     VQX3CallStackRules::rowTextColor(QStringLiteral("VQX3DefaultTextFieldTextColor"),
                                                      QStringLiteral("VQX3White")));
        m_tip->setPalette(tip);
    }
    // The recording badge of any content is made when it first shows.
    if (incoming || ignored) {
        m_answerMode = makeLabel(this, VQX3AutomationCallStackItemSubViewAnswerModeIndicatorIdentifier);
        m_answerMode->setFixedSize(20, 20);
        // The picture is scaled to the 20 by 20 label, whatever size the loaded image has.
        m_answerMode->setScaledContents(true);
    }
}

// Hiding a badge that was never made returns at once, so a row without recording loads no picture
// for it. Once made, the badge is kept and just shown or hidden. It is not part of m_row, so
// showing it moves no other control.
void VQX3CallStackItemSubView::showRecordingStatus(bool shown) {
    if (!shown && !m_recording) {
        return;
    }
    if (!m_recording) {
        m_recording = makeLabel(this, VQX3AutomationCallStackItemSubViewRecordingStatusIndicatorIdentifier);
        m_recording->setPixmap(
            QPixmap::fromImage(subViewImage(QStringLiteral("ConferenceRosterToolbarRecordingStatus.on"))));
        // Over the buttons and the tip, under the labels made after them, as if made with them.
        for (QWidget* later : std::initializer_list<QWidget*>{m_answerMode, m_timer, m_transferLabel, m_dots}) {
            // The first existing label is enough, because the list follows the order of creation.
            // In a transferring row, going under m_transferLabel also puts the badge under m_dots,
            // which was made after it.
            if (later) {
                m_recording->stackUnder(later);
                break;
            }
        }
    }
    m_recording->setVisible(shown);
}

// isHidden is asked instead of isVisible, so a badge told to show counts as shown even while its
// window is off screen. Otherwise the controller would see a change of recording state that did
// not happen.
bool VQX3CallStackItemSubView::recordingStatusShown() const { return m_recording && !m_recording->isHidden(); }

// What the row of this kind shows besides the common controls; white is the name's palette.
void VQX3CallStackItemSubView::applyContent(Content content, const QPalette& white) {
    switch (content) {
    case Content::Outgoing:
        m_drop->setCustomToolTip(VQX3LocalizedString("VQX3EndCallTooltip", "End call"));
        // Says why a call that is not answered stays (a busy far end), once there is a
        // reason: made then (or when asked for).
        m_namePalette = white;
        break;
    case Content::Incoming:
        m_drop->setCustomToolTip(VQX3LocalizedString("VQX3CallStackItemView.ignoreButton.tooltip", "Ignore call"));
        // Replaces the name for dropping a call that the shared button got when it was made, so a
        // screen reader announces what the press does here.
        m_drop->setAccessibleName(VQX3LocalizedString("VQX3CallStackItemView.ignoreButton.tooltip", "Ignore call"));
        break;
    case Content::OnHold: {
        // Made right away, unlike the outgoing row's timer, because layOut adds the on-hold timer
        // without checking that it exists.
        setupTimerTextFieldWithColor(
            VQX3CallStackRules::rowTextColor(QStringLiteral("VQX3LightBlue"), QStringLiteral("VQX3BlueGray")));
        break;
    }
    case Content::Ignored:
        // Overrides the answer pictures loaded in makeControls. The controller puts the answer
        // pictures back when other-phone mode is active.
        m_answer->setNormalImage(subViewImage(QStringLiteral("call-appearance-join-call-n")));
        m_answer->setHoverImage(subViewImage(QStringLiteral("call-appearance-join-call-h")));
        m_displayName->setMaximumWidth(150);
        break;
    case Content::Transferring: {
        m_transferLabel = makeLabel(this, VQX3AutomationCallStackItemSubViewTransferringLabelIdentifier);
        m_transferLabel->setText(
            VQX3LocalizedString("VQX3CallStackItemTransferringSubview.transferringLabel", "TRANSFERRING"));
        m_transferLabel->setPalette(white);
        m_transferLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                                QStringLiteral("VQX3CallStackLabelFontSize")));
        m_dots = makeLabel(this, VQX3AutomationCallStackItemSubViewTransferAnimationIdentifier);
        m_dots->setFixedSize(24, 6);
        m_animation = new QTimer(this);
        m_animation->setInterval(125); // four frames there and back in half a second each way
        connect(m_animation, &QTimer::timeout, this, [this] { stepAnimation(); });
        m_animation->start();
        // Draws the first frame now; otherwise the label would stay empty until the timer fires
        // after 125 milliseconds.
        stepAnimation();
        break;
    }
    case Content::Remote:
        m_tip->setText(VQX3LocalizedString("VQX3CallStackViewController.RemoteCall.TipLabel", "Pick Up"));
        break;
    }
}

// Draws m_frame and then advances it, so between calls m_frame names the next picture, not the one
// on show. The step turns round before it would leave 0 to 3: the pictures run 0, 1, 2, 3, 2, 1,
// 0, 1, and neither end is drawn twice in a row.
void VQX3CallStackItemSubView::stepAnimation() {
    m_dots->setPixmap(QPixmap::fromImage(subViewImage(QStringLiteral("dialing-dots-dbgd-%1").arg(m_frame))));
    if (m_frame + m_step > 3 || m_frame + m_step < 0) {
        m_step = -m_step; // auto-reversing
    }
    m_frame += m_step;
}

// Video takes precedence over other-phone mode: when it is available, the mode flag is cleared and
// neither the badge picture nor the answer button's enabled state is touched. Without video both
// are set here unchecked, so the content must have an answer button and a badge.
void VQX3CallStackItemSubView::setupWithVideoAvailability(bool videoAvailable, bool otherPhoneMode,
                                                          bool enableAnswerButton) {
    m_video = videoAvailable;
    m_otherPhone = !videoAvailable && otherPhoneMode;
    if (!videoAvailable) {
        if (otherPhoneMode) {
            m_answerMode->setPixmap(QPixmap::fromImage(subViewImage(QStringLiteral("tc-mode-badge-outline"))));
        } else {
            m_answerMode->clear();
        }
        m_answer->setEnabled(enableAnswerButton);
    }
    layOut();
}

// A widget accepts a new layout only after the old one is gone. Deleting the box leaves the
// controls alive, since they belong to this widget. Leaving a control out of the new box does not
// hide it, which is why the timer and the drop button are hidden explicitly in their branches.
void VQX3CallStackItemSubView::layOut() {
    delete m_row;
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(6, 0, 0, 0);
    m_row->setSpacing(0);
    // A gap of 0 adds no spacer item. The on-hold branch depends on this: the item just before the
    // menu button must be the growing gap, because resizeEvent finds it by that position.
    const auto add = [this](QWidget* control, int gapBefore) {
        if (gapBefore > 0) {
            m_row->addSpacing(gapBefore);
        }
        m_row->addWidget(control, 0, Qt::AlignVCenter);
        control->show();
    };
    m_row->addWidget(m_displayName, 1, Qt::AlignVCenter);
    switch (m_content) {
    case Content::Outgoing:
        // An empty timer takes neither width nor its gap of 6. setTimerText lays the row out again
        // when the first text arrives.
        if (m_timer && !m_timer->text().isEmpty()) {
            add(m_timer, 6);
        } else if (m_timer) {
            m_timer->hide();
        }
        add(m_drop, 6);
        add(m_mute, 9);
        add(m_menu, 9);
        m_row->addSpacing(20);
        break;
    case Content::Incoming:
        add(m_answer, 6);
        if (m_video) {
            add(m_answerVideo, 6);
        }
        if (m_otherPhone) {
            m_drop->hide();
            m_row->addSpacing(20);
        } else {
            add(m_drop, 6);
            m_row->addSpacing(7);
        }
        // The badge stays outside the box, since it overlaps the answer button; resizeEvent gives
        // it its position.
        m_answerMode->setVisible(!m_answerMode->pixmap().isNull());
        break;
    case Content::OnHold:
        add(m_timer, 14);
        add(m_pause, 14);
        // Always a spacer, even of no width: it grows with the row (resizeEvent).
        m_row->addSpacing(std::max(0, int(VQX3CallStackRules::holdGap(width()))));
        add(m_menu, 0);
        m_row->addSpacing(20);
        break;
    case Content::Remote:
        add(m_join, 6);
        add(m_tip, 6);
        m_row->addSpacing(20);
        break;
    case Content::Ignored:
        // Takes away the stretch the name was given above. The stretch added next takes the spare
        // width instead, so the tip and the button stand at the right end.
        m_row->setStretch(0, 0);
        m_row->addStretch(1);
        add(m_tip, 6);
        add(m_answer, 6);
        m_row->addSpacing(20);
        m_answerMode->setVisible(!m_answerMode->pixmap().isNull());
        break;
    case Content::Transferring:
        m_row->setContentsMargins(10, 0, 0, 0);
        add(m_dots, 25);
        add(m_transferLabel, 7);
        m_row->addSpacing(22);
        break;
    }
}

void VQX3CallStackItemSubView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_content == Content::OnHold && m_row) {
        // The gap before the menu button grows by a quarter of the width beyond 266.
        const int index = m_row->indexOf(m_menu);
        if (index > 0) {
            // spacerItem gives null when the item is not a spacer, so a different arrangement is
            // left alone. Changing the size has no effect by itself; invalidate makes the box
            // compute its positions again.
            if (auto* gap = m_row->itemAt(index - 1)->spacerItem()) {
                gap->changeSize(std::max(0, int(VQX3CallStackRules::holdGap(width()))), 0);
                m_row->invalidate();
            }
        }
    }
    if (m_answerMode && m_answerMode->isVisible()) {
        // On the answer button's upper right corner.
        const QRect answer = m_answer->geometry();
        // Puts the badge's right edge 10 beyond the button's. For a button at x 100 and 24 wide,
        // right() is 123, the last column inside it; a badge 20 wide moves to 123 + 10 - 20 + 1 =
        // 114 and ends at 133.
        m_answerMode->move(answer.right() + 10 - m_answerMode->width() + 1, answer.top());
        m_answerMode->raise();
    }
}

// Shortens the name again from the full text, because a name already cut could not grow back when
// the label widens. The label's width does not depend on its text, so setting the text here does
// not cause another change of width. The event is passed on, not consumed.
bool VQX3CallStackItemSubView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_displayName && event->type() == QEvent::Resize && !m_fullName.isEmpty()) {
        setDisplayName(m_fullName);
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3CallStackItemSubView::setDisplayName(const QString& name) {
    m_fullName = name;
    const QFontMetrics metrics(m_displayName->font());
    // Before the first layout the width may not be meaningful yet; the event filter calls this
    // method again once the label gets its real size.
    const int room = std::max(20, m_displayName->width());
    const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    m_displayName->setText(shown);
    // A screen reader reads the whole name, however much of it fits.
    m_displayName->setAccessibleName(
        name.isEmpty()
            ? VQX3LocalizedString("VQX3CallStackItemSubView.displayNameTextField.accessibility", "Call Stack Name")
            : name);
    // The full text when it does not fit.
    m_displayName->setToolTip(shown == name ? QString() : name);
}

// Contents other than outgoing get whatever was made for them: the on-hold row its timer, the rest
// null. setTimerText uses the null to ignore a text the row has no place for.
QLabel* VQX3CallStackItemSubView::timerTextField() {
    if (!m_timer && m_content == Content::Outgoing) {
        // Last made, after the recording badge as before, in the name's colour.
        setupTimerTextFieldWithColor(m_namePalette.color(QPalette::WindowText));
    }
    return m_timer;
}

// Does not look for an earlier timer label, so it must run at most once for a row.
void VQX3CallStackItemSubView::setupTimerTextFieldWithColor(const QColor& color) {
    m_timer = makeLabel(this, VQX3AutomationCallStackItemSubViewTimerTextFieldIdentifier);
    QPalette palette = m_timer->palette();
    palette.setColor(QPalette::WindowText, color);
    m_timer->setPalette(palette);
}

void VQX3CallStackItemSubView::setTimerText(const QString& text) {
    if (timerTextField()) {
        // Read before the text changes. An outgoing timer that is still empty is not in the box,
        // so its first text needs a new layout; later texts just replace the old one. The on-hold
        // timer has been in the box since construction.
        const bool placed = !m_timer->text().isEmpty() || m_content != Content::Outgoing;
        m_timer->setText(text);
        m_timer->show();
        if (!placed) {
            layOut();
        }
    }
}

void VQX3CallStackItemSubView::releaseButtonTargets(QObject* receiver) {
    for (QWidget* button :
         std::initializer_list<QWidget*>{m_answer, m_answerVideo, m_join, m_drop, m_pause, m_menu, m_mute}) {
        if (button) {
            // The two null arguments stand for any signal and any slot, so every connection from
            // this button to the receiver goes, while connections to other receivers stay.
            QObject::disconnect(button, nullptr, receiver, nullptr);
        }
    }
}
