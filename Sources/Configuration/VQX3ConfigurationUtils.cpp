#include "VQX3ConfigurationUtils.h"

#include "VQX3SignInFlags.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"

#include <memory>

namespace {

std::shared_ptr<VQXLClient> containerClient() { return VQX3Container::defaultContainer()->component<VQXLClient>(); }

VQX3ConfigurationUtils::Environment& storedEnvironment() {
    static SharedSlot<VQX3ConfigurationUtils::Environment> slot;
    return *slot;
}

// The defaults for every member that is empty.
VQX3ConfigurationUtils::Environment resolved() {
    VQX3ConfigurationUtils::Environment e = storedEnvironment();
    if (!e.clientState) {
        e.clientState = [] {
            auto client = containerClient();
            return client ? client->state() : VQXLClientState::Initial;
        };
    }
    if (!e.clientDelegate) {
        e.clientDelegate = []() -> std::shared_ptr<VQX3SignInFlags> { return nullptr; };
    }
    if (!e.logoutAffectingCallsExist) {
        e.logoutAffectingCallsExist = [] { return false; };
    }
    if (!e.isSharedControlEnabled) {
        e.isSharedControlEnabled = [] { return false; };
    }
    if (!e.endAllCalls) {
        e.endAllCalls = [] {};
    }
    if (!e.resetBufferURL) {
        e.resetBufferURL = [] {
            if (auto handler = VQX3ProtocolHandler::sharedInstance()) {
                handler->resetBufferURL();
            }
        };
    }
    if (!e.showSignoutAlert) {
        // Without a way to ask, nothing is confirmed.
        e.showSignoutAlert = [](bool, bool, bool, const VQX3ConfigurationUtils::ButtonHandler&) {
            VQX3Log::warn("[%@] No sign-out confirmation can be shown", VQX3ConfigurationUtils::ClassName);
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
        e.restartInteractiveConfiguration = [](VQX3ConfigurationUtils::Completion completion) {
            if (completion) {
                dispatchMain(completion);
            }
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
    const VQXLClientState state = e.clientState();
    const bool signedIn = state == VQXLClientState::SignedIn;
    const bool callsAffected = signedIn && e.logoutAffectingCallsExist() && !e.isSharedControlEnabled();
    dispatchMain([e, address, reset, state, signedIn, callsAffected] {
        if (state == VQXLClientState::AwaitingConfiguration) {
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
    const VQXLClientState state = e.clientState();
    VQX3Log::debug("[%@] will startConfigurationWithWebAddress: %@ with client state: %d", ClassName,
                   VQX3RichObjectsDescriptions::maskedURLString(QUrl(address)), static_cast<int>(state));
    if (state == VQXLClientState::Initial) {
        if (auto delegate = e.clientDelegate()) {
            delegate->setReconfiguring(true);
            delegate->setConfigurationCancellable(true);
            delegate->setLoginAfterCancelledConfiguration(false);
        }
        e.startInteractiveReconfiguration(WebAddressConfigurationMethod, arguments);
    } else if (state == VQXLClientState::SignedIn) {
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
    const VQXLClientState state = e.clientState();
    VQX3Log::debug("[%@] resetConfigurationOnCompletion: with client state: %d", ClassName, static_cast<int>(state));
    if (state == VQXLClientState::Initial) {
        std::weak_ptr<VQX3SignInFlags> weakDelegate = e.clientDelegate();
        if (weakDelegate.lock()) {
            e.restartInteractiveConfiguration(completion);
        }
    } else if (state == VQXLClientState::SignedIn) {
        wipeOutAndLogoutOnCompletion(std::move(completion));
    } else {
        run(completion);
    }
}

void VQX3ConfigurationUtils::wipeOutAndLogoutOnCompletion(Completion completion) {
    const Environment e = resolved();
    e.endAllCalls();
    std::weak_ptr<VQX3SignInFlags> weakDelegate = e.clientDelegate();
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
