#pragma once

#include "VQX3RoomSystemSharingManager.h"

#include "Platform/Tovrel/RZTovrel.h"

#include <QSizeF>

#include <optional>
#include <vector>

// The room-system manager over the screen-link framework: it restarts the framework's
// stream server before every search and every connection, runs the search, connects
// with at most one PIN prompt, and keeps the status. The framework's callbacks come on
// its own thread and are moved to the main thread before they change anything.
class VQX3RoomSystemTovrelManager : public VQX3RoomSystemSharingManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3RoomSystemTovrelManager");
    enum class ServerState { Stopped = 0, Starting = 1, Started = 2 };

    static std::shared_ptr<VQX3RoomSystemTovrelManager>
    create(std::shared_ptr<RZTovrel> tovrel, std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate);
    ~VQX3RoomSystemTovrelManager() override;

    // The stream's settings, with the main screen's size (none: 640 x 480) scaled to
    // touch 1920 x 1080.
    static std::shared_ptr<RZTovrelConfig> defaultConfig(std::optional<QSizeF> mainScreenSize);
    static std::shared_ptr<RZTovrelConfig> defaultConfig();
    static QSize resolutionForScreen(std::optional<QSizeF> mainScreenSize);

    VQX3RoomSystemConnectionStatus connectionStatus() const override { return m_connectionStatus; }
    ServerState serverState() const { return m_serverState; }
    std::shared_ptr<RZTovrelConfig> config() const { return m_config; }

    void requestRetrieveRoomSystems() override;
    void cancelRetrieveRoomSystems() override;
    void requestConnectToRoomSystemWithInfo(const VQX3RoomSystemInfoPtr& info) override;
    void requestDisconnectIncludingRoomSystem(bool includingRoomSystem) override;
    void cleanUp() override;
    void restartServerWithCompletion(std::function<void(const std::optional<Error>&)> completion);

private:
    class Bridge;
    struct Token {};

public:
    VQX3RoomSystemTovrelManager(Token, std::shared_ptr<RZTovrel> tovrel,
                                std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate);

protected:
    void handleDidConnectToRoomSystem() override;
    void handleDidFailToConnectToRoomSystemWithError(const Error& error) override;
    void handleDidDisconnectFromRoomSystemRemotely(bool remotely) override;
    void handleDidFailToDisconnectFromRoomSystemWithError(const Error& error) override;

private:
    void startRoomSystemDiscovery();
    void serverStarted(const std::optional<Error>& error);
    void connectionFailed(const Error& error);
    // The screen is not served while nothing is connected or being connected.
    void stopServerWhenIdle();

    std::shared_ptr<RZTovrel> m_tovrel;
    std::shared_ptr<Bridge> m_bridge;
    std::shared_ptr<RZTovrelConfig> m_config;
    ServerState m_serverState = ServerState::Stopped;
    // The one pending completion of a restart; a later restart takes it over.
    std::function<void(const std::optional<Error>&)> m_serverStartCompletion;
    VQX3RoomSystemConnectionStatus m_connectionStatus = VQX3RoomSystemConnectionStatus::Disconnected;
};
