#pragma once

#include "Sources/Core/VQX3UserDetailsNotifications.h"

#include "Platform/Foundation/Notifications.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationLogoutAvatarImageViewIdentifier =
    QStringLiteral("VQX3AutomationLogoutAvatarImageViewIdentifier");
inline const QString VQX3AutomationLogoutLoginButtonIdentifier =
    QStringLiteral("VQX3AutomationLogoutLoginButtonIdentifier");
inline const QString VQX3AutomationLogoutNameTextFieldIdentifier =
    QStringLiteral("VQX3AutomationLogoutNameTextFieldIdentifier");
inline const QString VQX3AutomationLogoutSettingsButtonIdentifier =
    QStringLiteral("VQX3AutomationLogoutSettingsButtonIdentifier");

class Error;
class QLabel;
class QPushButton;
class VQX3LoginConfigurationButton;
class VQX3LoginHeaderView;
class VQX3RoundImageView;
class VQXLClient;

// The small window shown while the user is signed out or being signed out: avatar and
// name, a message line, "SIGN IN" and a settings button. A configuration link that
// arrives while it exists is offered to the user (with its host) and then starts the
// configuration; any other link of the application signs in again when the client is
// idle.
class VQX3LogoutWindowController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3LogoutWindowController");
    inline static const QString WindowIdentifier = QStringLiteral("VQX3LogoutWindowIdentifier");
    using Handler = std::function<void()>;
    struct UserDetails {
        QImage avatarImage;
        QString displayName;
    };
    // The window manager's side, held by the window.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void logoutWindowWillAppear() = 0;
        virtual void settingsOpenRequestedByLogoutWindowController() = 0;
        // The window closed by the user: the usual quit question.
        virtual void shutdownRequestedByLogoutWindowController() = 0;
        // The signed-in (or last) user's details.
        virtual UserDetails userDetails() = 0;
    };
    static constexpr int WindowWidth = 360;
    static constexpr int WindowHeight = 380;

    // Without a delegate nothing is asked and no user is shown.
    VQX3LogoutWindowController(std::shared_ptr<VQXLClient> client, std::shared_ptr<Delegate> delegate,
                               QWidget* parent = nullptr);
    ~VQX3LogoutWindowController() override;

    void setLoginButtonHandler(Handler handler) { m_loginButtonHandler = std::move(handler); }
    void showWindow();
    void performLogin();
    void showLogoutError(const Error& error);
    void showLoggingOutMessage();
    void showClearingDataMessage();
    void enableControls(bool enable);
    void updateUserDetails();

    QPushButton* settingsButton() const { return m_settingsButton; }
    VQX3LoginConfigurationButton* loginButton() const { return m_loginButton; }
    VQX3LoginHeaderView* headerView() const { return m_header; }
    QLabel* nameTextField() const { return m_name; }
    VQX3RoundImageView* avatarImageView() const { return m_avatar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void protocolHandlerDidAddURLToBufferNotification(const Notification& notification);

    std::shared_ptr<VQXLClient> m_client;
    std::shared_ptr<Delegate> m_delegate;
    Handler m_loginButtonHandler;
    ObserverToken m_userObserver;
    ObserverToken m_urlObserver;
    QPushButton* m_settingsButton = nullptr;
    VQX3RoundImageView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    VQX3LoginHeaderView* m_header = nullptr;
    VQX3LoginConfigurationButton* m_loginButton = nullptr;
    bool m_appeared = false;
};

using VQX3LogoutWindowControllerDelegate = VQX3LogoutWindowController::Delegate;
