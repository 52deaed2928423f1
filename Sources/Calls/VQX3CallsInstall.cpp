#include "VQX3CallsInstall.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"

#include <utility>

void VQX3CallsInstall::install() {
    VQX3ConfigurationUtils::Environment& configuration = VQX3ConfigurationUtils::environment();
    VQX3HIDManager::Environment& hid = VQX3HIDManager::environment();
    fillIfEmpty(configuration.logoutAffectingCallsExist, [] {
        auto sessions = defaultComponent<VQX3CallSessionManager>();
        return sessions && sessions->logoutAffectingCallsExist();
    });
    fillIfEmpty(configuration.isSharedControlEnabled,
                [] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); });
    fillIfEmpty(configuration.endAllCalls, [] {
        if (auto sessions = defaultComponent<VQX3CallSessionManager>()) {
            sessions->endAllCalls();
        }
    });
    VQX3Devices::setActiveCallQuery([] {
        auto sessions = defaultComponent<VQX3CallSessionManager>();
        return sessions && sessions->findActiveCall() != nullptr;
    });
    VQX3Devices::setActiveCallSendsVideoQuery([] {
        auto sessions = defaultComponent<VQX3CallSessionManager>();
        auto call = sessions ? sessions->findActiveCall() : nullptr;
        return call && call->media().callHasOutgoingVideo();
    });
    VQX3AudioHelper::setPolicy({[] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); },
                                [] { return VQX3AudioFeatureManager::isOtherPhoneActivated(); }});
    VQX3Analytics::setCallContextProvider([] {
        VQX3Analytics::CallContext context;
        context.sharedControl = VQX3ConnectionManager::isSharedControlEnabledForCurrentUser();
        auto devices = defaultComponent<VQX3Devices>();
        if (auto speaker = devices ? devices->selectedSpeakerDevice() : nullptr) {
            context.speakerDeviceType = speaker->type();
        }
        return context;
    });
    fillIfEmpty(hid.isSharedControlEnabled,
                [] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); });
    fillIfEmpty(hid.isOtherPhoneActivated, [] { return VQX3AudioFeatureManager::isOtherPhoneActivated(); });
    VQX3Devices::setAlertPresenter([](const QString& title, const QString& message) {
        VQX3AlertService::shared().showAlertWithTitle(title, message);
    });
    VQX3MediaCaptureAuthorizationHandler::setAlertPresenter([](const QString& title, const QString& message) {
        VQX3AlertService::shared().showAlertWithTitle(title, message);
    });
    fillIfEmpty(hid.showHIDDeviceLockedAlert, [] { VQX3AlertService::shared().showHIDDeviceLockedAlert(); });
    fillIfEmpty(VQX3XMLSettingsProvider::environment().allowOtherPhones, &VQX3OtherPhonesProvider::allowOtherPhones);
}
