#pragma once

#include "Sources/Core/VQX3ConnectionState.h"
#include "Sources/Core/VQX3NetworkMonitor.h"

#include <QString>

#include <functional>
#include <memory>

class KXUser;
class VQXLUserData;
class VQX3ConnectionNetworkObserver;
class VQX3ConnectionRegistrationObserver;
class VQX3SharedControlManager;

inline const QString VQX3ConnectionStateChangeNotification = QStringLiteral("VQX3ConnectionStateChangeNotification");
inline const QString VQX3LoginStateDidChangeNotification = QStringLiteral("VQX3LoginStateDidChangeNotification");
inline const QString VQX3NetworkDidBecomeAvailableNotification =
    QStringLiteral("VQX3NetworkDidBecomeAvailableNotification");
inline const QString VQX3NetworkDidBecomeUnavailableNotification =
    QStringLiteral("VQX3NetworkDidBecomeUnavailableNotification");
inline const QString VQX3NetworkDidChangeAddressNotification =
    QStringLiteral("VQX3NetworkDidChangeAddressNotification");

// Holds the signed-in SDK user and its connection state; every change is posted with
// the state's number as the notification's object. It watches
// the machine's internet connection and reports its changes to the application.
class VQX3ConnectionManager : public VQX3NetworkMonitorDelegate,
                              public std::enable_shared_from_this<VQX3ConnectionManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConnectionManager");
    // The error-center entry shown while the internet cannot be reached.
    static constexpr qint64 NetworkUnavailableErrorType = 22;

    VQX3ConnectionManager();
    ~VQX3ConnectionManager() override;

    // Wires the signed-in user; false refuses it.
    bool configureConnectionForUser(const std::shared_ptr<KXUser>& user, const QString& username,
                                    const std::shared_ptr<VQXLUserData>& userData);
    // Starts the user's registration with the call server.
    void connectToServer(bool reportTimeSinceLastRegistration, std::function<void(bool)> completion);
    void clearConfiguration();

    std::shared_ptr<KXUser> user() const { return m_user; }
    QString username() const { return m_username; }
    VQX3ConnectionState connectionState() const { return m_state; }
    VQX3NetworkMonitor* networkMonitor() const { return m_networkMonitor.get(); }

    void networkDidBecomeAvailable() override;
    void networkDidBecomeUnavailable() override;
    void networkDidChangeAddress() override;
    // The signed-in user's desk-phone shared-control manager; nullptr before sign-in.
    std::shared_ptr<VQX3SharedControlManager> sharedControlManager() const { return m_sharedControlManager; }
    // Whether the container's connection manager has shared control on, so that calls
    // stay on the desk phone.
    static bool isSharedControlEnabledForCurrentUser();

    // Told when the headset vendor's own application registers with the SDK (true) or
    // leaves it (false): while it is registered it has the headset, so the application
    // stops its own headset interactions. The application installs it at launch.
    using HeadsetVendorAppHandler = std::function<void(bool registered)>;
    static void setHeadsetVendorAppHandler(HeadsetVendorAppHandler handler);
    static HeadsetVendorAppHandler& headsetVendorAppHandler();

private:
    friend class VQX3ConnectionRegistrationObserver;
    void setConnectionState(VQX3ConnectionState state);

    std::shared_ptr<KXUser> m_user;
    QString m_username;
    std::shared_ptr<VQX3ConnectionRegistrationObserver> m_observer;
    std::shared_ptr<VQX3SharedControlManager> m_sharedControlManager;
    std::shared_ptr<VQX3ConnectionNetworkObserver> m_networkObserver;
    std::unique_ptr<VQX3NetworkMonitor> m_networkMonitor;
    std::function<void(bool)> m_completion;
    VQX3ConnectionState m_state = VQX3ConnectionState::Disconnected;
};
