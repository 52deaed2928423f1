#include "VQX3RoomSystemSharingManager.h"

#include "VQX3RoomSystemDrovikManager.h"
#include "VQX3RoomSystemTovrelManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Devices/VQX3MediaSettings.h"

#include <cmath>

namespace {
QString listDescription(const QList<VQX3RoomSystemInfoPtr>& list) {
    QStringList parts;
    for (const auto& info : list) {
        parts << info->description();
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}
} // namespace

VQX3RoomSystemSharingManager::VQX3RoomSystemSharingManager(std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

VQX3RoomSystemSharingManager::~VQX3RoomSystemSharingManager() = default;

std::shared_ptr<VQX3RoomSystemSharingManager>
VQX3RoomSystemSharingManager::tovrelManagerWithDelegate(std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate) {
    return VQX3RoomSystemTovrelManager::create(std::make_shared<RZTovrel>(), std::move(delegate));
}

std::shared_ptr<VQX3RoomSystemSharingManager>
VQX3RoomSystemSharingManager::drovikManagerWithDrovik(std::shared_ptr<KXConferenceDrovik> drovik,
                                                      std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate) {
    return VQX3RoomSystemDrovikManager::create(std::move(drovik), std::move(delegate));
}

Error VQX3RoomSystemSharingManager::operationCancelledByUserError() {
    return Error(ErrorDomain, OperationCancelledByUserCode, QVariantMap());
}

void VQX3RoomSystemSharingManager::requestRetrieveRoomSystems() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("requestRetrieveRoomSystems"));
    m_discoveryInProgress = true;
    m_available.clear();
    // The search may begin after the volume check has answered, later than the request:
    // the delegate hears that the list emptied and the search runs.
    if (auto d = delegate()) {
        d->roomSystemManagerDidChangeAvailableRoomSystems(this);
    }
}

void VQX3RoomSystemSharingManager::cancelRetrieveRoomSystems() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cancelRetrieveRoomSystems"));
    m_discoveryInProgress = false;
}

void VQX3RoomSystemSharingManager::requestConnectToRoomSystemWithInfo(const VQX3RoomSystemInfoPtr& info) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("requestConnectToRoomSystemWithInfo"));
    m_passcodeHandled = false;
    m_current = info;
}

void VQX3RoomSystemSharingManager::requestDisconnectIncludingRoomSystem(bool) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("requestDisconnectIncludingRoomSystem"));
}

void VQX3RoomSystemSharingManager::cleanUp() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cleanUp"));
}

void VQX3RoomSystemSharingManager::checkVolumeLevelWithConfiramtionBlock(std::function<void(bool)> confirmation) {
    std::weak_ptr<VQX3RoomSystemSharingManager> weak = weak_from_this();
    // The level is read asynchronously; an unreadable level counts as muted.
    VQX3MediaSettings::systemSettings()->outputVolumeLevel([weak,
                                                            confirmation = std::move(confirmation)](double level) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto delegate = self->delegate();
        if (std::abs(level) >= 1e-5 || !delegate || !delegate->answersUnmutePermission()) {
            confirmation(true);
            return;
        }
        delegate->roomSystemManagerDidRequestUnmutePermission(self.get(), [weak, level, confirmation](bool allowed) {
            auto manager = weak.lock();
            if (!manager) {
                return;
            }
            if (!allowed) {
                confirmation(false);
                return;
            }
            // The search starts once the speakers are up, so that putting them back
            // afterwards cannot overtake turning them up.
            manager->maximizeVolumePreservingLevel(level, [weak, confirmation] {
                if (weak.lock()) {
                    confirmation(true);
                }
            });
        });
    });
}

void VQX3RoomSystemSharingManager::maximizeVolumePreservingLevel(double level, std::function<void()> done) {
    m_previousVolumeLevel = level;
    VQX3MediaSettings::systemSettings()->setOutputVolumeLevel(1.0, std::move(done));
}

void VQX3RoomSystemSharingManager::revertVolumeIfNeeded() {
    if (m_previousVolumeLevel < 0.0 || m_previousVolumeLevel > 1.0) {
        return;
    }
    const double level = m_previousVolumeLevel;
    m_previousVolumeLevel = -1.0;
    VQX3MediaSettings::systemSettings()->setOutputVolumeLevel(level, {});
}

void VQX3RoomSystemSharingManager::handleDidUpdateCurrentlyAvailableRoomSystemList(
    const QList<VQX3RoomSystemInfoPtr>& list) {
    m_available = list;
    VQX3Log::info("Updated available room systems with: %@.", listDescription(list));
    if (auto d = delegate()) {
        d->roomSystemManagerDidChangeAvailableRoomSystems(this);
    }
}

void VQX3RoomSystemSharingManager::handleDidCompleteRetrieval() {
    revertVolumeIfNeeded();
    m_discoveryInProgress = false;
    VQX3Log::info("Completed retrieval.");
    if (auto d = delegate()) {
        d->roomSystemManagerDidCompleteRetrieval(this);
    }
}

void VQX3RoomSystemSharingManager::handleDidFailToRetrieveRoomSystemListWithError(const Error& error) {
    m_discoveryInProgress = false;
    revertVolumeIfNeeded();
    VQX3Log::info("Room system retrieval completed with error: %@.", error.description());
    if (auto d = delegate()) {
        d->roomSystemManagerDidFailToRetrieveAvailableRoomSystemList(this, error);
    }
}

void VQX3RoomSystemSharingManager::handleDidConnectToRoomSystem() {
    m_passcodeHandled = true;
    VQX3Log::info("Connected to room system: %@.", m_current ? m_current->description() : QString());
    if (auto d = delegate()) {
        d->roomSystemManagerDidConnectToRoomSystem(this);
    }
}

void VQX3RoomSystemSharingManager::handleDidFailToConnectToRoomSystemWithError(const Error& error) {
    m_passcodeHandled = true;
    auto taken = std::move(m_current);
    m_current.reset();
    VQX3Log::info("Failed to connect to room system: '%@' address: %@ error: %@.", taken ? taken->name() : QString(),
                  taken ? taken->address() : QString(), error.description());
    if (auto d = delegate()) {
        d->roomSystemManagerDidFailToConnectToRoomSystem(this, taken, error);
    }
}

void VQX3RoomSystemSharingManager::handlePasscodeRequestToRoomSystem(
    const VQX3RoomSystemInfoPtr&, const Error& fallbackError, std::function<void(const QString&)> connectionBlock) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("handlePasscodeRequestToRoomSystem"));
    if (!connectionBlock || m_passcodeHandled) {
        m_passcodeHandled = true;
        handleDidFailToConnectToRoomSystemWithError(fallbackError);
        return;
    }
    m_passcodeHandled = true;
    auto d = delegate();
    if (!d || !d->answersPasscodeRequest()) {
        handleDidFailToConnectToRoomSystemWithError(fallbackError);
        return;
    }
    VQX3Log::info("Requesting passcode.");
    std::weak_ptr<VQX3RoomSystemSharingManager> weak = weak_from_this();
    d->roomSystemManagerDidRequestPasscode(this, [weak, connectionBlock](bool confirmed, const QString& pin) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (confirmed) {
            connectionBlock(pin);
        } else {
            self->handleDidFailToConnectToRoomSystemWithError(operationCancelledByUserError());
        }
    });
}

void VQX3RoomSystemSharingManager::handleDidDisconnectFromRoomSystemRemotely(bool remotely) {
    VQX3Log::info("Ended remotely: %d.", remotely ? 1 : 0);
    auto taken = std::move(m_current);
    m_current.reset();
    if (auto d = delegate()) {
        d->roomSystemManagerDidDisconnectFromRoomSystem(this, taken, remotely);
    }
}

void VQX3RoomSystemSharingManager::handleDidFailToDisconnectFromRoomSystemWithError(const Error& error) {
    VQX3Log::info("Failed to disconnect from room system: %@ error: %@.",
                  m_current ? m_current->description() : QString(), error.description());
    if (auto d = delegate()) {
        d->roomSystemManagerDidFailToDisconnectFromRoomSystem(this, error);
    }
}
