#include "VQX3RazuRuModeLogoutManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/SignIn/VQX3SignInSession.h"

void VQX3RazuRuModeLogoutManager::logout() {
    endCallsWithCompletionHandler(whileAlive([](VQX3LogoutManager& self) {
        auto& manager = static_cast<VQX3RazuRuModeLogoutManager&>(self);
        manager.clearApplicationData();
        manager.setAutoRelogin(true);
        if (auto theClient = manager.client()) {
            theClient->logout();
        }
    }));
}

void VQX3RazuRuModeLogoutManager::logoutWithCompletionHandler(CompletionHandler completionHandler) {
    logoutWithRelogin(true, std::move(completionHandler));
}

void VQX3RazuRuModeLogoutManager::logoutWithRelogin(bool relogin, CompletionHandler completionHandler) {
    endCallsWithCompletionHandler(whileAlive([relogin, completionHandler](VQX3LogoutManager& self) {
        auto& manager = static_cast<VQX3RazuRuModeLogoutManager&>(self);
        manager.clearApplicationData();
        manager.setAutoRelogin(relogin);
        manager.clientLogoutWithCompletionHandler(completionHandler);
    }));
}

void VQX3RazuRuModeLogoutManager::clearApplicationData() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("clearApplicationData"));
    auto& errorCenter = VQX3ErrorCenter::sharedInstance();
    if (auto theClient = client(); theClient && theClient->credentialMediator()) {
        auto mediator = theClient->credentialMediator();
        for (const QString& service : {VQXLCredentialServiceNames::UnifiedPortal, VQXLCredentialServiceNames::Pruk}) {
            if (auto cache = mediator->credentialCacheForService(service)) {
                errorCenter.removeNotification(errorCenter.errorNotificationForCredentialService(cache->service()));
            }
        }
    }
    errorCenter.removeNotification(OnlineMeetingsServiceFailureType);
    VQX3ErrorCenter::removeCertificateErrorNotification(VQX3CertificateErrorSource::Portal);
    // The meeting-only user is nobody the screens should name any more.
    const auto user = session();
    auto contacts = user ? user->contactsManager() : nullptr;
    if (auto details = contacts ? contacts->userDetailsProvider() : nullptr) {
        details->clear();
    }
}
