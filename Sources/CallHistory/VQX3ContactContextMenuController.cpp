#include "VQX3ContactContextMenuController.h"

#include "VQX3CallLogMessaging.h"

#include "VQX3CallLogsManager.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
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
    std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> callDelegate,
    const std::shared_ptr<ContactGroup>& group)
    : m_contact(std::move(contact)), m_item(std::move(item)), m_menuType(menuType),
      m_callDelegate(std::move(callDelegate)), m_group(group) {
    setObjectName(VQX3AutomationContactContextMenuControllerIdentifier);
    m_entries = entriesForContact(m_contact, m_item, m_menuType, group);
    QStringList titles;
    for (const auto& entry : m_entries) {
        titles.append(entry.title);
    }
    m_menu.build({VQX3AutomationContactContextMenuWindowIdentifier, VQX3AutomationContactContextMenuViewIdentifier,
                  VQX3AutomationContactContextMenuItemIdentifier, 200},
                 titles, [this](qsizetype index) { choose(index); });
    const auto& buttons = m_menu.buttons();
    for (qsizetype i = 0; i < m_entries.size() && i < buttons.size(); ++i) {
        buttons.at(i)->setEnabled(m_entries.at(i).enabled);
        if (!m_entries.at(i).toolTip.isEmpty()) {
            buttons.at(i)->setCustomToolTip(m_entries.at(i).toolTip);
        }
    }
}

bool VQX3ContactContextMenuController::phoneEntriesEnabled() {
    auto container = VQX3Container::defaultContainer();
    if (auto calls = container->component<VQX3CallSessionManager>(); calls && !calls->isCallingAllowed()) {
        return false;
    }
    // In desk-phone mode the desk phone places the call: only once it is connected.
    return !VQX3AudioFeatureManager::isSharedControlEstablishing();
}

VQX3ContactContextMenuController::~VQX3ContactContextMenuController() = default;

VQX3Popover* VQX3ContactContextMenuController::menuWindow() const { return m_menu.window(); }

namespace {

using ContextMenuEntry = VQX3ContactContextMenuController::Entry;
using ContextMenuAction = VQX3ContactContextMenuController::Action;

// One entry per messaging address of the contact.
void appendMessageEntries(QList<ContextMenuEntry>& entries, const std::shared_ptr<VQX3Contact>& contact) {
    if (!contact) {
        return;
    }
    for (const QString& address : VQX3CallLogMessaging::messagingAddressesForContact(contact)) {
        entries.append({ContextMenuAction::Message,
                        cocoaFormat(VQX3LocalizedString("VQX3ContactContextMenu.message", "Message %@"), address),
                        address});
    }
}

// The details of the call or else of the contact, the contact's removal, and the
// call's removal from the history.
void appendDetailsEntries(QList<ContextMenuEntry>& entries, const std::shared_ptr<VQX3Contact>& contact,
                          const VQX3CallLogItemPtr& item, const std::shared_ptr<VQX3ContactsManager>& contacts) {
    if (item) {
        entries.append(
            {ContextMenuAction::Details, VQX3LocalizedString("UVQX3CallLogOpenDetails", "Open Call Details"), {}});
    } else if (contact) {
        entries.append(
            {ContextMenuAction::Details, VQX3LocalizedString("VQX3ContactOpenDetails", "Open Contact Details"), {}});
        if (contacts && contacts->canRemoveContact(contact)) {
            entries.append({ContextMenuAction::RemoveContact,
                            VQX3LocalizedString("VQX3ContactRemoveContact", "Remove Contact"),
                            {}});
        }
    }
    if (item) {
        auto logs = VQX3Container::defaultContainer()->component<VQX3CallLogsManager>();
        entries.append({ContextMenuAction::RemoveFromHistory,
                        VQX3LocalizedString("VQX3CallLogRemoveFromHistory", "Remove From Call History"),
                        {},
                        nullptr,
                        !logs || logs->removeCallLogAllowed()});
    }
}

// The favourite star, and every group: one that already holds the contact says so and
// is not chosen.
void appendFavoriteAndGroupEntries(QList<ContextMenuEntry>& entries, const std::shared_ptr<VQX3Contact>& contact,
                                   VQX3ContactsManager& contacts) {
    if (contacts.isFavoriteFlagAvailableForContact(contact) && contacts.isFavoriteFlagEditableForContact(contact)) {
        entries.append({ContextMenuAction::Favorite,
                        contact->details().isFavorite()
                            ? VQX3LocalizedString("VQX3ContactContextMenu.removeFavorite", "Remove from Favorites")
                            : VQX3LocalizedString("VQX3ContactContextMenu.addFavorite", "Add to Favorites"),
                        {}});
    }
    if (!contacts.contactGroupCapabilityAllowed()) {
        return;
    }
    for (const auto& candidate : contacts.contactGroupManager().contactGroups()) {
        if (!candidate) {
            continue;
        }
        const bool member = candidate->containsContact(contact);
        entries.append({ContextMenuAction::AddToGroup,
                        cocoaFormat(VQX3LocalizedString("VQX3ContactContextMenu.addToGroup", "Add to group %@"),
                                    candidate->name()),
                        {},
                        candidate,
                        !member && candidate->canAddContact(),
                        member ? VQX3LocalizedString("VQX3ContactGroupContactAlreadyInThisGroup",
                                                     "The contact is already in this group")
                               : QString()});
    }
}

} // namespace

namespace {

// The contact's call endpoints, or the entry's number as one phone address.
QList<VQX3ContactEndpoint> callEndpointsForContact(const std::shared_ptr<VQX3Contact>& contact,
                                                   const VQX3CallLogItemPtr& item) {
    if (contact) {
        const auto endpoints = contact->callEndpoints();
        if (!endpoints.isEmpty()) {
            return endpoints;
        }
    }
    if (!item || item->remoteNumber().isEmpty()) {
        return {};
    }
    return {VQX3ContactEndpoint(VQX3ContactEndpoint::Phone, true,
                                VQX3ContactEndpoint::defaultTypeNameForEndpointType(VQX3ContactEndpoint::Phone),
                                item->remoteNumber(), false, false, false)};
}

} // namespace

QList<VQX3ContactContextMenuController::Entry>
VQX3ContactContextMenuController::entriesForContact(const std::shared_ptr<VQX3Contact>& contact,
                                                    const VQX3CallLogItemPtr& item, int menuType,
                                                    const std::shared_ptr<ContactGroup>& group) {
    QList<Entry> entries;
    const auto numbers = callEndpointsForContact(contact, item);
    const bool callable = numbers.isEmpty() || phoneEntriesEnabled();
    const auto addNumbers = [&](Action action, const QString& format) {
        for (const auto& endpoint : numbers) {
            entries.append({action, cocoaFormat(format, endpoint.typeName(), endpoint.address()), endpoint.address(),
                            nullptr, callable});
        }
    };
    auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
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
        appendMessageEntries(entries, contact);
        appendDetailsEntries(entries, contact, item, contacts);
        if (contacts && contact) {
            appendFavoriteAndGroupEntries(entries, contact, *contacts);
        }
        break;
    }
    // A row inside a group can leave it from any of its menus.
    if (contact && group && contacts && contacts->contactGroupCapabilityAllowed() && group->canDeleteContact()) {
        entries.append({Action::RemoveFromGroup,
                        VQX3LocalizedString("VQX3ContactRemoveFromGroup", "Remove from Group"),
                        {},
                        group});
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
    if (!entry.enabled) {
        return;
    }
    // The star, the groups and the removal are the contacts manager's business; it asks
    // the user before a removal.
    if (entry.action == Action::Favorite || entry.action == Action::AddToGroup ||
        entry.action == Action::RemoveContact || entry.action == Action::RemoveFromGroup) {
        auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
        if (!contacts || !m_contact) {
            return;
        }
        if (entry.action == Action::Favorite) {
            contacts->setFavoriteFlag(!m_contact->details().isFavorite(), m_contact, std::nullopt, {});
        } else if (entry.action == Action::AddToGroup && entry.group) {
            contacts->addContactToGroup(m_contact, entry.group);
        } else if (entry.action == Action::RemoveContact) {
            VQX3Log::info("[%@] Remove contact requested.", ClassName);
            contacts->removeContact(m_contact, [](const std::optional<Error>&) {});
        } else if (entry.action == Action::RemoveFromGroup) {
            auto group = m_group.lock();
            if (!group) {
                return;
            }
            VQX3Log::info("[%@] Remove contact from group requested.", ClassName);
            contacts->removeContactFromGroup(m_contact, group, [](const std::optional<Error>& error) {
                if (!error) {
                    return;
                }
                VQX3AlertHandler::sharedInstance().showAlertWithMessage(
                    VQX3LocalizedString("VQX3ErrorGroupRemoveContactsNotSupported",
                                        "The contact could not be removed at this time."),
                    VQX3AlertImageType::Error,
                    QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
                    VQX3MainWindowIdentifier, [](qint64) {});
            });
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
    case Action::RemoveContact:
    case Action::RemoveFromGroup:
        break;
    case Action::Details:
        VQX3Log::info("[%@] Open details requested.", ClassName);
        if (m_item) {
            delegate->contextMenuDidRequestDetailsForCallLog(m_item);
        } else {
            delegate->contextMenuDidRequestDetailsForContact(m_contact);
        }
        break;
    case Action::RemoveFromHistory:
        delegate->contextMenuDidRequestRemoveCallLog(m_item);
        break;
    }
}
