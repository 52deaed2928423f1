/*
 * Keeps a headset's mute at a requested value by watching its events and writing the value back
 * whenever it differs. Locking first drops any earlier lock, then records the state, starts
 * observing through the provider and corrects the headset once; later corrections come through the
 * mute-change handler, which acts only while the lock is enabled. The provider is held weakly, so
 * each use has to lock the pointer and cope with a provider that is gone.
 */
#include "VQX3EnhancedAudioDeviceMuteLock.h"

#include "Platform/KXU/VQX3Log.h"

namespace {
void lockLogEntry(const QString& method) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", VQX3EnhancedAudioDeviceMuteLock::ClassName, method,
                   VQX3EnhancedAudioDeviceMuteLock::ClassName);
}
} // namespace

std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock>
VQX3EnhancedAudioDeviceMuteLock::create(const std::shared_ptr<VQX3EnhancedAudioDeviceMuteLockDeviceProvider>& provider,
                                        const QString& deviceID) {
    if (!provider) {
        return nullptr;
    }
    return std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock>(new VQX3EnhancedAudioDeviceMuteLock(provider, deviceID));
}

VQX3EnhancedAudioDeviceMuteLock::~VQX3EnhancedAudioDeviceMuteLock() { lockLogEntry(QStringLiteral("dealloc")); }

void VQX3EnhancedAudioDeviceMuteLock::lockMuteState(bool muted) {
    lockLogEntry(QStringLiteral("lockMuteState:"));
    VQX3Log::debug("[%@] Current lock enabled status: %d. Current mute state to lock: '%d'. Requested mute state to "
                   "lock: '%d'. { Called from: %@ }",
                   ClassName, m_lockEnabled ? 1 : 0, m_lockedMuteState ? 1 : 0, muted ? 1 : 0, ClassName);
    // Asking for the held state again leaves the running observation alone; only a different state
    // goes through unlock and a new start.
    if (m_lockEnabled && muted == m_lockedMuteState) {
        VQX3Log::debug("[%@] Skipping lock - lock of the proper sate is already in progress. { Called from: %@ }",
                       ClassName, ClassName);
        return;
    }
    // Ends the earlier observation so that starts and stops stay paired. Going from a lock at true
    // to false stops observing, stores false, starts again and unmutes a muted headset.
    unlock();
    m_lockedMuteState = muted;
    auto provider = m_deviceProvider.lock();
    m_lockEnabled = provider && provider->startDeviceObserving();
    if (m_lockEnabled) {
        // A headset already in the wrong state may report no change, so it is corrected at once.
        handleMuteStateChange();
    } else {
        VQX3Log::debug("[%@] Lock is not started device - observing set up failed. { Called from: %@ }", ClassName,
                       ClassName);
    }
}

void VQX3EnhancedAudioDeviceMuteLock::unlock() {
    lockLogEntry(QStringLiteral("unlock"));
    if (!m_lockEnabled) {
        VQX3Log::debug("[%@] Skipping unlock - unlock was already performed. { Called from: %@ }", ClassName,
                       ClassName);
        return;
    }
    if (auto provider = m_deviceProvider.lock()) {
        provider->stopDeviceObserving();
    }
    m_lockEnabled = false;
}

void VQX3EnhancedAudioDeviceMuteLock::handleMuteStateChange() {
    lockLogEntry(QStringLiteral("handleMuteStateChange"));
    if (!m_lockEnabled) {
        VQX3Log::debug("[%@] Nothing to handle - lock is disabled. { Called from: %@ }", ClassName, ClassName);
        return;
    }
    auto provider = m_deviceProvider.lock();
    if (!provider) {
        return;
    }
    const bool current = provider->isMuted();
    VQX3Log::debug("[%@] Mute state to lock: '%d'. Current mute state: '%d'. { Called from: %@ }", ClassName,
                   m_lockedMuteState ? 1 : 0, current ? 1 : 0, ClassName);
    // Writing only on a difference lets a change report caused by this write end here instead of
    // looping.
    if (current != m_lockedMuteState) {
        provider->setMute(m_lockedMuteState);
    }
}

bool VQX3EnhancedAudioDeviceMuteLock::valid() const {
    auto provider = m_deviceProvider.lock();
    return provider && provider->isValidDevice(m_deviceID);
}
