/*
 * Runs the settings window from showing to close. Each showing generates a settings model from the
 * environment and hands it, with the opener's completion handler, to the view controller, which
 * holds that handler until it is taken. A new showing, an accepted close and the destructor each
 * take it and answer Closed, so an opener is not left waiting. The configuration update observer
 * lives as long as the controller, while the presence observers are added at a showing and dropped
 * at the close. SessionEnvironment holds its session weakly and falls back to defaults when it is
 * gone.
 */
#include "VQX3ConfigurationWindowController.h"

#include "VQX3ConfigurationViewController.h"
#include "VQX3ConfigurationWindow.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Settings/VQX3SettingsSession.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Toolkit/VQX3WindowPlacement.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

// The session is locked anew on each call, and the local shared pointer keeps it alive until the
// call returns, even if its last other owner lets go meanwhile.
std::shared_ptr<VQXLClient> VQX3ConfigurationWindowController::SessionEnvironment::client() {
    auto session = m_session.lock();
    return session ? session->client() : nullptr;
}

std::shared_ptr<VQX3Config> VQX3ConfigurationWindowController::SessionEnvironment::savedConfig() {
    auto session = m_session.lock();
    auto factory = session ? session->configFactory() : nullptr;
    // Without a session or factory the caller gets a newly made configuration rather than null,
    // and a different object on each call.
    return factory ? factory->savedConfig() : std::make_shared<VQX3Config>();
}

std::optional<bool> VQX3ConfigurationWindowController::SessionEnvironment::videoCapabilityAllowed() {
    auto session = m_session.lock();
    auto connection = session ? session->connectionManager() : nullptr;
    auto user = connection ? connection->user() : nullptr;
    auto calls = user ? user->callService() : nullptr;
    auto capability = calls ? calls->videoCapability() : nullptr;
    // An empty optional means that some link of the chain was missing, which is not the same as
    // false, a capability that exists and is not allowed.
    return capability ? std::optional<bool>(capability->allowed()) : std::nullopt;
}

int VQX3ConfigurationWindowController::SessionEnvironment::presenceACLPolicy() {
    auto session = m_session.lock();
    auto connection = session ? session->connectionManager() : nullptr;
    auto presence = connection ? connection->presenceManager() : nullptr;
    // The qualified call goes to the base class's default. An unqualified one would come back to
    // this override and recurse.
    return presence ? presence->presenceACLPolicy() : Environment::presenceACLPolicy();
}

bool VQX3ConfigurationWindowController::SessionEnvironment::allowOtherPhones() {
    auto session = m_session.lock();
    return session ? VQX3OtherPhonesProvider::allowOtherPhones(*session) : Environment::allowOtherPhones();
}

bool VQX3ConfigurationWindowController::SessionEnvironment::cloudAccountExists() {
    auto session = m_session.lock();
    auto cloud = session ? session->cloudManager() : nullptr;
    return cloud && cloud->accountExists();
}

VQX3ConfigurationWindowController::VQX3ConfigurationWindowController(
    std::shared_ptr<VQX3XMLSettingsProvider::Environment> environment)
    : m_environment(std::move(environment)), m_window(std::make_unique<VQX3ConfigurationWindow>()) {
    Q_ASSERT(m_environment);
    m_window->resize(720, 560);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewController = VQX3ConfigurationViewController::create(m_window.get());
    layout->addWidget(m_viewController->view());
    m_window->installEventFilter(this);
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification"),
        [this](const Notification& n) { configurationUpdateManagerDidUpdateConfigurationNotification(n); }));
}

VQX3ConfigurationWindowController::~VQX3ConfigurationWindowController() {
    // The filter goes first. Members are destroyed in reverse order of declaration, so this
    // object's hold on the view controller ends before the window is deleted, and an event from
    // the dying window must not reach eventFilter, which uses the view controller.
    m_window->removeEventFilter(this);
    m_presenceObservers.clear();
    if (auto completion = m_viewController->takeCompletionHandler()) {
        completion(VQX3ConfigurationWindowResult::Closed, nullptr);
    }
}

void VQX3ConfigurationWindowController::showWindow(const QString& categoryKey, const QString& subcategoryKey,
                                                   std::optional<VQXLApplicationMode> applicationMode,
                                                   CompletionHandler completionHandler) {
    VQX3Log::info("[%@] Showing settings at category %@, subcategory %@, application mode %d", ClassName, categoryKey,
                  subcategoryKey, applicationMode ? static_cast<int>(*applicationMode) : -1);
    // A new request replaces the old one, which is answered first.
    if (auto previous = m_viewController->takeCompletionHandler()) {
        previous(VQX3ConfigurationWindowResult::Closed, nullptr);
    }
    // Qt sets WA_Moved once a widget has been given an explicit position, so a window that is
    // already on screen or already positioned is left where it is.
    if (!m_window->isVisible() && !m_window->testAttribute(Qt::WA_Moved)) {
        // The first time, beside the main window rather than over its menu bar.
        VQX3WindowPlacement::placeBeside(m_window.get(), VQX3NSWindowExtension::getMainWindow());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // The old tokens go before new ones are added. Showing the window twice without a close
    // between would otherwise leave two observers for each notification, and a single policy
    // change would rebuild the presence rows twice.
    m_presenceObservers.clear();
    auto& center = NotificationCenter::defaultCenter();
    m_presenceObservers.push_back(center.addObserver(VQX3PresenceManager::FollowersUpdatedNotification,
                                                     [this](const Notification& n) { presenceACLPolicyDidChange(n); }));
    m_presenceObservers.push_back(center.addObserver(VQX3PresenceManager::DidBecomeAvailableNotification,
                                                     [this](const Notification& n) { presenceServiceAvailable(n); }));
    VQX3ConfigurationViewController::CompletionHandler handler;
    // An opener that passed no handler must give an empty function here too. A wrapper around an
    // empty std::function would look callable to the view controller and throw when called.
    if (completionHandler) {
        handler = [completionHandler](VQX3ConfigurationWindowResult result,
                                      const std::shared_ptr<VQXLXSDConfigurationData>& data) {
            completionHandler(static_cast<int>(result), data);
        };
    }
    m_viewController->showSettings(
        VQX3XMLSettingsProvider::generateSettingsModelForMode(*m_environment, applicationMode), categoryKey,
        subcategoryKey, std::move(handler));
}

// Nothing has to be remembered while the window is hidden, because showWindow generates its model
// from m_environment at that moment.
void VQX3ConfigurationWindowController::configurationUpdateManagerDidUpdateConfigurationNotification(
    const Notification&) {
    if (!isVisible()) {
        return;
    }
    // A model rebuilt for the client's mode now, at the category shown; the opener's
    // answer is kept.
    m_viewController->showSettings(VQX3XMLSettingsProvider::generateSettingsModelForMode(*m_environment, std::nullopt),
                                   QString(), QString(), {}, true);
}

void VQX3ConfigurationWindowController::presenceACLPolicyDidChange(const Notification& notification) {
    if (notification.userInfo.value(QStringLiteral("VQX3PolicyDidChangeNotificationKey")).toBool()) {
        updatePresenceSettings();
    }
}

void VQX3ConfigurationWindowController::presenceServiceAvailable(const Notification&) { updatePresenceSettings(); }

// Both presence notifications end here. They are observed only from a showing to the accepted
// close, so there is no visibility check as in the configuration update.
void VQX3ConfigurationWindowController::updatePresenceSettings() {
    m_viewController->updatePresenceSettings(
        VQX3XMLSettingsProvider::generateSettingsModelForMode(*m_environment, std::nullopt));
}

// QWidget::close sends a close event that is not spontaneous, so eventFilter still cleans up and
// answers the opener, but asks about unsaved changes only if the close came from the keys.
void VQX3ConfigurationWindowController::close() { m_window->close(); }

QWidget* VQX3ConfigurationWindowController::window() const { return m_window.get(); }

bool VQX3ConfigurationWindowController::isVisible() const { return m_window->isVisible(); }

QString VQX3ConfigurationWindowController::selectedCategoryKey() const {
    const auto source = m_viewController->masterSettingsDataSource();
    const int row = m_viewController->leftMenuTableView()->selectedRow();
    const auto settings = source->settings();
    // The row and the list come from two objects, so both ends are checked: with 5 settings, rows
    // 0 to 4 give a key, while -1 (nothing selected) and 5 give an empty string.
    return row >= 0 && row < settings.size() ? settings[row]->titleKey() : QString();
}

QString VQX3ConfigurationWindowController::selectedSubcategoryKey() const {
    const auto right = m_viewController->rightSettingsDataSource();
    // With no item or one there is no subcategory and the key is empty; with 3 items the third,
    // the screen opened last, gives it.
    return right->settingsScreenConfigurationItemsCount() >= 2
               ? right->lastSettingsScreenConfigurationItem()->titleKey()
               : QString();
}

bool VQX3ConfigurationWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        // The user closing it (its close button, Escape) with changes not saved is asked
        // first; the program's own closes (sign-out, quit) are not held back.
        const bool byUser = event->spontaneous() || VQX3Accessibility::isClosingByKeys(m_window.get());
        if (byUser && m_window->isVisible() && m_viewController->askBeforeClosing()) {
            // Both steps are needed: ignore makes the close fail, and returning true keeps the
            // event from the window's own closeEvent, whose default accepts it again.
            event->ignore();
            return true;
        }
        // From here the close goes ahead. The observers and devices are let go before the opener
        // is answered, and the handler runs inside the close event, before Qt hides the window. If
        // the handler was taken earlier, there is nothing left to call.
        m_presenceObservers.clear();
        m_viewController->releaseDevices();
        if (auto completion = m_viewController->takeCompletionHandler()) {
            completion(VQX3ConfigurationWindowResult::Closed, nullptr);
        }
    }
    return false;
}
