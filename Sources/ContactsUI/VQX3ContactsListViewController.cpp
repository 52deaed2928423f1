/*
 * Builds the tab that lists contacts, either the favourites or the full list with its groups, and
 * carries out what is asked of a group row. The constructor pairs a table with a data provider,
 * then, for the full list, connects the table's and the group hover row's signals to the provider
 * or to this class. Group requests arrive as a model index, from which the group is read again on
 * each request. Calls pass to the member chooser, conversations to the session's messaging
 * manager, and renaming, adding and removing go through a menu built on first use and refilled at
 * each opening. Questions to the user are answered later through callbacks, which therefore hold
 * weak references or copies.
 */
#include "VQX3ContactsListViewController.h"

#include "VQX3ContactListRowDelegate.h"
#include "VQX3ContactListTableView.h"
#include "VQX3ContactsListRowView.h"
#include "VQX3ContactsTableViewDataProvider.h"
#include "VQX3FavoritesContactsTableViewDataProvider.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Messaging/VQX3MessagingLimits.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3Tap2CallMainController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/KXU/VQX3Log.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {

// Reads the group from the model's GroupRole. An invalid index, or a row that carries no group,
// gives an empty QVariant and so a null pointer, which is why the callers test the result before
// using it.
std::shared_ptr<ContactGroup> groupAt(const QModelIndex& index) {
    return index.data(VQX3ContactsTableViewBaseDataProvider::GroupRole).value<std::shared_ptr<ContactGroup>>();
}

} // namespace

// Sets up the table first and the provider second, because the provider takes over the session and
// manager pointers. The group wiring, the member chooser and the deletion observer are made for
// the full list alone, so m_tap2Call stays unset for favourites.
VQX3ContactsListViewController::VQX3ContactsListViewController(bool favorites,
                                                               std::shared_ptr<VQX3MainWindowSession> session,
                                                               std::shared_ptr<VQX3ContactsManager> manager,
                                                               QWidget* parent)
    : QWidget(parent), m_favorites(favorites) {
    setObjectName(favorites ? VQX3AutomationFavoritesContactsListViewControllerIdentifier
                            : VQX3AutomationContactsListViewControllerIdentifier);
    // A child widget does not paint its palette's Window colour by itself; without this the colour
    // set below would not show.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    setPalette(background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The session is read here for its feature managers, so this has to come before the std::move
    // calls below. The first argument is 1 for favourites and 0 for the full list.
    m_table = new VQX3ContactListTableView(favorites ? 1 : 0, session->sharedAudioFeatureManager(),
                                           session->sharedVideoFeatureManager(), this);
    layout->addWidget(m_table);
    // A second reference to the session, taken before it is moved into the provider.
    // VQX3Tap2CallMainController::create() needs it further down, when the parameter itself has
    // been emptied.
    const std::shared_ptr<VQX3CallsSession> calls = session;
    if (favorites) {
        m_provider = new VQX3FavoritesContactsTableViewDataProvider(std::move(session), std::move(manager), this);
    } else {
        m_provider = new VQX3ContactsTableViewDataProvider(std::move(session), std::move(manager), this);
    }
    m_table->setProvider(m_provider);
    if (auto* contacts = qobject_cast<VQX3ContactsTableViewDataProvider*>(m_provider)) {
        connect(m_table, &VQX3ContactListTableView::sectionHeaderActivated, contacts,
                &VQX3ContactsTableViewDataProvider::expandSection);
        connect(m_table, &VQX3ContactListTableView::groupRowActivated, contacts,
                &VQX3ContactsTableViewDataProvider::expandGroupAtRow);
        // The table and the group row's own more button end in the same slot, so both follow the
        // same open and close logic in showGroupMenu().
        connect(m_table, &VQX3ContactListTableView::groupMenuRequested, this,
                &VQX3ContactsListViewController::showGroupMenu);
        // The choice of members of a group call.
        m_tap2Call = VQX3Tap2CallMainController::create(calls);
        // The chooser has been created by this point; the group call handler connected here uses
        // m_tap2Call directly.
        wireGroupRows();
        // A contact removed while the choice of a group's members is open leaves the choice.
        m_contactDeleted = NotificationCenter::defaultCenter().addObserver(
            VQX3ContactDeletedNotification, [this](const Notification& notification) {
                // A notification whose object is not a contact yields a null pointer here and is
                // ignored.
                const auto contact = notification.object.value<VQX3ContactPtr>();
                if (contact && m_tap2Call && m_tap2Call->isOpen()) {
                    m_tap2Call->removeContactFromList(contact);
                }
            });
    }
}

VQX3ContactsListViewController::~VQX3ContactsListViewController() {
    // The delegate is detached before the menu is closed. Otherwise closing could report back
    // through GroupMenuCloser and run setGroupMenuRow() on a tab that is already being destroyed.
    // The flow controller is null if the menu was never opened.
    if (m_groupMenuFlowController) {
        m_groupMenuFlowController->setDelegate({});
        if (m_groupMenuFlowController->menuOpen()) {
            m_groupMenuFlowController->closeMenu();
        }
    }
    if (m_groupMenuWindow) {
        m_groupMenuWindow->release();
    }
}

// Connects the hover view that the table keeps for kind 1, the group rows. One view is reused for
// many rows, so each signal passes the index it concerns and the handlers take the group from
// that, not from the view. If the table has no such view, nothing is connected.
void VQX3ContactsListViewController::wireGroupRows() {
    auto* view = qobject_cast<VQX3ContactGroupListRowView*>(m_table->hoverViewOfKind(1));
    if (!view) {
        return;
    }
    // The chevron opens or closes the group also right after a drag of the group.
    connect(view, &VQX3ContactGroupListRowView::groupExpandRequested, this, [this](const QModelIndex& index) {
        auto* contacts = qobject_cast<VQX3ContactsTableViewDataProvider*>(m_provider);
        if (!contacts || !index.isValid()) {
            return;
        }
        // The dragging state is put back to Contacts before the group is expanded; done
        // afterwards, it would come too late for the expansion requested just below.
        if (auto manager = contacts->contactsManager()) {
            manager->setDraggingState(VQX3ContactsDraggingState::Contacts);
        }
        contacts->expandGroupAtRow(index.row());
    });
    // A group call offers the choice of members first: one member's numbers, or the
    // members to call together.
    connect(view, &VQX3ContactGroupListRowView::groupCallRequested, this,
            [this, view](const QModelIndex& index, bool video) {
                VQX3Log::debug("[%@] Called method: %@", VQX3ContactsTableViewDataProvider::ClassName,
                               video ? QStringLiteral("contactGroupListRowViewDidRequestVideoCallStart")
                                     : QStringLiteral("contactGroupListRowViewDidRequestAudioCallStart"));
                const auto group = groupAt(index);
                if (!group) {
                    return;
                }
                // The chooser is anchored to the whole row, given as the view's own rectangle in
                // the view's coordinates.
                m_tap2Call->showVideoCallMenu(video, false, group, QRectF(view->rect()), view);
            });
    connect(view, &VQX3ContactGroupListRowView::groupConversationRequested, this,
            &VQX3ContactsListViewController::startGroupConversation);
    connect(view, &VQX3ContactGroupListRowView::groupMenuRequested, this,
            &VQX3ContactsListViewController::showGroupMenu);
}

// Starts a conversation with the members that have an address. If all of them do, it starts at
// once, subject to the participant limit. If some do not, their names are shown first and the
// start waits for the answer. A group without members does nothing.
void VQX3ContactsListViewController::startGroupConversation(const QModelIndex&, const QList<VQX3ContactPtr>& valid,
                                                            const QList<VQX3ContactPtr>& invalid) {
    VQX3Log::debug("[%@] Called method: %@", VQX3ContactsTableViewDataProvider::ClassName,
                   QStringLiteral("contactGroupListRowViewDidRequestConversationStart:withValidContacts:"
                                  "andInvalidContacts:"));
    if (valid.isEmpty() && invalid.isEmpty()) {
        return;
    }
    auto messaging = m_provider->session()->messagingManager();
    // Filled in the order of the valid contacts, so the address at a position belongs to the
    // contact at the same position in the list passed along with it.
    QStringList addresses;
    for (const auto& contact : valid) {
        addresses << contact->defaultMessagingAddress();
    }
    // With nobody left to message (every member lacks an address) the question is still
    // asked, and its OK starts nothing.
    const auto start = [messaging, addresses, valid] {
        if (messaging && !addresses.isEmpty()) {
            messaging->startMessagingForProviderType(0, addresses, valid, {}, false, {}, {}, true);
        }
    };
    if (invalid.isEmpty()) {
        if (!messaging) {
            return;
        }
        // The messaging server may take fewer participants than the group has.
        const auto limits = messaging->limitsForProviderType(0);
        // The limit itself is still allowed: with a maximum of 10, ten members go ahead and eleven
        // are refused with an alert. Absent limits, or limits that do not restrict the count, let
        // any number through.
        if (limits && limits->participantCountLimited() && unsigned(valid.size()) > limits->maxParticipantCount()) {
            VQX3Log::error("[%@] Can't start messaging conversation with '%lu' addresses, because it's not allowed for "
                           "'%lu' provider.. { Called from: %@ }",
                           VQX3ContactsTableViewDataProvider::ClassName, qulonglong(addresses.size()), qulonglong(0),
                           VQX3ContactsTableViewDataProvider::ClassName);
            m_provider->session()->alertHandler().showAlertWithTitle(
                VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                VQX3LocalizedString("VQX3ErrorFailed", "The operation failed."));
            return;
        }
        start();
        return;
    }
    // The members who cannot take part are named as the list names people; right clicks
    // wait while the question is open.
    auto contacts = m_provider->contactsManager();
    const unsigned order = contacts ? contacts->contactDisplayOrder() : 0;
    QStringList names;
    for (const auto& contact : invalid) {
        const QString name = contact->contactFirsLastNameInOrder(order);
        // A contact without a first or last name gives an empty string in the chosen order; the
        // display name then keeps its line in the list from being blank.
        names << (name.isEmpty() ? contact->displayName() : name);
    }
    // A guarded pointer, because the window may be destroyed while the question is still open; the
    // callback then sees null instead of a dangling address.
    const QPointer<QWidget> shownIn(window());
    VQX3NSWindowExtension::setIgnoresRightClick(shownIn, true);
    m_provider->session()->alertHandler().showStagingViewAlertWithTitle(
        VQX3LocalizedString("VQX3StagingAreaAlertInvalidMessagingAddressesTitle", "Invalid Messaging Address"),
        VQX3LocalizedString("VQX3StagingAreaAlertInvalidMessagingAddresses",
                            "The following selected contacts do not have a valid messaging address:"),
        VQX3LocalizedString("VQX3StagingAreaAlertProceedConversation",
                            "The conversation will proceed without these contacts."),
        names.join(QLatin1Char('\n')), [start, shownIn](qint64 button) {
            // Right clicks are restored before the answer is looked at, so they come back
            // whichever button was pressed. This must stay paired with the call that turned them
            // off.
            VQX3NSWindowExtension::setIgnoresRightClick(shownIn, false);
            // Button 0 is the go-ahead; with any other value the conversation is not started.
            if (button == 0) {
                start();
            }
        });
}

// The group menu's flow controller holds its delegate weakly: the row loses its
// highlight once the menu has closed.
class VQX3ContactsListViewController::GroupMenuCloser : public VQX3MenuFlowControlerDelegate {
public:
    explicit GroupMenuCloser(VQX3ContactsListViewController* tab) : m_tab(tab) {}
    // The value -1 matches no row, so the highlight disappears. The tab is held by a guarded
    // pointer and may already be gone.
    void menuDidClose() override {
        if (m_tab) {
            m_tab->setGroupMenuRow(-1);
        }
    }

private:
    QPointer<VQX3ContactsListViewController> m_tab;
};

// Records the row whose menu is open, or -1 for none, and passes it to the row delegate that draws
// it. The viewport update is needed because changing the delegate's value does not by itself
// repaint the rows.
void VQX3ContactsListViewController::setGroupMenuRow(int row) {
    m_groupMenuRow = row;
    if (auto* delegate = qobject_cast<VQX3ContactListRowDelegate*>(m_table->rowDelegate())) {
        delegate->setMenuRow(row);
    }
    m_table->viewport()->update();
}

// False until the menu has been opened for the first time, as the flow controller does not exist
// before then.
bool VQX3ContactsListViewController::isGroupMenuOpen() const {
    return m_groupMenuFlowController && m_groupMenuFlowController->menuOpen();
}

// Toggles the group menu. A request made while it is open just closes it, even if it comes from
// another group's row; a further request then opens it there. On opening, the shared entries are
// loaded with this group's state and handlers before the window is shown.
void VQX3ContactsListViewController::showGroupMenu(const QModelIndex& index, QWidget* anchor) {
    // The more button opens and closes the menu.
    if (isGroupMenuOpen()) {
        m_groupMenuFlowController->closeMenu();
        return;
    }
    const auto group = groupAt(index);
    if (!group) {
        return;
    }
    // The entries outlive a single opening, so a strong pointer in their handlers would keep a
    // removed group alive until the menu was next opened. The handlers lock the weak pointer when
    // clicked and do nothing if the group has gone.
    const std::weak_ptr<ContactGroup> weakGroup = group;
    const QPointer<VQX3ContactsListViewController> guard(this);
    // The three entries are made once and take the group's state at every opening.
    if (!m_editGroupNameNode) {
        m_editGroupNameNode =
            VQX3MenuNode::make(VQX3LocalizedString("VQX3ContactGroup.EditName.Title", "Edit Group Name"));
        VQX3MenuNode::Values add;
        add.title = VQX3LocalizedString("VQX3ContactGroup.AddContact.Title", "Add Contact to Group");
        add.drawSeparator = true;
        m_addContactToGroupNode = VQX3MenuNode::make(std::move(add));
        m_removeGroupNode =
            VQX3MenuNode::make(VQX3LocalizedString("VQX3ContactGroup.Remove.RemoveGroup", "Remove Group"));
    }
    m_editGroupNameNode->setEnabled(group->renameEnabled());
    // The handler is replaced at each opening. Keeping the one from an earlier opening would
    // rename the group the menu was shown for then.
    m_editGroupNameNode->setOnClickHandler([guard, weakGroup](const std::shared_ptr<VQX3MenuNode>&) {
        if (auto chosen = weakGroup.lock(); guard && chosen) {
            VQX3Log::debug("[%@] Called method: %@", VQX3ContactsTableViewDataProvider::ClassName,
                           QStringLiteral("contactGroupListRowViewDidRequestEditGroupName:"));
            chosen->rename();
        }
    });
    m_addContactToGroupNode->setEnabled(group->canAddContact());
    // A full group says why no more contacts can join it.
    auto contacts = m_provider->contactsManager();
    const auto service = contacts ? contacts->contactService() : nullptr;
    const unsigned limit = service ? service->maxNumberOfContactsPerGroup() : 0;
    // A limit of 0 stands for no known maximum, which is also the result without a manager or
    // service. With a limit of 50, a group of 50 gets the explanation and a group of 49 does not.
    if (limit > 0 && unsigned(group->numberOfMembers()) >= limit) {
        const QString full =
            cocoaFormat(VQX3LocalizedString("VQX3AddContactToGroupMenuItem.tooltip.maxNumberOfContactsPerGroupReached",
                                            "You have already reached the maximum %lu contacts per group allowed."),
                        qulonglong(limit));
        m_addContactToGroupNode->setCustomTooltipMessageBlock([full] { return full; });
    } else {
        // The entry is reused, so the text left by a full group has to be cleared for one that
        // still has room.
        m_addContactToGroupNode->setCustomTooltipMessageBlock({});
    }
    m_addContactToGroupNode->setOnClickHandler([guard, weakGroup](const std::shared_ptr<VQX3MenuNode>&) {
        if (auto chosen = weakGroup.lock(); guard && chosen) {
            VQX3Log::debug("[%@] Called method: %@", VQX3ContactsTableViewDataProvider::ClassName,
                           QStringLiteral("contactGroupListRowViewDidRequestAddContactToGroup:"));
            NotificationCenter::defaultCenter().post(StartContactsGroupModeNotification, QVariant::fromValue(chosen));
        }
    });
    m_removeGroupNode->setEnabled(group->removeEnabled());
    m_removeGroupNode->setOnClickHandler([guard, weakGroup](const std::shared_ptr<VQX3MenuNode>&) {
        if (auto chosen = weakGroup.lock(); guard && chosen) {
            VQX3Log::debug("[%@] Called method: %@", VQX3ContactsTableViewDataProvider::ClassName,
                           QStringLiteral("contactGroupListRowViewDidRequestRemoveGroup:"));
            guard->askToRemoveGroup(chosen);
        }
    });
    auto root = VQX3MenuNode::make(QString());
    root->setChildren({m_editGroupNameNode, m_addContactToGroupNode, m_removeGroupNode});
    // The window, its flow controller and the closer are made once. Later openings swap in the new
    // root node, which holds the same three entries.
    if (!m_groupMenuWindow) {
        if (!m_groupMenuCloser) {
            // Kept in a member because the flow controller holds its delegate weakly; a local
            // pointer would be destroyed on leaving this block and the row would stay highlighted
            // after closing.
            m_groupMenuCloser = std::make_shared<GroupMenuCloser>(this);
        }
        m_groupMenuFlowController = VQX3MenuFlowController::make(m_groupMenuCloser);
        m_groupMenuWindow = new VQX3MenuWindow(m_groupMenuFlowController, root);
        m_groupMenuWindow->setObjectName(VQX3AutomationContactGroupMenuIdentifier);
        // Below the button only, the arrow in the middle.
        m_groupMenuWindow->setPreferredArrowPosition(0.5);
        m_groupMenuWindow->setEdgeMask(VQX3PopoverPlacement::Below);
    } else {
        m_groupMenuFlowController->updateMenuWithRootNode(root);
    }
    // The widget and the rectangle must be chosen together, since the rectangle is in that
    // widget's coordinates. Without an anchor the menu points at the row itself, whose
    // visualRect() is relative to the viewport.
    QWidget* shownBy = anchor ? anchor : m_table->viewport();
    const QRect bounds = anchor ? anchor->rect() : m_table->visualRect(index);
    m_groupMenuWindow->showRelativeToRect(QRectF(bounds), shownBy);
    // isGroupMenuOpen() reads this flag, so it is what makes the next request close the menu.
    m_groupMenuFlowController->setMenuOpen(true);
    setGroupMenuRow(index.row());
}

// Asks for confirmation, then deletes the group. The answer is the position in the button list: 0
// is Remove Group and 1 is Cancel, so reordering that list would also change what the check in the
// callback means.
void VQX3ContactsListViewController::askToRemoveGroup(const std::shared_ptr<ContactGroup>& group) {
    const std::weak_ptr<ContactGroup> weakGroup = group;
    auto& alerts = m_provider->session()->alertHandler();
    alerts.showAlertWithTitle(
        cocoaFormat(VQX3LocalizedString("VQX3ContactGroup.Remove.Title", "Remove %@?"), group->name()),
        VQX3LocalizedString("VQX3ContactGroup.Remove.Message",
                            "This will not remove\nthe contact from\nyour Lorimel Contacts"),
        QStringList{VQX3LocalizedString("VQX3ContactGroup.Remove.RemoveGroup", "Remove Group").toUpper(),
                    VQX3LocalizedString("VQX3Common.cancel", "Cancel").toUpper()},
        VQX3MainWindowIdentifier, QString(), [weakGroup, alerts = &alerts](qint64 button) {
            // The group may have disappeared while the question was open; then there is nothing
            // left to delete and the answer is dropped.
            auto chosen = weakGroup.lock();
            if (button != 0 || !chosen) {
                return;
            }
            chosen->deleteGroup([alerts](const std::optional<Error>& error) {
                // An empty optional means the deletion succeeded, and nothing is shown; a failure
                // is reported in a second alert with a single Dismiss button.
                if (error) {
                    alerts->showAlertWithMessage(
                        VQX3LocalizedString("VQX3ContactGroup.Remove.ErrorMessage",
                                            "The Contact Group could not be deleted at this time."),
                        VQX3AlertImageType::Error,
                        QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
                        VQX3MainWindowIdentifier, [](qint64) {});
                }
            });
        });
}
