#include "VQX3SettingsWindowHooks.h"

#include "VQX3AppDelegate.h"
#include "VQX3ClientDelegate.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Configuration/SignIn/VQX3CloudManager.h"
#include "Sources/Configuration/SignIn/VQX3OAuthManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Settings/VQX3SettingsEnvironment.h"

namespace {

template <class T>
std::shared_ptr<T> component() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<T>() : nullptr;
}

std::shared_ptr<VQX3ClientDelegate> clientDelegate() {
    auto app = VQX3AppDelegate::instance();
    return app ? app->clientDelegate() : nullptr;
}

template <class Member, class Value>
void fillIfEmpty(Member& member, Value&& value) {
    if (!member) {
        member = std::forward<Value>(value);
    }
}

} // namespace

void VQX3SettingsWindowHooks::install() {
    VQX3SettingsEnvironment& e = VQX3SettingsEnvironment::shared();
    fillIfEmpty(e.reloginWithCustomDialog, [](const QString& title, const QString& message, const QString& positive,
                                              const QString& negative, std::function<void()> onPositive) {
        if (auto delegate = clientDelegate()) {
            delegate->reloginWithCustomDialogTitle(title, message, positive, negative, std::move(onPositive));
        }
    });
    fillIfEmpty(e.relogin, [] {
        if (auto delegate = clientDelegate()) {
            delegate->relogin();
        }
    });
    fillIfEmpty(e.logout, [] {
        if (auto delegate = clientDelegate()) {
            delegate->logout();
        }
    });
    fillIfEmpty(e.logoutWithCompletionHandler, [](std::function<void()> completion) {
        if (auto delegate = clientDelegate()) {
            delegate->logoutWithCompletionHandler(std::move(completion));
        }
    });
    fillIfEmpty(e.startInteractiveConfiguration, [](int method) {
        auto delegate = clientDelegate();
        auto client = component<VQXLClient>();
        if (delegate && client) {
            delegate->startInteractiveConfiguration(*client, method);
        }
    });
    fillIfEmpty(e.showInApplicationTutorial, [] {
        if (auto windows = component<VQX3WindowManager>()) {
            auto delegate = clientDelegate();
            windows->showInApplicationTutorial(delegate && delegate->cloudManager() &&
                                               delegate->cloudManager()->isEnabled());
        }
    });
    fillIfEmpty(e.launchOnLogin, [] {
        auto app = VQX3AppDelegate::instance();
        return app && app->launchOnLogin();
    });
    fillIfEmpty(e.setLaunchOnLogin, [](bool launch) {
        if (auto app = VQX3AppDelegate::instance()) {
            app->setLaunchOnLogin(launch);
        }
    });
    fillIfEmpty(e.reloadContacts, [] {
        if (auto contacts = component<VQX3ContactsManager>()) {
            contacts->reloadContacts();
        }
    });
    fillIfEmpty(e.cloudEnabled, [] {
        auto delegate = clientDelegate();
        return delegate && delegate->cloudManager() && delegate->cloudManager()->isEnabled();
    });
    fillIfEmpty(e.oAuthInUse, [] {
        auto delegate = clientDelegate();
        return delegate && delegate->oAuthManager() && delegate->oAuthManager()->isUsingOAuth();
    });
    fillIfEmpty(e.requestOAuthAuthentication, [](const std::shared_ptr<VQXLChallenge>& challenge,
                                                 std::function<void(int, const QString&, const QString&)> completion) {
        auto delegate = clientDelegate();
        if (!delegate || !delegate->oAuthManager()) {
            if (completion) {
                completion(3, QString(), QString());
            }
            return;
        }
        delegate->oAuthManager()->requestAuthenticationForChallenge(challenge, true, std::move(completion));
    });
}
