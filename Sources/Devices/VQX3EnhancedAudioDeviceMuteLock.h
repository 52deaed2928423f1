#pragma once

#include <QString>

#include <memory>

// What the mute lock needs of the headset it holds: the headset session.
class VQX3EnhancedAudioDeviceMuteLockDeviceProvider {
public:
    virtual ~VQX3EnhancedAudioDeviceMuteLockDeviceProvider() = default;
    // Whether the identifier names the provider's current headset and it is attached.
    virtual bool isValidDevice(const QString& deviceID) = 0;
    // Starts watching the headset's events; true when the observer is registered.
    virtual bool startDeviceObserving() = 0;
    virtual void stopDeviceObserving() = 0;
    virtual bool isMuted() = 0;
    virtual void setMute(bool muted) = 0;
};

// Holds one headset's mute at a fixed state while no call is active: whatever the
// user does to the headset's mute button is undone.
class VQX3EnhancedAudioDeviceMuteLock {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedAudioDeviceMuteLock");

    // Null without a provider.
    static std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock>
    create(const std::shared_ptr<VQX3EnhancedAudioDeviceMuteLockDeviceProvider>& provider, const QString& deviceID);
    ~VQX3EnhancedAudioDeviceMuteLock();

    void lockMuteState(bool muted);
    void unlock();
    // Run at lock time and on every mute change the headset reports.
    void handleMuteStateChange();
    bool valid() const;

    bool lockEnabled() const { return m_lockEnabled; }
    void setLockEnabled(bool value) { m_lockEnabled = value; }
    bool lockedMuteState() const { return m_lockedMuteState; }
    void setLockedMuteState(bool value) { m_lockedMuteState = value; }
    QString deviceID() const { return m_deviceID; }
    std::shared_ptr<VQX3EnhancedAudioDeviceMuteLockDeviceProvider> deviceProvider() const {
        return m_deviceProvider.lock();
    }
    void setDeviceProvider(const std::shared_ptr<VQX3EnhancedAudioDeviceMuteLockDeviceProvider>& provider) {
        m_deviceProvider = provider;
    }

private:
    VQX3EnhancedAudioDeviceMuteLock(const std::shared_ptr<VQX3EnhancedAudioDeviceMuteLockDeviceProvider>& provider,
                                    const QString& deviceID)
        : m_deviceID(deviceID), m_deviceProvider(provider) {}

    bool m_lockEnabled = false;
    bool m_lockedMuteState = false;
    QString m_deviceID;
    std::weak_ptr<VQX3EnhancedAudioDeviceMuteLockDeviceProvider> m_deviceProvider;
};
