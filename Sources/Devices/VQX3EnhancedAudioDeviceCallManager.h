#pragma once

#include "VQX3EnhancedAudioDeviceCallInfo.h"
#include "VQX3EnhancedAudioDeviceMuteLock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ICallCommand;
class ICall;
class IContact;
class IDevice;
class IDeviceEvents;
class ISession;
class ISessionManager;
class VQX3CallEventObserver;
class VQX3DeviceEventsCallback;
class VQX3EnhancedAudioDeviceCallManager;
class VQX3EnhancedAudioDeviceCallTokens;
class VQX3EnhancedAudioDeviceContactInfo;
class VQX3PlantronicsCallStatusChangeInfo;
class VQX3SessionManagerEventObserver;

// What the headset session tells about the user's actions on the headset. The
// headset side has already recorded the new state of the call when these run.
class VQX3EnhancedAudioDeviceCallManagerDelegate {
public:
    using Manager = VQX3EnhancedAudioDeviceCallManager;
    using CallInfo = VQX3EnhancedAudioDeviceCallInfo;

    virtual ~VQX3EnhancedAudioDeviceCallManagerDelegate() = default;
    virtual void enhancedDeviceCallManagerDidAnswerCallWithInfo(Manager&, const CallInfo&) {}
    virtual void enhancedDeviceCallManagerDidTerminateCallWithInfo(Manager&, const CallInfo&) {}
    virtual void enhancedDeviceCallManagerDidHoldCallWithInfo(Manager&, const CallInfo&) {}
    virtual void enhancedDeviceCallManagerDidUnholdCallWithInfo(Manager&, const CallInfo&) {}
    virtual void enhancedDeviceCallManagerDidIgnoreCallWithInfo(Manager&, const CallInfo&) {}
    virtual void enhancedDeviceCallManagerDidChangeMuteState(Manager&) {}
    virtual bool enhancedDeviceCallManagerCallIsMutedForCallID(Manager&, qint64) { return false; }
    virtual void enhancedDeviceCallManagerDidRequestCallWithContactInfo(Manager&,
                                                                        const VQX3EnhancedAudioDeviceContactInfo&) {}
    virtual void enhancedDeviceCallManagerDidConnectDeviceWithID(Manager&, const QString&) {}
    virtual void enhancedDeviceCallManagerDidDisconnectDeviceWithID(Manager&, const QString&) {}
};

// The application's one session with the headset runtime: it registers the session,
// sends the headset a call command for every change of the application's calls,
// keeps each call's headset-side state so that no command goes twice, turns the
// runtime's call events into delegate operations, follows the active headset and
// keeps its mute (the mute lock) while no call is active. Main thread only; the
// runtime's events reach it through the observers' hand-over.
//
// The runtime knows calls by 32-bit tokens of the bridge's table, never by the
// application's 64-bit call ids; events for calls the headset was never offered act
// on nothing.
class VQX3EnhancedAudioDeviceCallManager : public VQX3EnhancedAudioDeviceMuteLockDeviceProvider,
                                           public std::enable_shared_from_this<VQX3EnhancedAudioDeviceCallManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedAudioDeviceCallManager");

    // Bridge states of a call; a call in state Absent has no entry.
    enum BridgeState : int { Absent = 0, Incoming = 1, Outgoing = 2, Active = 3, Held = 4 };
    // How long a report of a change the application asked the headset for is
    // waited for before the skip entry expires.
    static constexpr double SkipEntryLifetime = 2.0;

    static void performSetUp();
    static void performCleanUp();

    // Registers a session under the identifier; null when a step fails, with every
    // step done before it undone.
    static std::shared_ptr<VQX3EnhancedAudioDeviceCallManager>
    create(const QString& sessionID, std::shared_ptr<VQX3EnhancedAudioDeviceCallTokens> tokens);
    ~VQX3EnhancedAudioDeviceCallManager() override;
    VQX3EnhancedAudioDeviceCallManager(const VQX3EnhancedAudioDeviceCallManager&) = delete;
    VQX3EnhancedAudioDeviceCallManager& operator=(const VQX3EnhancedAudioDeviceCallManager&) = delete;

    // Gives everything the session holds back to the runtime; a second call does nothing.
    void cleanUp();

    std::shared_ptr<VQX3EnhancedAudioDeviceCallManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VQX3EnhancedAudioDeviceCallManagerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // --- Call commands ----------------------------------------------------------------
    using ContactInfo = VQX3EnhancedAudioDeviceContactInfo;
    void noteDidReceiveIncomingCall(const VQX3EnhancedAudioDeviceCallInfo& callInfo, const ContactInfo* contactInfo);
    void noteOutgoingCallRequestedWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo,
                                               const ContactInfo* contactInfo);
    void noteCallAnsweredWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo);
    void noteCallInsertedWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo, const ContactInfo* contactInfo);
    void noteCallDidEndWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo);
    void noteCallDidHoldWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo);
    void noteCallDidUnholdWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo);

    // --- Runtime events, on the main thread -------------------------------------------
    void notifyCallDidChangeStateWithChangeInfo(const VQX3PlantronicsCallStatusChangeInfo& changeInfo);
    void notifyDidRequestCallWithContactInfo(const ContactInfo& contactInfo);

    // --- State bookkeeping ------------------------------------------------------------
    void changeStateOfCallID(qint64 callId, int state);
    int stateOfCallID(qint64 callId) const;
    // The lowest call id of the calls in that state.
    std::optional<qint64> callIDOfCallInState(int state) const;
    bool isMutedForCallID(qint64 callId);
    std::optional<qint64> lastHeldCallID() const { return m_lastHeldCallID; }
    int pendingSkipCount() const { return static_cast<int>(m_callbackIgnoredDeviceStates.size()); }
    bool hasCallCommand() const { return m_callCommand != nullptr; }

    // --- The headset and its mute -----------------------------------------------------
    static QString deviceIDForDevice(IDevice* device);
    static bool isDeviceAttached(IDevice* device);
    bool isDeviceAttached() const { return isDeviceAttached(m_device); }
    IDevice* activeDevice() const;
    bool hasActiveDevice() const { return activeDevice() != nullptr; }
    QString deviceID() const { return m_deviceID; }
    bool muted();
    void requestMute();
    void requestUnmute();
    void retrieveActiveDevice();
    void refreshActiveDevice();
    void clearDevice();
    // The current lock; an invalid one is dropped first, and a new one made for the
    // active headset when there is none.
    std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock> muteLock();
    void setMuteLock(const std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock>& lock);
    void updateDeviceState();
    void notifyDidAddDeviceWithID(const QString& deviceID);
    void notifyDidRemoveDeviceWithID(const QString& deviceID);
    void handleStateChangeOfDeviceWithID(const QString& deviceID);

    // --- VQX3EnhancedAudioDeviceMuteLockDeviceProvider --------------------------------
    bool isValidDevice(const QString& deviceID) override;
    bool startDeviceObserving() override;
    void stopDeviceObserving() override;
    bool isMuted() override;
    void setMute(bool muted) override;

private:
    // A headset report the application caused itself, skipped once.
    struct SkipEntry {
        qint64 callId = 0;
        std::int32_t state = 0;
        QDateTime expires;
    };

    explicit VQX3EnhancedAudioDeviceCallManager(std::shared_ptr<VQX3EnhancedAudioDeviceCallTokens> tokens);
    bool setUpWithSessionID(const QString& sessionID);
    IDevice* getActiveDevicePointer();
    void configureDevice(IDevice* device);
    using Send = std::function<std::int32_t(ICallCommand&, ICall*, IContact*)>;
    void performCallCommand(const QString& logName, const VQX3EnhancedAudioDeviceCallInfo& callInfo,
                            const ContactInfo* contactInfo, bool takesContact, int newState, const Send& send);
    void sendMuteRequest(bool mute);
    bool consumeSkipEntry(qint64 callId, std::int32_t state);

    std::weak_ptr<VQX3EnhancedAudioDeviceCallManagerDelegate> m_delegate;
    std::shared_ptr<VQX3EnhancedAudioDeviceCallTokens> m_tokens;
    IDevice* m_device = nullptr;
    QString m_deviceID;
    std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock> m_muteLock;
    ISessionManager* m_sessionManager = nullptr;
    ICallCommand* m_callCommand = nullptr;
    ISession* m_session = nullptr;
    IDeviceEvents* m_deviceEvents = nullptr;
    std::unique_ptr<VQX3CallEventObserver> m_callEventObserver;
    std::unique_ptr<VQX3SessionManagerEventObserver> m_sessionManagerEventObserver;
    std::unique_ptr<VQX3DeviceEventsCallback> m_deviceEventsCallback;
    std::map<qint64, int> m_callIDToStateMap;
    std::optional<qint64> m_lastHeldCallID;
    QList<SkipEntry> m_callbackIgnoredDeviceStates;
};
