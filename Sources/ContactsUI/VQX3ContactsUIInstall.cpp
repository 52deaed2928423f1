#include "VQX3ContactsUIInstall.h"

#include <QLineEdit>
#include <algorithm>
#include <QPointer>

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/CallHistory/VQX3CallLogMessaging.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/ContactsUI/VQX3ContactContextAudioOrVideoMenuItemView.h"
#include "Sources/CallHistory/VQX3CallLogItem.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/ContactsUI/VQX3ContactContextMenuItemView.h"
#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/ContactsUI/VQX3FavoritesContactsListViewController.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchViewController.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "Sources/Messaging/VQX3LastConversationController.h"
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3StagingAreaViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

namespace {

using SessionPtr = std::shared_ptr<VQX3CallHistorySession>;

// The session's messaging manager at each ask, for the last-conversation controllers
// (which do not keep the session).
VQX3LastConversationController::MessagingManagerSource messagingManagerOf(const SessionPtr& session) {
    return [weak = std::weak_ptr(session)]() -> std::shared_ptr<VQX3QIBMessagingManager> {
        const auto session = weak.lock();
        return session ? session->messagingManager() : nullptr;
    };
}

// The session's main window of the moment, in its full form; the lists' delegate and the
// search's host answer from it.
std::shared_ptr<VQX3FullModeMainWindowController> fullMainWindowOf(VQX3CallHistorySession& session) {
    auto windows = session.windowManager();
    return std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(windows ? windows->mainWindowController()
                                                                               : nullptr);
}

// The main window's controller of the moment answers the lists.
class ContactsUIListDelegate : public VQX3ContactsTableViewDataProviderDelegate {
public:
    explicit ContactsUIListDelegate(SessionPtr session) : m_session(std::move(session)) {}
    void contactsTableViewDataProviderDidRequestDetailsForContact(VQX3ContactsTableViewBaseDataProvider& provider,
                                                                  const VQX3ContactPtr& contact) override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->contactsTableViewDataProviderDidRequestDetailsForContact(&provider, contact);
        }
    }
    void
    contactsTableViewDataProviderDidRequestDetailsForSavableContact(VQX3ContactsTableViewBaseDataProvider& provider,
                                                                    const VQX3ContactPtr& contact) override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->contactsTableViewDataProviderDidRequestDetailsForSavableContact(&provider, contact);
        }
    }
    void contactsTableViewDataProviderDidRequestReloadOfContactDetails(
        VQX3ContactsTableViewBaseDataProvider& provider) override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->contactsTableViewDataProviderDidRequestReloadOfContactDetails(&provider);
        }
    }
    void contactsTableViewDataProviderDidRequestCloseOfContactDetails(
        VQX3ContactsTableViewBaseDataProvider& provider) override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->contactsTableViewDataProviderDidRequestCloseOfContactDetails(&provider);
        }
    }
    void contactsTableViewDataProviderDidRequestChatWindowForContact(VQX3ContactsTableViewBaseDataProvider& provider,
                                                                     const VQX3ContactPtr& contact) override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->contactsTableViewDataProviderDidRequestChatWindowForContact(&provider, contact);
        }
    }
    void
    contactsTableViewDataProviderDidRequestChatWindowForConversation(VQX3ContactsTableViewBaseDataProvider& provider,
                                                                     const QString& conversationId) override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->contactsTableViewDataProviderDidRequestChatWindowForConversation(&provider, conversationId);
        }
    }
    void contactsTableViewDataProviderDidRequestReloadOfContactsList(
        VQX3ContactsTableViewBaseDataProvider& provider) override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->contactsTableViewDataProviderDidRequestReloadOfContactsList(&provider);
        }
    }
    // While the staging area is open, Return adds the chosen people to it.
    bool contactsTableViewDataProviderDidChooseContacts(VQX3ContactsTableViewBaseDataProvider&,
                                                        const QList<VQX3ContactPtr>& contacts) override {
        auto main = fullMainWindowOf(*m_session);
        auto* staging = main && main->stagingArea().isConferenceStagingAreaVisible()
                            ? main->stagingArea().stagingAreaViewController()
                            : nullptr;
        if (!staging) {
            return false;
        }
        staging->addParticipantsToStagingArea(contacts);
        return true;
    }

private:
    const SessionPtr m_session;
};

// The main window of the moment hears of the unified search.
class ContactsUISearchHost : public VQX3UnifiedSearchViewControllerDelegate {
public:
    explicit ContactsUISearchHost(SessionPtr session) : m_session(std::move(session)) {}
    void didStartSearch() override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->didStartSearch();
        }
    }
    void didStartEnhancedSearch() override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->didStartEnhancedSearch();
        }
    }
    void didDismissEnhancedSearch() override {
        if (auto main = fullMainWindowOf(*m_session)) {
            main->didDismissEnhancedSearch();
        }
    }

private:
    const SessionPtr m_session;
};

// The user strip's message-search switch turns the dial bar's field into a message
// search.
class FieldMessageSearch final : public VQX3MainWindowHosts::MessageSearch {
public:
    FieldMessageSearch(VQX3UnifiedSearchViewController* search, QWidget* dialBar) : m_search(search), m_bar(dialBar) {}
    void searchMessages(bool on) override {
        if (!m_search) {
            return;
        }
        m_search->setQibMessagesSearchActive(on);
        if (on && m_search->searchTextField()) {
            m_search->searchTextField()->setFocus(Qt::OtherFocusReason);
        } else if (!on) {
            m_search->cancelSearch();
        }
        // The bar widens its field and hides its keypad button while messages are searched.
        if (m_bar) {
            QMetaObject::invokeMethod(m_bar, on ? "searchBarForMessages" : "endMessagesSearch");
        }
    }

private:
    QPointer<VQX3UnifiedSearchViewController> m_search;
    QPointer<QWidget> m_bar;
};

// The message search of the field: the session's messaging manager's.
class MessagingManagerSearch final : public VQX3UnifiedSearchViewController::MessageSearch {
public:
    explicit MessagingManagerSearch(SessionPtr session) : m_session(std::move(session)) {}
    void searchPhrase(const QString& phrase) override {
        if (auto messaging = m_session->messagingManager()) {
            messaging->searchPhrase(phrase);
        }
    }
    void clearSearchResultAndData() override {
        if (auto messaging = m_session->messagingManager()) {
            messaging->clearSearchResultAndData();
        }
    }
    void cancelSearch() override {
        if (auto messaging = m_session->messagingManager()) {
            messaging->cancelSearch();
        }
    }

private:
    const SessionPtr m_session;
};

// The dial bar's field becomes the unified search over contacts and messages.
void attachUnifiedSearch(const SessionPtr& session, const std::shared_ptr<ContactsUISearchHost>& host,
                         QWidget* dialBar) {
    auto* field = dialBar ? dialBar->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier) : nullptr;
    if (!field || dialBar->findChild<VQX3UnifiedSearchViewController*>()) {
        return; // none, or already searching
    }
    auto* search = new VQX3UnifiedSearchViewController(
        field, {}, std::make_shared<VQX3UnifiedSearchViewController::Actions>(session), host, dialBar);
    if (auto* bar = qobject_cast<VQX3DialBarViewController*>(dialBar)) {
        QObject::connect(bar, &VQX3DialBarViewController::searchBarAnimationFinished, search,
                         &VQX3UnifiedSearchViewController::updateSarchFieldsToolTip);
        // The bar's own cancel (a tab chosen, a message search left) ends this search too:
        // no search still waiting for the typing to stop, no cancel button left showing.
        QObject::connect(bar, &VQX3DialBarViewController::searchCancelled, search,
                         &VQX3UnifiedSearchViewController::cancelSearch);
    }
    // The user strip's message-search switch turns this field into a message search.
    VQX3MainWindowHosts::install(std::make_shared<FieldMessageSearch>(search, dialBar));
    search->setMessageSearch(std::make_shared<MessagingManagerSearch>(session));
}

// The details pane's last call (the call history's), last message and messaging rows
// (the messaging layer's).
class ContactDetailsServices final : public VQX3ContactDetailsViewController::Services {
    // The pane is the controller's delegate: it shows the conversation's last message
    // while more than the user takes part in it.
    struct Pane final : VQX3LastConversationControllerDelegate {
        std::function<void(const QString&)> didUpdate;
        void lastConversationDidUpdate(const std::shared_ptr<VQX3MessagingConversation>& conversation) override {
            const bool shown = conversation && conversation->hasMoreThanOneActiveParticipant();
            if (didUpdate) {
                didUpdate(shown ? conversation->lastMessageString() : QString());
            }
        }
    };
    // What the pane keeps: the controller and its delegate.
    struct Kept {
        std::shared_ptr<Pane> pane;
        std::shared_ptr<VQX3LastConversationController> controller;
    };

public:
    explicit ContactDetailsServices(SessionPtr session) : m_session(std::move(session)) {}
    void latestCall(const VQX3ContactPtr& contact,
                    std::function<void(const QString& dateText, const QString& imageName)> completion) override {
        auto history = m_session->callLogsManager();
        if (!history) {
            return;
        }
        history->latestCallLogItemForContact(contact, [completion](const VQX3CallLogItemPtr& item) {
            if (item && item->startDate().isValid()) {
                completion(VQX3NSDate::formattedDateTimeString(item->startDate()),
                           VQX3CallLogItem::imageForCallLogItemType(item->actionType()));
            } else {
                completion(QString(), QString());
            }
        });
    }
    std::shared_ptr<void> lastConversationController(const VQX3ContactPtr& contact,
                                                     std::function<void(const QString& text)> didUpdate) override {
        auto kept = std::make_shared<Kept>();
        kept->pane = std::make_shared<Pane>();
        kept->pane->didUpdate = std::move(didUpdate);
        kept->controller = std::make_shared<VQX3LastConversationController>(contact, messagingManagerOf(m_session));
        kept->controller->setDelegate(kept->pane);
        kept->controller->updateLastConversation();
        return kept;
    }
    void setMessagingAddress(const std::shared_ptr<void>& lastConversationController, const QString& address,
                             unsigned providerType) override {
        if (const auto kept = std::static_pointer_cast<Kept>(lastConversationController); kept && kept->controller) {
            kept->controller->setMessagingAddress(address);
            kept->controller->setProviderType(providerType);
        }
    }
    void startMessaging(const QString& address, unsigned providerType) override {
        if (auto messaging = m_session->messagingManager()) {
            messaging->startMessagingForProviderType(providerType, QStringList{address}, {});
        }
    }

private:
    const SessionPtr m_session;
};

// The history offers messaging (which sits beside it) through the signed-in user's
// messaging manager; only the manager's own operations are used.
class CallHistoryMessaging final : public VQX3CallLogMessaging::Hooks {
public:
    explicit CallHistoryMessaging(SessionPtr session) : m_session(std::move(session)) {}
    bool isAnyMessagingProviderEnabled() const override {
        return VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled();
    }
    bool isMessagingAvailable() const override {
        auto manager = m_session->messagingManager();
        return manager && manager->isMessagingAvailable();
    }
    void getAllConversationForContact(const std::shared_ptr<VQX3Contact>& contact,
                                      VQX3CallLogMessaging::ConversationsHandler handler) const override {
        auto manager = m_session->messagingManager();
        QList<VQX3CallLogConversation> found;
        std::optional<Error> error;
        if (!manager || !contact) {
            error = KXMakeError(KXErrorNotAllowed);
        } else {
            const QStringList addresses = contact->allMessagingAddresses();
            for (const auto& conversation : manager->conversationsWithoutDrafts()) {
                const QStringList remote = conversation->remoteParticipantAddresses();
                const bool withContact = std::any_of(remote.cbegin(), remote.cend(), [&](const QString& address) {
                    return addresses.contains(address, Qt::CaseInsensitive);
                });
                if (withContact) {
                    found.append({conversation->conversationId(), conversation->latestEntryTimestamp(),
                                  conversation->conversationSubject()});
                }
            }
        }
        dispatchMain([handler, found, error] {
            if (handler) {
                handler(found, error);
            }
        });
    }
    void openConversationWindowForConversationId(const QString& conversationId) const override {
        auto manager = m_session->messagingManager();
        if (auto conversation = manager ? manager->conversationWithId(conversationId) : nullptr) {
            manager->openConversationWindowForConversation(conversation);
        }
    }
    void startMessagingForProviderType(unsigned providerType, const QString& address,
                                       const std::shared_ptr<VQX3Contact>& contact,
                                       bool preferCreateNew) const override {
        auto manager = m_session->messagingManager();
        if (!manager || address.isEmpty()) {
            return;
        }
        QList<std::shared_ptr<VQX3Contact>> contacts;
        if (contact) {
            contacts.append(contact);
        }
        manager->startMessagingForProviderType(providerType, {address}, contacts, {}, false, {}, {}, preferCreateNew);
    }
    void createConversationForProviderType(unsigned providerType, const QString& address,
                                           const std::shared_ptr<VQX3Contact>&) const override {
        auto manager = m_session->messagingManager();
        if (!manager || address.isEmpty()) {
            return;
        }
        manager->startMessaging(providerType, {address});
    }
    // The last conversation with the party, as the messaging layer finds it: a lookup of
    // its own for each press (its address is set once), never an earlier one re-aimed.
    std::shared_ptr<void> openLastConversation(const std::shared_ptr<VQX3Contact>& contact, const QString& address,
                                               unsigned providerType,
                                               const std::shared_ptr<void>& /*earlier*/) const override {
        auto controller = std::make_shared<VQX3LastConversationController>(contact, messagingManagerOf(m_session));
        controller->setMessagingAddress(address);
        controller->setProviderType(providerType);
        controller->openLastConversation();
        return controller;
    }

private:
    const SessionPtr m_session;
};

} // namespace

void VQX3ContactsUIInstall::install(const std::shared_ptr<VQX3CallHistorySession>& session) {
    Q_ASSERT(session);
    VQX3CallLogMessaging::install(std::make_shared<CallHistoryMessaging>(session));
    // The phone rows of a contact's full menu offer an audio and a video call.
    VQX3ContactContextAudioOrVideoMenuItemView::registerWithMenuItemViewFactory(session->sharedVideoFeatureManager());
    // Contact menus anywhere (lists, history, messaging) draw their number and
    // conversation rows with the contact menu's row.
    VQX3ContactContextMenuItemView::registerWithMenuItemViewFactory();
    // The dial bar made by the call controls gets the unified search; a dialled number
    // was searched for too, so the search over the field ends with the call.
    if (auto dialBar = VQX3MainWindowHosts::bars().dialBar) {
        // The search holds its host weakly: the bar's maker keeps it.
        const auto host = std::make_shared<ContactsUISearchHost>(session);
        VQX3MainWindowHosts::bars().dialBar = [dialBar, session, host](QWidget* parent) {
            QWidget* view = dialBar(parent);
            attachUnifiedSearch(session, host, view);
            if (auto* bar = qobject_cast<VQX3DialBarViewController*>(view)) {
                QObject::connect(bar, &VQX3DialBarViewController::numberDialled, bar, [bar] {
                    if (auto* search = bar->findChild<VQX3UnifiedSearchViewController*>()) {
                        search->cancelSearchAction();
                    }
                });
            }
            return view;
        };
    }
    // The details pane's last call and last message, and its messaging rows.
    VQX3ContactDetailsViewController::installServices(std::make_shared<ContactDetailsServices>(session));

    // The lists hold their delegate weakly: the tabs' makers keep it.
    const auto delegate = std::make_shared<ContactsUIListDelegate>(session);
    VQX3MainWindowHosts::tabScreens().contacts = [session, delegate](QWidget* parent) {
        auto* list = new VQX3ContactsListViewController(false, session, nullptr, parent);
        list->dataProvider()->setDelegate(delegate);
        return list;
    };
    VQX3MainWindowHosts::tabScreens().favorites = [session, delegate](QWidget* parent) {
        auto* list = new VQX3FavoritesContactsListViewController(session, nullptr, parent);
        list->dataProvider()->setDelegate(delegate);
        return list;
    };
}
