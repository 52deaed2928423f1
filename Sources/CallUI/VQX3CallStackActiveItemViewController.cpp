/*
 * Builds one active call's row in the call stack and keeps it current: avatar, title, timer and
 * status badges above a strip of call buttons. The constructor subscribes to notifications before
 * a widget exists, so handlers registered through observeLoaded do nothing until loadView has
 * built the view. From then on, notifications and button presses lead to update methods that read
 * the call session afresh and rewrite the widgets. Badges, line header, speaker line and
 * participant count are made on demand, so their pointers may be null. The timer label also
 * carries progress texts, and m_timerBound says whether the running time may overwrite it.
 */
#include "VQX3CallStackActiveItemViewController.h"

#include "Sources/CallUI/VQX3CallStackRules.h"
#include "Sources/CallUI/VQX3RemoteAvatar.h"
#include "Sources/Toolkit/VQX3Accessibility.h"

#include "VQX3CallMenuManager.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "VQX3CallMenusSession.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "Sources/Core/VQX3CallFeatureNotifications.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/MainWindow/VQX3FullModeDialPad.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Support/VQX3NSString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The call's name, cut with an ellipsis to the width the row gives it, again whenever
// that width changes: the row is laid out only after its name is first set.
class CallTitleLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The uncut text is kept apart from what the label shows, because each cut starts from it.
    // Cutting the label's own text again would lose characters for good when the row grows wider.
    void setFullText(const QString& text) {
        m_fullText = text;
        // Until the label has its first width (its first resize comes before it is
        // drawn) the name is cut only then, once.
        if (testAttribute(Qt::WA_PendingResizeEvent)) {
            setText(m_fullText);
            return;
        }
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // The width has a floor of 60: a label 20 pixels wide still gets text cut for 60 and clips the
    // rest, instead of shrinking to a bare ellipsis. Setting the text here does not feed back into
    // the width, since buildCallSummary gives the title an Ignored horizontal size policy.
    void elide() { setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(60, width()))); }
    // The text as it was set; the label's own text() may be the shortened form.
    QString m_fullText;
};

// Values of the session's callState() after a cast to int. The compiler cannot tie them to that
// type, so they have to be kept in step with it by hand.
constexpr int Idle = 0;
constexpr int Initiating = 1;
constexpr int Alerting = 2;
constexpr int Holding = 5;
constexpr int Held = 6;
constexpr int Ignored = 11;

QImage picture(const QString& name) { return VQX3ToolkitImages::imageNamed(name); }

// Fits the picture into a size by size square and keeps its proportions: one of 40 by 20 asked for
// at 20 comes out as 20 by 10. A null image gives a null pixmap and is not scaled.
QPixmap pixmap(const QString& name, int size) {
    const QImage image = picture(name);
    return image.isNull() ? QPixmap()
                          : QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A child widget does not paint its own background by default, so the palette colour would stay
// unseen without auto fill. The palette is copied, changed in one role and set back, which keeps
// its other roles.
void fillBackground(QWidget* widget, const QString& key) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(key));
    widget->setPalette(palette);
}

// A text on the row's background: the key's colour where it reads there, else the fallback's.
void rowTextColor(QWidget* widget, const QString& key, const QString& fallbackKey) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, VQX3CallStackRules::rowTextColor(key, fallbackKey));
    widget->setPalette(palette);
}

// Unlike rowTextColor, this takes the key's colour as it is, with no fallback for a background it
// does not read on.
void textColor(QWidget* widget, const QString& key) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(key));
    widget->setPalette(palette);
}

// Makes a 32 by 32 button and finds its pictures by suffix: "call-appearance-pause-call" loads
// "call-appearance-pause-call-n" for normal and "-h" for hover. A toggle asked for with alternate
// also loads "-a" and "-ah" for its second state.
template <class Button>
Button* control(QWidget* parent, const QString& name, const QString& image, bool alternate) {
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setNormalImage(picture(image + QStringLiteral("-n")));
    button->setHoverImage(picture(image + QStringLiteral("-h")));
    // Decided at compile time, so a button type without the alternate setters can still be used
    // with this template.
    if constexpr (std::is_same_v<Button, VQX3ToggleButton>) {
        if (alternate) {
            button->setAlternateNormalImage(picture(image + QStringLiteral("-a")));
            button->setAlternateHoverImage(picture(image + QStringLiteral("-ah")));
        }
    }
    button->setFixedSize(32, 32);
    // The buttons can be reached with the Tab key, while a click leaves the keyboard focus where
    // it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The picture is stretched to the label's size, so the width set later by the caller decides how
// much room a badge takes; at width 0 it takes none.
QLabel* badge(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedHeight(20);
    label->setScaledContents(true);
    return label;
}

// The badge beside the name for why the mute control is restricted; none when it is not.
const char* muteModeBadge(VQX3AudioMuteMode mode) {
    // There is no default case, so a compiler can warn when a mode is added and not handled here.
    // Such a mode would fall through to the null result and show no badge.
    switch (mode) {
    case VQX3AudioMuteMode::MutedByServer:
        return "RosterToolbarModeratorIndicator";
    case VQX3AudioMuteMode::LectureMode:
        return "RosterToolbarLectureModeIndicator";
    case VQX3AudioMuteMode::SharedControl:
        return "call-notification-shared-control-normal";
    case VQX3AudioMuteMode::PresentationOnly:
        return "ic_conference_presentationonly-call";
    case VQX3AudioMuteMode::OtherPhone:
        return "tc-mode-badge-outline";
    case VQX3AudioMuteMode::Unrestricted:
        break;
    }
    return nullptr;
}

// Tells whether the pointer entered or left a view.
class BadgeHover : public QObject {
public:
    // The parent owns the filter. Given the watched view as parent, it is deleted together with
    // that view.
    BadgeHover(QObject* parent, std::function<void(bool)> hovered) : QObject(parent), m_hovered(std::move(hovered)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            m_hovered(event->type() == QEvent::Enter);
        }
        // The event is only watched: returning false lets it go on to the view as usual.
        return false;
    }

private:
    std::function<void(bool)> m_hovered;
};

} // namespace

// --- Root view ----------------------------------------------------------------------------------

VQX3CallStackActiveItemView::VQX3CallStackActiveItemView(VQX3CallStackActiveItemViewController* delegate,
                                                         QWidget* parent)
    : VQX3CallStackDragAndDropItemView(parent), m_delegateGuard(delegate), m_delegate(delegate) {
    setObjectName(VQX3AutomationCallStackActiveItemViewIdentifier);
    setDragDelegate(delegate);
}

void VQX3CallStackActiveItemView::mousePressEvent(QMouseEvent* event) {
    // The raw m_delegate is used only past this test. With the guard empty, the press gets plain
    // widget handling and no controller is called.
    if (!m_delegateGuard) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A right press is used up here and does not reach the base handling. Its position is in this
    // view's coordinates, which is what the menu's rectangle is built from.
    if (event->button() == Qt::RightButton) {
        m_delegate->didRightMouseDown(event->position().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
    // Every button but the right one ends up here, so a middle press closes an open menu just as a
    // left one does.
    m_delegate->didMouseDown();
}

// --- Controller ---------------------------------------------------------------------------------

VQX3CallStackActiveItemViewController::VQX3CallStackActiveItemViewController(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CallMenusSession> menus, qint64 callId)
    : VQX3CallStackItemViewController(std::move(session), std::move(menus), OwnObservers{}, callId) {
    // The active row follows its own list of notifications, not the plain row's.
    observeActiveRowNotifications();
    m_tooltipHandler = VQX3TooltipPresenter::make();
}

VQX3CallStackActiveItemViewController::~VQX3CallStackActiveItemViewController() {
    // This observer was registered with the manager under this object's address, in
    // observeCallControls, so it has to be taken out by hand before the address becomes invalid.
    m_session->videoFeatureManager().removeObserver(this, VQX3NotificationVideoCallCanBeStarted);
    // Only a pad the row made itself goes with it; the window manager's is shared.
    if (m_dialPad && m_ownsDialPad) {
        // Deletion waits for the event loop, so the pad is hidden first and does not stay on
        // screen in the meantime.
        m_dialPad->hideDialPad();
        m_dialPad->deleteLater();
    }
}

double VQX3CallStackActiveItemViewController::expectedViewHeight() {
    // Once laid out, the row is as high as its view; until then the height of its kind.
    if (m_view && std::abs(double(m_view->height())) >= 0.00001 && m_view->testAttribute(Qt::WA_Resized)) {
        // A new widget reports a default height nobody chose, which is why the condition also asks
        // for WA_Resized. This height is returned as it is, while the constants below still need
        // scaling for the font.
        return m_view->height();
    }
    // A row whose session is gone counts as an ordinary one and gets ActiveRowHeight.
    auto session = callSession();
    return VQX3FontExtension::scaledLength(
        int(session && session->identity().isBLACall() ? ActiveBridgedLineRowHeight : ActiveRowHeight));
}

// Builds the row from top to bottom, connects the buttons, then fills everything in.
// showInitialState has to come last: it writes to the labels and buttons the builders make, and
// updateCallTitle uses m_title without testing it for null.
QWidget* VQX3CallStackActiveItemViewController::loadView() {
    setupMidCallMenu();
    // The argument is the view's delegate, not its Qt parent.
    auto* root = new VQX3CallStackActiveItemView(this);
    // Set before the builders run, because makeLineHeader uses m_view as the parent of the header.
    m_view = root;
    root->setAccessibleName(
        VQX3LocalizedString("VQX3CallStackActiveItemViewController.view.accessibility", "Call Stack Active"));
    fillBackground(root, QStringLiteral("VQX3CallStackItemBackgroundColor"));
    auto session = callSession();

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildLineHeader(root, column, session);
    buildCallSummary(root, column);
    buildControls(root, column);
    connectControls();
    showInitialState(session);
    return root;
}

void VQX3CallStackActiveItemViewController::buildLineHeader(QWidget*, QVBoxLayout* column,
                                                            const std::shared_ptr<VQX3CallSession>& session) {
    // Kept even when no header is made now, so that makeLineHeader can still insert one later.
    m_column = column;
    // Only a bridged line's call shows the header; for any other it stays collapsed for
    // the row's life and is made only when asked for.
    if (session && session->identity().isBLACall()) {
        // Has to come first: the header is sized on the next line, and updateLineAppearanceTitle
        // returns at once while m_headerTitle is null.
        makeLineHeader();
        m_header->setFixedHeight(24);
        column->setContentsMargins(5, 5, 5, 0);
        updateLineAppearanceTitle();
    }
}

// Makes the header once. Before buildLineHeader has stored the column there is nowhere to put it,
// so the call does nothing and m_headerTitle stays null.
void VQX3CallStackActiveItemViewController::makeLineHeader() {
    if (m_header || !m_column) {
        return;
    }
    m_header = new QWidget(m_view);
    m_header->setObjectName(VQX3AutomationCallStackActiveItemLineAppearanceHeaderViewIdentifier);
    fillBackground(m_header, QStringLiteral("VQX3LightBlue"));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(3, 0, 3, 0);
    m_headerTitle = new QLabel(m_header);
    m_headerTitle->setObjectName(VQX3AutomationCallStackActiveItemLineAppearanceHeaderTitleTextFieldIdentifier);
    // Equal stretches on both sides keep the title centred.
    headerRow->addStretch(1);
    headerRow->addWidget(m_headerTitle);
    headerRow->addStretch(1);
    m_header->setFixedHeight(0);
    m_header->hide();
    // Index 0 puts the header above the summary and the buttons, even when it is made long after
    // them.
    m_column->insertWidget(0, m_header);
    // First among the row's parts, as if made before them.
    if (m_top) {
        m_header->stackUnder(m_top);
    }
}

// Asking for the title makes the header as a side effect. The result is null while the view has
// not been loaded.
QLabel* VQX3CallStackActiveItemViewController::lineAppearanceHeaderTitleTextField() {
    makeLineHeader();
    return m_headerTitle;
}

// Builds the upper part: avatar on the left, title over status row on the right. The containers go
// into m_top, m_texts and m_statusRow because statusBadge and activeSpeakerContentView add their
// widgets to them later.
void VQX3CallStackActiveItemViewController::buildCallSummary(QWidget* root, QVBoxLayout* column) {
    auto* top = new QWidget(root);
    m_top = top;
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(6, 6, 8, 2);
    topRow->setSpacing(6);
    m_avatar = new QLabel(top);
    m_avatar->setObjectName(VQX3AutomationCallStackActiveItemAvatarImageViewIdentifier);
    // The pictures set by updateAvatarImage and the geometry of the participant count rely on this
    // same 40 by 40.
    m_avatar->setFixedSize(40, 40);
    m_avatar->setScaledContents(true);
    topRow->addWidget(m_avatar, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    m_texts = texts;
    texts->setSpacing(1);
    m_title = new CallTitleLabel(top);
    m_title->setObjectName(VQX3AutomationCallStackActiveItemCallTitleTextFieldIdentifier);
    // With its width ignored by the layout, a long name cannot push the row wider; the label takes
    // what is left and cuts the name to fit.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                    QStringLiteral("VQX3CallStackCallTitleFontSize")));
    rowTextColor(m_title, QStringLiteral("VQX3White"), QStringLiteral("VQX3DefaultTextFieldTextColor"));
    texts->addWidget(m_title);
    auto* statusRow = new QHBoxLayout();
    m_statusRow = statusRow;
    statusRow->setSpacing(4);
    m_timer = new QLabel(top);
    m_timer->setObjectName(VQX3AutomationCallStackActiveItemCallTimerTextFieldIdentifier);
    // Read as what it shows: the running time (or the progress text) is its value.
    VQX3Accessibility::nameWithValue(
        m_timer, VQX3LocalizedString("VQX3CallStackActiveItemViewController.callTimer.name", "Call time"));
    rowTextColor(m_timer, QStringLiteral("VQX3MidGray"), QStringLiteral("VQX3BlueGray"));
    // The timer has to stay the first item of this row: statusBadge counts its insert positions
    // from 1, just after it.
    statusRow->addWidget(m_timer);
    // The badges (mute mode, recording, streaming, lecture mode, HTTP), who talks and the
    // participant count show for few calls: each is made hidden when it first shows or is
    // asked for, in its place after the timer.
    statusRow->addStretch(1);
    texts->addLayout(statusRow);
    topRow->addLayout(texts, 1);
    // The summary takes the spare height, while the button strip is added without a stretch.
    column->addWidget(top, 1);
}

// Returns the badge, making it hidden at the first request. The result stays null until
// buildCallSummary has made the status row. Code that only wants to hide a badge reads m_badges
// directly, so that it does not create one for nothing.
QLabel* VQX3CallStackActiveItemViewController::statusBadge(Badge which) {
    // A reference into the array, so the assignment further down also stores the new badge there.
    QLabel*& slot = m_badges[size_t(which)];
    if (slot || !m_statusRow) {
        return slot;
    }
    // Indexed by the Badge value: the entries have to stand in the same order as the enumerators.
    static const QString names[] = {
        VQX3AutomationCallStackActiveItemMuteModeIndicatorViewIdentifier,
        VQX3AutomationCallStackActiveItemRecordingIndicatorIdentifier,
        VQX3AutomationCallStackActiveItemStreamedConferenceIndicatorIdentifier,
        VQX3AutomationCallStackActiveItemLectureModeModeratorIndicatorIdentifier,
        VQX3AutomationCallStackActiveItemHttpuaIndicatorImageViewIdentifier,
    };
    slot = badge(m_top, names[size_t(which)]);
    slot->hide();
    switch (which) {
    case Badge::MuteMode:
        slot->setFixedWidth(20);
        // Pointing at the mute-mode badge of a desk-phone call says why mute is off.
        slot->setAttribute(Qt::WA_Hover);
        // The filter is a child of the badge and goes with it, so it needs no removal.
        slot->installEventFilter(new BadgeHover(slot, [this](bool entered) { muteModeBadgeHovered(entered); }));
        break;
    case Badge::Http:
        slot->setFixedWidth(20);
        break;
    case Badge::Recording:
    case Badge::Streamed:
    case Badge::Lecture:
        // These three start without width; their update methods widen them when shown and set them
        // back to 0 when hidden. The two kinds above keep their 20.
        slot->setFixedWidth(0);
        break;
    }
    // After the timer and the badges made that come before it; under the later ones.
    int index = 1;
    // Used when no later badge exists: the new one then goes under the speaker line, if that has
    // been made.
    QWidget* next = m_speakerLine;
    // Say badge 2 is being made while 0 and 3 exist. Badge 0 moves index from 1 to 2, badge 1 is
    // missing and adds nothing, and badge 3 becomes next and ends the loop. The new badge lands at
    // position 2, between badges 0 and 3.
    for (size_t other = 0; other < m_badges.size(); ++other) {
        if (other < size_t(which)) {
            index += m_badges[other] ? 1 : 0;
        } else if (other > size_t(which) && m_badges[other]) {
            next = m_badges[other];
            break;
        }
    }
    m_statusRow->insertWidget(index, slot);
    if (next) {
        // The layout position does not set the order among the sibling widgets. This arranges that
        // order too, so it does not depend on which badge was needed first.
        slot->stackUnder(next);
    }
    return slot;
}

// Made once, as a child of the avatar and outside any layout, so it lies over the picture at a
// fixed place. It stays hidden until updateAvatarImage finds a conference.
QLabel* VQX3CallStackActiveItemViewController::participantsCountTextField() {
    if (!m_participants && m_avatar) {
        m_participants = new QLabel(m_avatar);
        m_participants->setObjectName(VQX3AutomationCallStackActiveItemParticipantsCountTextFieldIdentifier);
        m_participants->setAlignment(Qt::AlignCenter);
        m_participants->setGeometry(0, 0, 40, 40);
        // The platform's dark grey, over the conference picture in either appearance.
        QPalette palette = m_participants->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::darkGrayColor());
        m_participants->setPalette(palette);
        m_participants->hide();
    }
    return m_participants;
}

// Makes the line and its label together, so a line that exists implies a label that exists;
// refreshActiveTalkerIndicator relies on this. The result is null before buildCallSummary has run.
QWidget* VQX3CallStackActiveItemViewController::activeSpeakerContentView() {
    if (!m_speakerLine && m_texts) {
        m_speakerLine = new QWidget(m_top);
        m_speakerLine->setObjectName(VQX3AutomationCallStackActiveItemActiveSpeakerContentViewIdentifier);
        auto* speakerRow = new QHBoxLayout(m_speakerLine);
        speakerRow->setContentsMargins(0, 0, 0, 0);
        auto* speakerIcon = new QLabel(m_speakerLine);
        speakerIcon->setPixmap(pixmap(QStringLiteral("call-appearance-active-speaker-indicator"), 12));
        m_speakerLabel = new QLabel(m_speakerLine);
        m_speakerLabel->setObjectName(VQX3AutomationCallStackActiveItemActiveSpeakerLabelIdentifier);
        textColor(m_speakerLabel, QStringLiteral("VQX3CallStackActiveSpeakerTextColor"));
        m_speakerLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                               QStringLiteral("VQX3DefaultFontSize")));
        speakerRow->addWidget(speakerIcon);
        speakerRow->addWidget(m_speakerLabel, 1);
        m_speakerLine->hide();
        // Appended last, so it stands below the title and the status row.
        m_texts->addWidget(m_speakerLine);
    }
    return m_speakerLine;
}

QLabel* VQX3CallStackActiveItemViewController::activeSpeakerLabel() {
    activeSpeakerContentView();
    return m_speakerLabel;
}

void VQX3CallStackActiveItemViewController::buildControls(QWidget* root, QVBoxLayout* column) {
    auto* bottom = new QWidget(root);
    bottom->setObjectName(VQX3AutomationCallStackActiveItemBottomViewIdentifier);
    fillBackground(bottom, QStringLiteral("VQX3CallStackActiveItemBottomViewColor"));
    auto* controls = new QHBoxLayout(bottom);
    controls->setContentsMargins(8, 4, 8, 4);
    controls->setSpacing(10);
    m_mute = control<VQX3ToggleButton>(bottom, VQX3AutomationCallStackActiveItemMuteButtonIdentifier,
                                       QStringLiteral("call-appearance-mute-call-large"), true);
    // Until its tooltip is set; from then on it is read by the action it offers, as every
    // button is.
    m_mute->setAccessibleName(VQX3LocalizedString("VQX3CallStackActiveItemViewController.muteButton.accessibility",
                                                  "Call Stack Mute Large Call"));
    m_video = control<VQX3ToggleButton>(bottom, VQX3AutomationCallStackActiveItemVideoButtonIdentifier,
                                        QStringLiteral("call-appearance-video"), true);
    m_video->setAccessibleName(
        VQX3LocalizedString("VQX3CallStackActiveItemViewController.videoButton.accessibility", "Call Stack Video"));
    m_pause = control<VQX3ToggleButton>(bottom, VQX3AutomationCallStackActiveItemPauseButtonIdentifier,
                                        QStringLiteral("call-appearance-pause-call"), true);
    m_drop = control<VQX3HoverButton>(bottom, VQX3AutomationCallStackActiveItemDropCallButtonIdentifier,
                                      QStringLiteral("roster-media-drop-call"), false);
    m_dialpad = control<VQX3HoverButton>(bottom, VQX3AutomationCallStackActiveItemDialpadButtonIdentifier,
                                         QStringLiteral("call-appearance-dialpad"), false);
    m_menu = control<VQX3HoverButton>(bottom, VQX3AutomationCallStackActiveItemMidCallMenuButtonIdentifier,
                                      QStringLiteral("call-appearance-midcall-menu"), false);
    // The element type is spelled out because the buttons are of different classes. This list and
    // the one below set the order from left to right; the stretch between them pushes the second
    // group to the right edge.
    for (QWidget* button : std::initializer_list<QWidget*>{m_mute, m_video, m_pause}) {
        controls->addWidget(button);
    }
    controls->addStretch(1);
    for (QWidget* button : std::initializer_list<QWidget*>{m_dialpad, m_menu, m_drop}) {
        controls->addWidget(button);
    }
    column->addWidget(bottom);

    m_drop->setCustomToolTip(VQX3LocalizedString("VQX3EndCallTooltip", "End call"));
    m_menu->setCustomToolTip(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."));
    // Decided once, when the row is built: the update methods below leave the keypad button as it
    // is.
    if (otherPhonesActive()) {
        m_dialpad->setCustomToolTip(VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneKeypadIsDisabled",
                                                        "Keypad is disabled in the current mode"));
        m_dialpad->setEnabled(false);
    } else {
        m_dialpad->setCustomToolTip(VQX3LocalizedString("VQX3KeypadTooltip", "Keypad"));
    }
}

// The controller is the context object of each connection, so Qt drops them when it is destroyed
// and a click on a view that outlives it calls nothing.
void VQX3CallStackActiveItemViewController::connectControls() {
    connect(m_mute, &QAbstractButton::clicked, this, [this] { muteCallButtonPressed(); });
    connect(m_video, &QAbstractButton::clicked, this, [this] { videoCallButtonPressed(); });
    connect(m_pause, &QAbstractButton::clicked, this, [this] { pauseCallButtonPressed(); });
    connect(m_drop, &QAbstractButton::clicked, this, [this] { ignoreOrEndCall(); });
    connect(m_dialpad, &QAbstractButton::clicked, this, [this] { toggleDialPad(); });
    connect(m_menu, &QAbstractButton::clicked, this, [this] { showMidCallMenu(m_menu); });
}

void VQX3CallStackActiveItemViewController::showInitialState(const std::shared_ptr<VQX3CallSession>& session) {
    updateAvatarImage();
    updateCallTitle();
    updateTimer();
    if (session && otherPhonesActive()) {
        const int state = int(session->callState());
        // Calls that have not been answered, states 0, 1 and 2, and ignored ones, state 11, get
        // the text. A held call, state 6, keeps its running time. This has to follow updateTimer,
        // which would otherwise write the time over the text.
        if (state == Idle || state == Initiating || state == Alerting || state == Ignored) {
            m_timerBound = false;
            m_timer->setText(VQX3LocalizedString("VQX3TCModeCallingOtherPhone", "Calling other phone..."));
        }
    }
    updateMuteButtonState();
    if (!m_muteModeSet) {
        // Not set for the call's mode (no call, or a conference without its own
        // participant yet): the badge stands empty in its place until it is.
        statusBadge(Badge::MuteMode)->show();
    }
    updateVideoButtonState();
    refreshPauseCallButtonState();
    if (session) {
        m_pause->setEnabled(session->holdCapabilityAllowed());
    }
    updateRecordingIndicator();
    updateStreamingIndicator();
    // The call type is looked at once, here; no notification handler touches this badge.
    const bool http = session && session->call() && session->call()->callType() == KXCallType::HTTP;
    if (http) {
        QLabel* badge = statusBadge(Badge::Http);
        badge->setPixmap(pixmap(QStringLiteral("login-info"), 20));
        badge->show();
    }
    updateLectureIndicator();
    refreshActiveTalkerIndicator();
}

void VQX3CallStackActiveItemViewController::observeActiveRowNotifications() {
    observeCallControls();
    observeConference();
    observeCallTitle();
    observeMidCallMenu();
    observeRinging();
}

// Subscribes through the base class and drops the event while the row has no view. The update
// methods need no replay of such events, since showInitialState reads the session as it stands
// when the view is built.
void VQX3CallStackActiveItemViewController::observeLoaded(
    const QString& name, bool thisCall, std::function<void(VQX3CallStackActiveItemViewController&)> work) {
    observe(name, thisCall, [work = std::move(work)](VQX3CallStackItemViewController& row) {
        // The cast relies on observe passing back the row that subscribed, which is of this class.
        auto& self = static_cast<VQX3CallStackActiveItemViewController&>(row);
        if (self.isViewLoaded()) {
            work(self);
        }
    });
}

void VQX3CallStackActiveItemViewController::observeCallControls() {
    using Self = VQX3CallStackActiveItemViewController;
    observeLoaded(VQX3CallDidCahngeCurrentTimeNotification, true, [](Self& row) { row.updateTimer(); });
    observeLoaded(VQX3CallDidChangeMuteStatusNotification, true, [](Self& row) { row.updateMuteButtonState(); });
    // Passed with thisCall false, so these refresh the button whichever call they are about.
    for (const QString& name :
         {VQX3SharedControlManagerDidEnableSharedControlNotification,
          VQX3SharedControlManagerDidDisableSharedControlNotification, VQX3CallDidFailToChangeMuteStatusNotification}) {
        observeLoaded(name, false, [](Self& row) { row.updateMuteButtonState(); });
    }
    // The conference's own participant as it was when this row was made (any participant
    // while the call had none then) tells of its audio.
    auto session = callSession();
    // Held weakly, so the subscription does not keep the participant alive.
    const std::weak_ptr<KXActiveParticipant> local =
        session ? session->conferenceLocalParticipant() : std::shared_ptr<KXActiveParticipant>();
    // Fixed at construction. An empty weak pointer also counts as expired, so a row made without a
    // session or without a local participant listens to every participant from then on.
    const bool anyParticipant = local.expired();
    QPointer<VQX3CallStackActiveItemViewController> self(this);
    // Registered with the centre directly, because the notification carries a participant that has
    // to be compared. The guarded pointer covers a delivery after the row is gone.
    m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3ActiveParticipantDidChangeAudioStatus, [self, local, anyParticipant](const Notification& notification) {
            if (!self || !self->isViewLoaded()) {
                return;
            }
            const auto participant = notification.object.value<std::shared_ptr<KXActiveParticipant>>();
            // Once the remembered participant is gone, lock() gives null. The test for a null
            // participant keeps a notification without one from matching it.
            if (anyParticipant || (participant && participant == local.lock())) {
                self->updateMuteButtonState();
            }
        }));
    for (const QString& name :
         {VQX3CallDidDeescalateToAudioNotification, VQX3CallDidFailToDeescalateToAudioNotification,
          VQX3CallDidEscalateToVideoNotification, VQX3CallDidFailToEscalateToVideoNotification,
          VQX3CallDidUpdateVideoChannelsNotification}) {
        observeLoaded(name, true, [](Self& row) { row.updateVideoButtonState(); });
    }
    // A hold or resume that did not happen shows the button as the call stands.
    for (const QString& name : {VQX3CallDidFailToHoldNotification, VQX3CallDidFailToUnholdNotification}) {
        observeLoaded(name, true, [](Self& row) { row.refreshPauseCallButtonState(); });
    }
    // The video gate is the video feature manager's: observing through it keeps its
    // poll running while the row lives.
    QPointer<Self> row(this);
    m_session->videoFeatureManager().addObserver(
        this,
        [row](const Notification&) {
            if (row && row->isViewLoaded()) {
                row->updateVideoButtonState();
            }
        },
        VQX3NotificationVideoCallCanBeStarted);
}

void VQX3CallStackActiveItemViewController::observeConference() {
    using Self = VQX3CallStackActiveItemViewController;
    observeLoaded(VQX3NotificationConferenceDidUpdateActiveTalker, true,
                  [](Self& row) { row.refreshActiveTalkerIndicator(); });
    for (const QString& name :
         {VQX3CallServiceDidBecomeAvailableNotification, VQX3CallServiceDidBecomeUnavailableNotification}) {
        observeLoaded(name, true, [](Self& row) { row.callServiceStateDidChange(); });
    }
    for (const QString& name :
         {VQX3CallDidChangeCapabilitiesNotification, VQX3ConferenceDidUpdateCapabilitiesNotification}) {
        observeLoaded(name, true, [](Self& row) { row.callCapabilitiesDidChange(); });
    }
    observeLoaded(VQX3NotificationConferenceDidChangeRecordingStatus, false,
                  [](Self& row) { row.updateRecordingIndicator(); });
    for (const QString& name :
         {VQX3ConferenceDidRequireAdmissionNotification, VQX3ConferenceDidRequestAdmissionNotification,
          VQX3ConferenceDidAcceptAdmissionNotification, VQX3ConferenceDidDenyAdmissionNotification}) {
        // The name is captured by value: the handler runs long after the loop, and admissionEvent
        // needs it to tell the four events apart.
        observeLoaded(name, true, [name](Self& row) { row.admissionEvent(name); });
    }
    for (const QString& name : {VQX3NotificationConferenceDidChangeMuteAllStatus, VQX3ConferenceDidChangeParticipants,
                                VQX3CallFeatureManagerDidChangeFeatureStatusNotification}) {
        // The participants notification has a second handler just below, for the count; this one
        // only brings the menus up to date.
        observeLoaded(name, false, [](Self& row) { row.updateMidCallMenuItems(); });
    }
    // The count over the conference picture follows the session's count as people join
    // and leave.
    observeLoaded(VQX3ConferenceDidChangeParticipants, false, [](Self& row) { row.refreshParticipantsCount(); });
    observeLoaded(VQX3ConferenceActiveParticipantsCountDidChangeNotification, true,
                  [](Self& row) { row.refreshParticipantsCount(); });
}

void VQX3CallStackActiveItemViewController::observeCallTitle() {
    using Self = VQX3CallStackActiveItemViewController;
    for (const QString& name : {VQX3NotificationConferenceDidStart, VQX3NotificationEscalationToConference,
                                VQX3NotificationConferenceDidHold, VQX3NotificationConferenceDidUnhold}) {
        // Becoming a conference changes the picture as well as the name, since updateAvatarImage
        // chooses between the conference picture and the contact's.
        observeLoaded(name, false, [](Self& row) {
            row.updateAvatarImage();
            row.updateCallTitle();
        });
    }
    observeLoaded(VQX3CallDisplayNameChanged, false, [](Self& row) {
        row.updateCallTitle();
        row.updateMidCallMenuItems();
    });
    observeLoaded(VQX3ContactReloadedNotification, false, [](Self& row) {
        row.updateLineAppearanceTitle();
        row.updateAvatarImage();
        row.updateCallTitle();
    });
}

void VQX3CallStackActiveItemViewController::observeMidCallMenu() {
    using Self = VQX3CallStackActiveItemViewController;
    for (const QString& name :
         {VQX3NotificationEscalationToBFCPConference, VQX3ConferenceDidDeescalateToP2PCallNotification}) {
        // These events go through setupMidCallMenu, as loadView does, whereas the handlers in
        // observeConference only update the items of the menus.
        observeLoaded(name, true, [](Self& row) { row.setupMidCallMenu(); });
    }
    for (const QString& name : {VQX3CallDidChangeConferenceStatus, VQX3MidCallMenuMenuDidUpdateNotification}) {
        observeLoaded(name, false, [](Self& row) { row.setupMidCallMenu(); });
    }
}

void VQX3CallStackActiveItemViewController::observeRinging() {
    using Self = VQX3CallStackActiveItemViewController;
    // Only this call's far end ringing says "Calling..."; the engine plays the ringback.
    observeLoaded(VQX3CallDidBeginRemoteAlertingNotification, true, [](Self& row) {
        // Unbound first: otherwise the next current-time notification would replace the text with
        // the running time.
        row.m_timerBound = false;
        row.m_timer->setText(VQX3LocalizedString("VQX3TCModeCalling", "Calling..."));
    });
    // Established again after ringing: the timer takes over.
    observeLoaded(VQX3NotificationCallDidEstablish, true, [](Self& row) {
        // Has to be set before the call, because updateTimer returns at once while the timer is
        // unbound.
        row.m_timerBound = true;
        row.updateTimer();
    });
}

// Writes the running time only while the timer is bound. Each place that puts a progress text into
// the label clears m_timerBound, so "Calling..." stays through the time notifications until the
// call is established or admitted.
void VQX3CallStackActiveItemViewController::updateTimer() {
    auto session = callSession();
    if (!m_timer || !m_timerBound || !session) {
        return;
    }
    m_timer->setText(session->progress().timeCounter().title());
}

void VQX3CallStackActiveItemViewController::admissionEvent(const QString& name) {
    // Cleared for all four events; only an accepted admission binds the timer again.
    m_timerBound = false;
    if (name == VQX3ConferenceDidRequireAdmissionNotification) {
        m_timer->setText(VQX3LocalizedString("VQX3ConferenceWaitingToJoin", "Waiting to join..."));
    } else if (name == VQX3ConferenceDidRequestAdmissionNotification) {
        m_timer->setText(VQX3LocalizedString("VQX3ConferenceRequestingToJoin", "Requesting to join..."));
    } else if (name == VQX3ConferenceDidDenyAdmissionNotification) {
        m_timer->setText(VQX3LocalizedString("VQX3ConferenceWaiting", "Waiting..."));
    } else {
        // Reached for an accepted admission, the one name of the four not tested above. Without a
        // session the timer stays unbound and the label keeps its last text.
        if (!callSession()) {
            VQX3Log::error("[%@] Could not bind call timer, because callSession is nil!. { Called from: %@ }",
                           ClassName, description());
            return;
        }
        m_timerBound = true;
        updateTimer();
    }
}

// Brings the mute button, its badge and the lecture badge in line with the session. A conference
// that does not have its local participant yet skips all of that and leaves m_muteModeSet as it
// was, but the tooltip is still refreshed.
void VQX3CallStackActiveItemViewController::updateMuteButtonState() {
    auto session = callSession();
    if (!m_mute || !session) {
        return;
    }
    if (session->isConference() && !session->isYQConference() && !session->conferenceLocalParticipant()) {
        VQX3Log::warn("[%@] conference with callID '%lu' has no local participant. Ingoring an update of mute button.",
                      ClassName, session->callId());
    } else {
        m_mute->setEnabled(session->media().audioMuteAllowed());
        m_mute->setState(session->media().isAudioMutedLocallyOrByRemote());
        // showInitialState reads this to decide whether an empty badge has to hold the place.
        m_muteModeSet = true;
        const VQX3AudioMuteMode mode = session->media().conferenceParticipantAudioMuteMode();
        if (const char* picture = muteModeBadge(mode)) {
            QLabel* badge = statusBadge(Badge::MuteMode);
            badge->setPixmap(pixmap(QString::fromLatin1(picture), 20));
            // The mode is also left on the widget as a plain number, because it cannot be read
            // back from the picture; 0 stands for no badge.
            badge->setProperty("muteMode", int(mode));
            badge->show();
        } else if (QLabel* badge = m_badges[size_t(Badge::MuteMode)]) {
            badge->clear();
            badge->setProperty("muteMode", 0);
            badge->hide();
        }
        updateLectureIndicator();
    }
    if (otherPhonesActive()) {
        m_mute->setCustomToolTip(VQX3LocalizedString("VQX3SharedControlManager.sharedControlMuteIsDisabled",
                                                     "Mute is disabled in the current mode"));
    } else {
        // The tooltip names what a click will do, not the present state: a muted call offers
        // "Unmute Call".
        m_mute->setCustomToolTip(m_mute->state() ? VQX3LocalizedString("VQX3UnmuteCallTooltip", "Unmute Call")
                                                 : VQX3LocalizedString("VQX3MuteCallTooltip", "Mute call"));
    }
}

// The badge needs both an active lecture mode and a local user who is a moderator. It is made only
// when it has to be shown; otherwise an existing one is hidden and a missing one is left unmade.
void VQX3CallStackActiveItemViewController::updateLectureIndicator() {
    auto session = callSession();
    const bool shown =
        session && session->moderation().isConferenceLectureModeActive() && session->localUserModerator();
    QLabel* badge = shown ? statusBadge(Badge::Lecture) : m_badges[size_t(Badge::Lecture)];
    if (!badge) {
        return;
    }
    // This picture does not vary, so it is loaded once and kept while the badge is hidden.
    if (shown && badge->pixmap().isNull()) {
        badge->setPixmap(pixmap(QStringLiteral("callappearance-lecturemodemoderatorindicator"), 20));
    }
    badge->setFixedWidth(shown ? 24 : 0);
    badge->setVisible(shown);
}

void VQX3CallStackActiveItemViewController::updateVideoButtonState() {
    auto session = callSession();
    if (!m_video || !session) {
        return;
    }
    const bool hasVideo = session->media().callHasVideo();
    m_video->setState(hasVideo);
    if (m_session->videoFeatureManager().callCanBeEscalatedToVideo(*session)) {
        m_video->setEnabled(true);
    } else {
        // When the call cannot be escalated, the button is of use only for stopping video. An
        // audio call gets it disabled; a call with video keeps it enabled as long as changing the
        // video mode is allowed.
        m_video->setEnabled(hasVideo && session->media().updateVideoModeCapabilityAllowed());
    }
    // Has to come last: toolTipForVideoButton reads the enabled flag and the state just set on the
    // button.
    m_video->setCustomToolTip(toolTipForVideoButton());
}

QString VQX3CallStackActiveItemViewController::toolTipForVideoButton() const {
    if (m_video->isEnabled()) {
        return m_video->state() ? VQX3LocalizedString("VQX3UnblockVideoTooltip", "Stop using video on the call")
                                : VQX3LocalizedString("VQX3BlockVideoTooltip", "Use video on the call");
    }
    // The reasons for a disabled button are tried in order, and the first that applies wins.
    // Without a camera the text says so, even when video is switched off in the settings as well.
    if (!m_session->videoFeatureManager().isCameraAvailable()) {
        return VQX3LocalizedString("VQX3AudioVideoMainMenuNoCameraDevice", "No Camera available");
    }
    if (m_session->videoFeatureManager().isVideoEnabled()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                   "Video is disabled in the current mode");
    }
    return VQX3LocalizedString("VQX3VideoDisabledInSettings.blockedCamToolTip", "Video must be enabled in settings");
}

void VQX3CallStackActiveItemViewController::videoCallButtonPressed() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("videoCallButtonPressed:"));
    auto session = callSession();
    if (!session) {
        return;
    }
    // The direction comes from the call's media and not from the toggle's own state, so a button
    // out of step with the call cannot ask for the wrong change.
    if (session->media().callHasVideo()) {
        session->media().deescalateCallToAudio();
    } else {
        session->media().escalateCallToVideo();
    }
    // Shows what the media reports right after the request; the notifications about success or
    // failure refresh the button again later.
    updateVideoButtonState();
}

void VQX3CallStackActiveItemViewController::refreshPauseCallButtonState() {
    auto session = callSession();
    if (!m_pause || !session) {
        return;
    }
    const int state = int(session->callState());
    // A hold still in progress already counts as on. In state 5 or 6 the button offers to resume
    // and follows the unhold capability; in any other state it offers to hold and follows the hold
    // capability.
    const bool on = state == Held || state == Holding;
    m_pause->setState(on);
    m_pause->setEnabled(on ? session->unholdCapabilityAllowed() : session->holdCapabilityAllowed());
    m_pause->setCustomToolTip(on ? VQX3LocalizedString("VQX3UnholdCallTooltip", "Resume call")
                                 : VQX3LocalizedString("VQX3HoldCallTooltip", "Hold call"));
}

void VQX3CallStackActiveItemViewController::callServiceStateDidChange() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callServiceStateDidChange:"));
    auto session = callSession();
    if (!session) {
        return;
    }
    // The buttons are used without a null test, so this may run only once the view is loaded; its
    // subscription through observeLoaded sees to that.
    m_pause->setEnabled(session->holdCapabilityAllowed());
    m_video->setEnabled(session->media().updateVideoModeCapabilityAllowed());
    updateMidCallMenuItems();
}

// The lecture badge is missing from this list because updateMuteButtonState refreshes it once it
// has set the mute mode.
void VQX3CallStackActiveItemViewController::callCapabilitiesDidChange() {
    refreshPauseCallButtonState();
    updateMuteButtonState();
    updateVideoButtonState();
    updateMidCallMenuItems();
    updateCallTitle();
    updateAvatarImage();
    updateStreamingIndicator();
}

// Touches no widget of the row: the menus belong to the manager. Without a session or a manager
// nothing happens.
void VQX3CallStackActiveItemViewController::updateMidCallMenuItems() {
    auto session = callSession();
    if (auto manager = session ? m_menus->callMenuManager() : nullptr) {
        manager->updateAllMenusForCallSession(session);
    }
}

// Kept apart from showRecordingBadge so that recordingIndicator can fill in a new badge without
// updating the menus too.
void VQX3CallStackActiveItemViewController::updateRecordingIndicator() {
    updateMidCallMenuItems();
    showRecordingBadge();
}

void VQX3CallStackActiveItemViewController::showRecordingBadge() {
    auto session = callSession();
    // True for a paused recording as well. While paused, both flags are true, so the badge shows
    // at width 28 with the paused picture; once the recording ends, both are false and the width
    // goes back to 0.
    const bool shown = session && session->moderation().isConferenceRecordingActiveOrPaused();
    const bool paused = session && session->moderation().isConferenceRecordingPaused();
    QLabel* badge = shown ? statusBadge(Badge::Recording) : m_badges[size_t(Badge::Recording)];
    if (!badge) {
        return;
    }
    // A hidden badge keeps the picture it had: it gets the one it needs when it shows.
    if (shown) {
        badge->setPixmap(pixmap(paused ? QStringLiteral("ConferenceRosterToolbarRecordingStatus.paused")
                                       : QStringLiteral("ConferenceRosterToolbarRecordingStatus.on"),
                                20));
    }
    badge->setProperty("paused", paused);
    badge->setFixedWidth(shown ? 28 : 0);
    badge->setVisible(shown);
}

void VQX3CallStackActiveItemViewController::updateStreamingIndicator() {
    auto session = callSession();
    const bool streamed = session && session->moderation().isConferenceStreamed();
    QLabel* badge = streamed ? statusBadge(Badge::Streamed) : m_badges[size_t(Badge::Streamed)];
    if (badge) {
        badge->setFixedWidth(streamed ? 24 : 0);
        badge->setVisible(streamed);
    }
}

QLabel* VQX3CallStackActiveItemViewController::muteModeIndicatorView() { return statusBadge(Badge::MuteMode); }

// A badge fresh from statusBadge has neither picture nor width, so a new one is filled in at once.
// One that already exists is returned as it is.
QLabel* VQX3CallStackActiveItemViewController::recordingIndicator() {
    if (!m_badges[size_t(Badge::Recording)] && m_statusRow) {
        statusBadge(Badge::Recording);
        showRecordingBadge();
    }
    return m_badges[size_t(Badge::Recording)];
}

QLabel* VQX3CallStackActiveItemViewController::streamedConferenceIndicator() { return statusBadge(Badge::Streamed); }

QLabel* VQX3CallStackActiveItemViewController::lectureModeModeratorIndicator() { return statusBadge(Badge::Lecture); }

QLabel* VQX3CallStackActiveItemViewController::httpuaIndicatorImageView() { return statusBadge(Badge::Http); }

void VQX3CallStackActiveItemViewController::refreshActiveTalkerIndicator() {
    auto session = callSession();
    QString text;
    // The list is a copy: the talker is held, not referred to inside a temporary.
    const auto talkers = session ? session->participants().activeTalkers() : QList<std::shared_ptr<KXParticipant>>{};
    if (!talkers.isEmpty()) {
        // With several people talking at once, only the first in the list is named.
        const std::shared_ptr<KXParticipant> talker = talkers.first();
        if (talker->isLocalUser()) {
            auto contacts = contactsManager();
            auto details = contacts ? contacts->userDetailsProvider() : nullptr;
            const QString own = details ? details->displayName() : QString();
            // Both places are filled in one pass, so a name that itself contains "%2" is left
            // alone. A user named Ana reads as "Ana (Me)"; without user details the name is empty,
            // but "(Me)" remains and the line still shows.
            text = QStringLiteral("%1 (%2)").arg(own,
                                                 VQX3LocalizedString("VQX3CallStackActiveItemViewController.me", "Me"));
        } else {
            text = talker->displayName();
        }
    }
    // A name made only of spaces counts as no talker.
    const bool shown = !text.trimmed().isEmpty();
    if (!shown && !m_speakerLine) {
        return; // nobody has talked yet: the line is not made
    }
    activeSpeakerContentView();
    // Set even when the line is about to be hidden, so an old name does not stay in the label.
    m_speakerLabel->setText(text);
    m_speakerLine->setVisible(shown);
}

void VQX3CallStackActiveItemViewController::updateAvatarImage() {
    auto session = callSession();
    if (!m_avatar) {
        return;
    }
    // The picture an earlier update followed no longer counts.
    m_avatarFollow.reset();
    if (session && session->isConference()) {
        m_avatar->setPixmap(pixmap(QStringLiteral("conference-avatars"), 40));
        // Cannot be null here, since the avatar it is placed on was tested above. It has to come
        // before the refresh, which does nothing while the count label is missing.
        participantsCountTextField()->show();
        refreshParticipantsCount();
        return;
    }
    if (m_participants) {
        // The label stays from a time when this call was a conference and would otherwise lie over
        // the contact's picture.
        m_participants->hide();
    }
    // Set before the lookup, so the former picture does not remain when the session or the
    // contacts manager is missing, or while no contact picture has arrived.
    m_avatar->setPixmap(pixmap(QStringLiteral("incoming-call-default-avatar"), 40));
    auto contacts = contactsManager();
    if (!session || !contacts) {
        return;
    }
    // The contact's picture once it is found, and again whenever it changes (one fetched
    // after the contact was found); the default one while it has none.
    QPointer<VQX3CallStackActiveItemViewController> self(this);
    // Kept in a member so that the next update can drop it at the top of this method; a late
    // picture then cannot replace that of a conference.
    m_avatarFollow =
        VQX3FollowRemoteAvatar(*contacts, session->identity().remoteAddress(), [self](const QImage& picture) {
            if (self && self->m_avatar) {
                self->m_remoteAvatar = picture;
                // No scaling is needed, since the avatar label fits its contents to its own 40 by
                // 40.
                self->m_avatar->setPixmap(QPixmap::fromImage(picture));
            }
        });
}

// Leaves the label alone for a call that is not a conference, or when the count has never been
// shown.
void VQX3CallStackActiveItemViewController::refreshParticipantsCount() {
    auto session = callSession();
    if (!m_participants || !session || !session->isConference()) {
        return;
    }
    const quint64 count = session->moderation().conferenceActiveParticipantsCount();
    // A count of zero leaves the label empty and does not print "0" over the picture.
    m_participants->setText(count ? QString::number(count) : QString());
}

QString VQX3CallStackActiveItemViewController::description() const {
    // A row without a call ID prints -1 in its place.
    return cocoaFormat(QStringLiteral("%@=%p { callID=%ld }"), ClassName, static_cast<const void*>(this),
                       callID().value_or(-1));
}

void VQX3CallStackActiveItemViewController::updateLineAppearanceTitle() {
    auto session = callSession();
    if (!session || !session->identity().isBLACall() || !m_headerTitle) {
        return;
    }
    // The name may arrive after the row and its label are gone, so the handler holds a guarded
    // pointer and captures nothing else of the row.
    QPointer<QLabel> title(m_headerTitle);
    session->identity().resolveBridgedLineOwnerDisplayNameWithCompletionHandler([title](const QString& name) {
        if (title) {
            title->setText(name);
        }
    });
}

void VQX3CallStackActiveItemViewController::muteModeBadgeHovered(bool entered) {
    if (!m_tooltipHandler) {
        return;
    }
    if (!entered) {
        m_tooltipHandler->cancelCurrentTooltip();
        return;
    }
    auto session = callSession();
    // Only a SIP call under shared control gets an explanation; the badges of the other mute modes
    // show no tooltip here. The badge exists by now, since the hover event came from it.
    if (session && session->call() && session->callEngineSettings().isSharedControlEnabled() &&
        session->call()->callType() == KXCallType::SIP) {
        m_tooltipHandler->showTooltipForView(m_badges[size_t(Badge::MuteMode)],
                                             VQX3LocalizedString("VQX3SharedControlManager.sharedControlMuteIsDisabled",
                                                                 "Mute is disabled in the current mode"));
    }
}

void VQX3CallStackActiveItemViewController::updateCallTitle() {
    auto session = callSession();
    const QString name = VQX3NSString::validateSelectorOfObject(
        "remoteDisplayName", "VQX3CallSession", session.get(),
        [](const VQX3CallSession& call) { return call.identity().remoteDisplayName(); });
    // The cast holds because buildCallSummary makes m_title as a CallTitleLabel. The uncut name
    // also goes into the tooltip and the accessible name, as the visible text may end in an
    // ellipsis.
    static_cast<CallTitleLabel*>(m_title)->setFullText(name);
    m_title->setToolTip(name);
    m_title->setAccessibleName(name);
}

void VQX3CallStackActiveItemViewController::toggleDialPad() {
    // The window manager's pad is the one every keypad button shares: asked at each press,
    // so a pad opened elsewhere (the main window's keypad) is hidden here, not shown again.
    // Without a window manager the row makes a pad of its own, once.
    if (auto windows = m_session->windowManager()) {
        // The row made its own pad earlier and a window manager exists now. That pad has to be
        // discarded before m_dialPad is overwritten, or nothing would point to it any more.
        if (m_ownsDialPad && m_dialPad) {
            m_dialPad->hideDialPad();
            m_dialPad->deleteLater();
        }
        m_dialPad = windows->dialPadWindowController();
        // Tells the destructor to leave the shared pad open and undeleted.
        m_ownsDialPad = false;
    } else if (!m_dialPad) {
        m_dialPad = sharedDialPadWindowController(m_session, m_view ? m_view->window() : nullptr);
        m_ownsDialPad = true;
    }
    // A second press closes the pad and stops here, before a delegate is chosen.
    if (m_dialPad->dialPadOpened()) {
        m_dialPad->hideDialPad();
        return;
    }
    constexpr int CallStackType = 3;
    constexpr int DTMFMode = 1;
    // The main window's controller takes the keys (it sends them into the active call);
    // a main window without a dial pad of its own (the limited one) leaves them to this
    // row, which sends them into its call.
    VQX3DialPadWindowDelegate* delegate = this;
    auto windows = m_session->windowManager();
    // The cast gives null without a window manager and for any other kind of main window; the row
    // then stays the delegate, and keys arrive in dialPadDidSelectDialButton.
    if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(
            windows ? windows->mainWindowController() : nullptr)) {
        delegate = &full->dialPad();
    }
    m_dialPad->showDialPadWindowOfType(CallStackType, DTMFMode, m_dialpad, m_dialpad ? m_dialpad->rect() : QRect(),
                                       delegate);
}

// Sends the key's tone into this row's call. A button type for which the helper gives a null
// string has no key to send and is ignored, as is a press once the session is gone.
void VQX3CallStackActiveItemViewController::dialPadDidSelectDialButton(int buttonType) {
    auto session = callSession();
    if (!session || VQX3DialPadHelper::stringForDialButtonType(buttonType).isNull()) {
        return;
    }
    session->media().sendDTMF(static_cast<KXDTMFTone>(VQX3DialPadHelper::dtmfToneForButtonType(buttonType)));
}

void VQX3CallStackActiveItemViewController::didRightMouseDown(const QPoint& point) {
    // An empty rectangle at the pointer makes the menu relate to the place clicked and not to the
    // menu button.
    showMidCallMenuRelativeToRect(QRect(point, QSize(0, 0)));
}

void VQX3CallStackActiveItemViewController::didMouseDown() { closeMidCallMenu(); }
