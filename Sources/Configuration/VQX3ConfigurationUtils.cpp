#include "VQX3ConfigurationUtils.h"

#include "VQX3SignInFlags.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"

#include <memory>

namespace {

using Utils = VQX3ConfigurationUtils;

// The installed answers, else the library's own.
template <class T>
std::shared_ptr<T> inUse() {
    static const auto neutral = std::make_shared<T>();
    const auto& answer = InstalledAnswers::installed<T>();
    return answer ? answer : neutral;
}

// The three sides one operation asks, taken once when it starts.
struct Sides {
    std::shared_ptr<Utils::Client> client = Utils::client();
    std::shared_ptr<Utils::Calls> calls = Utils::calls();
    std::shared_ptr<Utils::Environment> application = Utils::environment();
};

void run(const VQX3ConfigurationUtils::Completion& completion) {
    if (completion) {
        completion();
    }
}

} // namespace

VQXLClientState VQX3ConfigurationUtils::Client::clientState() {
    auto client = library();
    return client ? client->state() : VQXLClientState::Initial;
}

void VQX3ConfigurationUtils::Client::resetBufferURL() {
    if (auto handler = VQX3ProtocolHandler::sharedInstance()) {
        handler->resetBufferURL();
    }
}

void VQX3ConfigurationUtils::Client::startInteractiveReconfiguration(int method, const QVariantMap& arguments) {
    if (auto client = library()) {
        client->startInteractiveReconfigurationWithConfigurationMethod(method, arguments);
    }
}

void VQX3ConfigurationUtils::Client::initializeAsZR(const QVariantMap& arguments) {
    if (auto client = library()) {
        client->initializeAsZRWithArguments(arguments);
    }
}

void VQX3ConfigurationUtils::Client::logout(Completion completion) {
    auto client = library();
    if (!client) {
        return;
    }
    client->logoutWithCompletionHandler([completion](VQXLClient&) { run(completion); });
}

void VQX3ConfigurationUtils::Calls::deactivateOtherPhoneMode(Completion completion) { dispatchMain(completion); }

void VQX3ConfigurationUtils::Environment::showSignoutAlert(bool, bool, bool, ButtonHandler) {
    // Without a way to ask, nothing is confirmed.
    VQX3Log::warn("[%@] No sign-out confirmation can be shown", ClassName);
}

void VQX3ConfigurationUtils::Environment::restartInteractiveConfiguration(Completion completion) {
    if (completion) {
        dispatchMain(completion);
    }
}

void VQX3ConfigurationUtils::Environment::wipeOutlookAddOnSettings(Completion completion) { dispatchMain(completion); }

std::shared_ptr<VQX3ConfigurationUtils::Client> VQX3ConfigurationUtils::client() { return inUse<Client>(); }

std::shared_ptr<VQX3ConfigurationUtils::Calls> VQX3ConfigurationUtils::calls() { return inUse<Calls>(); }

std::shared_ptr<VQX3ConfigurationUtils::Environment> VQX3ConfigurationUtils::environment() {
    return inUse<Environment>();
}

void VQX3ConfigurationUtils::installClient(std::shared_ptr<Client> client) {
    InstalledAnswers::install(std::move(client));
}

void VQX3ConfigurationUtils::installCalls(std::shared_ptr<Calls> calls) { InstalledAnswers::install(std::move(calls)); }

void VQX3ConfigurationUtils::installEnvironment(std::shared_ptr<Environment> environment) {
    InstalledAnswers::install(std::move(environment));
}

void VQX3ConfigurationUtils::configureWithWebAddress(const QString& address, bool reset) {
    const Sides e;
    e.client->resetBufferURL();
    const VQXLClientState state = e.client->clientState();
    const bool signedIn = state == VQXLClientState::SignedIn;
    const bool callsAffected = signedIn && e.calls->logoutAffectingCallsExist() && !e.calls->isSharedControlEnabled();
    dispatchMain([e, address, reset, state, signedIn, callsAffected] {
        if (state == VQXLClientState::AwaitingConfiguration) {
            startConfigurationWithWebAddress(address, reset);
            return;
        }
        if (!signedIn && !reset) {
            startConfigurationWithWebAddress(address, false);
            return;
        }
        e.application->showSignoutAlert(signedIn, reset, callsAffected,
                                        [e, address, reset, callsAffected](qint64 index) {
                                            if (index != 0) {
                                                return;
                                            }
                                            if (callsAffected && !reset) {
                                                e.calls->endAllCalls();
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
    const Sides e;
    const QVariantMap arguments{{VQXLConfigurationWebAddressKey, address}, {VQXLConfigurationForceNext, true}};
    const VQXLClientState state = e.client->clientState();
    VQX3Log::debug("[%@] will startConfigurationWithWebAddress: %@ with client state: %d", ClassName,
                   VQX3RichObjectsDescriptions::maskedURLString(QUrl(address)), static_cast<int>(state));
    if (state == VQXLClientState::Initial) {
        if (auto delegate = e.application->clientDelegate()) {
            delegate->setReconfiguring(true);
            delegate->setConfigurationCancellable(true);
            delegate->setLoginAfterCancelledConfiguration(false);
        }
        e.client->startInteractiveReconfiguration(WebAddressConfigurationMethod, arguments);
    } else if (state == VQXLClientState::SignedIn) {
        if (auto delegate = e.application->clientDelegate()) {
            delegate->setReconfiguring(true);
            delegate->setConfigurationCancellable(true);
            delegate->setLoginAfterCancelledConfiguration(true);
            delegate->setAutoRelogin(false);
        }
        e.client->logout(
            [e, arguments] { e.client->startInteractiveReconfiguration(WebAddressConfigurationMethod, arguments); });
    } else {
        QVariantMap zrArguments = arguments;
        zrArguments.insert(VQXLConfigurationAllowBackFromFirstStepKey, true);
        e.client->initializeAsZR(zrArguments);
    }
}

void VQX3ConfigurationUtils::resetConfiguration() { resetConfigurationOnCompletion({}); }

void VQX3ConfigurationUtils::resetConfigurationOnCompletion(Completion completion) {
    const Sides e;
    const VQXLClientState state = e.client->clientState();
    VQX3Log::debug("[%@] resetConfigurationOnCompletion: with client state: %d", ClassName, static_cast<int>(state));
    if (state == VQXLClientState::Initial) {
        std::weak_ptr<VQX3SignInFlags> weakDelegate = e.application->clientDelegate();
        if (weakDelegate.lock()) {
            e.application->restartInteractiveConfiguration(completion);
        }
    } else if (state == VQXLClientState::SignedIn) {
        wipeOutAndLogoutOnCompletion(std::move(completion));
    } else {
        run(completion);
    }
}

void VQX3ConfigurationUtils::wipeOutAndLogoutOnCompletion(Completion completion) {
    const Sides e;
    e.calls->endAllCalls();
    std::weak_ptr<VQX3SignInFlags> weakDelegate = e.application->clientDelegate();
    if (auto delegate = weakDelegate.lock()) {
        delegate->setAutoRelogin(false);
    }
    // The two jobs run side by side; the last one to finish signs out.
    auto pending = std::make_shared<int>(e.calls->hasOtherPhoneManager() ? 2 : 1);
    auto joined = [e, pending, weakDelegate, completion] {
        if (*pending <= 0 || --*pending > 0) {
            return;
        }
        e.client->logout([e, weakDelegate, completion] {
            if (weakDelegate.lock()) {
                e.application->restartInteractiveConfiguration(completion);
            }
        });
    };
    auto onMain = [joined] { dispatchMain(joined); };
    if (*pending == 2) {
        e.calls->deactivateOtherPhoneMode(onMain);
    }
    e.application->wipeOutlookAddOnSettings(onMain);
}
