#pragma once

#include "Platform/Headset/SpokesRuntime.h"

#include <QString>

#include <memory>

class VQX3EnhancedAudioDeviceCallManager;

// The observers the headset runtime calls on its own threads. Each reads what it
// needs of the event record while the runtime's call lasts, then hands the event to
// the main thread, where the call manager (held weakly) does all further work. They
// never make the runtime's thread wait for the main thread.

class VQX3CallEventObserver final : public ICallEvents {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallEventObserver");
    explicit VQX3CallEventObserver(std::weak_ptr<VQX3EnhancedAudioDeviceCallManager> manager)
        : m_manager(std::move(manager)) {}
    bool OnCallStateChanged(const CallStateEventArgs& args) override;
    bool OnCallRequest(const CallRequestEventArgs& args) override;

private:
    std::weak_ptr<VQX3EnhancedAudioDeviceCallManager> m_manager;
};

class VQX3SessionManagerEventObserver final : public ISessionManagerEvents {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SessionManagerEventObserver");
    explicit VQX3SessionManagerEventObserver(std::weak_ptr<VQX3EnhancedAudioDeviceCallManager> manager)
        : m_manager(std::move(manager)) {}
    bool OnCallStateChanged(const CallStateEventArgs& args) override;
    // Copies the event and hands it over without waiting: the main thread may itself
    // be inside a runtime call that waits for this thread.
    bool OnDeviceStateChanged(const DeviceStateEventArgs& args) override;

private:
    std::weak_ptr<VQX3EnhancedAudioDeviceCallManager> m_manager;
};

class VQX3DeviceEventsCallback final : public IDeviceEventsCallback {
public:
    inline static const QString ClassName = QStringLiteral("VQX3DeviceEventsCallback");
    explicit VQX3DeviceEventsCallback(std::weak_ptr<VQX3EnhancedAudioDeviceCallManager> manager);
    void onTalkButtonPressed(const DeviceEventArgs& args) override;
    void onButtonPressed(const DeviceEventArgs& args) override;
    void onMuteStateChanged(const DeviceEventArgs& args) override;
    void onAudioStateChanged(const DeviceEventArgs& args) override;
    void onFlashButtonPressed(const DeviceEventArgs& args) override;
    void onSmartButtonPressed(const DeviceEventArgs& args) override;

private:
    std::weak_ptr<VQX3EnhancedAudioDeviceCallManager> m_manager;
};
