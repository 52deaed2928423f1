#include "VQX3RoomSystemDrovikManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDrovik.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

namespace {
// The SDK's code for a missing or wrong PIN.
constexpr int IncorrectPasscodeTryAgain = 18;
} // namespace

// Hears the link and the search watcher for the manager, which it holds weakly.
class VQX3RoomSystemDrovikManager::Bridge : public KXConferenceDrovikDelegate, public KXDataRetrievalWatcherDelegate {
public:
    explicit Bridge(std::weak_ptr<VQX3RoomSystemDrovikManager> manager) : m_manager(std::move(manager)) {}

    void dataRetrievalWatcherContentsDidChange(KXDataRetrievalWatcher* watcher, int) override {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("dataRetrievalWatcher:contentsDidChange:"));
        if (auto manager = m_manager.lock()) {
            // The whole list each time, whatever changed.
            QList<VQX3RoomSystemInfoPtr> list;
            for (const auto& item : watcher->snapshot()) {
                list.append(VQX3RoomSystemInfo::withDrovikRoomSystemInfo(*item));
            }
            manager->handleDidUpdateCurrentlyAvailableRoomSystemList(list);
        }
    }
    void dataRetrievalWatcherDidComplete(KXDataRetrievalWatcher*) override {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("dataRetrievalWatcherDidComplete:"));
        if (auto manager = m_manager.lock()) {
            manager->handleDidCompleteRetrieval();
        }
    }
    void dataRetrievalWatcherDidFailWithError(KXDataRetrievalWatcher*, const Error& error) override {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("dataRetrievalWatcher:didFailWithError:"));
        if (auto manager = m_manager.lock()) {
            manager->handleDidFailToRetrieveRoomSystemListWithError(error);
        }
    }
    void conferenceDrovikDidConnect(KXConferenceDrovik*) override {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("conferenceDrovik:didConnect:"));
        if (auto manager = m_manager.lock()) {
            VQX3Log::info("Current Drovik sharing connection status: %d.", int(manager->linkStatus()));
            manager->handleDidConnectToRoomSystem();
        }
    }
    void conferenceDrovikDidDisconnect(KXConferenceDrovik*, bool remotely) override {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("conferenceDrovik:didDisconnect:"));
        if (auto manager = m_manager.lock()) {
            VQX3Log::info("Current Drovik sharing connection status: %d.", int(manager->linkStatus()));
            manager->handleDidDisconnectFromRoomSystemRemotely(remotely);
        }
    }

private:
    std::weak_ptr<VQX3RoomSystemDrovikManager> m_manager;
};

std::shared_ptr<VQX3RoomSystemDrovikManager>
VQX3RoomSystemDrovikManager::create(std::shared_ptr<KXConferenceDrovik> drovik,
                                    std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate) {
    if (!drovik) {
        return nullptr;
    }
    auto manager = std::make_shared<VQX3RoomSystemDrovikManager>(Token{}, std::move(drovik), std::move(delegate));
    manager->m_bridge = std::make_shared<Bridge>(manager);
    manager->m_drovik->setDelegate(manager->m_bridge);
    return manager;
}

VQX3RoomSystemDrovikManager::VQX3RoomSystemDrovikManager(Token, std::shared_ptr<KXConferenceDrovik> drovik,
                                                         std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate)
    : VQX3RoomSystemSharingManager(std::move(delegate)), m_drovik(std::move(drovik)) {}

VQX3RoomSystemDrovikManager::~VQX3RoomSystemDrovikManager() {
    if (m_watcher && m_bridge) {
        m_watcher->removeDelegate(m_bridge.get());
    }
}

VQX3RoomSystemConnectionStatus
VQX3RoomSystemDrovikManager::VQX3ConnectionStatusForKXConnectionStatus(KXConnectionStatus status) {
    switch (status) {
    case KXConnectionStatus::Connecting:
        return VQX3RoomSystemConnectionStatus::Connecting;
    case KXConnectionStatus::Connected:
        return VQX3RoomSystemConnectionStatus::Connected;
    case KXConnectionStatus::Disconnecting:
        return VQX3RoomSystemConnectionStatus::Disconnecting;
    case KXConnectionStatus::Disconnected:
    default:
        return VQX3RoomSystemConnectionStatus::Disconnected;
    }
}

KXConnectionStatus VQX3RoomSystemDrovikManager::linkStatus() const { return m_drovik->connectionStatus(); }

VQX3RoomSystemConnectionStatus VQX3RoomSystemDrovikManager::connectionStatus() const {
    return VQX3ConnectionStatusForKXConnectionStatus(linkStatus());
}

std::shared_ptr<KXDataRetrievalWatcher> VQX3RoomSystemDrovikManager::watcher() {
    if (!m_watcher) {
        m_watcher = KXDataRetrievalWatcher::make();
        m_watcher->addDelegate(m_bridge);
    }
    return m_watcher;
}

void VQX3RoomSystemDrovikManager::requestRetrieveRoomSystems() {
    if (discoveryInProgress() || m_retrievalRequested) {
        VQX3Log::info("Ignoring retrieval request since discovery is already in progress.");
        return;
    }
    m_retrievalRequested = true;
    std::weak_ptr<VQX3RoomSystemDrovikManager> weak =
        std::static_pointer_cast<VQX3RoomSystemDrovikManager>(shared_from_this());
    checkVolumeLevelWithConfiramtionBlock([weak](bool confirmed) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->m_retrievalRequested = false;
        if (!confirmed) {
            self->handleDidFailToRetrieveRoomSystemListWithError(operationCancelledByUserError());
            return;
        }
        self->VQX3RoomSystemSharingManager::requestRetrieveRoomSystems();
        self->m_drovik->discoverWithWatcher(self->watcher());
    });
}

void VQX3RoomSystemDrovikManager::cancelRetrieveRoomSystems() {
    if (!discoveryInProgress()) {
        VQX3Log::info("Ignoring cancel retrieving since discovery is not in progress.");
        return;
    }
    VQX3RoomSystemSharingManager::cancelRetrieveRoomSystems();
    watcher()->cancel();
}

void VQX3RoomSystemDrovikManager::requestConnectToRoomSystemWithInfo(const VQX3RoomSystemInfoPtr& info) {
    if (linkStatus() != KXConnectionStatus::Disconnected) {
        VQX3Log::info("Ignoring request since current connection status is: %d.", int(linkStatus()));
        return;
    }
    if (!info) {
        return;
    }
    VQX3RoomSystemSharingManager::requestConnectToRoomSystemWithInfo(info);
    std::weak_ptr<VQX3RoomSystemDrovikManager> weak =
        std::static_pointer_cast<VQX3RoomSystemDrovikManager>(shared_from_this());
    auto finalCompletion = [weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        VQX3Log::info("Did complete connection. Error: %@.", error ? error->description() : QStringLiteral("(null)"));
        if (error) {
            self->handleDidFailToConnectToRoomSystemWithError(*error);
        }
    };
    const QString address = info->address();
    m_drovik->connectToAddress(
        address, QString(), [weak, info, address, finalCompletion](const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            VQX3Log::info("Did complete connection. Connection status: %d. Error: %@.", int(self->linkStatus()),
                          error ? error->description() : QStringLiteral("(null)"));
            if (error && error->domain() == KXErrorDomain && error->code() == IncorrectPasscodeTryAgain) {
                self->handlePasscodeRequestToRoomSystem(
                    info, *error, [weak, address, finalCompletion](const QString& pin) {
                        if (auto again = weak.lock()) {
                            again->m_drovik->connectToAddress(address, pin, finalCompletion);
                        }
                    });
                return;
            }
            finalCompletion(error);
        });
}

void VQX3RoomSystemDrovikManager::requestDisconnectIncludingRoomSystem(bool includingRoomSystem) {
    if (linkStatus() != KXConnectionStatus::Connected) {
        VQX3Log::info("Ignoring request since current connection status is: %d.", int(linkStatus()));
        return;
    }
    VQX3RoomSystemSharingManager::requestDisconnectIncludingRoomSystem(includingRoomSystem);
    std::weak_ptr<VQX3RoomSystemDrovikManager> weak =
        std::static_pointer_cast<VQX3RoomSystemDrovikManager>(shared_from_this());
    m_drovik->disconnectIncludingRoomSystem(includingRoomSystem, [weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        VQX3Log::info("Did complete disconnection. Connection status: %d. Error: %@.", int(self->linkStatus()),
                      error ? error->description() : QStringLiteral("(null)"));
        if (error) {
            self->handleDidFailToDisconnectFromRoomSystemWithError(*error);
        }
    });
}
