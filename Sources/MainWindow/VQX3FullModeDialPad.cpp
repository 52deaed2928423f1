// The full client's main-window dial pad and the calls it places, adds and transfers.

#include "VQX3FullModeDialPad.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QAbstractButton>

// The host is kept by reference and the session by shared pointer, so the host must outlive this
// pad while the session is kept alive by it. Nothing is called on the host here, which matters
// because the owning window creates the pad inside its own constructor.
VQX3FullModeDialPad::VQX3FullModeDialPad(Host& host, std::shared_ptr<VQX3MainWindowSession> session)
    : m_host(host), m_session(std::move(session)) {}

VQX3FullModeDialPad::~VQX3FullModeDialPad() = default;

// The direction comes from m_isDialPadOpened, which changes only in dialPadDidShow and
// dialPadDidHide, the callbacks of this delegate. The window controller is a QPointer, so it turns
// null if the pad's window is destroyed; the flag alone would then still say open, which is why
// both are tested.
void VQX3FullModeDialPad::toggleMainWindowDialPadWithString(const QString& string) {
    VQX3Log::info("[%@] toggle dial pad", VQX3FullModeMainWindowController::ClassName);
    if (m_isDialPadOpened && m_dialPadWindowController) {
        m_dialPadWindowController->hideDialPad();
        return;
    }
    if (!m_dialPadWindowController) {
        m_dialPadWindowController = sharedDialPadWindowController(m_session, m_host.dialPadWindow());
    }
    if (QWidget* window = m_host.dialPadWindow()) {
        window->raise();
    }
    QWidget* anchor = dialPadButton();
    // Without a keypad button the window itself is the anchor. The rectangle passed below is in
    // the anchor's own coordinates, so it starts at 0,0, and it is empty if there is no window
    // either.
    if (!anchor) {
        anchor = m_host.dialPadWindow();
    }
    m_dialPadWindowController->showDialPadWindowOfType(1, 0, anchor, anchor ? anchor->rect() : QRect(), this);
    if (VQX3DialPadHelper::isProperDialPadDigit(string)) {
        // The key that opened the pad was not pressed on the pad, so its tone is sent here by
        // hand. For "5" the tone goes to the active call first and then "5" becomes the pad's
        // text.
        dialPadDidSelectDialButton(VQX3DialPadHelper::buttonTypeForString(string));
        m_dialPadWindowController->setDialPadText(string);
    }
}

// Looks the button up by object name on each call, so nothing stale is kept when the dial bar is
// replaced. Returns null when there is no dial bar, no such child, or a child that is neither kind
// of button; callers must check.
QAbstractButton* VQX3FullModeDialPad::dialPadButton() const {
    // The keypad is a plain button; its inner button keeps the on state and takes the click.
    QWidget* dialBar = m_host.dialPadDialBar();
    QWidget* keypad = dialBar ? dialBar->findChild<QWidget*>(VQX3AutomationDialBarDialPadButtonIdentifier) : nullptr;
    if (auto* plain = qobject_cast<VQX3PlainButton*>(keypad)) {
        return plain->underlyingButton();
    }
    return qobject_cast<QAbstractButton*>(keypad);
}

void VQX3FullModeDialPad::dialPadDidSelectDialButton(int buttonType) {
    if (VQX3DialPadHelper::stringForDialButtonType(buttonType).isNull()) {
        return; // no key: no tone
    }
    auto manager = m_host.dialPadCallSessionManager();
    // A missing manager and a missing call that takes tones both end as null, and the key is then
    // silently ignored.
    if (auto call = manager ? manager->findActiveCallForDTFMTone() : nullptr) {
        call->media().sendDTMF(static_cast<KXDTMFTone>(VQX3DialPadHelper::dtmfToneForButtonType(buttonType)));
    }
}

void VQX3FullModeDialPad::audioCallWithNumber(const QString& number) {
    // The pad closes itself once it has passed the number on.
    setDialPadButtonState(false);
    if (auto manager = m_host.dialPadCallSessionManager()) {
        manager->startCallWithNumber(number);
    }
    VQX3Analytics::reportCallOrigination(0);
}

// Toggles only when the wanted and the actual state differ, so repeated calls with the same value
// do nothing. With the pad closed, true opens it and a second true, once dialPadDidShow has run,
// leaves it open.
void VQX3FullModeDialPad::setMainWindowDialPadVisible(bool visible) {
    const bool shown = m_isDialPadOpened && m_dialPadWindowController;
    if (visible != shown) {
        toggleMainWindowDialPadWithString(QString());
    }
}

void VQX3FullModeDialPad::dialPadDidShow() {
    m_isDialPadOpened = true;
    setDialPadButtonState(true);
}

void VQX3FullModeDialPad::dialPadDidHide() {
    setDialPadButtonState(false);
    m_isDialPadOpened = false;
}

// Neither setChecked nor setDown emits clicked, so showing the state here does not run the click
// handler that toggles the pad. A button that is not checkable can only look pressed.
void VQX3FullModeDialPad::setDialPadButtonState(bool on) {
    if (auto* button = dialPadButton()) {
        if (button->isCheckable()) {
            button->setChecked(on);
        } else {
            button->setDown(on);
        }
    }
}

// Compares the wanted state with the button, not with the pad, and does nothing without a button.
// The toggle then picks its direction from m_isDialPadOpened, so the button and that flag must
// agree beforehand.
void VQX3FullModeDialPad::setDialPadVisibleState(bool visible) {
    auto* button = dialPadButton();
    const bool shown = button && (button->isCheckable() ? button->isChecked() : button->isDown());
    if (!button || shown == visible) {
        return;
    }
    setDialPadButtonState(visible);
    toggleMainWindowDialPadWithString(QString());
}

void VQX3FullModeDialPad::showTransferDialPad(qint64 callId, int mode) {
    m_host.dialPadShowContacts();
    setDialPadButtonState(true);
    if (m_isDialPadOpened && m_dialPadWindowController) {
        // The button was switched on above for the opening case, so it is switched off again when
        // the request closes the pad instead.
        m_dialPadWindowController->hideDialPad();
        setDialPadButtonState(false);
        return;
    }
    if (!m_dialPadWindowController) {
        m_dialPadWindowController = sharedDialPadWindowController(m_session, m_host.dialPadWindow());
    }
    QWidget* anchor = m_host.dialPadAnchor();
    QAbstractButton* keypad = dialPadButton();
    // Here the anchor is the container, so the keypad's corner is mapped into it: a 28 by 28
    // button at 300,4 in the container gives the rectangle 300,4,28,28. mapTo needs the anchor to
    // be an ancestor of the keypad.
    const QRect bounds = keypad && anchor ? QRect(keypad->mapTo(anchor, QPoint(0, 0)), keypad->size())
                                          : (anchor ? anchor->rect() : QRect());
    m_dialPadWindowController->showDialPadWindowOfType(VQX3DialPadWindowController::MainWindowType, mode,
                                                       anchor ? anchor : m_host.dialPadWindow(), bounds, this);
    m_dialPadWindowController->setBoundCallId(callId);
}

void VQX3FullModeDialPad::videoCallWithNumber(const QString& number) {
    // The pad closes itself once it has passed the number on.
    setDialPadButtonState(false);
    if (auto manager = m_host.dialPadCallSessionManager()) {
        manager->startVideoCallWithNumber(number);
    }
    VQX3Analytics::reportCallOrigination(0);
}

void VQX3FullModeDialPad::addPeer(const QString& number) {
    VQX3Log::info("[%@] add Peer", VQX3FullModeMainWindowController::ClassName);
    auto manager = m_host.dialPadCallSessionManager();
    if (auto call = manager ? manager->findActiveCall() : nullptr) {
        call->transfers().addParticipantToConference(number);
    }
}

// Adds to the call with this id, whichever call is active, whereas addPeer picks the active one.
// An unknown id adds nobody.
void VQX3FullModeDialPad::addPeerToCallWithId(const QString& number, qint64 callId) {
    if (auto manager = m_host.dialPadCallSessionManager()) {
        if (auto call = manager->callSessionWithID(callId)) {
            call->transfers().addParticipantToConference(number);
        }
    }
    VQX3Log::info("[%@] add Peer", VQX3FullModeMainWindowController::ClassName);
}

void VQX3FullModeDialPad::transferCallWithNumberToCallWithId(const QString& number, qint64 callId) {
    setDialPadButtonState(false);
    auto manager = m_host.dialPadCallSessionManager();
    // Only a weak reference is taken from the lookup, so a call that nobody else owns any more
    // yields null at the lock and the transfer is dropped. Once locked, the call stays alive until
    // this method returns.
    const std::weak_ptr<VQX3CallSession> weak = manager ? manager->callSessionWithID(callId) : nullptr;
    auto call = weak.lock();
    if (!call) {
        return;
    }
    if (call->isConference()) {
        VQX3Log::error("[%@] transferCallWithNumber - Attempt to transfer conference",
                       VQX3FullModeMainWindowController::ClassName);
        return;
    }
    call->transfers().transferToExtension(number);
}
