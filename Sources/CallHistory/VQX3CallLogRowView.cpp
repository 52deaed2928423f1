/*
 * Shows one entry of the call history as a list row and turns clicks, drags and keys on it into
 * calls on the list's delegate, which learns the entry by row number or by contact. The
 * constructor makes the widgets, then the buttons, then the layout; configuring fills them and can
 * run again on the same row for another entry. It fills the row at once without a contact, asks
 * the item for one, and fills the row a second time when one is found. Pointer, selection and
 * keyboard focus meet in applyLooks, which picks the colours and opens or closes the action strip.
 * Between configurations, notifications about calling and the contact service refresh single
 * buttons.
 */
#include "VQX3CallLogRowView.h"

#include "VQX3CallHistoryPresence.h"
#include "VQX3CallHistoryImages.h"
#include "VQX3CallLogMessaging.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

VQX3CallLogRowView::VQX3CallLogRowView(std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent,
                                       ImageSource source)
    : QWidget(parent), m_session(std::move(session)), m_imageSource(std::move(source)) {
    // The session is used without a null check from here on, down to the destructor, so a row
    // cannot exist without one.
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationCallLogRowViewIdentifier);
    // Without this a child widget does not paint its Window colour, and the backgrounds that
    // applyLooks sets for hovered and selected rows would not show.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);
    setFixedHeight(fixedRowHeight());
    // The list makes one row at a time the tab stop; the others take the focus from the
    // arrows or a click.
    setFocusPolicy(Qt::ClickFocus);

    // A button for the sake of its normal and hover pictures: a click only writes a log line. Its
    // object name is empty until an entry gives it the one for its kind of call.
    m_redailButton = makeButton(QString(), QString(), VQX3LocalizedString("VQX3CallLogRowView.callType", "Call type"));
    m_redailButton->setFixedSize(22, 22);
    connect(m_redailButton, &QAbstractButton::clicked, this,
            [] { VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("redailClick:")); });

    m_avatar = new VQX3RoundImageView(this);
    m_avatar->setObjectName(VQX3AutomationCallLogRowViewAvatarIdentifier);
    m_avatar->setFixedSize(26, 26);
    m_presence = new VQX3RoundImageView(m_avatar);
    m_presence->setObjectName(VQX3AutomationCallLogRowViewPresenceIdentifier);
    // The dot is a child of the avatar, so these are avatar coordinates: 16 + 10 = 26, the
    // avatar's full width, which puts it flush in the top right corner.
    m_presence->setGeometry(16, 0, 10, 10);
    m_presence->hide();

    // The texts take the room the buttons leave them and are cut at the tail when it is
    // too little.
    const auto text = [this](const QString& identifier) {
        auto* label = new VQX3ElidedLabel(this);
        label->setObjectName(identifier);
        // Ignored drops the text's own width from the layout's sums, so a long name cannot make
        // the row wider than the list.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    m_contactDisplayName = text(VQX3AutomationCallLogsContactDisplayNameIdentifier);
    m_bridgedLineOwner = text(VQX3AutomationCallLogRowViewBridgedLineOwnerIdentifier);
    m_callLogTime = text(VQX3AutomationCallLogRowViewTimeIdentifier);
    // A plain label, unlike the three above: it asks for the width of its text, and the name gives
    // way to it.
    m_duration = new QLabel(this);
    m_duration->setObjectName(VQX3AutomationCallLogRowViewDurationIdentifier);
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Buttons first: layOutRow puts them into the strip and needs them made. Both must be done
    // before the focus watch below is connected, because applyLooks touches the strip, the labels
    // and the message button.
    buildActionButtons();
    layOutRow();
    // The strip stays open while the keyboard is anywhere in the row.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Either widget is null when the focus comes from or goes to nowhere in the application,
        // hence the null test. The row is compared apart, since isAncestorOf does not count a
        // widget as its own ancestor.
        const auto inRow = [this](QWidget* widget) { return widget && (widget == this || isAncestorOf(widget)); };
        if (inRow(old) || inRow(now)) {
            applyLooks();
        }
        // Shift+Tab from after the row goes through its actions backwards, as Tab went
        // through them forwards: the strip is open now, its last button takes the focus.
        const bool backIn = m_backtabIn;
        // Qt delivers the focus-in event before it emits focusChanged, so focusInEvent has already
        // set the flag for this very change. It is cleared on each change, so that an old
        // Shift+Tab cannot steer a later one.
        m_backtabIn = false;
        // The old widget must lie outside the row. Shift+Tab from the first button back to the row
        // would otherwise throw the focus to the last button again, and the keyboard could never
        // leave the row backwards.
        if (now == this && backIn && !inRow(old)) {
            focusLastActionButton();
        }
    });
    // The buttons follow the call engine's audio and video gates.
    m_session->videoFeatureManager().addObserver(
        this, [this](const Notification&) { updateVideoButtonState(); }, VQX3NotificationVideoCallCanBeStarted);
    m_session->audioFeatureManager().addObserver(
        this, [this](const Notification&) { updateAudioButtonsStates(); }, VQX3NotificationAudioCallCanBeStarted);
    // Whether a contact may be added changes with the contact service's capabilities.
    m_capabilities = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactServiceDidChangeCapabilitiesNotification,
        [this](const Notification&) {
            VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("contactServiceDidChangeCapabilities:"));
            setupAddOrFavoriteButton();
        },
        this));
}

// The call, video, message, add and details buttons and what they do.
void VQX3CallLogRowView::buildActionButtons() {
    // Pictures, so that the five fit a narrow row; a screen reader and the tooltip say
    // them in words.
    m_audioButton = makeButton(QStringLiteral("\u260E"), VQX3AutomationCallLogsListAudioButtonIdentifier,
                               VQX3LocalizedString("VQX3CallLogRowView.audioButton.accessibility", "Call back"));
    // The sign given to makeButton stands in for a missing picture; setButtonImages takes it away
    // only when the picture is found.
    setButtonImages(m_audioButton, QStringLiteral("contact-action-phone-normal"),
                    QStringLiteral("contact-action-phone-hover"));
    m_videoButton =
        makeButton(QStringLiteral("\u25B6"), VQX3AutomationCallLogsListVideoButtonIdentifier,
                   VQX3LocalizedString("VQX3CallLogRowView.videoButton.accessibility", "Call back with video"));
    setButtonImages(m_videoButton, QStringLiteral("contact-action-video-normal"),
                    QStringLiteral("contact-action-video-hover"));
    m_imButton = makeButton(QStringLiteral("\u2709"), VQX3AutomationCallLogsListImButtonIdentifier,
                            VQX3LocalizedString("VQX3CallLogRowView.imButton.accessibility", "Send a message"));
    setButtonImages(m_imButton, QStringLiteral("contact-action-im-normal"), QStringLiteral("contact-action-im-hover"));
    m_imButton->setCustomTooltipMessageBlock([this] { return imButtonTooltip(); });
    // imButtonTooltip has a text for every state of messaging, so the condition is constant; the
    // call and video buttons test for an empty text instead.
    m_imButton->setCustomTooltipConditionBlock([] { return true; });
    connect(m_imButton, &QAbstractButton::clicked, this, [this] {
        // The delegate is null until the row is first configured. The row number is read at the
        // click, not captured, so a reused row reports the entry it shows now.
        if (m_delegate) {
            m_delegate->imForCallLogWithIndex(m_row);
        }
    });
    m_imButton->setRightAction([this](VQX3HoverButton* button) {
        // The enabled state is tested here, so a right click on a greyed button opens no list; the
        // call and video menus below do the same.
        if (m_delegate && button->isEnabled()) {
            m_delegate->showConversationListForContact(m_contact, m_row);
        }
    });
    // Made in the order they are shown, which is the order Tab takes them in.
    m_addFavoriteButton =
        makeButton(QStringLiteral("+"), VQX3AutomationCallLogsListAddFavoriteButtonIdentifier,
                   VQX3LocalizedString("VQX3ContactRow.addToContactsButton.tooltip", "Add to contacts"));
    m_moreInfoButton = makeButton(QStringLiteral("\u22EF"), VQX3AutomationCallLogsListMoreButtonIdentifier,
                                  VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."));
    m_moreInfoButton->setToolTip(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."));
    m_moreInfoButton->setAccessibleName(m_moreInfoButton->toolTip());
    setButtonImages(m_moreInfoButton, QStringLiteral("contact-action-more-normal"),
                    QStringLiteral("contact-action-more-hover"));
    connect(m_addFavoriteButton, &QAbstractButton::clicked, this, [this] { addToFavoriteClick(); });
    m_audioButton->setRightAction([this](VQX3HoverButton* button) {
        if (m_delegate && button->isEnabled()) {
            m_delegate->showAudioCallMenuForContact(m_contact, m_row);
        }
    });
    m_videoButton->setRightAction([this](VQX3HoverButton* button) {
        if (m_delegate && button->isEnabled()) {
            m_delegate->showVideoCallMenuForContact(m_contact, m_row);
        }
    });
    connect(m_audioButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->audioCallForCallLogWithIndex(m_row);
        }
    });
    connect(m_videoButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->videoCallForCallLogWithIndex(m_row);
        }
    });
    connect(m_moreInfoButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->showMoreInfoForCallLogWithContact(m_contact, m_row);
        }
    });
    // The call and video buttons say what they would call, or why they cannot.
    m_audioButton->setCustomTooltipConditionBlock([this] { return !audioButtonTooltip().isEmpty(); });
    m_audioButton->setCustomTooltipMessageBlock([this] { return audioButtonTooltip(); });
    m_videoButton->setCustomTooltipConditionBlock([this] { return !videoButtonTooltip().isEmpty(); });
    m_videoButton->setCustomTooltipMessageBlock([this] { return videoButtonTooltip(); });
}

void VQX3CallLogRowView::layOutRow() {
    // The name, the duration and the buttons above, the time (and the line's owner) below
    // across the row's whole width, so that the row fits the main window at its
    // narrowest with every button shown and the time is never cut.
    // The action strip opens while the pointer is over the row (or the keyboard is in
    // it): 128 points with the message button, 102 without.
    m_actionStrip = new QWidget(this);
    m_actionStrip->setObjectName(VQX3AutomationCallLogRowViewActionStripIdentifier);
    auto* buttons = new QHBoxLayout(m_actionStrip);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(StripSpacing);
    // Adding a button to the strip's layout makes it a child of the strip, so hiding the strip
    // hides all five at once while each keeps its own shown or hidden state.
    for (VQX3HoverButton* button : {m_audioButton, m_videoButton, m_imButton, m_addFavoriteButton, m_moreInfoButton}) {
        button->setFixedSize(StripButtonSide, StripButtonSide);
        buttons->addWidget(button);
    }
    // The stretch takes the width left over, which keeps the buttons packed to the left instead of
    // spread out.
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    // The name has the only stretch in this line, so it gains what the duration or the strip gives
    // up and shrinks when the strip opens.
    top->addWidget(m_contactDisplayName, 1);
    top->addWidget(m_duration);
    top->addWidget(m_actionStrip);
    auto* when = new QHBoxLayout;
    when->setContentsMargins(0, 0, 0, 0);
    when->setSpacing(6);
    // Neither label asks for a width, so the stretch factors share it out: of 206 points, 6 are
    // the gap, 120 go to the time and 80 to the owner. With the owner hidden the time has the
    // whole line.
    when->addWidget(m_callLogTime, 3);
    when->addWidget(m_bridgedLineOwner, 2);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addLayout(top);
    texts->addLayout(when);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 1, 8, 1);
    layout->setSpacing(6);
    layout->addWidget(m_redailButton);
    layout->addWidget(m_avatar);
    layout->addLayout(texts, 1);
}

VQX3CallLogRowView::~VQX3CallLogRowView() {
    // QWidget's destructor gives the focus away, which this row, by then no longer one,
    // must not hear.
    disconnect(m_focusWatch);
    // The session is shared and its managers can outlive the row. The blocks given to them hold
    // this row, so they have to be taken off before it is gone.
    m_session->videoFeatureManager().removeObserver(this, VQX3NotificationVideoCallCanBeStarted);
    m_session->audioFeatureManager().removeObserver(this, VQX3NotificationAudioCallCanBeStarted);
}

// Builds the text for the call and video buttons. Without a contact it is the bare number. If the
// contact has an endpoint for it, say of type Work with address 2045, the text becomes "Work
// 2045". Two or more call endpoints add a second line about the right click, even when none of
// them matched the number.
QString VQX3CallLogRowView::phoneTooltipFor(const std::shared_ptr<VQX3Contact>& contact, const QString& remoteNumber) {
    QString text = remoteNumber;
    if (contact) {
        if (const auto endpoint = contact->phoneEndpointForAddress(remoteNumber)) {
            text = cocoaFormat(QStringLiteral("%@ %@"), endpoint->typeName(), endpoint->address());
        }
        if (contact->callEndpoints().size() >= 2) {
            text = cocoaFormat(QStringLiteral("%@\n%@"), text,
                               VQX3LocalizedString("VQX3ContactRow.rightClickForOtherAddresses.tooltip",
                                                   "Right click for other addresses"));
        }
    }
    return text;
}

// The mode is asked each time, so the answer follows a change without the row being configured
// again; only the number part is stored. Either of the two modes is enough to replace the number
// with the reason.
QString VQX3CallLogRowView::videoButtonTooltip() const {
    if (m_session->audioFeatureManager().isSharedControlEnabled() ||
        m_session->audioFeatureManager().isOtherPhoneActivated()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                   "Video is disabled in the current mode");
    }
    return m_phoneTooltip;
}

// Unlike the video text, shared control alone does not change the answer: it must be enabled and
// not connected to its endpoint. Without a connection or a shared control manager the number is
// shown.
QString VQX3CallLogRowView::audioButtonTooltip() const {
    const auto connection = m_session->connectionManager();
    const auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    if (sharedControl && sharedControl->isSharedControlEnabled() && !sharedControl->isConnectedToEndpoint()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                   "Desk phone is not available, switch to computer mode to enable calling");
    }
    return m_phoneTooltip;
}

// Left and Right are not among these keys, so keyPressEvent leaves them to QWidget.
bool VQX3CallLogRowView::isRowNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// The height depends on nothing in the entry, so a reused row keeps the height it was made with.
int VQX3CallLogRowView::fixedRowHeight() { return VQX3FontExtension::scaledLength(38); }

// A source given to the constructor replaces the history's own pictures entirely: a null image
// from it is not looked up elsewhere, and setButtonImages then keeps the button's sign.
QImage VQX3CallLogRowView::imageNamed(const QString& name) const {
    return m_imageSource ? m_imageSource(name) : VQX3CallHistoryImages::imageNamed(name);
}

void VQX3CallLogRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void VQX3CallLogRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void VQX3CallLogRowView::setHovered(bool hovered) {
    m_hovered = hovered;
    applyLooks();
}

void VQX3CallLogRowView::setSelected(bool selected) {
    m_selected = selected;
    applyLooks();
}

bool VQX3CallLogRowView::isStripOpen() const {
    // The pointer over the row opens it, and so does the keyboard in the row, so that
    // Tab reaches the buttons.
    const QWidget* focused = QApplication::focusWidget();
    // The focused widget is null when the application has no focus. Counting the row's children
    // keeps the strip open while Tab moves from button to button; closing it would hide the button
    // that has the focus.
    return m_hovered || (focused && (focused == this || isAncestorOf(focused)));
}

int VQX3CallLogRowView::stripWidthFor(bool open, bool imButtonShown) { return open ? (imButtonShown ? 128 : 102) : 0; }

// The one place that turns the row's state into colours and visibility. It works everything out
// afresh from the current state, so it can be called at any time and as often as needed once the
// widgets are laid out.
void VQX3CallLogRowView::applyLooks() {
    const auto colour = [](const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); };
    const bool open = isStripOpen();
    QPalette background = palette();
    // Hovered wins over selected; the row with the keyboard focus shows as a selected one.
    const bool selected = m_selected || hasFocus();
    background.setColor(QPalette::Window, m_hovered  ? colour("VQX3MidOrange")
                                          : selected ? colour("VQX3LightGray")
                                                     : colour("VQX3White"));
    setPalette(background);
    // No entry has set a text colour before the first configuration; the fallback covers hover and
    // focus that come earlier.
    const QColor own = m_textColor.isValid() ? m_textColor : colour("VQX3BlueGray");
    const auto paint = [](QLabel* label, const QColor& color) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    };
    // A missed call's red therefore shows in the name and the time only while the row is neither
    // hovered nor selected. The duration label keeps the entry's own colour throughout.
    paint(m_contactDisplayName, m_hovered ? colour("VQX3White") : selected ? colour("VQX3BlueGray") : own);
    paint(m_callLogTime, m_hovered ? colour("VQX3White") : selected ? colour("VQX3MidGray") : own);
    paint(m_duration, own);
    // The duration and the line's owner give way to the actions while the strip is open.
    m_duration->setVisible(!open);
    m_bridgedLineOwner->setVisible(!open && m_item && m_hasBridgedLine);
    // isHidden looks at the message button's own state. isVisible would not do: while the strip is
    // still closed it is false for all of its buttons, and the strip would open 102 wide with five
    // buttons in it instead of 128.
    m_actionStrip->setFixedWidth(stripWidthFor(open, !m_imButton->isHidden()));
    m_actionStrip->setVisible(open);
    // The call-type picture follows the pointer over the whole row, not just over itself, so that
    // it changes together with the background.
    m_redailButton->setHover(m_hovered);
    update();
}

void VQX3CallLogRowView::showPresenceOfContact(const std::shared_ptr<VQX3Contact>& contact) {
    // The earlier contact's observer and dot go first, so a reused row does not show the old
    // presence while the new contact's is being set up.
    m_presenceObserver.reset();
    m_presence->hide();
    m_presenceObserver = VQX3CallHistoryPresence::showPresenceOfContact(contact, m_presence, this);
}

void VQX3CallLogRowView::mousePressEvent(QMouseEvent* event) {
    // A right click anywhere on the row does what the details button does. Without a delegate it
    // goes on to QWidget.
    if (event->button() == Qt::RightButton && m_delegate) {
        m_delegate->showMoreInfoForCallLogWithContact(m_contact, m_row);
        event->accept();
        return;
    }
    // QWidget's default double click handler passes its event to mousePressEvent, so both arrive
    // here and the type tells them apart.
    if (event->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonDblClick && m_delegate) {
        m_delegate->showCallLogDetails(m_row);
        // Takes the hover colours off and closes the strip as the details are asked for, even
        // though the pointer is still over the row; the next enter event brings them back.
        setHovered(false);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Only notes where a drag could start; mouseMoveEvent decides whether it becomes one.
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void VQX3CallLogRowView::mouseMoveEvent(QMouseEvent* event) {
    // A drag needs a press noted on this row, the button still held and enough distance, counted
    // as the sum of both directions. With a start distance of 10, a move of 6 across and 4 down is
    // just enough.
    if (m_pressed && (event->buttons() & Qt::LeftButton) && m_delegate &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the delegate is called, so that further moves of the same press do not
        // start a second drag.
        m_pressed = false;
        m_delegate->startDragForRow(m_row);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void VQX3CallLogRowView::keyPressEvent(QKeyEvent* event) {
    // Combinations with these modifiers are not the row's: QWidget leaves the event unaccepted and
    // it travels on to the parent. Shift and the keypad flag are not tested, so Enter on the
    // keypad works like Return.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_delegate) {
            m_delegate->showCallLogDetails(m_row);
        }
        event->accept();
        return;
    default:
        if (isRowNavigationKey(event->key())) {
            if (m_delegate) {
                m_delegate->moveKeyFocusFromRow(m_row, event->key());
            }
            // Accepted even without a delegate, so that the parent does not act on the same key as
            // well.
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
}

// Goes through the buttons from right to left and stops at the first that Tab could reach. The
// strip has to be open before the call, because isVisibleTo is false for buttons in a hidden
// strip. When no button qualifies, the focus stays on the row.
void VQX3CallLogRowView::focusLastActionButton() {
    const VQX3HoverButton* const buttons[] = {m_moreInfoButton, m_addFavoriteButton, m_imButton, m_videoButton,
                                              m_audioButton};
    for (const VQX3HoverButton* button : buttons) {
        if (button->isVisibleTo(this) && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus)) {
            const_cast<VQX3HoverButton*>(button)->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

void VQX3CallLogRowView::focusInEvent(QFocusEvent* event) {
    // Written on every focus-in, so a click or a forward Tab resets it; the focus watch in the
    // constructor reads it right afterwards.
    m_backtabIn = event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
    applyLooks();
    if (m_delegate) {
        m_delegate->rowDidTakeKeyFocus(m_row);
    }
}

void VQX3CallLogRowView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // When the focus only moves to one of the row's own buttons, the row loses the look of a
    // selected one but the strip stays open, since isStripOpen counts the buttons too.
    applyLooks();
}

void VQX3CallLogRowView::setKeyboardCurrent(bool current) {
    // Remembered because each configuration applies the button policies again through
    // updateButtonFocus.
    m_keyboardCurrent = current;
    setFocusPolicy(current ? Qt::StrongFocus : Qt::ClickFocus);
    updateButtonFocus();
}

void VQX3CallLogRowView::updateButtonFocus() {
    // Only the current row's buttons are tab stops, so Tab leaves the list after them;
    // hidden and disabled buttons are passed over by Tab anyway.
    for (VQX3HoverButton* button : {m_audioButton, m_videoButton, m_imButton, m_addFavoriteButton, m_moreInfoButton}) {
        button->setFocusPolicy(m_keyboardCurrent ? Qt::TabFocus : Qt::NoFocus);
    }
    // The call-type picture is read as part of the row.
    m_redailButton->setFocusPolicy(Qt::NoFocus);
}

// Puts the row into words from the texts the labels hold, so it must run after they are filled. An
// entry merged from three calls and named "Ann (3)" reads as the name Ann, the kind of call, the
// time and "3 calls".
QString VQX3CallLogRowView::accessibleSummary() const {
    if (!m_item) {
        return {};
    }
    QString who = m_contactDisplayName->text();
    const int count = m_item->mergedCount();
    const QString countSuffix = cocoaFormat(QStringLiteral(" (%lu)"), quint64(count));
    if (count > 1 && who.endsWith(countSuffix)) {
        who.chop(countSuffix.size());
    }
    QStringList parts{who, VQX3CallLogItem::descriptionForCallLogItemType(m_item->actionType())};
    if (!m_callLogTime->text().isEmpty()) {
        parts.append(m_callLogTime->text());
    }
    if (!m_bridgedLineOwner->text().isEmpty()) {
        parts.append(m_bridgedLineOwner->text());
    }
    if (count > 1) {
        parts.append(
            cocoaFormat(VQX3LocalizedString("VQX3CallLogRowView.accessibility.count", "%lu calls"), quint64(count)));
    } else if (m_item->actionType() != KXCallLogActionType::Missed && !m_duration->text().isEmpty()) {
        parts.append(m_duration->text());
    }
    // An empty name would otherwise leave a stray comma at the start.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void VQX3CallLogRowView::addToFavoriteClick() {
    if (!m_delegate) {
        return;
    }
    // The order matters: a directory result also sets m_contact, but only a contact of the user's
    // list can become a favourite. With no contact at all the delegate gets the row number and has
    // to work from the entry.
    if (m_matchedWithContact) {
        m_delegate->makeFavoriteCallLogWithIndex(m_row);
    } else if (m_contact) {
        // A directory search result: that contact is the one to add.
        m_delegate->addContactFromCallLogWithContact(m_contact);
    } else {
        m_delegate->addContactFromCallLogWithIndex(m_row);
    }
}

// One button with two uses: a star for a contact of the user's list, a plus for anyone else. It
// runs for each entry and again when the contact service's capabilities change.
void VQX3CallLogRowView::setupAddOrFavoriteButton() {
    auto contacts = m_session->contactsManager();
    // The capabilities notification can come before the row has its first entry.
    if (!m_item) {
        m_addFavoriteButton->hide();
        return;
    }
    if (!m_matchedWithContact) {
        const auto existing = contacts ? contacts->lorimelContactMatchingContact(m_contact) : nullptr;
        // Hidden where adding makes no sense: a portal meeting, a party that already has a
        // matching contact, or a number that is not a valid address.
        const bool hidden =
            m_item->isVerdakConferenceAvailable() || existing || !VQX3NSString::isValidAddress(m_item->remoteNumber());
        const auto service = contacts ? contacts->contactService() : nullptr;
        const bool addAllowed = service && KXCapability::isAllowed(service->addContactCapability());
        // The title and the tooltip name the button again when they change: its word last.
        const QString word = VQX3LocalizedString("VQX3ContactRow.addToContactsButton.tooltip", "Add to contacts");
        // The sign goes in before the pictures, because setButtonImages removes it when there is a
        // picture; the other way round, the button would end up with both.
        m_addFavoriteButton->setButtonTitle(QStringLiteral("+"));
        setButtonImages(m_addFavoriteButton, QStringLiteral("main-listh-addcontact-n"),
                        QStringLiteral("main-listh-addcontact-h"));
        m_addFavoriteButton->setToolTip(m_contact ? QString() : word);
        m_addFavoriteButton->setAccessibleName(word);
        m_addFavoriteButton->setVisible(!hidden);
        // Shown but greyed is a separate case: the party could be added, but the service does not
        // allow it now or the caller's number is private.
        m_addFavoriteButton->setEnabled(addAllowed && !existing && !m_item->isCallerIdPrivate());
        return;
    }
    m_addFavoriteButton->setButtonTitle(QStringLiteral("\u2606"));
    setButtonImages(m_addFavoriteButton, QStringLiteral("contact-action-favorite-normal"),
                    QStringLiteral("contact-action-favorite-hover"));
    m_addFavoriteButton->setToolTip(QString());
    m_addFavoriteButton->setAccessibleName(VQX3LocalizedString("VQX3CallLogRowView.favoriteButton", "Favorite"));
    // Without a contacts manager the star is neither shown nor enabled.
    m_addFavoriteButton->setVisible(contacts && contacts->isFavoriteFlagAvailableForContact(m_contact));
    m_addFavoriteButton->setEnabled(contacts && contacts->isFavoriteFlagEditableForContact(m_contact));
}

void VQX3CallLogRowView::setButtonImages(VQX3HoverButton* button, const QString& normal, const QString& hover) {
    const QImage normalImage = imageNamed(normal);
    if (normalImage.isNull()) {
        return; // no picture: the button keeps its sign
    }
    // The title goes, the words a screen reader says stay.
    const QString name = button->accessibleName();
    button->setButtonTitle(QString());
    button->setAccessibleName(name);
    button->setNormalImage(normalImage);
    button->setHoverImage(imageNamed(hover));
}

VQX3HoverButton* VQX3CallLogRowView::makeButton(const QString& title, const QString& automationId,
                                                const QString& accessibleName) {
    // The row is the parent for now; layOutRow moves the five action buttons into the strip and
    // gives them the strip's size, while the call-type button stays in the row.
    auto* button = new VQX3HoverButton(this);
    button->setButtonTitle(title);
    button->setObjectName(automationId);
    button->setAccessibleName(accessibleName);
    button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    button->setFixedSize(22, 22);
    return button;
}

void VQX3CallLogRowView::configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, quint64 row,
                                                            VQX3CallLogViewDelegate* delegate) {
    // The first pass, without a contact, gives the row its number, time and kind at once and drops
    // the contact of the entry it showed before. It comes before the lookup, so an answer given
    // straight away is not overwritten by it.
    configureForHistoryWithCallLogItem(item, row, delegate, nullptr);
    if (!item) {
        return;
    }
    // The party's number is personal data: the log carries its keyed digest.
    VQX3Log::debug("[%@] configuring VQX3CallLogItem '%@' for row '%lu'", ClassName,
                   VQX3NSString::encodeConfidentialDataWithDefaultMethod(item->remoteNumber()), quint64(row));
    // The row may be deleted before the lookup answers; the guard is null then. The block also
    // holds the item itself, so comparing it with m_item cannot be fooled by a new item at the
    // same address.
    QPointer<VQX3CallLogRowView> guard(this);
    item->remoteContactFromParticipantWithCompletionHandler([guard, item, row](const std::shared_ptr<VQX3Contact>& c) {
        // A reused row may show another entry by now.
        if (!guard || guard->m_item != item) {
            return;
        }
        if (c) {
            VQX3Log::debug("[%@] call log has contact '%@'", ClassName,
                           VQX3NSString::encodeConfidentialDataWithDefaultMethod(c->displayName()));
            // Takes the delegate the row has now rather than the one passed in at the start, which
            // may have been replaced since.
            guard->configureForHistoryWithCallLogItem(item, row, guard->m_delegate, c);
        } else {
            VQX3Log::debug("[%@] call log has no contact", ClassName);
        }
    });
}

void VQX3CallLogRowView::configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, quint64 row,
                                                            VQX3CallLogViewDelegate* delegate,
                                                            const std::shared_ptr<VQX3Contact>& contact) {
    // These are set before the null test, so a null item also lets go of the old entry. A lookup
    // still running for that entry then finds that m_item has changed and leaves the row alone.
    m_item = item;
    m_row = row;
    m_delegate = delegate;
    m_contact = contact;
    // A directory search result is not a contact of the user's list.
    m_matchedWithContact = contact && !contact->isEnterpriseSearchResult();
    if (!item) {
        return;
    }
    const KXCallLogActionType type = item->actionType();
    const QColor textColor = VQX3ColorExtension::colorForKeyPath(
        type == KXCallLogActionType::Missed ? QStringLiteral("VQX3PresenceRed") : QStringLiteral("VQX3BlueGray"));
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    const QFont medium = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                        QStringLiteral("VQX3DefaultMediumFontSize"));
    for (QLabel* label : {m_contactDisplayName, m_callLogTime}) {
        label->setFont(font);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, textColor);
        label->setPalette(p);
    }
    m_duration->setFont(medium);
    QPalette durationPalette = m_duration->palette();
    durationPalette.setColor(QPalette::WindowText, textColor);
    m_duration->setPalette(durationPalette);
    // Kept so that applyLooks can bring the entry's colour back after the row was hovered or
    // selected.
    m_textColor = textColor;
    // The contact's own picture (it follows the contact); without a contact the default
    // picture, the multi-user one for a portal meeting.
    m_avatarObserver.reset();
    if (contact) {
        m_avatarObserver = VQX3CallHistoryPresence::showAvatarOfContact(contact, m_avatar, this);
    } else {
        m_avatar->setImage(imageNamed(item->isVerdakConferenceAvailable() ? QStringLiteral("avatar-multiuser-56-n")
                                                                          : QStringLiteral("default-avatar-n")));
    }
    // A directory result has no presence of its own to show.
    showPresenceOfContact(m_matchedWithContact ? contact : nullptr);
    // Stored per entry; the two tooltip methods put the current mode's message in its place when
    // calling is not possible.
    m_phoneTooltip = phoneTooltipFor(contact, item->remoteNumber());
    m_bridgedLineOwner->setFont(medium);
    QPalette ownerPalette = m_bridgedLineOwner->palette();
    ownerPalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_bridgedLineOwner->setPalette(ownerPalette);

    auto contacts = m_session->contactsManager();
    const unsigned displayOrder = contacts ? contacts->contactDisplayOrder() : 0;
    m_contactDisplayName->setText(item->recipientDisplayNameForContact(contact, displayOrder));
    m_contactDisplayName->setAccessibleName(m_contactDisplayName->text());
    // A reused row shows no time of the entry it showed before.
    m_callLogTime->setText(
        item->startDate().isValid() ? VQX3NSDate::formattedDateTimeStringForCallLog(item->startDate()) : QString());
    // Remembered because applyLooks hides the owner while the strip is open and must know whether
    // to show it again afterwards.
    m_hasBridgedLine = item->hasBridgedLine(m_session->callEngineSettings());
    if (m_hasBridgedLine) {
        // The owner's name where the number belongs to a known contact, otherwise the number
        // itself.
        const auto owner = contacts ? contacts->contactForPhoneNumberAddress(item->lineAppearanceOwner()) : nullptr;
        m_bridgedLineOwner->setText(owner ? owner->contactDisplayForCase(1, displayOrder)
                                          : item->lineAppearanceOwner());
        m_bridgedLineOwner->show();
    } else {
        // Cleared as well as hidden, since accessibleSummary reads the text whether or not the
        // label is showing.
        m_bridgedLineOwner->clear();
        m_bridgedLineOwner->hide();
    }
    m_redailButton->setObjectName(VQX3CallLogItem::automationIdForCallLogItemType(type));
    // The stem of two picture names: "-n" is added for the normal one and "-h" for the hovered
    // one.
    const QString image = VQX3CallLogItem::imageForCallLogItemType(type);
    // The call kind's picture, white while hovered.
    m_redailButton->setButtonTitle(QString());
    // The picture says the kind of call; a screen reader says it in words.
    m_redailButton->setAccessibleName(VQX3CallLogItem::descriptionForCallLogItemType(type));
    m_redailButton->setNormalImage(imageNamed(image + QStringLiteral("-n")));
    m_redailButton->setHoverImage(imageNamed(image + QStringLiteral("-h")));
    // Missed is tested first, so several missed calls merged into one entry still say so. Other
    // merged entries show no duration, as one figure would not stand for several calls.
    if (type == KXCallLogActionType::Missed) {
        m_duration->setText(VQX3LocalizedString("VQX3CallLogActionTypeMissed", "Missed"));
    } else if (item->mergedCount() >= 2) {
        m_duration->clear();
    } else {
        m_duration->setText(item->durationDescription());
    }
    updateVideoButtonState();
    updateAudioButtonsStates();
    setupAddOrFavoriteButton();
    updateImButton();
    updateButtonFocus();
    // The summary comes after all the texts are set, and applyLooks last: the strip's width
    // depends on whether updateImButton has shown the message button, and the owner label shown
    // above must be hidden again if the strip is open.
    setAccessibleName(accessibleSummary());
    applyLooks();
}

void VQX3CallLogRowView::updateImButton() {
    const bool offered = VQX3CallLogMessaging::isAnyMessagingProviderEnabled();
    m_imButton->setVisible(offered);
    // An enabled provider is enough to show the button; pressing it also needs an address. A
    // contact without one keeps the button greyed, and the tooltip gives the reason.
    m_imButton->setEnabled(offered && !VQX3CallLogMessaging::defaultMessagingAddress(m_contact).isEmpty());
}

// Three answers in order: with messaging available, the address or the lack of one; with a
// provider enabled but messaging not available, a service problem; otherwise that messaging is
// disabled.
QString VQX3CallLogRowView::imButtonTooltip() const {
    if (VQX3CallLogMessaging::isMessagingAvailable()) {
        const QString address = VQX3CallLogMessaging::defaultMessagingAddress(m_contact);
        return address.isEmpty() ? VQX3LocalizedString("VQX3QIBToolTipErrorDescriptionWrongContact",
                                                       "Contact does not have a messaging address")
                                 : address;
    }
    return VQX3CallLogMessaging::isAnyMessagingProviderEnabled()
               ? VQX3LocalizedString("VQX3QIBToolTipErrorDescriptionMainWindow",
                                     "There is a problem \nwith messaging service")
               : VQX3LocalizedString("VQX3QIBIsDisabledDescriptionRow", "Multimedia Messaging is disabled");
}

void VQX3CallLogRowView::updateVideoButtonState() {
    // The item is tested because the video notification can reach a row that has no entry yet; the
    // button is disabled then.
    m_videoButton->setEnabled(m_item && m_item->canMakeVideoCall(m_session->videoFeatureManager()));
}

void VQX3CallLogRowView::updateAudioButtonsStates() {
    // One answer serves both the call button and the call-type picture, so the two are greyed
    // together.
    const bool allowed = m_item && m_item->canMakeAudioCall(m_session->audioFeatureManager());
    m_audioButton->setEnabled(allowed);
    m_redailButton->setEnabled(allowed);
}
