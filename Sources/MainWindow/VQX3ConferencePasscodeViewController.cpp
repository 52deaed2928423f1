/*
 * Asks for a PIN in a panel laid over the host window and, for a call session, sends it and acts
 * on the answer. One of the two show methods picks the masked or the plain field, puts the prompt
 * into an overlay and installs a key filter on the application. Pad clicks and keys typed outside
 * the field then meet in insertStringInPasswordTextField, while Return or the button leads to
 * sendPasscode. Closing undoes the showing: filters, overlay, session and call-end observer all
 * go, and the prompt itself is kept for the next showing.
 */
#include "VQX3ConferencePasscodeViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3NumberFormatter.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/MainWindow/VQX3DialingBar.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// A filled view with rounded corners.
class FilledView : public QWidget {
public:
    FilledView(const QColor& fill, double radius, QWidget* parent) : QWidget(parent), m_fill(fill), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        // A radius of 0 gives a plain rectangle, which is how the overlay uses this class; the
        // panel passes 5.
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_fill;
    double m_radius;
};

// Builds the whole style sheet for either state, since setting a sheet replaces the previous one.
// A valid field gets a border of 0px, so the red named there does not show; an invalid one gets
// 2px and red text.
QString fieldStyle(bool invalid) {
    const QString red = colorForKeyPath(QStringLiteral("VQX3PresenceRed")).name();
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: %3px solid %4; }")
        .arg(colorForKeyPath(QStringLiteral("VQX3IceBlue")).name(),
             invalid ? red : colorForKeyPath(QStringLiteral("VQX3Black")).name(),
             invalid ? QStringLiteral("2") : QStringLiteral("0"), red);
}

// Qt reports the keypad's Enter under a code of its own, so both codes are tested.
bool isReturnOrEnter(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

} // namespace

// Builds the prompt once and leaves it hidden. The stretches on all four sides keep the column
// centred when showOver sizes the prompt to the overlay, so no position is worked out by hand.
VQX3ConferencePasscodeViewController::VQX3ConferencePasscodeViewController(VQX3AlertHandler& alerts, QWidget* parent)
    : QWidget(parent), m_alerts(alerts) {
    setObjectName(VQX3AutomationConferencePasscodePopoverIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ConferencePasscode.AccessibleName", "Meeting passcode"));
    hide();
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    centre->addLayout(column);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    // The title in white, over the panel.
    m_titleLabel = new QLabel(VQX3LocalizedString("VQX3PasscodeViewEnterPasscodeTitle", "Enter PIN:"), this);
    m_titleLabel->setObjectName(VQX3AutomationConferencePasscodeMessageIdentifier);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    {
        QPalette palette = m_titleLabel->palette();
        palette.setColor(QPalette::WindowText, colorForKeyPath(QStringLiteral("VQX3White")));
        m_titleLabel->setPalette(palette);
    }
    column->addWidget(m_titleLabel);

    // The panel: the field, the pad and the buttons, on "VQX3BlueGray" with a radius of 5.
    m_passcodeViewContainer = new FilledView(colorForKeyPath(QStringLiteral("VQX3BlueGray")), 5, this);
    m_passcodeViewContainer->setObjectName(VQX3AutomationConferencePasscodePanelIdentifier);
    m_passcodeViewContainer->setFixedWidth(250);
    auto* panel = new QVBoxLayout(m_passcodeViewContainer);
    // The side margins of 20 leave 250 - 20 - 20 = 210 of the fixed width, which is the width
    // given to the pad and to the ENTER button below.
    panel->setContentsMargins(20, 12, 20, 16);
    panel->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    m_exitButton = new VQX3HoverButton(m_passcodeViewContainer);
    m_exitButton->setObjectName(VQX3AutomationConferencePasscodeExitButtonIdentifier);
    m_exitButton->setButtonTitle(QStringLiteral("\u2715"));
    m_exitButton->setAccessibleName(VQX3LocalizedString("VQX3ConferencePasscode.Exit", "Exit"));
    m_exitButton->setNormalTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_exitButton->setHoverTitleColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_exitButton->setFixedSize(20, 20);
    // Tab reaches the button but a click does not focus it, so the caret stays in the PIN field.
    m_exitButton->setFocusPolicy(Qt::TabFocus);
    top->addWidget(m_exitButton);
    panel->addLayout(top);
    // Two single-line fields on "VQX3IceBlue" without a focus ring; the form uses one.
    auto field = [this](const QString& name, QLineEdit::EchoMode echo) {
        auto* edit = new QLineEdit(m_passcodeViewContainer);
        edit->setObjectName(name);
        edit->setAccessibleName(VQX3LocalizedString("VQX3ConferencePasscode.Field", "Passcode"));
        edit->setEchoMode(echo);
        edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        edit->setFixedHeight(30);
        // Both fields start in the valid look; setupTextFieldForCorrectPasscode later restyles the
        // masked one.
        edit->setStyleSheet(fieldStyle(false));
        return edit;
    };
    m_secureTextField = field(VQX3AutomationConferencePasscodeFieldIdentifier, QLineEdit::Password);
    m_unsecureTextField = field(VQX3AutomationConferencePasscodePlainFieldIdentifier, QLineEdit::Normal);
    panel->addWidget(m_secureTextField);
    panel->addWidget(m_unsecureTextField);
    // The pad: a grid without its top line, one key per placeholder.
    m_dialPadGrid = new VQX3DialPadGrid(m_passcodeViewContainer);
    m_dialPadGrid->setHiddenHorizontalTopLine(true);
    m_dialPadGrid->setFixedSize(210, 180);
    const auto placeholders = m_dialPadGrid->buttonPlaceholders();
    // The map gives a button type and the widget that holds its place. That widget must already
    // have a layout, because the key is added to it without a check.
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it) {
        auto* key = new VQX3DialButton(it.key(), it.value());
        key->setObjectName(VQX3AutomationConferencePasscodeDialButtonIdentifier + QString::number(it.key()));
        key->setFocusPolicy(Qt::NoFocus); // the PIN field keeps the typing focus
        it.value()->layout()->addWidget(key);
        // The prompt is the context object, so the connection ends with it and the captured
        // pointers are not used after that.
        connect(key, &QPushButton::clicked, this, [this, key] { dialButtonClicked(key); });
        m_gridButtons << key;
    }
    // Ordered by type, so that a position in the list does not depend on the order in which the
    // placeholders were walked. The sort compares the types, not the addresses.
    std::sort(m_gridButtons.begin(), m_gridButtons.end(),
              [](VQX3DialButton* a, VQX3DialButton* b) { return a->type() < b->type(); });
    panel->addWidget(m_dialPadGrid, 0, Qt::AlignHCenter);
    // ENTER: green with white text, rounded by 12.5; translucent green while disabled.
    m_enterButton = new VQX3HoverButton(m_passcodeViewContainer);
    m_enterButton->setObjectName(VQX3AutomationConferencePasscodeEnterButtonIdentifier);
    m_enterButton->setButtonTitle(VQX3LocalizedString("VQX3PasscodeViewEnterButtonTitle", "ENTER"));
    m_enterButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                          QStringLiteral("VQX3DefaultFontSize")));
    m_enterButton->setTitleBaselineOffset(1);
    // Half of the fixed height of 25 set below, so the ends are full half circles; a new height
    // needs a new radius.
    m_enterButton->setLayerCornerRadius(12.5);
    m_enterButton->setNormalBackgroundColor(colorForKeyPath(QStringLiteral("VQX3Green")));
    m_enterButton->setHoverBackgroundColor(colorForKeyPath(QStringLiteral("VQX3Green")));
    m_enterButton->setDisabledBackgroundColor(withAlpha(colorForKeyPath(QStringLiteral("VQX3Green")), 0.4));
    // The three setters share one signature, so a list of member pointers gives the title the same
    // white in the normal, hover and disabled states.
    for (auto setter : {&VQX3HoverButton::setNormalTitleColor, &VQX3HoverButton::setHoverTitleColor,
                        &VQX3HoverButton::setDisabledTitleColor}) {
        (m_enterButton->*setter)(colorForKeyPath(QStringLiteral("VQX3White")));
    }
    m_enterButton->setFixedSize(210, 25);
    m_enterButton->setFocusPolicy(Qt::TabFocus);
    panel->addWidget(m_enterButton, 0, Qt::AlignHCenter);
    column->addWidget(m_passcodeViewContainer);

    // The lambdas call virtual methods, so a derived prompt's own sending and leaving run from the
    // same buttons.
    connect(m_enterButton, &QAbstractButton::clicked, this, [this] { sendPasscode(); });
    connect(m_exitButton, &QAbstractButton::clicked, this, [this] { exitButtonClicked(); });
    // Just one field is seen at a time; the show methods swap them and set m_secured to match.
    m_unsecureTextField->hide();
}

// The overlay is the prompt's parent while it is shown. The prompt leaves it before the delete, as
// a Qt parent deletes its children and would otherwise destroy this object a second time.
VQX3ConferencePasscodeViewController::~VQX3ConferencePasscodeViewController() {
    removeKeyMonitor();
    if (m_passcodeWindow) {
        setParent(nullptr);
        delete m_passcodeWindow;
    }
}

// The single place that picks the field in use. Reading, inserting and focusing go through it, so
// m_secured has to agree with the field that is visible.
QLineEdit* VQX3ConferencePasscodeViewController::passwordTextField() const {
    return m_secured ? m_secureTextField : m_unsecureTextField;
}

QString VQX3ConferencePasscodeViewController::enteredPassword() const { return passwordTextField()->text(); }

// QWidget::isVisible also asks the ancestors, so a hidden host window gives false here even while
// the overlay exists. Closing and key handling both depend on this answer.
bool VQX3ConferencePasscodeViewController::isPasscodePopoverVisible() const {
    return m_passcodeWindow && m_passcodeWindow->isVisible();
}

// Creates the overlay when there is none, moves the prompt into it and shows both. An overlay that
// is still up is used again. With neither a view nor an overlay it returns before anything is
// shown.
void VQX3ConferencePasscodeViewController::showOver(QWidget* view) {
    QWidget* host = view ? view->window() : nullptr;
    m_parentWindow = host;
    if (!m_passcodeWindow && host) {
        // The overlay over the whole host window: "VQX3NavyBlack" at 0.2. It lives inside
        // the host window rather than in a borderless window of its own, because it must
        // cover that window and move with it: a Wayland client cannot place a window over
        // another, and an X11 desktop without a compositor would show the veil opaque.
        m_passcodeWindow = new FilledView(withAlpha(colorForKeyPath(QStringLiteral("VQX3NavyBlack")), 0.2), 0, host);
        m_passcodeWindow->setObjectName(VQX3AutomationConferencePasscodeOverlayIdentifier);
        // The host's resize events arrive through this filter; without it the overlay would keep
        // its first size.
        host->installEventFilter(this);
    }
    if (!m_passcodeWindow) {
        return;
    }
    // The order matters: setParent hides a widget and makes its geometry relative to the new
    // parent, so the size is set and show is called after it.
    setParent(m_passcodeWindow);
    m_passcodeWindow->setGeometry(host->rect());
    setGeometry(m_passcodeWindow->rect());
    show();
    m_passcodeWindow->show();
    // Puts the overlay above the host's other children, which would otherwise cover it where they
    // were stacked later.
    m_passcodeWindow->raise();
}

// Opens the masked form for a call. The rectangle is not used, as the prompt covers the host
// window. The session is held weakly, so an open prompt does not keep a call alive.
void VQX3ConferencePasscodeViewController::showPasscodePopoverForCallSession(
    const std::shared_ptr<VQX3CallSession>& session, const QRect&, QWidget* view) {
    m_session = session;
    m_secured = true;
    m_unsecureTextField->hide();
    m_secureTextField->show();
    // The handler captures the id rather than the session, so observing does not extend the call's
    // life. With callId 7, the end of call 8 is ignored and the end of call 7 closes the prompt;
    // without a session the id is -1.
    const qint64 callId = session ? session->callId() : -1;
    m_callEndToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidEndNotification, [this, callId](const Notification& notification) {
            if (notification.object.toLongLong() == callId) {
                closePasscodePopover();
            }
        });
    showOver(view);
    m_secureTextField->clear();
    makePasswordTextFieldFocus();
    // The same object is shown again and again, so the title and border left by an earlier wrong
    // PIN are put back to normal here.
    setupTextFieldForCorrectPasscode(true);
    addKeyMonitor();
}

// Opens the plain form without a call. The session is dropped, so the sendPasscode of this class
// would return at once; a derived class overrides it to deliver the PIN.
void VQX3ConferencePasscodeViewController::showPasscodePopoverInRect(const QRect&, QWidget* view) {
    m_session.reset();
    m_callEndToken = ObserverToken();
    m_secured = false;
    showOver(view);
    m_secureTextField->clear();
    setupTextFieldForCorrectPasscode(true);
    addKeyMonitor();
    m_unsecureTextField->clear();
    m_secureTextField->hide();
    m_unsecureTextField->show();
    // Made at the first plain showing and then kept; the prompt owns it as its Qt parent. It goes
    // on the plain field alone, so the masked one takes its text without this validator.
    if (!m_numberFormatter) {
        m_numberFormatter = new VQX3NumberFormatter(this);
    }
    m_unsecureTextField->setValidator(m_numberFormatter);
    m_unsecureTextField->clear();
    makePasswordTextFieldFocus();
}

void VQX3ConferencePasscodeViewController::makePasswordTextFieldFocus() {
    // Once the overlay is on screen: its window becomes key and the field takes the typing.
    QPointer<VQX3ConferencePasscodeViewController> guard(this);
    // A delay of 0 runs the lambda once control is back in the event loop. The prompt may have
    // been closed or destroyed by then, which is why the guard and the overlay are both tested.
    QTimer::singleShot(0, this, [guard] {
        if (!guard || !guard->m_passcodeWindow) {
            return;
        }
        // The overlay is a child widget, so window() answers the host window, and that is what
        // gets activated.
        if (QWidget* window = guard->m_passcodeWindow->window()) {
            window->activateWindow();
        }
        guard->passwordTextField()->setFocus(Qt::OtherFocusReason);
    });
}

// Ends a showing and may be called from several paths for the same one: a further call finds no
// visible overlay and returns at once.
void VQX3ConferencePasscodeViewController::closePasscodePopover() {
    if (!isPasscodePopoverVisible()) {
        return;
    }
    removeKeyMonitor();
    if (m_parentWindow) {
        m_parentWindow->removeEventFilter(this);
    }
    hide();
    // The prompt goes back to the host, or to no parent when the host is gone, before the overlay
    // is dropped. Left inside, it would be deleted along with the overlay.
    setParent(m_parentWindow ? m_parentWindow.data() : nullptr);
    hide();
    // The next showing makes a new overlay.
    m_passcodeWindow->hide();
    // Deleted later rather than now, because closing can start from a click or key event that is
    // still being handled.
    m_passcodeWindow->deleteLater();
    m_passcodeWindow = nullptr;
    m_session.reset();
    m_callEndToken = ObserverToken();
}

// Sends the typed text to the call's moderation; the answer comes back through passcodeAnswered.
// The guard covers an answer that arrives after the prompt has been destroyed.
void VQX3ConferencePasscodeViewController::sendPasscode() {
    auto session = m_session.lock();
    if (!session) {
        return; // the call has gone: nothing is sent and the prompt stays
    }
    const QPointer<VQX3ConferencePasscodeViewController> guard(this);
    session->moderation().sendPasscode(enteredPassword(), [guard](const std::optional<Error>& error) {
        if (guard) {
            guard->passcodeAnswered(error);
        }
    });
}

// Decides by the error code whether the prompt stays. No error, a final refusal of the PIN and a
// pending approval close it; a wrong PIN that may be retried leaves it open.
void VQX3ConferencePasscodeViewController::passcodeAnswered(const std::optional<Error>& error) {
    // Locked before any branch, because closePasscodePopover resets m_session. The local pointer
    // keeps the session alive until this method returns.
    auto session = m_session.lock();
    if (!error) {
        VQX3Log::debug("[%@] Conference passcode is correct. { Called from: %@ }", ClassName, objectName());
        closePasscodePopover();
        return;
    }
    const QString reason = error->localizedDescription();
    switch (error->code()) {
    case KXErrorIncorrectPasscodeTryAgain:
        // The text stays as typed until the user edits it.
        VQX3Log::error("[%@] Wrong passcode entered: %@. { Called from: %@ }", ClassName, reason, objectName());
        setupTextFieldForCorrectPasscode(false);
        break;
    case KXErrorIncorrectPasscodeDisconnecting:
        VQX3Log::error("[%@] Wrong passcode entered 3 times call will be ended: %@. { Called from: %@ }", ClassName,
                       reason, objectName());
        // Empty when the call has gone, or when the prompt was closed before the answer came.
        if (session) {
            session->endCall();
        }
        closePasscodePopover();
        break;
    case KXErrorPendingApproval:
        // The meeting is locked: the moderator's answer comes with the admission events.
        VQX3Log::error("[%@] Metting locked pending approval: %@. { Called from: %@ }", ClassName, reason,
                       objectName());
        closePasscodePopover();
        break;
    case KXErrorRejected: {
        VQX3Log::error("[%@] Join meeting rejected %@. { Called from: %@ }", ClassName, reason, objectName());
        // The alert can stay open longer than the call lives, so its handler holds the session
        // weakly and does nothing once it is gone. The button number is ignored, as Cancel is the
        // one choice offered.
        const std::weak_ptr<VQX3CallSession> weak = session;
        m_alerts.showAlertWithTitle(
            QString(),
            VQX3LocalizedString("VQX3ConferenceAdmissionDenied", "Sorry, your request to join was not granted."),
            QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")}, VQX3MainWindowIdentifier,
            QString(), VQX3AlertHandler::ButtonHandler([weak](qint64) {
                if (auto call = weak.lock()) {
                    call->endCall(); // the call's end closes the prompt
                }
            }));
        break;
    }
    default:
        break; // the prompt stays as it is
    }
}

// Switches the title and the masked field between the normal look and the invalid one. The typed
// text is left alone, so the show methods clear the fields themselves.
void VQX3ConferencePasscodeViewController::setupTextFieldForCorrectPasscode(bool correct) {
    m_invalid = !correct;
    m_secureTextField->setStyleSheet(fieldStyle(!correct));
    m_titleLabel->setText(
        correct ? VQX3LocalizedString("VQX3PasscodeViewEnterPasscodeTitle", "Enter PIN:")
                : VQX3LocalizedString("VQX3PasscodeViewInvalidPasscodeTitle", "The PIN is invalid, please try again:"));
}

// Adds text from the pad, or from a key typed outside the field. The length is tested first: with
// 15 characters, 15 > 15 is false and the next goes in as the 16th; with 16 it is dropped.
void VQX3ConferencePasscodeViewController::insertStringInPasswordTextField(const QString& string) {
    QLineEdit* field = passwordTextField();
    if (enteredPassword().size() > MaximumPasscodeLength - 1) {
        return; // the pad and the keys stop at 16 characters
    }
    // A pad click leaves the focus where it was, so a caret placed in the middle of the PIN is
    // respected. Without focus the text is added at the end.
    if (field->hasFocus()) {
        field->insert(string); // replaces the selection; the caret follows the new character
    } else {
        field->setText(field->text() + string);
    }
}

// Turns a pad click into a digit. A 0 held for more than 500 ms stands for +, which is then
// refused: released after 200 ms it enters 0, after 700 ms nothing.
void VQX3ConferencePasscodeViewController::dialButtonClicked(VQX3DialButton* button) {
    QString key = VQX3DialPadHelper::stringForDialButtonType(button->type());
    // Read before takePressedAt is called. A click without a valid press time counts as a short
    // one.
    const QDateTime pressed = button->pressedAt();
    button->takePressedAt();
    if (key == QStringLiteral("0") && pressed.isValid() && pressed.msecsTo(QDateTime::currentDateTime()) > 500) {
        key = QStringLiteral("+");
    }
    if (key.contains(QLatin1Char('*')) || key.contains(QLatin1Char('+')) || key.contains(QLatin1Char('#'))) {
        return; // only digits reach the PIN
    }
    insertStringInPasswordTextField(key);
}

void VQX3ConferencePasscodeViewController::exitButtonClicked() {
    // Leaving the prompt of a meeting leaves the meeting.
    auto session = m_session.lock();
    // The plain form has no session, and there leaving just closes the prompt.
    if (session) {
        session->endCall();
    }
    closePasscodePopover();
}

// The filter sits on the application because keys typed in other widgets of the window would not
// otherwise pass through the prompt. The flag pairs each installation with one removal.
void VQX3ConferencePasscodeViewController::addKeyMonitor() {
    if (!m_keyMonitorInstalled && qApp) {
        qApp->installEventFilter(this);
        m_keyMonitorInstalled = true;
    }
}

void VQX3ConferencePasscodeViewController::removeKeyMonitor() {
    // The application object may already be gone when the destructor calls this; the flag is
    // cleared in either case.
    if (m_keyMonitorInstalled && qApp) {
        qApp->removeEventFilter(this);
    }
    m_keyMonitorInstalled = false;
}

// Keys aimed at the prompt's window: a key typed elsewhere in the window moves the
// typing into the PIN field and is entered there (and taken, so it goes nowhere else),
// a dial character lights its key while it is down, and Return or Enter released sends
// the PIN (taken, so it is seen once). Keys of the application's other windows go on as
// usual.
bool VQX3ConferencePasscodeViewController::monitorKey(QObject* watched, QKeyEvent* event) {
    // An application filter also sees events sent to objects that are not widgets, such as a
    // QWindow. The cast drops those.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The overlay lives inside the host, so this comparison takes in the host's whole window, not
    // just the panel.
    if (!widget || !m_passcodeWindow || widget->window() != m_passcodeWindow->window()) {
        return false;
    }
    QLineEdit* field = passwordTextField();
    QWidget* focus = widget;
    const QString characters = event->text();
    const bool dialCharacter = !characters.isEmpty() && VQX3DialPadHelper::isProperDialPadDigit(characters);
    if (event->type() == QEvent::KeyPress) {
        // Repeats of a held key go on to the widget that has the focus and do not touch the pad's
        // highlight.
        if (event->isAutoRepeat()) {
            return false;
        }
        bool taken = false;
        // Control characters fail isPrint, so Tab still moves the focus and Backspace keeps its
        // usual effect. A key typed in the PIN field itself is left to QLineEdit, which would
        // otherwise enter it twice.
        if (focus != field && !isReturnOrEnter(event) && !characters.isEmpty() && characters.at(0).isPrint()) {
            field->setFocus(Qt::OtherFocusReason);
            insertStringInPasswordTextField(characters);
            taken = true;
        }
        if (dialCharacter) {
            m_dialPadGrid->highlightButton(VQX3DialPadHelper::buttonTypeForString(characters));
        }
        // The press of Return is taken although sending waits for the release, so a focused widget
        // does not act on it in between.
        return taken || isReturnOrEnter(event);
    }
    // Just presses and releases are passed in, so from here on the event is a release.
    if (dialCharacter) {
        m_dialPadGrid->removeHighlightFromButton(VQX3DialPadHelper::buttonTypeForString(characters));
    }
    if (isReturnOrEnter(event) && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        // Sending can close the prompt and remove this very filter, so nothing of the prompt is
        // used after the call.
        sendPasscode();
        return true;
    }
    return false;
}

// Serves two installations: the one on the host window for its size and the one on the application
// for keys. A resize is not taken, so the host still handles it, and keys are looked at just while
// the prompt is visible.
bool VQX3ConferencePasscodeViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parentWindow && event->type() == QEvent::Resize && m_passcodeWindow) {
        // The overlay always covers the whole host window.
        m_passcodeWindow->setGeometry(m_parentWindow->rect());
        setGeometry(m_passcodeWindow->rect());
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && isPasscodePopoverVisible()) {
        return monitorKey(watched, static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}
