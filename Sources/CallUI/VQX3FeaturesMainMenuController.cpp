#include "VQX3FeaturesMainMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Toolkit/VQX3MenuEntries.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QAction>
#include <QMenu>

namespace {

const QString NewConfigurationApplied = QStringLiteral("VQXLClientReceivedNewConfiguration");

} // namespace

VQX3FeaturesMainMenuController::SessionServices::SessionServices(std::shared_ptr<VQX3MainWindowSession> session)
    : m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

std::shared_ptr<VQX3CallFeatureManager> VQX3FeaturesMainMenuController::SessionServices::callFeatureManager() {
    auto connection = m_session->connectionManager();
    return connection ? connection->callFeatureManager() : nullptr;
}

std::optional<VQXLApplicationMode> VQX3FeaturesMainMenuController::SessionServices::applicationMode() {
    auto client = m_session->client();
    return client ? std::optional(client->applicationMode()) : std::nullopt;
}

void VQX3FeaturesMainMenuController::SessionServices::showForwardingPrompt(
    const QString& title, std::function<void(const QString&)> completion) {
    auto windows = m_session->windowManager();
    if (auto main = windows ? windows->mainWindowController() : nullptr) {
        main->showCallForwardingPopupWithTitle(title, std::move(completion));
    }
}

VQX3FeaturesMainMenuController::VQX3FeaturesMainMenuController(std::shared_ptr<Services> services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    Q_ASSERT(m_services);
    auto& center = NotificationCenter::defaultCenter();
    QPointer<VQX3FeaturesMainMenuController> guard(this);
    auto observe = [&](const QString& name, std::function<void(VQX3FeaturesMainMenuController*)> update) {
        m_observers.push_back(center.addObserver(name, [guard, update](const Notification&) {
            if (guard) {
                update(guard.data());
            }
        }));
    };
    auto threeFeatures = [](VQX3FeaturesMainMenuController* self) {
        self->setupCallForwardMenuItem();
        self->setupQV900MenuItem();
        self->setupSendAllCallsMenuItem();
    };
    observe(VQX3CallFeatureManagerDidBecomeAvailableNotification, threeFeatures);
    observe(VQX3CallFeatureManagerDidBecomeUnavailableNotification, threeFeatures);
    // The server may provision or withdraw features while the service stays up.
    observe(VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification, threeFeatures);
    observe(VQX3CallFeatureManagerDidChangeCallForwardingNotification,
            [](VQX3FeaturesMainMenuController* self) { self->setupCallForwardMenuItem(); });
    observe(VQX3CallFeatureManagerDidChangeQV900Notification,
            [](VQX3FeaturesMainMenuController* self) { self->setupQV900MenuItem(); });
    observe(VQX3CallFeatureManagerDidChangeSendAllCallsNotification,
            [](VQX3FeaturesMainMenuController* self) { self->setupSendAllCallsMenuItem(); });
    for (const QString& name :
         {VQX3CallDidEndNotification, VQX3CallEndRequestedNotification, VQX3NotificationCallDidEstablish,
          VQX3NotificationRemoteCallJoinDidFinish, VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification,
          VQX3CallFeatureManagerDidFailExtendActiveCallNotification,
          VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification}) {
        observe(name, [](VQX3FeaturesMainMenuController* self) { self->setupExtendCallMenuItem(); });
    }
    observe(NewConfigurationApplied, [](VQX3FeaturesMainMenuController* self) { self->setupMenuItemsVisibility(); });
}

VQX3FeaturesMainMenuController::~VQX3FeaturesMainMenuController() = default;

QAction* VQX3FeaturesMainMenuController::addItem(QMenu* menu, const QString& field, const char* key,
                                                 const char* english, void (VQX3FeaturesMainMenuController::*action)(),
                                                 bool checkable) {
    auto* item = menu->addAction(VQX3LocalizedString(key, english));
    item->setObjectName(field);
    item->setCheckable(checkable);
    // The check mark is the manager's answer, not the click's: a click only asks.
    connect(item, &QAction::triggered, this, [this, item, action] {
        if (item->isCheckable()) {
            item->setChecked(!item->isChecked());
        }
        (this->*action)();
    });
    return item;
}

void VQX3FeaturesMainMenuController::attachToMenu(QMenu* menu) {
    if (!menu) {
        return;
    }
    m_menu = menu;
    VQX3MenuEntries::keepHiddenEntriesOut(menu);
    using C = VQX3FeaturesMainMenuController;
    m_callForward = addItem(menu, QStringLiteral("callForwardMenuItem"), "VQX3MainMenuCallForwardItemTitle",
                            "Call Forward", &C::callForward, true);
    m_qv900 = addItem(menu, QStringLiteral("qv900MenuItem"), "VQX3MainMenuQV900ItemTitle", "QV900", &C::qv900, true);
    m_sendAllCalls = addItem(menu, QStringLiteral("sendAllCallsMenuItem"), "VQX3MainMenuSendAllCallsItemTitle",
                             "Send All Calls", &C::sendAllCalls, true);
    m_extendCall = addItem(menu, QStringLiteral("extendCallMenuItem"), "VQX3MainMenuExtendCallItemTitle", "Extend Call",
                           &C::extendCall, true);
    // Transferring a call to voicemail has no server side here: the item stays out of
    // the menu.
    m_transferToVoicemail =
        addItem(menu, QStringLiteral("transferToVoicemailMenuItem"), "VQX3MainMenuTransferToVoicemailItemTitle",
                "Transfer to Voicemail", &C::transferToVoicemail, false);
    setShown(m_transferToVoicemail, false);
    setupCallForwardMenuItem();
    setupQV900MenuItem();
    setupSendAllCallsMenuItem();
    setupExtendCallMenuItem();
    setupMenuItemsVisibility();
}

void VQX3FeaturesMainMenuController::setShown(QAction* item, bool shown) {
    // A hidden entry leaves the menu (the menu keeps its hidden entries out) and comes
    // back in its place.
    item->setVisible(shown);
}

QAction* VQX3FeaturesMainMenuController::featuresMenuItem() const { return m_menu ? m_menu->menuAction() : nullptr; }

std::shared_ptr<VQX3CallFeatureManager> VQX3FeaturesMainMenuController::manager() const {
    return m_services->callFeatureManager();
}

void VQX3FeaturesMainMenuController::setupCallForwardMenuItem() {
    if (!m_callForward) {
        return;
    }
    auto features = manager();
    setShown(m_callForward, features && features->isCallForwardingAllowed());
    m_callForward->setChecked(features && features->isCallForwardingEnabled());
}

void VQX3FeaturesMainMenuController::setupQV900MenuItem() {
    if (!m_qv900) {
        return;
    }
    auto features = manager();
    setShown(m_qv900, features && features->isQV900Allowed());
    m_qv900->setChecked(features && features->isQV900Enabled());
}

void VQX3FeaturesMainMenuController::setupSendAllCallsMenuItem() {
    if (!m_sendAllCalls) {
        return;
    }
    auto features = manager();
    setShown(m_sendAllCalls, features && features->isSendAllCallsAllowed());
    m_sendAllCalls->setChecked(features && features->isSendAllCallsEnabled());
}

void VQX3FeaturesMainMenuController::setupExtendCallMenuItem() {
    if (!m_extendCall) {
        return;
    }
    auto features = manager();
    m_extendCall->setEnabled(features && features->isExtendActiveCallAllowed());
    m_extendCall->setChecked(features && features->isExtendActiveCallRequestPending());
}

void VQX3FeaturesMainMenuController::setupMenuItemsVisibility() {
    if (QAction* item = featuresMenuItem()) {
        item->setVisible(m_services->applicationMode() == VQXLApplicationMode::Full);
    }
}

void VQX3FeaturesMainMenuController::callForward() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callForward:"));
    auto features = manager();
    if (!features) {
        return;
    }
    if (features->isCallForwardingEnabled()) {
        features->enableCallForwarding(false, QString(), QString());
        return;
    }
    QPointer<VQX3FeaturesMainMenuController> guard(this);
    m_services->showForwardingPrompt(
        VQX3LocalizedString("VQX3IncomingCallFeaturesDestinationViewController.title.forwardAll",
                            "Forward all incoming calls to:"),
        [guard](const QString& destination) {
            if (!guard) {
                return;
            }
            if (destination.isEmpty()) {
                VQX3Log::error(
                    "[%@] VQX3FeaturesMainMenuController  - Ignoring call forwarding attempt to empty destination.",
                    ClassName);
                return;
            }
            if (auto features = guard->manager()) {
                features->enableCallForwarding(true, QString(), destination);
            }
        });
}

void VQX3FeaturesMainMenuController::qv900() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("qv900:"));
    if (auto features = manager()) {
        features->enableQV900(!features->isQV900Enabled());
    }
}

void VQX3FeaturesMainMenuController::sendAllCalls() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("sendAllCalls:"));
    if (auto features = manager()) {
        features->enableSendAllCalls(!features->isSendAllCallsEnabled(), QString());
    }
}

void VQX3FeaturesMainMenuController::extendCall() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("extendCall:"));
    auto features = manager();
    if (!features) {
        return;
    }
    if (features->isExtendActiveCallRequestPending()) {
        features->cancelExtendingActiveCall();
    } else {
        features->extendActiveCall();
    }
}

void VQX3FeaturesMainMenuController::transferToVoicemail() { VQX3Log::warn("[%@] NOT IMPLEMENTED", ClassName); }
