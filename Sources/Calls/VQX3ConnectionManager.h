#pragma once

#include <QString>

#include <functional>
#include <memory>

class KXUser;
class VQXLUserData;
class VQX3ConnectionRegistrationObserver;
class VQX3SharedControlManager;

inline const QString VQX3ConnectionStateChangeNotification = QStringLiteral("VQX3ConnectionStateChangeNotification");
inline const QString VQX3LoginStateDidChangeNotification = QStringLiteral("VQX3LoginStateDidChangeNotification");

// Holds the signed-in SDK user and its connection state (1 disconnected,
// 2 connecting, 3 connected, 4 disconnecting); every change is posted.
class VQX3ConnectionManager : public std::enable_shared_from_this<VQX3ConnectionManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConnectionManager");
    enum State { Disconnected = 1, Connecting = 2, Connected = 3, Disconnecting = 4 };

    VQX3ConnectionManager();
    ~VQX3ConnectionManager();

    // Wires the signed-in user; NO refuses it.
    bool configureConnectionForUser(const std::shared_ptr<KXUser>& user, const QString& username,
                                    const std::shared_ptr<VQXLUserData>& userData);
    // Starts the user's registration with the call server.
    void connectToServer(bool reportTimeSinceLastRegistration, std::function<void(bool)> completion);
    void clearConfiguration();

    std::shared_ptr<KXUser> user() const { return m_user; }
    QString username() const { return m_username; }
    int connectionState() const { return m_state; }
    // The signed-in user's desk-phone shared-control manager; nullptr before sign-in.
    std::shared_ptr<VQX3SharedControlManager> sharedControlManager() const { return m_sharedControlManager; }

private:
    friend class VQX3ConnectionRegistrationObserver;
    void setConnectionState(int state);

    std::shared_ptr<KXUser> m_user;
    QString m_username;
    std::shared_ptr<VQX3ConnectionRegistrationObserver> m_observer;
    std::shared_ptr<VQX3SharedControlManager> m_sharedControlManager;
    std::function<void(bool)> m_completion;
    int m_state = Disconnected;
};
