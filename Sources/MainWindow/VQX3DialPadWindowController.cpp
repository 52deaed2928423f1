/*
 * Opens the pad beside an anchor widget, closes it on a press elsewhere and passes the user's
 * requests to whoever opened it. showDialPadWindowOfType stores the opener, type and mode, then
 * sizes and places the window, and installs the application event filter once it is shown. Closing
 * runs through hideEvent, which resets mode and call and tells the opener. m_type also keys the
 * history of entered numbers, so it may change only after the old text has been cached.
 */
#include "VQX3DialPadWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

VQX3DialPadWindowController::VQX3DialPadWindowController(std::shared_ptr<VQX3MainWindowSession> session,
                                                         QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(VQX3AutomationDialPadWindowIdentifier);
    // No title bar: the title names the panel for a screen reader only.
    setWindowTitle(VQX3LocalizedString("VQX3DialPad.AccessibleName", "Dial pad"));
    setAccessibleName(windowTitle());
    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(0, 0, 0, 0);
    // This window is both the delegate that receives the requests and the Qt parent, so the
    // controller is deleted along with it.
    m_dialPadViewController = new VQX3DialPadViewController(std::move(session), this, this);
    m_dialPadViewController->setWindowController(this);
    content->addWidget(dialPadView());
    setFocusProxy(dialPadView());

    clearDialPadHistory();
    refreshDialPadState();
    // m_monitorsInstalled turns true only near the end of an opening, so a state change while a
    // hidden pad is being shown and activated does not close it again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A click in another application makes this one inactive: the pad closes as for
        // any click outside it.
        if (state != Qt::ApplicationActive && m_monitorsInstalled && isVisible()) {
            hideDialPad();
        }
    });
}

VQX3DialPadWindowController::~VQX3DialPadWindowController() { setMonitorsInstalled(false); }

// --- Opening and closing -------------------------------------------------------------

void VQX3DialPadWindowController::showDialPadWindowOfType(int type, int mode, QWidget* relatedTo,
                                                          const QRect& buttonBounds,
                                                          VQX3DialPadWindowDelegate* delegate) {
    // Has to run before m_type and the delegate are replaced below, or hideEvent would report the
    // closing to the new opener.
    if (type != m_type && isVisible()) {
        hideDialPad(); // the previous opener hears that its pad closed
    }
    // Files the text still in the field under the previous type: "204" left from the main window
    // is kept under that type even when this opening comes from the call stack.
    cacheDialPadTextEntry();
    m_type = type;
    m_delegate = delegate;
    // The weak_ptr watches the opener's lifetime without prolonging it; without a delegate it is
    // empty and counts as expired.
    m_delegateLifetime = delegate ? delegate->dialPadDelegateLifetime() : std::weak_ptr<const int>();
    m_dialPadViewController->setMode(mode);
    // Only the opening that asks for it binds a call, right after this.
    m_dialPadViewController->setCallId(0);
    m_anchor = relatedTo;
    m_buttonBounds = buttonBounds;
    // The bar of the new mode affects the size, so it is set before adjustSize and before sizeHint
    // is used for the placement.
    m_dialPadViewController->refreshDialPadState();
    adjustSize();
    m_edgeMask = edgeMaskForType(type, m_edgeMask);
    if (relatedTo) {
        const double position =
            arrowPositionForAnchor(relatedTo->geometry(), relatedTo->rect() == buttonBounds, sizeHint().width());
        // A centre beyond the pad's width would put the pad off its anchor.
        m_arrowPosition = std::clamp(position, 0.0, 1.0);
        const QScreen* screen = relatedTo->screen();
        move(frameForAnchor(QRect(relatedTo->mapToGlobal(buttonBounds.topLeft()), buttonBounds.size()), sizeHint(),
                            screen ? screen->availableGeometry() : QRect(), m_edgeMask, m_arrowPosition)
                 .topLeft());
    }
    // Sets m_opened ahead of show(), so that a hide from here on gets the full cleanup in
    // hideEvent.
    dialPadDidShow();
    dialPadView()->addKeyMonitor();
    show();
    raise();
    activateWindow();
    textField()->setFocus(Qt::PopupFocusReason);
    // With the cursor at the end, the next typed digit extends a text kept from an earlier
    // opening.
    textField()->end(false);
    setMonitorsInstalled(true);
    dialPadView()->updateButtonStates();
}

void VQX3DialPadWindowController::dialPadDidShow() {
    m_opened = true;
    if (auto* opener = delegate()) {
        opener->dialPadDidShow();
    }
}

// An unknown type keeps the edge of the previous opening.
qint64 VQX3DialPadWindowController::edgeMaskForType(int type, qint64 currentMask) {
    switch (type) {
    case NoneType:
    case MainWindowType:
    case ConferenceType:
        return VQX3PopoverPlacement::Below;
    case StagingAreaType:
    case CallStackType:
        return VQX3PopoverPlacement::Above;
    default:
        return currentMask;
    }
}

// Gives the anchor's centre, in its parent's coordinates, as a fraction of the pad's width. An
// anchor at x 40, 24 wide, has its centre at 52, which for a pad of 172 gives about 0.30; one at x
// 300, 20 wide, gives about 1.80, which the caller clamps to 1. Bounds that cover only part of the
// anchor give 0.
double VQX3DialPadWindowController::arrowPositionForAnchor(const QRect& anchorFrame, bool atAnchorBounds,
                                                           int padWidth) {
    if (!atAnchorBounds || padWidth <= 0) {
        return 0;
    }
    return QRectF(anchorFrame).center().x() / padWidth;
}

QRect VQX3DialPadWindowController::frameForAnchor(const QRect& anchor, const QSize& size, const QRect& screen,
                                                  qint64 edgeMask, double arrowPosition) {
    using namespace VQX3PopoverPlacement;
    Input input;
    input.anchor = flipped(QRectF(anchor));
    input.limit = screen.isEmpty() ? QRectF() : flipped(QRectF(screen));
    input.content = QSizeF(size);
    input.preferredPosition = arrowPosition;
    input.arrowHeight = 0;
    input.arrowWidth = 0;
    input.edgeMask = edgeMask;
    // Above is the default only when the mask allows it and not Below; a mask with both or neither
    // falls back to Below.
    input.defaultEdge = (edgeMask & Above) && !(edgeMask & Below) ? Above : Below;
    return flipped(place(input).frame).toRect();
}

void VQX3DialPadWindowController::hideDialPad() { hide(); }

// Cleanup sits here and not in hideDialPad, so that a hide by another route gets it too. The tone
// test must precede setMode, which overwrites the mode it reads. The opener is told last, when
// mode, call and filter are already reset, so it can open the pad again from its callback.
void VQX3DialPadWindowController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_opened) {
        return;
    }
    dialPadView()->removeKeyMonitor();
    if (m_dialPadViewController->mode() == DTMFMode) {
        textField()->clear(); // tones sent are not kept
    }
    m_dialPadViewController->setMode(NoCallMode);
    // A call bound by a transfer opening is not carried over to the next opening.
    m_dialPadViewController->setCallId(0);
    setMonitorsInstalled(false);
    dialPadView()->updateButtonStates();
    m_dialPadViewController->dialPadDidHide();
}

// The early return lets callers repeat a request, as when a visible pad is opened again.
void VQX3DialPadWindowController::setMonitorsInstalled(bool installed) {
    if (installed == m_monitorsInstalled) {
        return;
    }
    m_monitorsInstalled = installed;
    if (installed) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

// Sees events for the whole application, hence the check for a widget before the cast. The press
// is not consumed, so the control under the pointer still receives it.
bool VQX3DialPadWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != this) {
            hideOnOutsidePress(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Only the button bounds given at opening are exempt, not the whole anchor widget. Closing on a
// press there would leave the anchor's toggle to find the pad already closed.
void VQX3DialPadWindowController::hideOnOutsidePress(const QPoint& globalPosition) {
    if (!isVisible() || frameGeometry().contains(globalPosition)) {
        return;
    }
    // A press on the anchor is left to the anchor's own toggle.
    if (m_anchor &&
        QRect(m_anchor->mapToGlobal(m_buttonBounds.topLeft()), m_buttonBounds.size()).contains(globalPosition)) {
        return;
    }
    hideDialPad();
}

// --- Keys and text --------------------------------------------------------------------

void VQX3DialPadWindowController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hideDialPad(); // the cancel command closes the pad like a press outside it
        return;
    }
    if (!dialPadView()->takeKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

void VQX3DialPadWindowController::keyReleaseEvent(QKeyEvent* event) {
    // The view gets the release even when it refused the press, since it acts on Return at key-up.
    dialPadView()->takeKeyRelease(event);
    QWidget::keyReleaseEvent(event);
}

QString VQX3DialPadWindowController::dialPadText() const { return dialPadView()->text(); }

void VQX3DialPadWindowController::setDialPadText(const QString& text) {
    // The text as it stands (a null text writes the empty one); the openers hand over only
    // the dial characters they accepted.
    dialPadView()->setText(text.isNull() ? QString(QLatin1String("")) : text);
    dialPadView()->updateButtonStates();
}

// Outside add mode the answer is the during-call bar, whether or not the current mode shows it.
QWidget* VQX3DialPadWindowController::addButton() const {
    if (mode() == AddMode) {
        return dialPadView()->topBarView();
    }
    return dialPadView()->duringCallDialingBar();
}

// --- Requests, passed on to the opener --------------------------------------------------

void VQX3DialPadWindowController::addPeer(const QString& text) {
    if (auto* opener = delegate()) {
        opener->addPeer(text);
    }
}

void VQX3DialPadWindowController::addPeerToCallWithId(const QString& text, qint64 callId) {
    if (auto* opener = delegate()) {
        opener->addPeerToCallWithId(text, callId);
    }
}

void VQX3DialPadWindowController::audioCallWithNumber(const QString& text) {
    if (auto* opener = delegate()) {
        opener->audioCallWithNumber(text);
    }
}

void VQX3DialPadWindowController::videoCallWithNumber(const QString& text) {
    if (auto* opener = delegate()) {
        opener->videoCallWithNumber(text);
    }
}

void VQX3DialPadWindowController::transferCallWithNumberToCallWithId(const QString& text, qint64 callId) {
    if (auto* opener = delegate()) {
        opener->transferCallWithNumberToCallWithId(text, callId);
    }
}

void VQX3DialPadWindowController::dialPadDidSelectDialButton(int buttonType) {
    if (auto* opener = delegate()) {
        opener->dialPadDidSelectDialButton(buttonType);
    }
}

void VQX3DialPadWindowController::dialPadDidHide() {
    // Cleared before the opener is told: if its callback opens the pad again, the true set by
    // dialPadDidShow must survive, or the next hideEvent would skip its cleanup.
    m_opened = false;
    if (auto* opener = delegate()) {
        opener->dialPadDidHide();
    }
}

// --- History ---------------------------------------------------------------------------

void VQX3DialPadWindowController::clearDialPadHistory() {
    m_dialPadHistory.clear();
    for (const int type : {MainWindowType, StagingAreaType, CallStackType}) {
        m_dialPadHistory.insert(type, QString());
    }
}

void VQX3DialPadWindowController::cacheDialPadTextEntry() {
    // An empty field does not erase the number remembered for this type.
    if (!dialPadText().isEmpty()) {
        m_dialPadHistory.insert(m_type, dialPadText());
    }
}

// A type without an entry yields an empty string, so the field is emptied.
void VQX3DialPadWindowController::recallLastDialpadEntry() { dialPadView()->setText(m_dialPadHistory.value(m_type)); }

// Any non-empty text can be cached, so validity is tested here, on reading.
bool VQX3DialPadWindowController::hasValidCachedEntry() const {
    const auto entry = m_dialPadHistory.constFind(m_type);
    return entry != m_dialPadHistory.constEnd() && VQX3NSString::isValidAddressWithLetters(*entry);
}

// The button type is an index into the view's key list: with twelve keys 0 to 11 find one, while
// -1 and 12 give null.
VQX3DialButton* VQX3DialPadWindowController::keyButton(int buttonType) const {
    const auto keys = dialPadView()->gridButtons();
    return buttonType >= 0 && buttonType < keys.size() ? keys.at(buttonType) : nullptr;
}
