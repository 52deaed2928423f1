#include "VQX3ConfigurationUtils.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Launch/VQX3ProtocolHandler.h"
#include "Sources/Core/VQX3AppDelegate.h"
#include "Sources/Core/VQX3ClientDelegate.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"

#include <QWidget>

#include <memory>

namespace {

std::shared_ptr<VQXLClient> containerClient() { return VQX3Container::defaultContainer()->component<VQXLClient>(); }

std::shared_ptr<VQX3CallSessionManager> callSessionManager() {
    return VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
}

VQX3ConfigurationUtils::Environment& storedEnvironment() {
    static VQX3ConfigurationUtils::Environment* environment = [] {
        auto* made = new VQX3ConfigurationUtils::Environment();
        registerSharedInstanceReset([made] { *made = VQX3ConfigurationUtils::Environment(); });
        return made;
    }();
    return *environment;
}

// The defaults for every member that is empty.
VQX3ConfigurationUtils::Environment resolved() {
    VQX3ConfigurationUtils::Environment e = storedEnvironment();
    if (!e.clientState) {
        e.clientState = [] {
            auto client = containerClient();
            return client ? client->state() : 0;
        };
    }
    if (!e.clientDelegate) {
        e.clientDelegate = []() -> std::shared_ptr<VQX3ClientDelegate> {
            auto app = VQX3AppDelegate::instance();
            return app ? app->clientDelegate() : nullptr;
        };
    }
    if (!e.logoutAffectingCallsExist) {
        e.logoutAffectingCallsExist = [] {
            auto sessions = callSessionManager();
            return sessions && sessions->logoutAffectingCallsExist();
        };
    }
    if (!e.isSharedControlEnabled) {
        e.isSharedControlEnabled = [] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); };
    }
    if (!e.endAllCalls) {
        e.endAllCalls = [] {
            if (auto sessions = callSessionManager()) {
                sessions->endAllCalls();
            }
        };
    }
    if (!e.resetBufferURL) {
        e.resetBufferURL = [] {
            if (auto handler = VQX3ProtocolHandler::sharedInstance()) {
                handler->resetBufferURL();
            }
        };
    }
    if (!e.showSignoutAlert) {
        e.showSignoutAlert = [](bool signout, bool reset, bool calls, VQX3ConfigurationUtils::ButtonHandler handler) {
            VQX3ReadyMadeAlerts::showSignoutAlert(VQX3AlertHandler::sharedInstance(),
                                                  VQX3ConfigurationUtils::MainWindowIdentifier, signout, reset, calls,
                                                  std::move(handler));
        };
    }
    if (!e.startInteractiveReconfiguration) {
        e.startInteractiveReconfiguration = [](int method, const QVariantMap& arguments) {
            if (auto client = containerClient()) {
                client->startInteractiveReconfigurationWithConfigurationMethod(method, arguments);
            }
        };
    }
    if (!e.initializeAsZR) {
        e.initializeAsZR = [](const QVariantMap& arguments) {
            if (auto client = containerClient()) {
                client->initializeAsZRWithArguments(arguments);
            }
        };
    }
    if (!e.logout) {
        e.logout = [](VQX3ConfigurationUtils::Completion completion) {
            auto client = containerClient();
            if (!client) {
                return;
            }
            client->logoutWithCompletionHandler([completion](VQXLClient&) {
                if (completion) {
                    completion();
                }
            });
        };
    }
    if (!e.restartInteractiveConfiguration) {
        // The client delegate wipes all data, then starts the client's initialisation again.
        e.restartInteractiveConfiguration = [](VQX3ConfigurationUtils::Completion completion) {
            auto app = VQX3AppDelegate::instance();
            auto delegate = app ? app->clientDelegate() : nullptr;
            auto client = containerClient();
            if (!delegate || !client) {
                if (completion) {
                    dispatchMain(completion);
                }
                return;
            }
            delegate->restartInteractiveConfiguration(*client, completion);
        };
    }
    if (!e.hasOtherPhoneManager) {
        e.hasOtherPhoneManager = [] { return false; };
    }
    if (!e.deactivateOtherPhoneMode) {
        e.deactivateOtherPhoneMode = [](VQX3ConfigurationUtils::Completion completion) { dispatchMain(completion); };
    }
    if (!e.wipeOutlookAddOnSettings) {
        e.wipeOutlookAddOnSettings = [](VQX3ConfigurationUtils::Completion completion) { dispatchMain(completion); };
    }
    return e;
}

void run(const VQX3ConfigurationUtils::Completion& completion) {
    if (completion) {
        completion();
    }
}

} // namespace

VQX3ConfigurationUtils::Environment& VQX3ConfigurationUtils::environment() { return storedEnvironment(); }

void VQX3ConfigurationUtils::setEnvironment(const Environment& environment) { storedEnvironment() = environment; }

void VQX3ConfigurationUtils::configureWithWebAddress(const QString& address, bool reset) {
    const Environment e = resolved();
    e.resetBufferURL();
    const int state = e.clientState();
    const bool signedIn = state == StateSignedIn;
    const bool callsAffected = signedIn && e.logoutAffectingCallsExist() && !e.isSharedControlEnabled();
    dispatchMain([e, address, reset, state, signedIn, callsAffected] {
        if (state == StateMayStartConfiguration) {
            startConfigurationWithWebAddress(address, reset);
            return;
        }
        if (!signedIn && !reset) {
            startConfigurationWithWebAddress(address, false);
            return;
        }
        e.showSignoutAlert(signedIn, reset, callsAffected, [e, address, reset, callsAffected](qint64 index) {
            if (index != 0) {
                return;
            }
            if (callsAffected && !reset) {
                e.endAllCalls();
            }
            startConfigurationWithWebAddress(address, reset);
        });
    });
}

void VQX3ConfigurationUtils::startConfigurationWithWebAddress(const QString& address, bool reset) {
    if (reset) {
        resetConfigurationOnCompletion([address] { startConfigurationWithWebAddress(address, false); });
        return;
    }
    const Environment e = resolved();
    const QVariantMap arguments{{VQXLConfigurationWebAddressKey, address}, {VQXLConfigurationForceNext, true}};
    const int state = e.clientState();
    VQX3Log::debug("[%@] will startConfigurationWithWebAddress: %@ with client state: %d", ClassName, address, state);
    if (state == StateNotConfigured) {
        if (auto delegate = e.clientDelegate()) {
            delegate->setReconfiguring(true);
            delegate->setConfigurationCancellable(true);
            delegate->setLoginAfterCancelledConfiguration(false);
        }
        e.startInteractiveReconfiguration(WebAddressConfigurationMethod, arguments);
    } else if (state == StateSignedIn) {
        if (auto delegate = e.clientDelegate()) {
            delegate->setReconfiguring(true);
            delegate->setConfigurationCancellable(true);
            delegate->setLoginAfterCancelledConfiguration(true);
            delegate->setAutoRelogin(false);
        }
        e.logout([e, arguments] { e.startInteractiveReconfiguration(WebAddressConfigurationMethod, arguments); });
    } else {
        QVariantMap zrArguments = arguments;
        zrArguments.insert(VQXLConfigurationAllowBackFromFirstStepKey, true);
        e.initializeAsZR(zrArguments);
    }
}

void VQX3ConfigurationUtils::resetConfiguration() { resetConfigurationOnCompletion({}); }

void VQX3ConfigurationUtils::resetConfigurationOnCompletion(Completion completion) {
    const Environment e = resolved();
    const int state = e.clientState();
    VQX3Log::debug("[%@] resetConfigurationOnCompletion: with client state: %d", ClassName, state);
    if (state == StateNotConfigured) {
        std::weak_ptr<VQX3ClientDelegate> weakDelegate = e.clientDelegate();
        if (weakDelegate.lock()) {
            e.restartInteractiveConfiguration(completion);
        }
    } else if (state == StateSignedIn) {
        wipeOutAndLogoutOnCompletion(std::move(completion));
    } else {
        run(completion);
    }
}

void VQX3ConfigurationUtils::wipeOutAndLogoutOnCompletion(Completion completion) {
    const Environment e = resolved();
    e.endAllCalls();
    std::weak_ptr<VQX3ClientDelegate> weakDelegate = e.clientDelegate();
    if (auto delegate = weakDelegate.lock()) {
        delegate->setAutoRelogin(false);
    }
    // The two jobs run side by side; the last one to finish signs out.
    auto pending = std::make_shared<int>(e.hasOtherPhoneManager() ? 2 : 1);
    auto joined = [e, pending, weakDelegate, completion] {
        if (*pending <= 0 || --*pending > 0) {
            return;
        }
        e.logout([e, weakDelegate, completion] {
            if (weakDelegate.lock()) {
                e.restartInteractiveConfiguration(completion);
            }
        });
    };
    auto onMain = [joined] { dispatchMain(joined); };
    if (*pending == 2) {
        e.deactivateOtherPhoneMode(onMain);
    }
    e.wipeOutlookAddOnSettings(onMain);
}
