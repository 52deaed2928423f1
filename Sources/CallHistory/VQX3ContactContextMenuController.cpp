#include "VQX3ContactContextMenuController.h"

#include "VQX3CallLogEndpointsViewController.h"
#include "VQX3CallLogMessaging.h"

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QVBoxLayout>

VQX3ContactContextMenuController::VQX3ContactContextMenuController(
    std::shared_ptr<VQX3Contact> contact, VQX3CallLogItemPtr item, int menuType,
    std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> callDelegate)
    : m_contact(std::move(contact)), m_item(std::move(item)), m_menuType(menuType),
      m_callDelegate(std::move(callDelegate)) {
    setObjectName(VQX3AutomationContactContextMenuControllerIdentifier);
    m_entries = entriesForContact(m_contact, m_item, m_menuType);
    QStringList titles;
    for (const auto& entry : m_entries) {
        titles.append(entry.title);
    }
    m_menu.build({VQX3AutomationContactContextMenuWindowIdentifier, VQX3AutomationContactContextMenuViewIdentifier,
                  VQX3AutomationContactContextMenuItemIdentifier, 200},
                 titles, [this](qsizetype index) { choose(index); });
}

VQX3ContactContextMenuController::~VQX3ContactContextMenuController() = default;

VQX3Popover* VQX3ContactContextMenuController::menuWindow() const { return m_menu.window(); }

QList<VQX3ContactContextMenuController::Entry>
VQX3ContactContextMenuController::entriesForContact(const std::shared_ptr<VQX3Contact>& contact,
                                                    const VQX3CallLogItemPtr& item, int menuType) {
    QList<Entry> entries;
    const auto numbers = VQX3CallLogEndpointsViewController::callEndpointsForContact(contact, item);
    const auto addNumbers = [&](Action action, const QString& format) {
        for (const auto& endpoint : numbers) {
            entries.append({action, cocoaFormat(format, endpoint.typeName(), endpoint.address()), endpoint.address()});
        }
    };
    switch (menuType) {
    case AudioNumbers:
        addNumbers(Action::AudioCall, VQX3LocalizedString("VQX3ContactContextMenu.callNumber", "%@: %@"));
        break;
    case VideoNumbers:
        addNumbers(Action::VideoCall, VQX3LocalizedString("VQX3ContactContextMenu.videoNumber", "%@: %@"));
        break;
    default:
        addNumbers(Action::AudioCall, VQX3LocalizedString("VQX3ContactContextMenu.callFull", "Call %@: %@"));
        addNumbers(Action::VideoCall, VQX3LocalizedString("VQX3ContactContextMenu.videoFull", "Video call %@: %@"));
        if (contact) {
            for (const QString& address : VQX3CallLogMessaging::messagingAddressesForContact(contact)) {
                entries.append(
                    {Action::Message,
                     cocoaFormat(VQX3LocalizedString("VQX3ContactContextMenu.message", "Message %@"), address),
                     address});
            }
        }
        if (auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>(); contacts && contact) {
            if (contacts->isFavoriteFlagAvailableForContact(contact) &&
                contacts->isFavoriteFlagEditableForContact(contact)) {
                entries.append(
                    {Action::Favorite,
                     contact->isFavorite()
                         ? VQX3LocalizedString("VQX3ContactContextMenu.removeFavorite", "Remove from Favorites")
                         : VQX3LocalizedString("VQX3ContactContextMenu.addFavorite", "Add to Favorites"),
                     {}});
            }
            if (contacts->contactGroupCapabilityAllowed()) {
                for (const auto& group : contacts->contactGroupManager().contactGroups()) {
                    if (group && group->canAddContact() && !group->containsContact(contact)) {
                        entries.append(
                            {Action::AddToGroup,
                             cocoaFormat(VQX3LocalizedString("VQX3ContactContextMenu.addToGroup", "Add to group %@"),
                                         group->name()),
                             {},
                             group});
                    }
                }
            }
        }
        if (item) {
            entries.append(
                {Action::Details, VQX3LocalizedString("VQX3ContactContextMenu.details", "Show details"), {}});
            entries.append({Action::RemoveFromHistory,
                            VQX3LocalizedString("VQX3RemoveFromCallHistory", "Remove from call history"),
                            {}});
        }
        break;
    }
    return entries;
}

void VQX3ContactContextMenuController::showRelativeToRect(const QRect& rect, QWidget* view) {
    m_menu.showRelativeToRect(rect, view);
}

void VQX3ContactContextMenuController::closeMenu() { m_menu.close(); }

void VQX3ContactContextMenuController::choose(qsizetype index) {
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    const Entry entry = m_entries.at(index);
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("menuItemClicked:"));
    // The menu closes first; the choice may replace it.
    closeMenu();
    // The star and the groups are the contacts manager's business.
    if (entry.action == Action::Favorite || entry.action == Action::AddToGroup) {
        auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
        if (!contacts || !m_contact) {
            return;
        }
        if (entry.action == Action::Favorite) {
            contacts->setFavoriteFlag(!m_contact->isFavorite(), m_contact, std::nullopt, {});
        } else if (entry.group) {
            contacts->addContactToGroup(m_contact, entry.group);
        }
        return;
    }
    auto delegate = m_callDelegate.lock();
    if (!delegate) {
        return;
    }
    switch (entry.action) {
    case Action::AudioCall:
        delegate->contextMenuDidRequestAudioCallWithAddress(entry.address, m_item);
        break;
    case Action::VideoCall:
        delegate->contextMenuDidRequestVideoCallWithAddress(entry.address, m_item);
        break;
    case Action::Message:
        delegate->contextMenuDidRequestMessageWithAddress(entry.address, m_contact);
        break;
    case Action::Favorite:
    case Action::AddToGroup:
        break;
    case Action::Details:
        delegate->contextMenuDidRequestDetailsForCallLog(m_item);
        break;
    case Action::RemoveFromHistory:
        delegate->contextMenuDidRequestRemoveCallLog(m_item);
        break;
    }
}
