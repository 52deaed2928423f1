/*
 * Keeps the dial pad's bar in step with the user's calls and stands between the view and the
 * window that shows it. Call notifications arrive in callStateChanged or hideDialPad, which read
 * the call session manager afresh before they touch the view or the window. The view's questions
 * about modes are answered from m_mode, and its requests go on to the delegate, with m_callId
 * added where a call is bound. Setting the mode redraws nothing by itself, so refreshDialPadState
 * has to follow it.
 */
#include "VQX3DialPadViewController.h"

#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "VQX3MainWindowSession.h"

#include <QLineEdit>

// The view is built from m_session in the initialiser list, so m_session must stay declared before
// m_dialPadView in the class. The view belongs to its parent and can go first; the QPointer then
// reads null, hence the tests in the methods below.
VQX3DialPadViewController::VQX3DialPadViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                     VQX3DialPadViewControllerDelegate* delegate, QWidget* viewParent)
    : QObject(viewParent), m_session(std::move(session)), m_delegate(delegate),
      m_dialPadView(new VQX3DialPadView(m_session->sharedAudioFeatureManager(), m_session->sharedVideoFeatureManager(),
                                        this, viewParent)) {
    Q_ASSERT(m_session);
    auto& center = NotificationCenter::defaultCenter();
    QPointer<VQX3DialPadViewController> guard(this);
    for (const QString& name :
         {VQX3CallDidStartNotification, VQX3NotificationCallDidEstablish, VQX3CallDidChangeCapabilitiesNotification,
          kNotificationCallHoldRequested, kNotificationCallUnholdRequested, VQX3CallDidHoldNotification,
          VQX3CallDidUnholdNotification, VQX3CallEndRequestedNotification, VQX3CallDidRemoveNotification}) {
        m_observers.push_back(
            center.addObserver(name, guardedObserver(guard, &VQX3DialPadViewController::callStateChanged)));
    }
    // An ended call is first tested for closing the pad; hideDialPad then runs callStateChanged
    // itself.
    m_observers.push_back(center.addObserver(VQX3CallDidEndNotification,
                                             guardedObserver(guard, &VQX3DialPadViewController::hideDialPad)));
    refreshDialPadState();
}

VQX3DialPadViewController::~VQX3DialPadViewController() = default;

void VQX3DialPadViewController::setWindowController(VQX3DialPadViewWindowController* windowController) {
    m_windowController = windowController;
    if (m_dialPadView) {
        m_dialPadView->setWindowController(windowController);
    }
}

// --- Modes ----------------------------------------------------------------------------

void VQX3DialPadViewController::refreshDialPadState() {
    if (!m_dialPadView) {
        return;
    }
    switch (m_mode) {
    case VQX3DialPadModeSetup:
        m_dialPadView->setDisplayDuringSetup();
        break;
    case VQX3DialPadModeDuringCall:
        m_dialPadView->setDisplayDuringCall();
        break;
    case VQX3DialPadModeTransfer:
        m_dialPadView->setDisplayTransferMode();
        break;
    // No-call and tone mode share this branch and are chosen again on each refresh, so a stored
    // tone mode does not outlast its call: m_mode 1 with no active call gives tones false and
    // m_mode 0. An active conference counts even when the tone lookup finds nothing.
    default: {
        auto manager = m_session->callSessionManager();
        auto active = manager ? manager->findActiveCall() : nullptr;
        const bool tones = manager && (manager->findActiveCallForDTFMTone() || (active && active->isConference()));
        m_mode = tones ? VQX3DialPadModeDTMF : VQX3DialPadModeNoCall;
        if (tones) {
            m_dialPadView->setDisplayDuringDTMF();
        } else {
            m_dialPadView->setDisplayWhenNoCall();
        }
        break;
    }
    }
    if (QWidget* window = m_dialPadView->window(); window && window->isVisible()) {
        window->adjustSize();
    }
}

void VQX3DialPadViewController::callStateChanged() {
    if (!m_dialPadView) {
        return;
    }
    // The bar changes only on a visible pad, but interaction and opacity below are set on a hidden
    // one too, so it does not reopen with a stale dimmed state.
    if (m_dialPadView->isVisible()) {
        refreshDialPadState();
        m_dialPadView->updateButtonStates();
    }
    // While a call is held, resumed or ended the pad waits, half transparent.
    auto manager = m_session->callSessionManager();
    const bool pending = manager && manager->anyCallInTransition();
    m_dialPadView->setUserInteractionEnabled(!pending);
    if (QWidget* window = m_dialPadView->window()) {
        window->setWindowOpacity(pending ? 0.5 : 1.0);
    }
}

// The mode is read before the window hides, because its hideEvent sets the mode back to no-call.
// In setup or no-call mode, or with another call active, the pad stays open and is only refreshed.
void VQX3DialPadViewController::hideDialPad() {
    auto manager = m_session->callSessionManager();
    const bool callLeft = manager && manager->findActiveCall();
    const bool servesACall =
        m_mode == VQX3DialPadModeDTMF || m_mode == VQX3DialPadModeDuringCall || m_mode == VQX3DialPadModeTransfer;
    if (m_dialPadView && m_dialPadView->isVisible() && !callLeft && servesACall && m_windowController) {
        m_windowController->hideDialPad();
    }
    callStateChanged();
}

void VQX3DialPadViewController::appendText(const QString& text) {
    if (!m_dialPadView) {
        return;
    }
    m_dialPadView->setText(m_dialPadView->text() + text);
    m_dialPadView->updateButtonStates();
}

// Called from the window's hideEvent; the request returns to that same window as the delegate,
// which then tells the opener.
void VQX3DialPadViewController::dialPadDidHide() {
    if (m_delegate) {
        m_delegate->dialPadDidHide();
    }
}

// --- The view's requests -------------------------------------------------------------

bool VQX3DialPadViewController::canMakeAudioCall() const { return m_mode == VQX3DialPadModeNoCall; }

// At most one of these three gates is open at a time, and in setup and transfer mode all are
// closed.
bool VQX3DialPadViewController::canAddToCall() const { return m_mode == VQX3DialPadModeDuringCall; }

bool VQX3DialPadViewController::canSendDTMF() const { return m_mode == VQX3DialPadModeDTMF; }

void VQX3DialPadViewController::audioCall() {
    if (m_delegate && m_dialPadView) {
        m_delegate->audioCallWithNumber(m_dialPadView->text());
    }
}

void VQX3DialPadViewController::videoCall() {
    if (m_delegate && m_dialPadView) {
        m_delegate->videoCallWithNumber(m_dialPadView->text());
    }
}

// With m_callId 42 the first number goes to call 42 and the next one to the plain addPeer. The id
// is cleared before the delegate runs, so a new id set during that call is not wiped afterwards.
void VQX3DialPadViewController::addPeer(const QString& text) {
    if (!m_delegate) {
        return;
    }
    const qint64 callId = m_callId;
    if (callId != 0) {
        m_callId = 0; // a bound call takes one number
        m_delegate->addPeerToCallWithId(text, callId);
    } else {
        m_delegate->addPeer(text);
    }
}

// Unlike addPeer, this leaves the bound id in place, and passes 0 when no call is bound.
void VQX3DialPadViewController::transferCall(const QString& text) {
    if (m_delegate) {
        m_delegate->transferCallWithNumberToCallWithId(text, m_callId);
    }
}

void VQX3DialPadViewController::dialPadDidSelectDialButton(int buttonType) {
    if (m_mode == VQX3DialPadModeDTMF && m_delegate) {
        m_delegate->dialPadDidSelectDialButton(buttonType);
    }
}

bool VQX3DialPadViewController::isSharedControlEnabled() const {
    return m_session->callEngineSettings().isSharedControlEnabled();
}

bool VQX3DialPadViewController::isSharedControlConnectedToEndpoint() const {
    return m_session->callEngineSettings().isConnectedToDeskPhone();
}

QList<std::shared_ptr<VQX3Contact>> VQX3DialPadViewController::draggedContacts() const {
    auto contacts = m_session->contactsManager();
    return contacts ? contacts->draggedContacts() : QList<std::shared_ptr<VQX3Contact>>();
}

bool VQX3DialPadViewController::isOtherPhoneActivated() const {
    return m_session->callEngineSettings().isOtherPhoneActivated();
}
