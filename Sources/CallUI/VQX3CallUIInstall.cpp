/*
 * Connects the call controls with the main window, the call engine and the call sessions.
 * install() registers factories for the dial bar and the call stack, starts the spoken
 * announcements and hands over adapter objects that answer questions about menus, windows, call
 * features and contacts. Each adapter holds the shared session and asks it for the manager it
 * needs at the moment of the call, so a manager that is missing then leads to a neutral answer
 * instead of a failure. The menus are built from the same session, together with the menus'
 * session.
 */
#include "VQX3CallUIInstall.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallUI/VQX3CallMainMenuController.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStackViewController.h"
#include "Sources/CallUI/VQX3CallStateAnnouncer.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/CallUI/VQX3FeaturesMainMenuController.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionHosts.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QMenu>

namespace {

using SessionPtr = std::shared_ptr<VQX3MainWindowSession>;
using MenusPtr = std::shared_ptr<VQX3CallMenusSession>;

// Null when the session has no connection manager, or when that one has no feature manager;
// callers must check.
std::shared_ptr<VQX3CallFeatureManager> callStackFeatures(VQX3MainWindowSession& session) {
    auto connection = session.connectionManager();
    return connection ? connection->callFeatureManager() : nullptr;
}

// Runs one yes-or-no query given as a member pointer, so the adapter below needs one line per
// question. A missing feature manager answers false.
bool askCallStackFeatures(VQX3MainWindowSession& session, bool (VQX3CallFeatureManager::*query)() const) {
    auto features = callStackFeatures(session);
    // shared_ptr has no ->* operator, hence get(); the local copy keeps the manager alive during
    // the query.
    return features && (features.get()->*query)();
}

// The main window's call menus: the Call and Features menus of the menu bar and a call
// window's menu.
class MainWindowCallMenus final : public VQX3MainWindowHosts::NeutralCallControls {
public:
    MainWindowCallMenus(SessionPtr session, MenusPtr menus)
        : m_session(std::move(session)), m_menus(std::move(menus)) {}
    // The view comes in as a plain widget and is recognised by its type. For a call stack the
    // completion travels with the height update; for another widget or null it runs at once, so a
    // caller waiting for it is not left hanging.
    void updateCallStackViewHeight(QWidget* callStackView, std::function<void()> done) override {
        if (auto* stack = dynamic_cast<VQX3CallStackViewController*>(callStackView)) {
            stack->updateViewHeightWithCompletionHandler(std::move(done));
        } else if (done) {
            done();
        }
    }
    void toggleDialPadForCallStackActiveItem(QWidget* callStackView) override {
        if (auto* stack = dynamic_cast<VQX3CallStackViewController*>(callStackView)) {
            stack->toggleDialPadForCallStackActiveItem();
        }
    }
    void showVideoWindowCallMenu(qint64 callId, QWidget* anchor) override {
        auto sessions = m_session->callSessionManager();
        auto session = sessions ? sessions->callSessionWithID(callId) : nullptr;
        // The menu manager is asked for only when the call was found, so the single check below
        // covers a missing session manager, an unknown call id and a missing menu manager.
        auto manager = session ? m_menus->callMenuManager() : nullptr;
        if (manager) {
            auto tree = manager->videoWindowCallMenuForCallSession(session);
            // The items are brought in line with the call before the menu is shown, so that it
            // opens with the current state.
            VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
            VQX3CallMenuManager::showTreeNextToWidget(tree, anchor);
        }
    }
    // The features button of the bottom bar: a call feature, or a bridged line.
    bool anyCallFeatureAvailable() override {
        auto features = callStackFeatures(*m_session);
        if (features && features->isAnyCallFeatureAvailable()) {
            return true;
        }
        // Reached only when no call feature is available: a single bridged line group is then
        // enough for true.
        auto sessions = m_session->callSessionManager();
        return sessions && !sessions->bridgedLineAppearanceGroups().isEmpty();
    }
    void fillFeaturesMenu(QMenu* featuresMenu) override {
        if (featuresMenu) {
            (new VQX3FeaturesMainMenuController(
                 std::make_shared<VQX3FeaturesMainMenuController::SessionServices>(m_session), featuresMenu))
                ->attachToMenu(featuresMenu);
        }
    }
    void fillCallMenu(QMenu* callMenu) override {
        if (!callMenu) {
            return;
        }
        // Answer, hang up, hold, mute, video, transfer and conference, following the calls;
        // the controller lives as long as the menu.
        (new VQX3CallMainMenuController(
             std::make_shared<VQX3CallMainMenuController::SessionServices>(m_session, m_menus), callMenu))
            ->attachToMenu(callMenu);
        callMenu->addSeparator();
        // The active call's menu, refreshed from its capabilities each time it opens.
        QMenu* active = callMenu->addMenu(VQX3LocalizedString("VQX3MainMenuActiveCallItemTitle", "Active Call"));
        active->menuAction()->setObjectName(VQX3AutomationMainMenuActiveCallItemIdentifier);
        // The submenu is the context object, so the connection ends with it. The sessions are
        // captured as shared pointers, not through this, so the menu does not depend on the life
        // of this object.
        QObject::connect(callMenu, &QMenu::aboutToShow, active, [active, userSession = m_session, menus = m_menus] {
            // Cleared before the call is looked up: entries of an earlier call neither pile up nor
            // remain when there is no active call now.
            active->clear();
            auto sessions = userSession->callSessionManager();
            auto session = sessions ? sessions->findActiveCall() : nullptr;
            auto manager = session ? menus->callMenuManager() : nullptr;
            // Without an active call the submenu stays visible but disabled, and the function
            // leaves it empty.
            active->setEnabled(session != nullptr);
            if (!session || !manager) {
                return;
            }
            // A conference takes its own tree; both kinds are then refreshed and filled in the
            // same way.
            auto tree = session->isConference() ? manager->conferenceCallMenuForCallSession(session)
                                                : manager->callMenuForCallSession(session);
            VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
            VQX3CallMenuManager::fillMenuWithTree(active, tree);
        });
    }

private:
    const SessionPtr m_session;
    const MenusPtr m_menus;
};

} // namespace

namespace {

// What the call engine asks of the windows: the conference window of an alert, the
// passcode and one-time PIN windows over the main window.
class MainWindowCallWindows final : public VQX3CallWindowServices::MainWindows {
public:
    explicit MainWindowCallWindows(SessionPtr session) : m_session(std::move(session)) {}
    bool isPasscodePopoverVisible() const override {
        auto windows = m_session->windowManager();
        // No window manager means that no popover can be showing, so the answer is false.
        return windows && windows->conferencePrompts().isPasscodePopoverVisible();
    }
    // A conference that asks for a passcode asks over the main window, once at a time.
    void showPasscodeWindowForCallSession(const std::shared_ptr<VQX3CallSession>& session) override {
        if (auto windows = m_session->windowManager()) {
            windows->conferencePrompts().showPasscodeWindowForCallSession(session);
        }
    }
    // Alerts about a conference go over its window, made when the call has none yet;
    // without a window the alert handler picks the next host.
    QString conferenceWindowIdentifierForCallId(qint64 callId) override {
        auto windows = m_session->windowManager();
        return windows && windows->conferenceWindowControllerForCallId(callId) ? VQX3ConferenceWindowIdentifier
                                                                               : QString();
    }
    // A portal meeting that demands a one-time PIN asks over the main window.
    bool showOneTimePinWindow(std::function<void(const QString&, bool)> completion) override {
        if (auto windows = m_session->windowManager()) {
            windows->conferencePrompts().showOneTimePinWindowWithCompletionHandler(std::move(completion));
        } else if (completion) {
            // Without a window manager nobody can be asked, so the completion is called at once
            // with an empty PIN and true. The caller gets its answer on either path.
            completion(QString(), true);
        }
        // True on both paths, because the completion has been either handed on or already called.
        return true;
    }
    bool showOneTimePinConferenceDenial(std::function<void(qint64)> handler) override {
        if (auto windows = m_session->windowManager()) {
            // The handler moves to the prompt, which is given the task of reporting the button;
            // the branch below calls it directly when there is no window manager, so it is not
            // dropped.
            windows->conferencePrompts().showOneTimePinConferenceDenialWithButtonHandler(std::move(handler));
        } else if (handler) {
            handler(1);
        }
        return true;
    }
    bool isMediaCaptureActive() const override {
        auto windows = m_session->windowManager();
        return windows && windows->isMediaCaptureActive();
    }
    void stopRecording() override {
        if (auto windows = m_session->windowManager()) {
            windows->stopRecording();
        }
    }
    void closePasscodePopover() override {
        if (auto windows = m_session->windowManager()) {
            windows->conferencePrompts().closePasscodePopover();
        }
    }
    void activateApplication() override {
        if (auto windows = m_session->windowManager()) {
            // Brings only the main window forward, found by its identifier; without a window
            // manager nothing happens.
            windows->bringWindowWithIdentifierToFront(VQX3MainWindowIdentifier);
        }
    }

private:
    const SessionPtr m_session;
};

// The call's feature queries answer from the signed-in user's call features.
class CallStackFeatures final : public VQX3CallSessionHosts::CallFeatures {
public:
    explicit CallStackFeatures(SessionPtr session) : m_session(std::move(session)) {}
    bool isExtendActiveCallAllowed() const override {
        return askCallStackFeatures(*m_session, &VQX3CallFeatureManager::isExtendActiveCallAllowed);
    }
    bool isExtendActiveCallRequestPending() const override {
        return askCallStackFeatures(*m_session, &VQX3CallFeatureManager::isExtendActiveCallRequestPending);
    }
    bool isExclusionAllowed() const override {
        return askCallStackFeatures(*m_session, &VQX3CallFeatureManager::isExclusionAllowed);
    }
    bool isExclusionEnabled() const override {
        return askCallStackFeatures(*m_session, &VQX3CallFeatureManager::isExclusionEnabled);
    }
    bool isAutomaticCallbackAllowed() const override {
        return askCallStackFeatures(*m_session, &VQX3CallFeatureManager::isAutomaticCallbackAllowed);
    }

    // Lists each feature as a pair of its type and its status, both as plain integers, in the
    // order the service gives them. The list is empty when the connection, the feature manager or
    // the service is missing.
    QList<std::pair<int, int>> availableFeatures() const override {
        QList<std::pair<int, int>> features;
        auto manager = callStackFeatures(*m_session);
        auto service = manager ? manager->callFeatureService() : nullptr;
        if (service) {
            for (const auto& feature : service->availableFeatures()) {
                features.append({feature->featureType(), int(feature->status())});
            }
        }
        return features;
    }

private:
    const SessionPtr m_session;
};

// The remote party's name comes from the contacts.
class CallContacts final : public VQX3CallSessionHosts::Contacts {
public:
    explicit CallContacts(SessionPtr session) : m_session(std::move(session)) {}
    // Reports one of three outcomes: a filled result for a contact that was found, an empty result
    // when there is none, and no result at all when the lookup failed or the contacts manager has
    // gone.
    void resolveContact(const QString& address, VQX3CallSession::ContactResolution completion) override {
        auto contacts = m_session->contactsManager();
        if (!contacts || address.trimmed().isEmpty()) {
            // A blank address or missing contacts count as "nobody found", not as a failure. The
            // completion then runs before this method returns, so callers must be ready for that.
            completion(VQX3CallSession::ResolvedContact{}, std::nullopt);
            return;
        }
        // Held weakly, so a pending lookup does not keep the contacts manager alive.
        std::weak_ptr<VQX3ContactsManager> weak = contacts;
        contacts->resolveContact(
            address, 0, [weak, completion](const VQX3ContactPtr& contact, const std::optional<Error>& error) {
                // The manager is needed again here because the names depend on its display order,
                // which is read when the answer arrives and not when the lookup began.
                auto manager = weak.lock();
                if (error || !manager) {
                    completion(std::nullopt, error);
                    return;
                }
                VQX3CallSession::ResolvedContact resolved;
                // A lookup may succeed without a contact; the result then goes out with its fields
                // untouched.
                if (contact) {
                    resolved.displayName = contact->contactDisplayForCase(1, manager->contactDisplayOrder());
                    resolved.ownerDisplayName = contact->contactDisplayForCase(0, manager->contactDisplayOrder());
                    resolved.contact = contact;
                }
                completion(resolved, std::nullopt);
            });
    }

private:
    // Shared ownership: the session lives at least as long as this adapter.
    const SessionPtr m_session;
};

} // namespace

// Call it with both sessions set, before the main window creates its bars, since the factories are
// only stored here and run when a bar is wanted.
void VQX3CallUIInstall::install(const std::shared_ptr<VQX3MainWindowSession>& session,
                                const std::shared_ptr<VQX3CallMenusSession>& menus) {
    Q_ASSERT(session && menus);
    // The main window's dial bar over the call sessions and the contacts.
    VQX3MainWindowHosts::bars().dialBar = [session](QWidget* parent) -> QWidget* {
        // The managers are fetched when the bar is created, not at install. The bar takes them as
        // weak pointers, so it does not keep them alive, and it goes on using the ones of that
        // moment.
        return new VQX3DialBarViewController(session->callSessionManager(), session->contactsManager(),
                                             session->windowManager(), session->client(), parent);
    };
    VQX3MainWindowHosts::bars().callStack = [session, menus](QWidget* parent) {
        // Unlike the dial bar, the call stack receives the sessions themselves and shares their
        // ownership.
        return new VQX3CallStackViewController(session, menus, parent);
    };
    VQX3CallStateAnnouncer::install(session);
    // Answers a test installed first stay.
    if (!VQX3CallWindowServices::hasMainWindows()) {
        VQX3CallWindowServices::install(std::make_shared<MainWindowCallWindows>(session));
    }
    // This and the registrations after it have no such check and run at every install.
    VQX3CallSessionHosts::install(std::make_shared<CallStackFeatures>(session));
    VQX3CallSessionHosts::install(std::make_shared<CallContacts>(session));
    VQX3MainWindowHosts::install(std::make_shared<MainWindowCallMenus>(session, menus));
}
