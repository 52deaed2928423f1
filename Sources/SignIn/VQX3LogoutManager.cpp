#include "VQX3LogoutManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/SignIn/VQX3SignInSession.h"

#include <QWidget>

namespace {

QString defaultTitle() {
    return VQX3LocalizedString("VQX3PresenceView.logoutCallAlertTitle",
                               "You have active calls, are you sure you want to log out?");
}
QString defaultMessage() {
    return VQX3LocalizedString("VQX3PresenceView.logoutCallAlertMessage", "All active calls will be disconnected");
}
QString defaultPositive() { return VQX3LocalizedString("VQX3PresenceView.logoutCallAlertButton", "Log out"); }
QString defaultNegative() { return VQX3LocalizedString("VQX3Common.cancel", "Cancel"); }

} // namespace

VQX3LogoutManager::VQX3LogoutManager(std::weak_ptr<VQX3SignInFlags> clientDelegate,
                                     std::weak_ptr<VQX3SignInSession> session)
    : m_clientDelegate(std::move(clientDelegate)), m_session(std::move(session)) {}

VQX3LogoutManager::~VQX3LogoutManager() = default;

std::shared_ptr<VQXLClient> VQX3LogoutManager::client() const {
    const auto user = session();
    return user ? user->client() : nullptr;
}

void VQX3LogoutManager::setAutoRelogin(bool relogin) const {
    if (auto delegate = m_clientDelegate.lock()) {
        delegate->setAutoRelogin(relogin);
    }
}

VQX3LogoutManager::CompletionHandler VQX3LogoutManager::whileAlive(std::function<void(VQX3LogoutManager&)> work) {
    std::weak_ptr<VQX3LogoutManager> weak = weak_from_this();
    return [weak, work = std::move(work)] {
        if (auto self = weak.lock()) {
            work(*self);
        }
    };
}

void VQX3LogoutManager::clientLogoutWithCompletionHandler(CompletionHandler completionHandler) const {
    if (auto theClient = client()) {
        theClient->logoutWithCompletionHandler([completionHandler = std::move(completionHandler)](VQXLClient&) {
            if (completionHandler) {
                completionHandler();
            }
        });
    }
}

void VQX3LogoutManager::endCallsWithCustomDialogTitle(const QString& title, const QString& message,
                                                      const QString& positiveButtonName,
                                                      const QString& negativeButtonName,
                                                      CompletionHandler continuation) {
    auto run = [continuation] {
        if (continuation) {
            continuation();
        }
    };
    const auto user = session();
    auto sessions = user ? user->callSessionManager() : nullptr;
    if (!sessions || !sessions->logoutAffectingCallsExist()) {
        run();
        return;
    }
    if (sessions->isSharedControlEnabled()) {
        run();
        return;
    }
    // The open alert keeps this manager alive until the user answers.
    auto self = shared_from_this();
    user->alertHandler().showAlertWithTitle(
        title.isNull() ? QString(QLatin1String("")) : title, message,
        QStringList{positiveButtonName.isNull() ? QString(QLatin1String("")) : positiveButtonName,
                    negativeButtonName.isNull() ? QString(QLatin1String("")) : negativeButtonName},
        VQX3ConfigurationWindowIdentifier, QString(), [self, run](qint64 index) {
            if (index != 0) {
                return;
            }
            const auto user = self->session();
            if (auto calls = user ? user->callSessionManager() : nullptr) {
                calls->endAllCalls();
            }
            run();
        });
}

void VQX3LogoutManager::endCallsWithCompletionHandler(CompletionHandler continuation) {
    endCallsWithCustomDialogTitle(defaultTitle(), defaultMessage(), defaultPositive(), defaultNegative(),
                                  std::move(continuation));
}

void VQX3LogoutManager::logout() {
    endCallsWithCompletionHandler(whileAlive([](VQX3LogoutManager& self) {
        if (auto theClient = self.client()) {
            theClient->logout();
        }
    }));
}

void VQX3LogoutManager::logoutWithCustomDialogTitle(const QString& title, const QString& message,
                                                    const QString& positiveButtonName,
                                                    const QString& negativeButtonName,
                                                    CompletionHandler completionHandler) {
    endCallsWithCustomDialogTitle(title, message, positiveButtonName, negativeButtonName,
                                  whileAlive([completionHandler](VQX3LogoutManager& self) {
                                      if (completionHandler) {
                                          completionHandler();
                                      }
                                      if (auto theClient = self.client()) {
                                          theClient->logout();
                                      }
                                  }));
}

void VQX3LogoutManager::logoutWithCompletionHandler(CompletionHandler completionHandler) {
    // A call pickup that is ringing for the user goes away with the sign-out.
    const auto user = session();
    auto connection = user ? user->connectionManager() : nullptr;
    if (auto features = connection ? connection->callFeatureManager() : nullptr;
        features && features->callPickUpStatusAlerting()) {
        features->dismisCallPickupNotification();
    }
    logoutWithRelogin(false, std::move(completionHandler));
}

void VQX3LogoutManager::logoutWithRelogin(bool relogin, CompletionHandler completionHandler) {
    endCallsWithCompletionHandler(whileAlive([relogin, completionHandler](VQX3LogoutManager& self) {
        self.setAutoRelogin(relogin);
        self.clientLogoutWithCompletionHandler(completionHandler);
    }));
}

void VQX3LogoutManager::relogin() {
    // The flag is set only once the sign-out is confirmed: an abandoned relogin must not
    // sign a later sign-out straight back in.
    logoutWithRelogin(true, {});
}

void VQX3LogoutManager::reloginWithCustomDialogTitle(const QString& title, const QString& message,
                                                     const QString& positiveButtonName,
                                                     const QString& negativeButtonName,
                                                     CompletionHandler completionHandler) {
    endCallsWithCustomDialogTitle(title, message, positiveButtonName, negativeButtonName,
                                  whileAlive([completionHandler](VQX3LogoutManager& self) {
                                      self.setAutoRelogin(true);
                                      if (completionHandler) {
                                          completionHandler();
                                      }
                                      if (auto theClient = self.client()) {
                                          theClient->logout();
                                      }
                                  }));
}
