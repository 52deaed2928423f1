#pragma once

#include "VQX3EnhancedAudioDeviceCallEngine.h"
#include "VQX3EnhancedAudioDeviceCallManager.h"
#include "VQX3EnhancedAudioDeviceContactInfo.h"

#include "Platform/Foundation/Notifications.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VQX3EnhancedAudioDeviceCallTokens;

// Connects the application's calls to the vendor's headsets, both ways: the call
// engine's notifications become headset call commands, and the user's answer,
// reject, end, hold, resume and mute on the headset become call operations. The
// headset's mute follows the active call, and a mute on the headset is applied to
// it. Main thread only.
class VQX3EnhancedAudioDeviceInteractionController
    : public VQX3EnhancedAudioDeviceCallManagerDelegate,
      public std::enable_shared_from_this<VQX3EnhancedAudioDeviceInteractionController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedAudioDeviceInteractionController");

    // The call engine, installed by the composition root; asked anew at each use.
    using CallEngineProvider = std::function<std::shared_ptr<VQX3EnhancedAudioDeviceCallEngine>()>;
    static void setCallEngineProvider(CallEngineProvider provider);

    // Starts the runtime, opens a session under a fresh identifier and starts
    // listening to the call engine. Without a session (set-up failed) it still
    // listens, but its commands go nowhere.
    static std::shared_ptr<VQX3EnhancedAudioDeviceInteractionController> create();
    ~VQX3EnhancedAudioDeviceInteractionController() override;
    VQX3EnhancedAudioDeviceInteractionController(const VQX3EnhancedAudioDeviceInteractionController&) = delete;
    VQX3EnhancedAudioDeviceInteractionController&
    operator=(const VQX3EnhancedAudioDeviceInteractionController&) = delete;

    // Stops listening and closes the session; the runtime runs until the bridge goes.
    void cleanUp();
    bool isSessionOpen() const;
    std::shared_ptr<VQX3EnhancedAudioDeviceCallManager> deviceCallManager() const { return m_deviceCallManager; }
    std::shared_ptr<VQX3EnhancedAudioDeviceCallTokens> callTokens() const { return m_tokens; }

    // --- Application to headset ------------------------------------------------------
    void didEncounterIncomingCallNotification(const Notification& notification);
    void didInitiateOutgoingCallNotification(const Notification& notification);
    void callDidEstablishNotification(const Notification& notification);
    void callDidJoinNotification(const Notification& notification);
    void callDidEndNotification(const Notification& notification);
    void callDidChangeHoldStateNotification(const Notification& notification);
    void callDidChangeMuteStateNotification(const Notification& notification);
    // Shared control and a conference participant's audio carry no call id: the
    // headset's mute is aligned with the active call again.
    void callMuteMayHaveChangedNotification(const Notification& notification);

    // --- Headset to application ------------------------------------------------------
    void enhancedDeviceCallManagerDidAnswerCallWithInfo(Manager& manager, const CallInfo& info) override;
    void enhancedDeviceCallManagerDidIgnoreCallWithInfo(Manager& manager, const CallInfo& info) override;
    void enhancedDeviceCallManagerDidHoldCallWithInfo(Manager& manager, const CallInfo& info) override;
    void enhancedDeviceCallManagerDidUnholdCallWithInfo(Manager& manager, const CallInfo& info) override;
    void enhancedDeviceCallManagerDidTerminateCallWithInfo(Manager& manager, const CallInfo& info) override;
    void enhancedDeviceCallManagerDidChangeMuteState(Manager& manager) override;
    bool enhancedDeviceCallManagerCallIsMutedForCallID(Manager& manager, qint64 callId) override;

    // --- Records ---------------------------------------------------------------------
    static std::optional<qint64> callIDFromNotification(const Notification& notification);
    VQX3EnhancedAudioDeviceCallInfo callInfoForCallID(qint64 callId) const;
    VQX3EnhancedAudioDeviceContactInfo contactInfoForCallID(qint64 callId) const;
    void updateDeviceMuteStateWithCallSession(const VQX3EnhancedAudioDeviceCallSnapshot& session);
    void applyDeviceGlobalStateIfNeededToCallSession(const std::optional<VQX3EnhancedAudioDeviceCallSnapshot>& session);
    std::shared_ptr<VQX3EnhancedAudioDeviceCallEngine> callSessionManager() const;

private:
    VQX3EnhancedAudioDeviceInteractionController();
    void start();
    using Handler = void (VQX3EnhancedAudioDeviceInteractionController::*)(const Notification&);
    void subscribeForNotificationsNamed(const QStringList& names, Handler handler);
    // The call id of a handler's notification, logged; none when it carries none.
    std::optional<qint64> takeCallID(const Notification& notification, const QString& handler) const;
    bool canAlignWithDevice(const QString& method) const;

    std::shared_ptr<VQX3EnhancedAudioDeviceCallManager> m_deviceCallManager;
    std::shared_ptr<VQX3EnhancedAudioDeviceCallTokens> m_tokens;
    std::vector<ObserverToken> m_observers;
    bool m_runtimeStarted = false;
};
