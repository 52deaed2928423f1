#include "VQX3ContactsListViewController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3ContactListTableView.h"
#include "VQX3ContactsListRowView.h"
#include "VQX3ContactsTableViewDataProvider.h"
#include "VQX3FavoritesContactsTableViewDataProvider.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/ContactsUI/VQX3ContactsUIComponents.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Messaging/VQX3MessagingLimits.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3Tap2CallMainController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/KXU/VQX3Log.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {

std::shared_ptr<VQX3ContactsTableViewDataProviderDelegate>& installedDelegate() {
    static SharedSlot<std::shared_ptr<VQX3ContactsTableViewDataProviderDelegate>> delegate;
    return *delegate;
}

std::shared_ptr<ContactGroup> groupAt(const QModelIndex& index) {
    return index.data(VQX3ContactsTableViewBaseDataProvider::GroupRole).value<std::shared_ptr<ContactGroup>>();
}

} // namespace

void VQX3ContactsListViewController::setDataProviderDelegate(
    std::shared_ptr<VQX3ContactsTableViewDataProviderDelegate> delegate) {
    installedDelegate() = std::move(delegate);
}

VQX3ContactsListViewController::VQX3ContactsListViewController(bool favorites,
                                                               std::shared_ptr<VQX3ContactsManager> manager,
                                                               QWidget* parent)
    : QWidget(parent), m_favorites(favorites) {
    setObjectName(favorites ? VQX3AutomationFavoritesContactsListViewControllerIdentifier
                            : VQX3AutomationContactsListViewControllerIdentifier);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    setPalette(background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new VQX3ContactListTableView(favorites ? 1 : 0, this);
    layout->addWidget(m_table);
    if (favorites) {
        m_provider = new VQX3FavoritesContactsTableViewDataProvider(std::move(manager), this);
    } else {
        m_provider = new VQX3ContactsTableViewDataProvider(std::move(manager), this);
    }
    m_provider->setDelegate(installedDelegate());
    m_table->setProvider(m_provider);
    if (auto* contacts = qobject_cast<VQX3ContactsTableViewDataProvider*>(m_provider)) {
        connect(m_table, &VQX3ContactListTableView::sectionHeaderActivated, contacts,
                &VQX3ContactsTableViewDataProvider::expandSection);
        connect(m_table, &VQX3ContactListTableView::groupRowActivated, contacts,
                &VQX3ContactsTableViewDataProvider::expandGroupAtRow);
        connect(m_table, &VQX3ContactListTableView::groupMenuRequested, this,
                &VQX3ContactsListViewController::showGroupMenu);
        wireGroupRows();
        // A contact removed while the choice of a group's members is open leaves the choice.
        m_contactDeleted = NotificationCenter::defaultCenter().addObserver(
            VQX3ContactDeletedNotification, [this](const Notification& notification) {
                const auto contact = notification.object.value<VQX3ContactPtr>();
                if (contact && m_tap2Call && m_tap2Call->isOpen()) {
                    m_tap2Call->removeContactFromList(contact);
                }
            });
    }
}

VQX3ContactsListViewController::~VQX3ContactsListViewController() = default;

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
        if (auto manager = contacts->contactsManager()) {
            manager->setDraggingState(VQX3ContactsDraggingState::Contacts);
        }
        contacts->expandGroupAtRow(index.row());
    });
    // A group call offers the choice of members first: one member's numbers, or the
    // members to call together.
    connect(view, &VQX3ContactGroupListRowView::groupCallRequested, this,
            [this, view](const QModelIndex& index, bool video) {
                VQX3Log::debug("[%@] Called method: %@", ClassName,
                               video ? QStringLiteral("contactGroupListRowViewDidRequestVideoCallStart")
                                     : QStringLiteral("contactGroupListRowViewDidRequestAudioCallStart"));
                const auto group = groupAt(index);
                if (!group) {
                    return;
                }
                if (!m_tap2Call) {
                    m_tap2Call = VQX3Tap2CallMainController::create();
                }
                m_tap2Call->showVideoCallMenu(video, false, group, QRectF(view->rect()), view);
            });
    connect(view, &VQX3ContactGroupListRowView::groupConversationRequested, this,
            &VQX3ContactsListViewController::startGroupConversation);
    connect(view, &VQX3ContactGroupListRowView::groupMenuRequested, this,
            &VQX3ContactsListViewController::showGroupMenu);
}

void VQX3ContactsListViewController::startGroupConversation(const QModelIndex&, const QList<VQX3ContactPtr>& valid,
                                                            const QList<VQX3ContactPtr>& invalid) {
    auto connection = VQX3ContactsUIComponents::component<VQX3ConnectionManager>();
    auto messaging = connection ? connection->messagingManager() : nullptr;
    if (!messaging || valid.isEmpty()) {
        return;
    }
    QStringList addresses;
    for (const auto& contact : valid) {
        addresses << contact->defaultMessagingAddress();
    }
    const auto start = [messaging, addresses, valid] {
        messaging->startMessagingForProviderType(0, addresses, valid, {}, false, {}, {}, true);
    };
    if (invalid.isEmpty()) {
        // The messaging server may take fewer participants than the group has.
        const auto limits = messaging->limitsForProviderType(0);
        if (limits && limits->participantCountLimited() && unsigned(valid.size()) > limits->maxParticipantCount()) {
            VQX3Log::error("[%@] Can't start messaging conversation with '%lu' addresses, because it's not allowed for "
                           "'%lu' provider.. { Called from: %@ }",
                           ClassName, qulonglong(addresses.size()), qulonglong(0), ClassName);
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                VQX3LocalizedString("VQX3ErrorFailed", "The operation failed."));
            return;
        }
        start();
        return;
    }
    // The members who cannot take part are named as the list names people; right clicks
    // wait while the question is open.
    auto contacts = VQX3ContactsUIComponents::component<VQX3ContactsManager>();
    const unsigned order = contacts ? contacts->contactDisplayOrder() : 0;
    QStringList names;
    for (const auto& contact : invalid) {
        const QString name = contact->contactFirstLastNameInOrder(order);
        names << (name.isEmpty() ? contact->displayName() : name);
    }
    const QPointer<QWidget> shownIn(window());
    VQX3NSWindowExtension::setIgnoresRightClick(shownIn, true);
    VQX3AlertHandler::sharedInstance().showStagingViewAlertWithTitle(
        VQX3LocalizedString("VQX3StagingAreaAlertInvalidMessagingAddressesTitle", "Invalid Messaging Address"),
        VQX3LocalizedString("VQX3StagingAreaAlertInvalidMessagingAddresses",
                            "The following selected contacts do not have a valid messaging address:"),
        VQX3LocalizedString("VQX3StagingAreaAlertProceedConversation",
                            "The conversation will proceed without these contacts."),
        names.join(QLatin1Char('\n')), [start, shownIn](qint64 button) {
            VQX3NSWindowExtension::setIgnoresRightClick(shownIn, false);
            if (button == 0) {
                start();
            }
        });
}

void VQX3ContactsListViewController::showGroupMenu(const QModelIndex& index, QWidget* anchor) {
    const auto group = groupAt(index);
    if (!group) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(VQX3AutomationContactGroupMenuIdentifier);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* rename = menu->addAction(VQX3LocalizedString("VQX3ContactGroup.EditName.Title", "Edit Group Name"));
    rename->setEnabled(group->renameEnabled());
    connect(rename, &QAction::triggered, this, [group] { group->rename(); });
    QAction* add = menu->addAction(VQX3LocalizedString("VQX3ContactGroup.AddContact.Title", "Add Contact to Group"));
    add->setEnabled(group->canAddContact());
    // A full group says why no more contacts can join it.
    auto contacts = VQX3ContactsUIComponents::component<VQX3ContactsManager>();
    const auto service = contacts ? contacts->contactService() : nullptr;
    if (const unsigned limit = service ? service->maxNumberOfContactsPerGroup() : 0;
        limit > 0 && unsigned(group->numberOfMembers()) >= limit) {
        add->setToolTip(
            cocoaFormat(VQX3LocalizedString("VQX3AddContactToGroupMenuItem.tooltip.maxNumberOfContactsPerGroupReached",
                                            "You have already reached the maximum %lu contacts per group allowed."),
                        qulonglong(limit)));
        menu->setToolTipsVisible(true);
    }
    connect(add, &QAction::triggered, this, [group] {
        NotificationCenter::defaultCenter().post(StartContactsGroupModeNotification, QVariant::fromValue(group));
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(VQX3LocalizedString("VQX3ContactGroup.Remove.RemoveGroup", "Remove Group"));
    remove->setEnabled(group->removeEnabled());
    connect(remove, &QAction::triggered, this, [group] {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            cocoaFormat(VQX3LocalizedString("VQX3ContactGroup.Remove.Title", "Remove %@?"), group->name()),
            VQX3LocalizedString("VQX3ContactGroup.Remove.Message",
                                "This will not remove\nthe contact from\nyour Lorimel Contacts"),
            QStringList{VQX3LocalizedString("VQX3ContactGroup.Remove.RemoveGroup", "Remove Group").toUpper(),
                        VQX3LocalizedString("VQX3Common.cancel", "Cancel").toUpper()},
            VQX3MainWindowIdentifier, QString(), [group](qint64 button) {
                if (button != 0) {
                    return;
                }
                group->deleteGroup([](const std::optional<Error>& error) {
                    if (error) {
                        VQX3AlertHandler::sharedInstance().showAlertWithMessage(
                            VQX3LocalizedString("VQX3ContactGroup.Remove.ErrorMessage",
                                                "The Contact Group could not be deleted at this time."),
                            VQX3AlertImageType::Error,
                            QStringList{
                                VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
                            VQX3MainWindowIdentifier, [](qint64) {});
                    }
                });
            });
    });
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}
