#include "VQX3CallMainMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallMenusSession.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Platform/VQXLibrary/VQXLClient.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

// Posted by the client delegate when a new configuration has been applied.
const QString ClientReceivedNewConfiguration = QStringLiteral("VQXLClientReceivedNewConfiguration");

const QKeySequence HoldShortcut(Qt::SHIFT | Qt::CTRL | Qt::Key_H);
const QKeySequence MuteShortcut(Qt::CTRL | Qt::Key_M);

std::optional<qint64> callIdOf(const Notification& notification) {
    bool ok = false;
    const qint64 callId = notification.object.toLongLong(&ok);
    if (!ok || !notification.object.isValid()) {
        return std::nullopt;
    }
    return callId;
}

} // namespace

VQX3CallMainMenuController::SessionServices::SessionServices(std::shared_ptr<VQX3CallsSession> session,
                                                             std::shared_ptr<VQX3CallMenusSession> menus)
    : m_session(std::move(session)), m_menus(std::move(menus)) {
    Q_ASSERT(m_session && m_menus);
}

void VQX3CallMainMenuController::SessionServices::showTransferDialPad(qint64 callId) {
    if (auto manager = m_menus->callMenuManager()) {
        manager->toggleDialPad(4, callId);
    }
}

std::shared_ptr<VQX3CallSessionManager> VQX3CallMainMenuController::SessionServices::callSessionManager() {
    return m_session->callSessionManager();
}

std::optional<VQXLApplicationMode> VQX3CallMainMenuController::SessionServices::applicationMode() {
    auto client = m_session->client();
    return client ? std::optional(client->applicationMode()) : std::nullopt;
}

bool VQX3CallMainMenuController::Services::conferenceFactoryConfigured() {
    auto calls = callSessionManager();
    return calls && !calls->callEngineSettings()->conferenceFactoryUri().isEmpty();
}

void VQX3CallMainMenuController::Services::showTransferDialPad(qint64) {}

void VQX3CallMainMenuController::Services::showCallStatistics(qint64 callId) {
    VQX3CallMenuManager::statistics().showCallStatistics(callId);
}

VQX3CallMainMenuController::VQX3CallMainMenuController(std::shared_ptr<Services> services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    Q_ASSERT(m_services);
    auto& center = NotificationCenter::defaultCenter();
    QPointer<VQX3CallMainMenuController> guard(this);
    // What each notification does to the list before the items are set again.
    enum class Change { None, MoveToEnd, Remove };
    auto observe = [&](const QString& name, Change change, bool readsCallId) {
        m_observers.push_back(center.addObserver(name, [guard, name, change, readsCallId](const Notification& n) {
            if (!guard) {
                return;
            }
            const auto callId = callIdOf(n);
            if (readsCallId && !callId) {
                if (name == VQX3CallDidEndNotification) {
                    VQX3Log::error("[%@] callDidEndNotification has received notification without call id", ClassName);
                } else {
                    VQX3Log::error("[%@] %@ has received notification without call id", ClassName, name);
                }
                return;
            }
            if (change == Change::MoveToEnd) {
                guard->moveToEnd(*callId);
            } else if (change == Change::Remove) {
                guard->m_callIds.removeAll(*callId);
            }
            guard->setupCallMenuItems();
        }));
    };
    observe(VQX3IncomingCall, Change::MoveToEnd, true);
    observe(VQX3CallDidStartNotification, Change::None, true);
    observe(VQX3CallDidEndNotification, Change::Remove, true);
    observe(VQX3NotificationCallDidEstablish, Change::MoveToEnd, true);
    observe(VQX3NotificationRemoteCallEstablished, Change::MoveToEnd, true);
    observe(VQX3NotificationRemoteCallJoinDidFinish, Change::MoveToEnd, true);
    observe(VQX3CallDidHoldNotification, Change::None, true);
    observe(VQX3CallDidUnholdNotification, Change::MoveToEnd, true);
    observe(VQX3CallDidUpdateVideoChannelsNotification, Change::None, false);
    observe(VQX3CallDidDeescalateToAudioNotification, Change::None, false);
    observe(VQX3ConferenceDidUpdateCapabilitiesNotification, Change::None, true);
    m_observers.push_back(center.addObserver(VQX3CallDidChangeMuteStatusNotification, [guard](const Notification& n) {
        const auto callId = callIdOf(n);
        if (!guard) {
            return;
        }
        if (!callId) {
            VQX3Log::error("[%@] %@ has received notification without call id", ClassName,
                           VQX3CallDidChangeMuteStatusNotification);
            return;
        }
        // Only the call the engine counts as active moves the pair.
        auto active = guard->activeCall();
        if (active && active->callId() == *callId) {
            guard->setMuteMenuItemEnabled(active->media().muteCapabilityAllowed());
            guard->setUnmuteMenuItemEnabled(active->media().unmuteCapabilityAllowed());
        }
    }));
    m_observers.push_back(center.addObserver(VQX3CallDidBeginTransfer, [guard](const Notification&) {
        if (guard) {
            guard->setupCallMenuItems();
            if (guard->m_transfer) {
                guard->m_transfer->setEnabled(false);
            }
        }
    }));
    m_observers.push_back(
        center.addObserver(VQX3CallServiceDidBecomeUnavailableNotification, [guard](const Notification&) {
            if (guard) {
                guard->m_callIds.clear();
                guard->setupCallMenuItems();
            }
        }));
    m_observers.push_back(center.addObserver(
        ClientReceivedNewConfiguration, guardedObserver(guard, &VQX3CallMainMenuController::setupMenuItemsVisibility)));
}

VQX3CallMainMenuController::~VQX3CallMainMenuController() = default;

QAction* VQX3CallMainMenuController::addItem(QMenu* menu, const QString& field, const char* key, const char* english,
                                             void (VQX3CallMainMenuController::*action)()) {
    auto* item = menu->addAction(VQX3LocalizedString(key, english));
    item->setObjectName(field);
    connect(item, &QAction::triggered, this, action);
    return item;
}

void VQX3CallMainMenuController::attachToMenu(QMenu* menu) {
    if (!menu) {
        return;
    }
    using C = VQX3CallMainMenuController;
    m_answerAudio = addItem(menu, QStringLiteral("answerAudioMenuItem"), "VQX3MainMenuAnswerAudioItemTitle",
                            "Answer Audio", &C::answerAudioCall);
    m_answerVideo = addItem(menu, QStringLiteral("answerVideoMenuItem"), "VQX3MainMenuAnswerVideoItemTitle",
                            "Answer Video", &C::answerVideoCall);
    m_hangUp =
        addItem(menu, QStringLiteral("hangUpMenuItem"), "VQX3MainMenuHangUpItemTitle", "Hang up", &C::hangUpCall);
    menu->addSeparator();
    m_hold = addItem(menu, QStringLiteral("holdMenuItem"), "VQX3MainMenuHoldItemTitle", "Hold", &C::holdCall);
    m_unhold = addItem(menu, QStringLiteral("unholdMenuItem"), "VQX3MainMenuUnholdItemTitle", "Unhold", &C::unholdCall);
    m_mute = addItem(menu, QStringLiteral("muteMenuItem"), "VQX3MainMenuMuteItemTitle", "Mute", &C::muteCall);
    m_unmute = addItem(menu, QStringLiteral("unmuteMenuItem"), "VQX3MainMenuUnmuteItemTitle", "Unmute", &C::unmuteCall);
    menu->addSeparator();
    m_pauseVideo = addItem(menu, QStringLiteral("pauseVideoMenuItem"), "VQX3MainMenuPauseVideoItemTitle", "Pause Video",
                           &C::pauseVideo);
    m_unpauseVideo = addItem(menu, QStringLiteral("unpauseVideoMenuItem"), "VQX3MainMenuUnpauseVideoItemTitle",
                             "Unpause Video", &C::unpauseVideo);
    m_escalateToVideo = addItem(menu, QStringLiteral("escalateToVideoMenuItem"),
                                "VQX3MainMenuTransitionToVideoItemTitle", "Transition to Video", &C::escalateToVideo);
    m_deescalateVideo =
        addItem(menu, QStringLiteral("deescalateVideoMenuItem"), "VQX3MainMenuTransitionToAudioItemTitle",
                "Transition to Audio-Only", &C::deescalateVideo);
    menu->addSeparator();
    m_transfer = addItem(menu, QStringLiteral("transferCallMenuItem"), "VQX3MainMenuTransferItemTitle", "Transfer",
                         &C::transferCall);
    m_escalateToConference = addItem(menu, QStringLiteral("escalateToConferenceMenuItem"),
                                     "VQX3MainMenuConferenceItemTitle", "Conference", &C::escalateToConference);
    m_callStatistics = addItem(menu, QStringLiteral("callStatisticsMenuItem"), "VQX3MainMenuCallMetricsItemTitle",
                               "Call Quality Metrics...", &C::showCallStatistics);
    // The shortcuts start on Hold and Mute.
    m_hold->setShortcut(HoldShortcut);
    m_mute->setShortcut(MuteShortcut);
    setupCallMenuItems();
    setupMenuItemsVisibility();
}

// --- The list of calls ---------------------------------------------------------------

void VQX3CallMainMenuController::moveToEnd(qint64 callId) {
    m_callIds.removeAll(callId);
    m_callIds.append(callId);
}

std::shared_ptr<VQX3CallSessionManager> VQX3CallMainMenuController::sessions() const {
    return m_services->callSessionManager();
}

VQX3CallMainMenuController::CallClass VQX3CallMainMenuController::classify(const VQX3CallSession* session) {
    if (!session) {
        return CallClass::None;
    }
    switch (session->callState()) {
    case KXCallState::Alerting:
        return CallClass::Incoming;
    case KXCallState::Established:
        return session->callIsRemote() ? CallClass::Incoming : CallClass::Active;
    case KXCallState::Initiating:
        return CallClass::Initiating;
    case KXCallState::Holding:
    case KXCallState::Held:
        return CallClass::Held;
    default:
        return CallClass::None;
    }
}

std::shared_ptr<VQX3CallSession> VQX3CallMainMenuController::lastCallOfClass(CallClass wanted) const {
    auto manager = sessions();
    if (!manager) {
        return nullptr;
    }
    for (auto it = m_callIds.crbegin(); it != m_callIds.crend(); ++it) {
        auto session = manager->callSessionWithID(*it);
        if (session && classify(session.get()) == wanted) {
            return session;
        }
    }
    return nullptr;
}

std::shared_ptr<VQX3CallSession> VQX3CallMainMenuController::activeCall() const {
    auto manager = sessions();
    return manager ? manager->findActiveCall() : nullptr;
}

// --- Items -----------------------------------------------------------------------------

void VQX3CallMainMenuController::setupCallMenuItems() {
    if (!m_hangUp) {
        return; // not attached yet
    }
    setupIncomingCallMenuItems();
    setupHangUpMenuItems();
    setupActiveCallMenuItems();
}

void VQX3CallMainMenuController::setupIncomingCallMenuItems() {
    auto incoming = lastCallOfClass(CallClass::Incoming);
    m_answerAudio->setEnabled(incoming != nullptr);
    const auto video = incoming ? incoming->videoFeatureManager() : nullptr;
    m_answerVideo->setEnabled(incoming && incoming->media().callHasVideo() && video &&
                              video->videoCallCanBeAccepted(*incoming));
    if (incoming) {
        m_hangUp->setEnabled(true);
    }
}

void VQX3CallMainMenuController::setupHangUpMenuItems() { m_hangUp->setEnabled(!m_callIds.isEmpty()); }

void VQX3CallMainMenuController::setupActiveCallMenuItems() {
    auto active = lastCallOfClass(CallClass::Active);
    if (!active) {
        setHoldMenuItemEnabled(false);
        setUnholdMenuItemEnabled(lastCallOfClass(CallClass::Held) != nullptr);
        for (QAction* item : {m_transfer.data(), m_escalateToConference.data(), m_pauseVideo.data(),
                              m_unpauseVideo.data(), m_escalateToVideo.data(), m_deescalateVideo.data()}) {
            item->setEnabled(false);
        }
        setMuteMenuItemEnabled(false);
        setUnmuteMenuItemEnabled(false);
        return;
    }
    setHoldMenuItemEnabled(true);
    setUnholdMenuItemEnabled(false);
    setMuteMenuItemEnabled(active->media().muteCapabilityAllowed());
    setUnmuteMenuItemEnabled(active->media().unmuteCapabilityAllowed());
    m_transfer->setEnabled(active->transfers().callCanBeTransferedToExtension());
    m_escalateToConference->setEnabled(!active->isConference() && m_services->conferenceFactoryConfigured());
    const bool video = active->media().callHasVideo();
    m_escalateToVideo->setEnabled(!video);
    m_deescalateVideo->setEnabled(video);
    m_pauseVideo->setEnabled(video && active->media().callHasOutgoingVideo());
    m_unpauseVideo->setEnabled(video && !active->media().callHasOutgoingVideo());
}

// One item of each pair carries the pair's shortcut.
void VQX3CallMainMenuController::setHoldMenuItemEnabled(bool enabled) {
    m_hold->setEnabled(enabled);
    if (enabled) {
        m_hold->setShortcut(HoldShortcut);
        m_unhold->setShortcut(QKeySequence());
    }
}

void VQX3CallMainMenuController::setUnholdMenuItemEnabled(bool enabled) {
    m_unhold->setEnabled(enabled);
    (enabled ? m_unhold : m_hold)->setShortcut(HoldShortcut);
    (enabled ? m_hold : m_unhold)->setShortcut(QKeySequence());
}

void VQX3CallMainMenuController::setMuteMenuItemEnabled(bool enabled) {
    m_mute->setEnabled(enabled);
    if (enabled) {
        m_mute->setShortcut(MuteShortcut);
        m_unmute->setShortcut(QKeySequence());
    }
}

void VQX3CallMainMenuController::setUnmuteMenuItemEnabled(bool enabled) {
    m_unmute->setEnabled(enabled);
    (enabled ? m_unmute : m_mute)->setShortcut(MuteShortcut);
    (enabled ? m_mute : m_unmute)->setShortcut(QKeySequence());
}

void VQX3CallMainMenuController::setupMenuItemsVisibility() {
    if (!m_answerAudio) {
        return;
    }
    const std::optional<VQXLApplicationMode> mode = m_services->applicationMode();
    const bool full = mode == VQXLApplicationMode::Full;
    for (QAction* item :
         {m_answerAudio.data(), m_answerVideo.data(), m_transfer.data(), m_escalateToConference.data()}) {
        item->setVisible(full);
    }
}

// --- Actions ---------------------------------------------------------------------------

void VQX3CallMainMenuController::logCalled(const QString& method) const {
    VQX3Log::debug("[%@] Called method: %@", ClassName, method);
}

void VQX3CallMainMenuController::answerAudioCall() {
    logCalled(QStringLiteral("answerAudioCall:"));
    auto manager = sessions();
    auto incoming = lastCallOfClass(CallClass::Incoming);
    if (!manager || !incoming) {
        return;
    }
    if (incoming->callIsRemote()) {
        manager->joinCallWithId(incoming->callId());
    } else {
        manager->acceptAudioCallWithId(incoming->callId());
    }
}

void VQX3CallMainMenuController::answerVideoCall() {
    logCalled(QStringLiteral("answerVideoCall:"));
    auto manager = sessions();
    if (auto incoming = manager ? lastCallOfClass(CallClass::Incoming) : nullptr) {
        manager->acceptVideoCallWithId(incoming->callId(), 3);
    }
}

void VQX3CallMainMenuController::hangUpCall() {
    logCalled(QStringLiteral("hangUpCall:"));
    auto manager = sessions();
    if (!manager) {
        return;
    }
    for (const CallClass kind : {CallClass::Incoming, CallClass::Active, CallClass::Initiating, CallClass::Held}) {
        if (auto call = lastCallOfClass(kind)) {
            manager->ignoreOrEndCallWithId(call->callId());
            setupCallMenuItems();
            return;
        }
    }
}

void VQX3CallMainMenuController::holdCall() {
    logCalled(QStringLiteral("holdCall:"));
    auto manager = sessions();
    if (auto active = activeCall(); manager && active) {
        manager->holdCallWithId(active->callId());
    }
}

void VQX3CallMainMenuController::unholdCall() {
    logCalled(QStringLiteral("unholdCall:"));
    auto manager = sessions();
    if (auto held = manager ? lastCallOfClass(CallClass::Held) : nullptr) {
        manager->unholdCallWithId(held->callId());
    }
}

void VQX3CallMainMenuController::muteCall() {
    logCalled(QStringLiteral("muteCall:"));
    if (auto active = activeCall()) {
        active->setAudioMuted(true);
    }
}

void VQX3CallMainMenuController::unmuteCall() {
    logCalled(QStringLiteral("unmuteCall:"));
    if (auto active = activeCall()) {
        active->setAudioMuted(false);
    }
}

void VQX3CallMainMenuController::pauseVideo() {
    logCalled(QStringLiteral("pauseVideo:"));
    if (auto active = activeCall()) {
        active->media().setVideoBlocked(true);
    }
}

void VQX3CallMainMenuController::unpauseVideo() {
    logCalled(QStringLiteral("unpauseVideo:"));
    if (auto active = activeCall()) {
        active->media().setVideoBlocked(false);
    }
}

void VQX3CallMainMenuController::escalateToVideo() {
    logCalled(QStringLiteral("escalateToVideo:"));
    auto active = activeCall();
    const auto video = active ? active->videoFeatureManager() : nullptr;
    if (video && video->callCanBeEscalatedToVideo(*active)) {
        active->media().escalateCallToVideoWithVideoMode(KXVideoMode::SendReceive);
    }
}

void VQX3CallMainMenuController::deescalateVideo() {
    logCalled(QStringLiteral("deescalateVideo:"));
    if (auto active = activeCall()) {
        active->media().deescalateCallToAudio();
    }
}

void VQX3CallMainMenuController::transferCall() {
    logCalled(QStringLiteral("transferCall:"));
    if (auto active = activeCall()) {
        m_services->showTransferDialPad(active->callId());
    }
}

void VQX3CallMainMenuController::escalateToConference() {
    logCalled(QStringLiteral("escalateToConference:"));
    auto active = activeCall();
    if (active && m_services->conferenceFactoryConfigured()) {
        active->sharing().addCollaboration();
    }
}

void VQX3CallMainMenuController::showCallStatistics() {
    if (auto active = activeCall()) {
        m_services->showCallStatistics(active->callId());
    }
}
