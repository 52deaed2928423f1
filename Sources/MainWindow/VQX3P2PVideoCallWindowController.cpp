/*
 * Builds and steers the window of one two-party video call. The constructor fills the window with
 * the widget of the installed content factory, or with a name label and a menu button, and then
 * subscribes to the notifications that refresh the title and the close rule. An event filter on
 * the window stores where it is put, notices when the user takes over its size, and turns a user's
 * close into a request to drop the video. The session is held weakly, so code that needs the call
 * locks it first and copes with its absence. The flags m_closing and m_resizing mark events the
 * controller caused itself.
 */
#include "VQX3P2PVideoCallWindowController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Returns a reference into one static slot, so setContentFactory can assign through it and the
// constructor reads the same object.
VQX3P2PVideoCallWindowController::ContentFactory& contentFactory() {
    static SharedSlot<VQX3P2PVideoCallWindowController::ContentFactory> factory;
    return *factory;
}

} // namespace

QSizeF VQX3P2PVideoCallWindowController::contentSizeForRatio(double ratio) {
    // Written as a negated comparison so that NaN is caught too: NaN > 0 is false. Infinity passes
    // that test and needs the second one.
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        ratio = 16.0 / 9.0;
    }
    // Here side is the height. A 4:3 video needs 480 / 1.333 = 360, giving 480 x 360; a 2:1 video
    // would need only 240, so 270 wins and the width becomes 540.
    const double side = std::max(480.0 / ratio, 270.0);
    return QSizeF(ratio * side, side);
}

// Affects windows built afterwards; the factory is read once, in the constructor.
void VQX3P2PVideoCallWindowController::setContentFactory(ContentFactory factory) {
    contentFactory() = std::move(factory);
}

VQX3P2PVideoCallWindowController::VQX3P2PVideoCallWindowController(qint64 callId,
                                                                   std::weak_ptr<VQX3CallSession> session)
    : m_callId(callId), m_session(std::move(session)), m_window(std::make_unique<VQX3BaseWindow>()) {
    m_window->setObjectName(VQX3P2PVideoCallWindowIdentifier);
    m_window->setAccessibleName(VQX3LocalizedString("VQX3P2PVideoCallWindow.title", "Video Call"));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto call = m_session.lock();
    const auto& make = contentFactory();
    if (make && call) {
        // If the factory returns null, the window stays empty: the label and menu button below are
        // meant for the case where no factory is installed.
        m_content = make(*this, call, m_window.get());
    }
    if (m_content) {
        layout->addWidget(m_content);
    } else if (!make && call) {
        // Without the video layer: the caller's name and the call's menu.
        layout->setContentsMargins(11, 11, 11, 11);
        auto* title = new QLabel(m_window.get());
        title->setObjectName(VQX3AutomationP2PVideoCallWindowTitleLabelIdentifier);
        title->setAlignment(Qt::AlignCenter);
        const QString name = call->identity().remoteDisplayName();
        title->setText(name.isEmpty() ? call->identity().remoteDisplayNumber() : name);
        title->setAccessibleName(title->text());
        layout->addWidget(title);
        auto* more = new QPushButton(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."),
                                     m_window.get());
        more->setObjectName(VQX3AutomationP2PVideoCallWindowMoreOptionsButtonIdentifier);
        more->setAccessibleName(more->text());
        // Passing this as context ends the connection with the controller, and the button is the
        // sender, so neither captured pointer can dangle when the lambda runs.
        QObject::connect(more, &QPushButton::clicked, this,
                         [this, more] { VQX3MainWindowHosts::callControls().showVideoWindowCallMenu(m_callId, more); });
        layout->addWidget(more, 0, Qt::AlignHCenter);
    }
    // A call id the call engine does not know leaves the window empty: there is nothing
    // to show or to act on, and it closes at once.
    resizeContent(contentSizeForRatio(16.0 / 9.0).toSize());

    subscribeToNotifications();
    updateWindowTitle();
    // A window opened on a call that is already held, here or by the far end, must not
    // close (and take the video out of the held call) before the first hold change.
    applyCloseButtonRule();
    // Installed last, so the initial sizing above does not pass through the filter.
    m_window->installEventFilter(this);
}

VQX3P2PVideoCallWindowController::~VQX3P2PVideoCallWindowController() {
    // The observers go first because their handlers use the window. The window itself is destroyed
    // after this body, with the other members, so its filter has to be removed here or teardown
    // events could reach a half-destroyed controller.
    m_tokens.clear();
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void VQX3P2PVideoCallWindowController::subscribeToNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    const QVariant object = QVariant::fromValue(m_callId);
    // Registered without the call id, unlike the others. A change to another call's name costs
    // just a reread, since updateWindowTitle asks this call for its own name.
    m_tokens.push_back(center.addObserver(
        VQX3CallDisplayNameChanged, [this](const Notification&) { updateWindowTitle(); }, this));
    for (const QString& name : {VQX3CallDidHoldNotification, VQX3NotificationCallDidRemoteHold}) {
        m_tokens.push_back(center.addObserver(
            name, [this](const Notification& notification) { callDidHold(notification); }, this, object));
    }
    for (const QString& name : {VQX3CallDidUnholdNotification, VQX3NotificationCallDidRemoteUnhold}) {
        m_tokens.push_back(center.addObserver(
            name, [this](const Notification& notification) { callDidUnHold(notification); }, this, object));
    }
    m_tokens.push_back(center.addObserver(
        VQX3CallDidCahngeCurrentTimeNotification, [this](const Notification&) { timeCounterDidChange(); }, this,
        object));
}

// The notification's content is not used: local and remote holds share this handler, and the rule
// reads the call's state afresh.
void VQX3P2PVideoCallWindowController::callDidHold(const Notification&) { applyCloseButtonRule(); }

// Ending one hold need not enable closing: after a local unhold, a far end that still holds keeps
// it disabled.
void VQX3P2PVideoCallWindowController::callDidUnHold(const Notification&) { applyCloseButtonRule(); }

QWidget* VQX3P2PVideoCallWindowController::callWindow() const { return m_window.get(); }

void VQX3P2PVideoCallWindowController::close() {
    // QWidget::close() delivers the close event before it returns, so the flag is set while the
    // filter sees it. Without the flag the filter would refuse the close as long as the session
    // lives.
    m_closing = true;
    m_window->close();
    m_closing = false;
}

void VQX3P2PVideoCallWindowController::showCollaborationOptions() {
    // A cross-cast from the widget to the content interface. It gives null when there is no
    // content, when the widget was deleted, or when it does not implement the interface.
    if (auto* content = dynamic_cast<VQX3P2PVideoCallContent*>(m_content.data())) {
        content->showCollaborationOptions();
    }
}

bool VQX3P2PVideoCallWindowController::openCollaborationOptions() {
    auto* content = dynamic_cast<VQX3P2PVideoCallContent*>(m_content.data());
    if (!content) {
        return false;
    }
    content->openCollaborationOptions();
    return true;
}

// Stores the name alone; timeCounterDidChange joins it with the time and writes the window's
// title. Once the call is gone the last known name stays.
void VQX3P2PVideoCallWindowController::updateWindowTitle() {
    if (auto call = m_session.lock()) {
        m_windowTitle = call->identity().remoteDisplayName();
    }
}

void VQX3P2PVideoCallWindowController::timeCounterDidChange() {
    auto call = m_session.lock();
    if (!call) {
        return;
    }
    QString time;
    if (call->callState() == KXCallState::Established) {
        time = call->progress().timeCounter().title();
    } else if (call->callState() == KXCallState::Held) {
        time = call->progress().holdTimeCounter().title();
    } else {
        // In other call states the title keeps its last text.
        VQX3Log::info("[%@] Unsupported keyPath: %@", ClassName, QStringLiteral("timeCounter.title"));
        return;
    }
    // The two-argument arg() replaces both markers in one pass, so a name that contains "%2" is
    // not itself filled in.
    m_window->setWindowTitle(QStringLiteral("%1 %2").arg(m_windowTitle, time));
    m_window->setAccessibleName(m_window->windowTitle());
}

void VQX3P2PVideoCallWindowController::applyCloseButtonRule() {
    auto call = m_session.lock();
    if (!call) {
        // With no call left there is nothing to resume, so closing must not stay blocked.
        m_closeButtonEnabled = true;
        return;
    }
    setCloseButtonEnableState(call->callState() != KXCallState::Held && !call->progress().callHeldRemotely());
}

void VQX3P2PVideoCallWindowController::setCloseButtonEnableState(bool enabled) {
    // This flag is what the filter checks on a close; the tooltip merely tells the user why
    // closing is refused.
    m_closeButtonEnabled = enabled;
    m_window->setToolTip(enabled ? QString()
                                 : VQX3LocalizedString("VQX3VideoWindow.tooltip.closeWindow",
                                                       "Resume the call before closing the video window"));
}

void VQX3P2PVideoCallWindowController::videoComponentViewControllerDidChangeVideoViewAspectRatio(
    VQX3VideoComponentViewController*, double ratio) {
    if (m_windowSizeAdjusted) {
        return;
    }
    resizeContent(contentSizeForRatio(ratio).toSize());
}

void VQX3P2PVideoCallWindowController::resizeContent(const QSize& size) {
    // Set just for the duration of resize(), so that resize events sent within it are not taken
    // for the user's.
    m_resizing = true;
    m_window->resize(size);
    m_resizing = false;
}

// Returning false lets the window handle the event as usual; true is returned only for a close
// that is refused.
bool VQX3P2PVideoCallWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window.get()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
        // Placement before the window is shown is not the user's choice and is not stored.
        if (m_window->isVisible()) {
            // The next video window opens where this one was last put.
            VQX3DeviceDefaults::savePreferredVideoWindowPosition(QRectF(m_window->geometry()).center());
        }
        break;
    case QEvent::Resize:
        // A size we did not set is the user's: the video's shape no longer decides it.
        if (!m_resizing && m_window->isVisible()) {
            m_windowSizeAdjusted = true;
        }
        if (m_window->isVisible()) {
            VQX3DeviceDefaults::savePreferredVideoWindowPosition(QRectF(m_window->geometry()).center());
        }
        break;
    case QEvent::WindowStateChange:
        // Going full screen counts as the user choosing the size, so later ratio reports no longer
        // resize the window.
        if (m_window->isFullScreen()) {
            m_windowSizeAdjusted = true;
        }
        applyCloseButtonRule();
        break;
    case QEvent::Close: {
        if (m_closing) {
            break;
        }
        // Closing by the user takes the video out of the call; the window closes when
        // the call reports that it is audio only. Only a call that is gone lets it close.
        auto session = m_session.lock();
        if (!session) {
            break;
        }
        // Ignoring the event makes QWidget::close() keep the window open, and returning true below
        // keeps the window's own handler from accepting it.
        event->ignore();
        // The flag also covers a remote hold; reading the state directly covers a local hold whose
        // notification has not been handled yet.
        if (!m_closeButtonEnabled || session->callState() == KXCallState::Held) {
            return true;
        }
        // When the call does not allow the change, the window stays open and nothing is requested.
        if (session->media().updateVideoModeCapabilityAllowed()) {
            session->media().deescalateCallToAudio();
        }
        return true;
    }
    default:
        break;
    }
    return false;
}
