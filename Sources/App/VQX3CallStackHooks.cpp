#include "VQX3ApplicationHooks.h"

#include "Platform/Foundation/Localization.h"

#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallUI/VQX3CallMainMenuController.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStateAnnouncer.h"
#include "Sources/CallUI/VQX3FeaturesMainMenuController.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/ConferenceUI/VQX3DialInInformationWindowController.h"
#include "Sources/ConferenceUI/VQX3MovementCameraWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QMenu>

namespace {

template <class T>
std::shared_ptr<T> callStackComponent() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<T>() : nullptr;
}

std::shared_ptr<VQX3CallSession> callStackSession(qint64 callId) {
    auto sessions = VQX3CallSessionManager::current();
    return sessions && callId != 0 ? sessions->callSessionWithID(callId) : nullptr;
}

std::shared_ptr<VQX3CallFeatureManager> callStackFeatures() {
    auto connection = callStackComponent<VQX3ConnectionManager>();
    return connection ? connection->callFeatureManager() : nullptr;
}

bool askCallStackFeatures(bool (VQX3CallFeatureManager::*query)() const) {
    auto features = callStackFeatures();
    return features && (features.get()->*query)();
}

} // namespace

void VQX3ApplicationHooks::installCallStack() {
    VQX3CallStateAnnouncer::install();
    VQX3CallSession::setCallFeatureQueries({
        [] { return askCallStackFeatures(&VQX3CallFeatureManager::isExtendActiveCallAllowed); },
        [] { return askCallStackFeatures(&VQX3CallFeatureManager::isExtendActiveCallRequestPending); },
        [] { return askCallStackFeatures(&VQX3CallFeatureManager::isExclusionAllowed); },
        [] { return askCallStackFeatures(&VQX3CallFeatureManager::isExclusionEnabled); },
        [] { return askCallStackFeatures(&VQX3CallFeatureManager::isAutomaticCallbackAllowed); },
        [] {
            QList<std::pair<int, int>> features;
            auto manager = callStackFeatures();
            auto service = manager ? manager->callFeatureService() : nullptr;
            if (service) {
                for (const auto& feature : service->availableFeatures()) {
                    features.append({feature->featureType(), int(feature->status())});
                }
            }
            return features;
        },
    });
    VQX3CallSession::setContactResolver([](const QString& address, VQX3CallSession::ContactResolution completion) {
        auto contacts = callStackComponent<VQX3ContactsManager>();
        if (!contacts || address.trimmed().isEmpty()) {
            completion(VQX3CallSession::ResolvedContact{}, std::nullopt);
            return;
        }
        std::weak_ptr<VQX3ContactsManager> weak = contacts;
        contacts->resolveContact(
            address, 0, [weak, completion](const VQX3ContactPtr& contact, const std::optional<Error>& error) {
                auto manager = weak.lock();
                if (error || !manager) {
                    completion(std::nullopt, error);
                    return;
                }
                VQX3CallSession::ResolvedContact resolved;
                if (contact) {
                    resolved.displayName = contact->contactDisplayForCase(1, manager->contactDisplayOrder());
                    resolved.contact = contact;
                }
                completion(resolved, std::nullopt);
            });
    });
    auto& menus = VQX3CallMenuManager::services();
    menus.networkReachable = [] {
        auto connection = callStackComponent<VQX3ConnectionManager>();
        auto* monitor = connection ? connection->networkMonitor() : nullptr;
        return !monitor || monitor->currentNetworkStatus() == VQX3NetworkStatus::Reachable;
    };
    auto& hosts = VQX3MainWindowHosts::services();
    hosts.showVideoWindowCallMenu = [](qint64 callId, QWidget* anchor) {
        auto sessions = VQX3CallSessionManager::current();
        auto session = sessions ? sessions->callSessionWithID(callId) : nullptr;
        if (session) {
            auto manager = VQX3CallMenuManager::sharedInstance();
            auto tree = manager->videoWindowCallMenuForCallSession(session);
            VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
            VQX3CallMenuManager::showTreeNextToWidget(tree, anchor);
        }
    };
    hosts.fillFeaturesMenu = [](QMenu* featuresMenu) {
        if (featuresMenu) {
            (new VQX3FeaturesMainMenuController({}, featuresMenu))->attachToMenu(featuresMenu);
        }
    };
    hosts.fillCallMenu = [](QMenu* callMenu) {
        if (!callMenu) {
            return;
        }
        // Answer, hang up, hold, mute, video, transfer and conference, following the calls;
        // the controller lives as long as the menu.
        (new VQX3CallMainMenuController({}, callMenu))->attachToMenu(callMenu);
        callMenu->addSeparator();
        // The active call's menu, refreshed from its capabilities each time it opens.
        QMenu* active = callMenu->addMenu(VQX3LocalizedString("VQX3MainMenuActiveCallItemTitle", "Active Call"));
        active->menuAction()->setObjectName(VQX3AutomationMainMenuActiveCallItemIdentifier);
        QObject::connect(callMenu, &QMenu::aboutToShow, active, [active] {
            active->clear();
            auto sessions = VQX3CallSessionManager::current();
            auto session = sessions ? sessions->findActiveCall() : nullptr;
            active->setEnabled(session != nullptr);
            if (!session) {
                return;
            }
            auto manager = VQX3CallMenuManager::sharedInstance();
            auto tree = session->isConference() ? manager->conferenceCallMenuForCallSession(session)
                                                : manager->callMenuForCallSession(session);
            VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
            VQX3CallMenuManager::fillMenuWithTree(active, tree);
        });
    };
    // "To a number" opens the main window's pad in its transfer mode and "Add Someone to
    // Call…" in its during-call mode, bound to the menu's call: Transfer moves the call to
    // the typed number, Add to call dials the number into the call's conference. Asked
    // again, the open pad closes.
    menus.toggleDialPad = [](int mode, qint64 callId) {
        auto windows = callStackComponent<VQX3WindowManager>();
        auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(
            windows ? windows->mainWindowController() : nullptr);
        if (full && callId != 0) {
            full->showTransferDialPad(callId, mode);
        }
    };
    // "Dial-in information" and "Control Camera" open the conference's own windows, one
    // per call; the camera window selects the participant picked in the menu.
    menus.showDialInInformation = [](qint64 callId) {
        if (auto session = callStackSession(callId)) {
            if (auto controller =
                    VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(session)) {
                controller->showWindow();
            }
        }
    };
    menus.showCameraControl = [](qint64 callId, const std::shared_ptr<KXActiveParticipant>& participant) {
        auto session = callStackSession(callId);
        auto controller = session
                              ? VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(session)
                              : nullptr;
        if (controller) {
            controller->showWindow();
            if (participant) {
                controller->selectCameraControlableParticipant(participant);
            }
        }
    };
    menus.showBecomeModeratorWindow = [](qint64 callId) {
        if (const auto& show = VQX3CallWindowServices::shared().showBecomeModeratorWindowForCallId) {
            show(callId);
        }
    };
}
