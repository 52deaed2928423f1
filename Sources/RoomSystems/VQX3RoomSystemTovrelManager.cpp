#include "VQX3RoomSystemTovrelManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

// The framework's delegate: converts on the calling thread, then hops to the main
// thread, holding the manager until the work has run there.
class VQX3RoomSystemTovrelManager::Bridge : public RZTovrelDelegate {
public:
    explicit Bridge(std::weak_ptr<VQX3RoomSystemTovrelManager> owner) : m_owner(std::move(owner)) {}

    void onTovrelStartedSuccessful() override {
        onMain([](VQX3RoomSystemTovrelManager& m) {
            VQX3Log::info("[%@] Server started.", ClassName);
            m.serverStarted(std::nullopt);
        });
    }
    void onTovrelStartedFailed(const Error& error) override {
        onMain([error](VQX3RoomSystemTovrelManager& m) {
            VQX3Log::info("Failed to start server. Error: %@.", error.description());
            m.serverStarted(error);
        });
    }
    void onTovrelConnectionSuccessful() override { VQX3Log::info("[%@] Connection successful.", ClassName); }
    void onTovrelConnectionFailed(const Error& error) override {
        onMain([error](VQX3RoomSystemTovrelManager& m) { m.connectionFailed(error); });
    }
    void onTovrelDisconnectionSuccessful() override { VQX3Log::info("[%@] Disconnection successful.", ClassName); }
    void onTovrelDisconnectionFailed(const Error& error) override {
        onMain([error](VQX3RoomSystemTovrelManager& m) { m.handleDidFailToDisconnectFromRoomSystemWithError(error); });
    }
    void onTovrelDiscoverySuccessful(const RZRoomSystemList& roomSystems) override {
        QStringList found;
        for (const auto& roomSystem : roomSystems) {
            found << QStringLiteral("{ deviceName: %1 address: %2 passcodeRequired: %3 }")
                         .arg(roomSystem->deviceName(), roomSystem->address())
                         .arg(roomSystem->passcodeRequired() ? 1 : 0);
        }
        VQX3Log::info("Room systems retrieved: %@.", QStringLiteral("(") + found.join(QStringLiteral(", ")) + ")");
        QList<VQX3RoomSystemInfoPtr> list;
        for (const auto& roomSystem : roomSystems) {
            VQX3Log::info("Room system address: %@ name: %@ passcode required: %d", roomSystem->address(),
                          roomSystem->deviceName(), roomSystem->passcodeRequired() ? 1 : 0);
            list.append(VQX3RoomSystemInfo::withTovrelRoomSystemInfo(*roomSystem));
        }
        onMain([list](VQX3RoomSystemTovrelManager& m) {
            m.handleDidUpdateCurrentlyAvailableRoomSystemList(list);
            m.handleDidCompleteRetrieval();
            m.stopServerWhenIdle();
        });
    }
    void onTovrelDiscoveryFailed(const Error& error) override {
        onMain([error](VQX3RoomSystemTovrelManager& m) {
            m.handleDidFailToRetrieveRoomSystemListWithError(error);
            m.stopServerWhenIdle();
        });
    }
    void onTovrelClientConnected(const QString& address) override {
        onMain([address](VQX3RoomSystemTovrelManager& m) {
            VQX3Log::info("Connected to address: %@.", address);
            m.handleDidConnectToRoomSystem();
        });
    }
    void onTovrelClientDisconnected(bool remotely) override {
        onMain([remotely](VQX3RoomSystemTovrelManager& m) { m.handleDidDisconnectFromRoomSystemRemotely(remotely); });
    }
    void onTovrelFailureEvent(const Error& error) override {
        VQX3Log::error("[%@] %@", ClassName, error.description());
    }
    void onTovrelLogTrace(int level, const QString& trace) override {
        if (level <= 1) {
            VQX3Log::error("%@", trace);
        } else if (level == 2) {
            VQX3Log::warn("%@", trace);
        } else {
            VQX3Log::info("%@", trace);
        }
    }

private:
    void onMain(std::function<void(VQX3RoomSystemTovrelManager&)> work) {
        auto manager = m_owner.lock();
        if (!manager) {
            return;
        }
        dispatchMain([manager, work = std::move(work)] { work(*manager); });
    }
    std::weak_ptr<VQX3RoomSystemTovrelManager> m_owner;
};

std::shared_ptr<VQX3RoomSystemTovrelManager>
VQX3RoomSystemTovrelManager::create(std::shared_ptr<RZTovrel> tovrel,
                                    std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate) {
    if (!tovrel) {
        return nullptr;
    }
    auto manager = std::make_shared<VQX3RoomSystemTovrelManager>(Token{}, std::move(tovrel), std::move(delegate));
    manager->m_bridge = std::make_shared<Bridge>(manager);
    manager->m_tovrel->setDelegate(manager->m_bridge);
    return manager;
}

VQX3RoomSystemTovrelManager::VQX3RoomSystemTovrelManager(Token, std::shared_ptr<RZTovrel> tovrel,
                                                         std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate)
    : VQX3RoomSystemSharingManager(std::move(delegate)), m_tovrel(std::move(tovrel)) {}

VQX3RoomSystemTovrelManager::~VQX3RoomSystemTovrelManager() {
    if (m_tovrel) {
        m_tovrel->setDelegate({});
    }
}

QSize VQX3RoomSystemTovrelManager::resolutionForScreen(std::optional<QSizeF> mainScreenSize) {
    if (!mainScreenSize || mainScreenSize->width() <= 0 || mainScreenSize->height() <= 0) {
        return {640, 480};
    }
    const double w = mainScreenSize->width();
    const double h = mainScreenSize->height();
    const double s = std::min(1920.0 / w, 1080.0 / h);
    return {static_cast<int>(std::trunc(w * s)), static_cast<int>(std::trunc(h * s))};
}

std::shared_ptr<RZTovrelConfig> VQX3RoomSystemTovrelManager::defaultConfig(std::optional<QSizeF> mainScreenSize) {
    auto config = std::make_shared<RZTovrelConfig>();
    config->setStreamName(QStringLiteral("tovrel.264"));
    config->setIntraFrameRate(900);
    config->setBitrate(512000);
    config->setFps(25);
    config->setRtspPortRange(std::make_shared<RZPortRange>(12000, 13000));
    const QSize resolution = resolutionForScreen(mainScreenSize);
    config->setResolution(std::make_shared<RZScreenResolution>(resolution.width(), resolution.height()));
    config->setServerMode(1);
    config->setEncoderMode(0);
    config->setCaptureMode(0);
    config->setLogLevel(3);
    return config;
}

std::shared_ptr<RZTovrelConfig> VQX3RoomSystemTovrelManager::defaultConfig() {
    std::optional<QSizeF> size;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = QSizeF(screen->geometry().size());
    }
    return defaultConfig(size);
}

void VQX3RoomSystemTovrelManager::restartServerWithCompletion(
    std::function<void(const std::optional<Error>&)> completion) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("restartServerWithCompletion"));
    if (m_serverState != ServerState::Starting) {
        if (m_serverState == ServerState::Started) {
            m_tovrel->stop();
        }
        m_serverState = ServerState::Starting;
        m_config = defaultConfig();
        m_tovrel->setConfig(m_config);
        m_tovrel->start();
    }
    // A restart asked for while a start is pending takes that start over: only the
    // latest requester hears its outcome (a connection cancels the search it replaces).
    if (m_serverState == ServerState::Starting) {
        m_serverStartCompletion = std::move(completion);
    } else if (completion) {
        completion(std::nullopt);
    }
}

void VQX3RoomSystemTovrelManager::serverStarted(const std::optional<Error>& error) {
    m_serverState = error ? ServerState::Stopped : ServerState::Started;
    auto completion = std::exchange(m_serverStartCompletion, nullptr);
    if (completion) {
        completion(error);
    }
}

void VQX3RoomSystemTovrelManager::stopServerWhenIdle() {
    if (m_serverState == ServerState::Started && m_connectionStatus == VQX3RoomSystemConnectionStatus::Disconnected &&
        !discoveryInProgress()) {
        const bool stopped = m_tovrel->stop();
        VQX3Log::info("[%@] Stream server stopped while idle: %d", ClassName, stopped ? 1 : 0);
        m_serverState = ServerState::Stopped;
    }
}

void VQX3RoomSystemTovrelManager::requestRetrieveRoomSystems() {
    std::weak_ptr<VQX3RoomSystemTovrelManager> weak =
        std::static_pointer_cast<VQX3RoomSystemTovrelManager>(shared_from_this());
    checkVolumeLevelWithConfiramtionBlock([weak](bool confirmed) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!confirmed) {
            self->handleDidFailToRetrieveRoomSystemListWithError(operationCancelledByUserError());
            return;
        }
        self->VQX3RoomSystemSharingManager::requestRetrieveRoomSystems();
        self->startRoomSystemDiscovery();
    });
}

void VQX3RoomSystemTovrelManager::startRoomSystemDiscovery() {
    std::weak_ptr<VQX3RoomSystemTovrelManager> weak =
        std::static_pointer_cast<VQX3RoomSystemTovrelManager>(shared_from_this());
    restartServerWithCompletion([weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        VQX3Log::info("Server restart before retrieving completed. Error: %@.",
                      error ? error->description() : QStringLiteral("(null)"));
        if (error) {
            self->handleDidFailToRetrieveRoomSystemListWithError(*error);
            return;
        }
        const QString address = self->m_config ? self->m_config->ipAddr() : QString();
        VQX3Log::info("Will retieve room systems using address: %@.", address);
        self->m_tovrel->discover(address);
    });
}

void VQX3RoomSystemTovrelManager::cancelRetrieveRoomSystems() {
    VQX3RoomSystemSharingManager::cancelRetrieveRoomSystems();
    m_tovrel->cancelDiscovery();
    handleDidFailToRetrieveRoomSystemListWithError(operationCancelledByUserError());
}

void VQX3RoomSystemTovrelManager::requestConnectToRoomSystemWithInfo(const VQX3RoomSystemInfoPtr& info) {
    m_connectionStatus = VQX3RoomSystemConnectionStatus::Connecting;
    VQX3RoomSystemSharingManager::requestConnectToRoomSystemWithInfo(info);
    std::weak_ptr<VQX3RoomSystemTovrelManager> weak =
        std::static_pointer_cast<VQX3RoomSystemTovrelManager>(shared_from_this());
    restartServerWithCompletion([weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (self->discoveryInProgress()) {
            self->cancelRetrieveRoomSystems();
        }
        VQX3Log::info("Server restart before connecting completed. Error: %@.",
                      error ? error->description() : QStringLiteral("(null)"));
        if (error) {
            self->handleDidFailToConnectToRoomSystemWithError(*error);
            return;
        }
        const auto current = self->currentRoomSystemInfo();
        self->m_tovrel->connect(current ? current->address() : QString(), QString());
    });
}

void VQX3RoomSystemTovrelManager::connectionFailed(const Error& error) {
    if (error.domain() == RZTovrelErrorDomainName && error.code() == 3) {
        std::weak_ptr<VQX3RoomSystemTovrelManager> weak =
            std::static_pointer_cast<VQX3RoomSystemTovrelManager>(shared_from_this());
        handlePasscodeRequestToRoomSystem(currentRoomSystemInfo(), error, [weak](const QString& pin) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            const auto current = self->currentRoomSystemInfo();
            self->m_tovrel->connect(current ? current->address() : QString(), pin);
        });
        return;
    }
    handleDidFailToConnectToRoomSystemWithError(error);
}

void VQX3RoomSystemTovrelManager::requestDisconnectIncludingRoomSystem(bool includingRoomSystem) {
    m_connectionStatus = VQX3RoomSystemConnectionStatus::Disconnecting;
    VQX3RoomSystemSharingManager::requestDisconnectIncludingRoomSystem(includingRoomSystem);
    m_tovrel->disconnect();
}

void VQX3RoomSystemTovrelManager::cleanUp() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cleanUp"));
    VQX3RoomSystemSharingManager::cleanUp();
    m_tovrel->setDelegate({});
    VQX3Log::info("[%@] Stopping the stream server.", ClassName);
    const bool stopped = m_tovrel->stop();
    VQX3Log::info("[%@] Stream server stopped: %d", ClassName, stopped ? 1 : 0);
}

void VQX3RoomSystemTovrelManager::handleDidConnectToRoomSystem() {
    m_connectionStatus = VQX3RoomSystemConnectionStatus::Connected;
    VQX3RoomSystemSharingManager::handleDidConnectToRoomSystem();
}

void VQX3RoomSystemTovrelManager::handleDidFailToConnectToRoomSystemWithError(const Error& error) {
    m_connectionStatus = VQX3RoomSystemConnectionStatus::Disconnected;
    VQX3RoomSystemSharingManager::handleDidFailToConnectToRoomSystemWithError(error);
    stopServerWhenIdle();
}

void VQX3RoomSystemTovrelManager::handleDidDisconnectFromRoomSystemRemotely(bool remotely) {
    m_connectionStatus = VQX3RoomSystemConnectionStatus::Disconnected;
    VQX3RoomSystemSharingManager::handleDidDisconnectFromRoomSystemRemotely(remotely);
    stopServerWhenIdle();
}

void VQX3RoomSystemTovrelManager::handleDidFailToDisconnectFromRoomSystemWithError(const Error& error) {
    m_connectionStatus = VQX3RoomSystemConnectionStatus::Connected;
    VQX3RoomSystemSharingManager::handleDidFailToDisconnectFromRoomSystemWithError(error);
}
