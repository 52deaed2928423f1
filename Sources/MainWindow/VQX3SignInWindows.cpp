// The window manager's sign-in and sign-out windows and the sign-in browser.

#include "VQX3SignInWindows.h"

#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserData.h"
#include "Sources/SignIn/VQX3BrowserWindowController.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"

VQX3SignInWindows::VQX3SignInWindows(std::shared_ptr<VQX3MainWindowSession> session, Hooks hooks)
    : m_session(std::move(session)), m_hooks(std::move(hooks)) {
    Q_ASSERT(m_session);
}

VQX3SignInWindows::~VQX3SignInWindows() = default;

void VQX3SignInWindows::setSignInFlags(std::weak_ptr<VQX3SignInFlags> flags) {
    m_signInFlags = flags;
    if (m_loginWindow) {
        m_loginWindow->setSignInFlags(std::move(flags));
    }
}

void VQX3SignInWindows::releaseWindows() {
    m_presenter = nullptr;
    m_loginWindow.reset();
    m_logoutWindow.reset();
}

bool VQX3SignInWindows::showLoginConfigurationWindowWithType(int type, const std::shared_ptr<VQXLClient>& client,
                                                             const QVariantMap& configurationOptions,
                                                             VQX3WindowManager::LoginStepCompletion completionBlock) {
    VQX3Log::info("[%@] Showing sign-in step %d", VQX3WindowManager::ClassName, type);
    if (m_presenter) {
        m_presenter(type, configurationOptions, completionBlock);
        return true;
    }
    auto theClient = client ? client : m_session->client();
    VQX3LoginConfigurationWindowController* window = loginWindow(theClient);
    closeLogoutWindow();
    VQX3LoginConfigurationUtils::configureWindowController(window, type, theClient, configurationOptions,
                                                           std::move(completionBlock));
    window->showWindow();
    return true;
}

VQX3LoginConfigurationWindowController* VQX3SignInWindows::loginWindow(const std::shared_ptr<VQXLClient>& client) {
    if (!m_loginWindow) {
        m_loginWindow = std::make_unique<VQX3LoginConfigurationWindowController>(client);
        m_loginWindow->setSignInFlags(m_signInFlags);
        VQX3LoginConfigurationWindowController::Delegate delegate;
        delegate.loginWindowWillAppear = m_hooks.windowWillAppear;
        delegate.shutdownRequestedByLoginConfigurationWindowController = m_hooks.requestShutdown;
        m_loginWindow->setDelegate(delegate);
    } else if (client) {
        m_loginWindow->setClient(client);
    }
    return m_loginWindow.get();
}

namespace {

// The signed-out window's side: the splash screen closes as it shows, its settings button
// opens the settings, closing it asks to quit.
class LogoutWindowSide : public VQX3LogoutWindowController::Delegate {
public:
    LogoutWindowSide(std::shared_ptr<VQX3MainWindowSession> session, VQX3SignInWindows::Hooks hooks)
        : m_session(std::move(session)), m_hooks(std::move(hooks)) {}
    void logoutWindowWillAppear() override { m_hooks.windowWillAppear(); }
    void settingsOpenRequestedByLogoutWindowController() override { m_hooks.openSettings(); }
    void shutdownRequestedByLogoutWindowController() override { m_hooks.requestShutdown(); }
    // The user the contacts know; nothing while they know none.
    VQX3LogoutWindowController::UserDetails userDetails() override {
        VQX3LogoutWindowController::UserDetails details;
        const auto contacts = m_session->contactsManager();
        if (const auto provider = contacts ? contacts->userDetailsProvider() : nullptr) {
            details.displayName = provider->displayName();
            if (provider->userDetails()->hasAvatarImage()) {
                details.avatarImage = provider->userDetails()->avatarImage();
            }
        }
        return details;
    }

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    VQX3SignInWindows::Hooks m_hooks;
};

} // namespace

VQX3LogoutWindowController* VQX3SignInWindows::logoutWindow() {
    if (!m_logoutWindow) {
        m_logoutWindow = std::make_unique<VQX3LogoutWindowController>(
            m_session->client(), std::make_shared<LogoutWindowSide>(m_session, m_hooks));
    }
    return m_logoutWindow.get();
}

bool VQX3SignInWindows::isLoginWindowVisible() const { return m_loginWindow && m_loginWindow->isVisible(); }

bool VQX3SignInWindows::isLogoutWindowVisible() const { return m_logoutWindow && m_logoutWindow->isVisible(); }

void VQX3SignInWindows::closeLoginWindow() {
    if (m_loginWindow) {
        m_loginWindow->hide();
    }
}

void VQX3SignInWindows::showLoginWindowError(const Error& error) {
    VQX3Log::info("[%@] Sign-in window error: %@", VQX3WindowManager::ClassName, error.localizedDescription());
    if (m_loginWindow) {
        m_loginWindow->showError(error);
    }
}

void VQX3SignInWindows::enableLoginWindowControls(bool enable) {
    if (m_loginWindow) {
        m_loginWindow->enableInteraction(enable);
    }
}

void VQX3SignInWindows::closeLogoutWindow() {
    if (m_logoutWindow) {
        m_logoutWindow->hide();
    }
}

void VQX3SignInWindows::closeBrowserWindow() {
    VQX3Log::info("[%@] Close browser window", VQX3WindowManager::ClassName);
    if (m_browserWindow) {
        m_browserWindow->close();
    }
}

void VQX3SignInWindows::showBrowserWindowWithChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                       const QUrl& challengeURL, bool cancelChallengeWhenClosed,
                                                       VQX3WindowManager::BrowserCompletion completion) {
    if (m_browserWindow) {
        m_browserWindow->supersede();
    }
    VQX3Log::info("[%@] Show browser window with challenge: %@", VQX3WindowManager::ClassName,
                  challenge ? challenge->description() : QStringLiteral("(null)"));
    m_browserWindow =
        new VQX3BrowserWindowController(challenge, challengeURL, cancelChallengeWhenClosed, std::move(completion));
    m_browserWindow->show();
    m_browserWindow->raise();
}

VQX3BrowserWindowController* VQX3SignInWindows::browserWindowController() const { return m_browserWindow; }

void VQX3SignInWindows::showLogoutWindowError(const Error& error) {
    VQX3Log::info("[%@] Sign-out window error: %@", VQX3WindowManager::ClassName, error.localizedDescription());
    if (m_logoutWindow) {
        m_logoutWindow->showLogoutError(error);
    }
}

void VQX3SignInWindows::showLoggingOutMessage() {
    VQX3Log::info("[%@] Called method: %@", VQX3WindowManager::ClassName, QStringLiteral("showLoggingOutMessage"));
    if (m_logoutWindow) {
        m_logoutWindow->showLoggingOutMessage();
    }
}

void VQX3SignInWindows::showLogoutClearingDataMessage() {
    VQX3Log::info("[%@] Called method: %@", VQX3WindowManager::ClassName,
                  QStringLiteral("showLogoutClearingDataMessage"));
    if (m_logoutWindow) {
        m_logoutWindow->showClearingDataMessage();
    }
}

void VQX3SignInWindows::showLogoutWindow(bool relogin) {
    VQX3Log::info("[%@] Showing the sign-out window, relogin: %hhd", VQX3WindowManager::ClassName, relogin);
    if (m_presenter) {
        // Tests that answer the sign-in steps themselves have no windows.
        return;
    }
    VQX3LogoutWindowController* window = logoutWindow();
    window->setLoginButtonHandler([this] {
        if (m_signInAgain) {
            m_signInAgain();
        } else if (auto client = m_session->client()) {
            client->startInitializationWithUserData(VQX3UserData::sharedInstance());
        }
    });
    closeLoginWindow();
    window->showWindow();
    if (relogin) {
        window->performLogin();
    }
}

bool VQX3SignInWindows::bringToFrontBrowserWindow() {
    if (!m_browserWindow) {
        return false;
    }
    if (m_browserWindow->isMinimized()) {
        m_browserWindow->showNormal();
    }
    m_browserWindow->show();
    m_browserWindow->raise();
    m_browserWindow->activateWindow();
    return true;
}
