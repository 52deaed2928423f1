/*
 * Builds the context menu of a contact or of a call history entry as a tree of nodes, puts it into
 * a popover window and carries out the entry the user clicks. menuWindow() asks contactMenuNode()
 * for a fresh tree, then either hands it to the window already held or makes a flow controller and
 * window for it. The click handlers in the nodes hold the controller weakly and lead back into its
 * click and command methods, which pass calls to the opener's delegate and contact, group and
 * history changes to the managers. The contact and the log entry are the shared state: a contact
 * made up while the tree is built is the one the commands later act on. The window stays until
 * menuDidClose() or the destructor releases it.
 */
#include "VQX3ContactContextMenuController.h"

#include "VQX3CallHistoryInstall.h"
#include "VQX3CallLogContact.h"
#include "VQX3CallLogMessaging.h"
#include "VQX3CallLogsManager.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAddresses.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

namespace {

// Null when there is no window manager, no main window controller, or one that is not the
// full-mode kind, which the cast turns into null. Callers have to check the result before they
// navigate.
std::shared_ptr<VQX3FullModeMainWindowController> fullMainWindowControllerOf(VQX3MainWindowSession& session) {
    auto windows = session.windowManager();
    return std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(windows ? windows->mainWindowController()
                                                                               : nullptr);
}

// Both texts are read as Latin-1, so a literal passed here must keep to that character set; UTF-8
// text beyond ASCII would come out garbled.
QString localized(const char* key, const char* english) {
    return VQX3LocalizedString(QString::fromLatin1(key), QString::fromLatin1(english));
}

} // namespace

// The shared_ptr made here is what weak_from_this() refers to later. An instance held in any other
// way would give the click handlers and the flow controller an expired reference, and clicks would
// do nothing.
std::shared_ptr<VQX3ContactContextMenuController> VQX3ContactContextMenuController::create(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3Contact> contact,
    const VQX3CallLogItemPtr& callLogItem, unsigned menuType,
    std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> callDelegate,
    const std::shared_ptr<ContactGroup>& group, std::weak_ptr<VQX3CallLogsManager> callLogs) {
    return std::shared_ptr<VQX3ContactContextMenuController>(
        new VQX3ContactContextMenuController(std::move(session), std::move(contact), callLogItem, menuType,
                                             std::move(callDelegate), group, std::move(callLogs)));
}

// The session is held strongly, while the history manager, the call delegate and the group are
// kept weakly and locked at each use. A group or manager that goes away while the menu is up
// therefore turns its commands into no-ops instead of being kept alive by the menu.
VQX3ContactContextMenuController::VQX3ContactContextMenuController(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3Contact> contact,
    const VQX3CallLogItemPtr& callLogItem, unsigned menuType,
    std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> callDelegate,
    const std::shared_ptr<ContactGroup>& group, std::weak_ptr<VQX3CallLogsManager> callLogs)
    : m_session(std::move(session)), m_callLogs(std::move(callLogs)), m_contact(std::move(contact)), m_group(group),
      m_logItem(callLogItem), m_menuType(menuType), m_callDelegate(std::move(callDelegate)) {
    // The methods below dereference the session without a check, so a null one breaks the object's
    // precondition. The assertion stops on it in debug builds and is compiled out where Qt's
    // assertions are off.
    Q_ASSERT(m_session);
}

// The window was given the flow controller too, so that one can outlive this object; its delegate
// is taken away first. A window already let go by menuDidClose() is null here and is not released
// twice.
VQX3ContactContextMenuController::~VQX3ContactContextMenuController() {
    if (m_menuFlowController) {
        m_menuFlowController->setDelegate({});
    }
    if (m_window) {
        m_window->release();
    }
}

// --- Lookups -----------------------------------------------------------------------------

bool VQX3ContactContextMenuController::callingPossible() const {
    // A session without a call session manager counts as one that cannot call.
    auto calls = m_session->callSessionManager();
    return calls && calls->isCallingAllowed();
}

bool VQX3ContactContextMenuController::phoneEntriesEnabled() const {
    if (!callingPossible()) {
        return false;
    }
    // A missing connection manager or shared control manager is treated as shared control being
    // off, which leaves the phone entries enabled as long as calling is allowed.
    auto connection = m_session->connectionManager();
    auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    // In desk-phone mode the desk phone places the call: only once it is connected.
    return !sharedControl || !sharedControl->isSharedControlEnabled() || sharedControl->isConnectedToEndpoint();
}

// The numbers are those endpointType() answers, since validTypeNameForEndpoint() passes them
// straight in: 0 for phone, 1 for mail, 2 for messaging. Any other number, or no contact, gives an
// empty list.
QList<VQX3ContactEndpoint> VQX3ContactContextMenuController::endpointsForEndpointType(unsigned type) const {
    if (!m_contact) {
        return {};
    }
    switch (type) {
    case 0:
        return m_contact->callEndpoints();
    case 1:
        return m_contact->mailEndpoints();
    case 2:
        return m_contact->validMessagingEndpoints();
    default:
        return {};
    }
}

// The contacts manager is given the contact's endpoints of the same type as well, so the name can
// depend on the endpoint's siblings. Without a manager or contact the endpoint's own type name is
// used.
QString VQX3ContactContextMenuController::validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const {
    auto contacts = m_session->contactsManager();
    if (!contacts || !m_contact) {
        return endpoint.typeName();
    }
    return contacts->validTypeNameForEndpoint(endpoint, m_contact->details().isExtendedContactDetailsAvailable(),
                                              endpointsForEndpointType(endpoint.endpointType()));
}

// --- The tree ----------------------------------------------------------------------------

std::shared_ptr<VQX3MenuNode> VQX3ContactContextMenuController::contactMenuNode() {
    // Null when the menu was opened for a contact and not for a history entry. This one value
    // decides below between call details and contact details, and whether contact removal or
    // history removal is offered.
    const auto item = logItem();
    // A history entry of a caller without contact: the entry's own number.
    if (!m_contact && item) {
        // Stored in the member and not in a local, because the commands and the submenu filled
        // later read m_contact. A second call of this method finds it set and reuses it.
        m_contact = VQX3CallLogContact::create(item, nullptr);
    }
    auto root = VQX3MenuNode::make(QString());
    if (!m_contact) {
        // With neither contact nor entry the menu is a root without children, not a null pointer,
        // so menuWindow() can pass it on unchecked.
        return root;
    }
    auto contacts = m_session->contactsManager();
    // The nodes belong to a menu this controller itself holds, so a strong reference in their
    // handlers could keep the controller alive through its own tree.
    const std::weak_ptr<VQX3ContactContextMenuController> weak = weak_from_this();
    QList<std::shared_ptr<VQX3MenuNode>> children;

    // 1. The phone numbers.
    const QList<VQX3ContactEndpoint> phones = m_contact->callEndpoints();
    // For a history entry the entry itself picks among the numbers; otherwise the general rule for
    // a contact does. The result may be empty, and then no number is marked below.
    const auto preferredPhone =
        item ? item->findPreferedEndpoint(phones) : VQX3ContactAddresses::findPreferedEndpoint(phones);
    const bool calling = callingPossible();
    const bool phonesEnabled = phoneEntriesEnabled();
    if (m_menuType == VQX3ContactContextMenuTypeAudioCall || m_menuType == VQX3ContactContextMenuTypeVideoCall ||
        m_menuType == VQX3ContactContextMenuTypeFull) {
        for (qsizetype i = 0; i < phones.size(); ++i) {
            const VQX3ContactEndpoint& endpoint = phones.at(i);
            VQX3MenuNode::Values values;
            values.title = validTypeNameForEndpoint(endpoint).toUpper();
            values.description = endpoint.address();
            // The icon follows whether calling is allowed, not whether the entry is enabled. With
            // shared control on but its endpoint not connected, calling is true and phonesEnabled
            // is false: the row keeps its icon but is disabled.
            if (calling) {
                values.highlightedIconName = m_menuType == VQX3ContactContextMenuTypeVideoCall
                                                 ? QStringLiteral("main_orange_video_n")
                                                 : QStringLiteral("main_orange_voice_n");
            }
            // The type decides how phoneEntryClicked() chooses between audio and video. In the
            // full menu the row's own buttons choose; in the audio and video menus, or when
            // calling is not allowed, the menu type does.
            values.type =
                m_menuType == VQX3ContactContextMenuTypeFull && calling ? AudioOrVideoPhoneNodeType : PhoneNodeType;
            values.enabled = phonesEnabled;
            values.representedFeatureEnabled = preferredPhone && *preferredPhone == endpoint;
            // Closes the block of numbers: with three phones, i runs from 0 to 2 and the row with
            // i equal to 2 gets the separator.
            values.drawSeparator = i == phones.size() - 1;
            // Copied because the endpoint is a reference into a list local to this method, which
            // is gone by the time the user clicks.
            const QString address = endpoint.address();
            values.onClickHandler = [weak, address](const std::shared_ptr<VQX3MenuNode>& node) {
                if (auto self = weak.lock()) {
                    self->phoneEntryClicked(node, address);
                }
            };
            children.append(VQX3MenuNode::make(std::move(values)));
        }
    }

    // 2. The messaging addresses.
    if (VQX3CallLogMessaging::isAnyMessagingProviderEnabled() &&
        (m_menuType == VQX3ContactContextMenuTypeMessaging || m_menuType == VQX3ContactContextMenuTypeFull)) {
        const QList<VQX3ContactEndpoint> addresses = m_contact->validMessagingEndpoints();
        // A history entry marks no messaging address as preferred; the empty optional makes the
        // comparison below false for all of its rows.
        const auto preferredAddress =
            item ? std::optional<VQX3ContactEndpoint>() : m_contact->defaultMessagingEndpoint();
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            const VQX3ContactEndpoint& endpoint = addresses.at(i);
            VQX3MenuNode::Values values;
            values.title = validTypeNameForEndpoint(endpoint).toUpper();
            values.description = endpoint.address();
            values.type = MessagingNodeType;
            values.representedFeatureEnabled = preferredAddress && *preferredAddress == endpoint;
            values.drawSeparator = i == addresses.size() - 1;
            const QString address = endpoint.address();
            values.onClickHandler = [weak, address](const std::shared_ptr<VQX3MenuNode>& node) {
                if (auto self = weak.lock()) {
                    self->messagingEntryClicked(node, address);
                }
            };
            auto node = VQX3MenuNode::make(std::move(values));
            QVariantList actions;
            // The actions possible for this address travel with the node as a list of numbers.
            // messagingEntryClicked() later reads the chosen one back from the row's
            // selectedActionType property.
            for (unsigned action : VQX3ContactUtils::messagingActionsForContactAddress(address, *m_contact)) {
                actions.append(action);
            }
            node->arguments().insert(MessagingActionsSetKey, actions);
            children.append(node);
        }
    }

    // A plain command: no description, a separator below.
    const auto command = [&](const QString& title, bool enabled, void (VQX3ContactContextMenuController::*run)(),
                             const QString& method) {
        VQX3MenuNode::Values values;
        values.title = title;
        values.type = CommandNodeType;
        values.enabled = enabled;
        values.drawSeparator = true;
        // The lambda around this captures by reference and is used only while the tree is built.
        // The click handler outlives that, so it takes its own copies of the weak reference, the
        // member pointer and the name.
        values.onClickHandler = [weak, run, method](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto self = weak.lock()) {
                VQX3Log::debug("[%@] Called method: %@", ClassName, method);
                (self.get()->*run)();
            }
        };
        children.append(VQX3MenuNode::make(std::move(values)));
    };

    if (m_menuType == VQX3ContactContextMenuTypeFull) {
        // 3. The details.
        if (item) {
            command(localized("UVQX3CallLogOpenDetails", "Open Call Details"), true,
                    &VQX3ContactContextMenuController::openCallLogDetails, QStringLiteral("openCallLogDetails"));
        } else {
            command(localized("VQX3ContactOpenDetails", "Open Contact Details"), true,
                    &VQX3ContactContextMenuController::openContactDetails, QStringLiteral("openContactDetails"));
        }
        // 4. The contact's removal.
        if (!item && contacts && contacts->canRemoveContact(m_contact)) {
            // Offered for a contact's menu only: in a history menu the contact may be one made up
            // from the entry above, and the entry's own removal takes this place.
            command(localized("VQX3ContactRemoveContact", "Remove Contact"), true,
                    &VQX3ContactContextMenuController::removeContact, QStringLiteral("removeContact"));
        }
        // 5. The entry's removal from the history.
        if (item) {
            // When the history manager is gone the command is still listed, but disabled, the same
            // as when the manager does not allow removal.
            auto logs = m_callLogs.lock();
            command(localized("VQX3CallLogRemoveFromHistory", "Remove From Call History"),
                    logs && logs->removeCallLogAllowed(), &VQX3ContactContextMenuController::removeCallLogItem,
                    QStringLiteral("removeCallLogItem"));
        }
        // 6. "Add to Group", with the groups as its submenu.
        if (contacts && contacts->lorimelContactMatchingContact(m_contact) &&
            contacts->contactGroupCapabilityAllowed() && !contacts->sortedContactGroups().isEmpty()) {
            VQX3MenuNode::Values values;
            values.title = localized("VQX3ContactGroupAddToGroup", "Add to Group");
            values.type = AddToGroupNodeType;
            auto entry = VQX3MenuNode::make(std::move(values));
            // Shown as an entry with a submenu at once.
            entry->setChildren({std::make_shared<VQX3MenuNode>()});
            children.append(entry);
            // The submenu is filled in a later turn of the main thread, after the tree has been
            // returned. By then the tree may have been replaced or the controller destroyed; with
            // weak references the task then does nothing and keeps neither alive.
            const std::weak_ptr<VQX3MenuNode> weakEntry = entry;
            dispatchMain([weak, weakEntry] {
                auto self = weak.lock();
                auto strongEntry = weakEntry.lock();
                if (self && strongEntry) {
                    self->fillAddToGroupSubmenu(strongEntry);
                }
            });
        }
    }

    // 7. Out of the group the row stands in, from any menu.
    const auto group = m_group.lock();
    // Stands outside the full-menu block, so an audio, video or messaging menu opened from a row
    // in a group offers it as well. A group that has gone, or one that does not let contacts be
    // deleted, leaves it out.
    if (contacts && contacts->contactGroupCapabilityAllowed() && group && group->canDeleteContact()) {
        command(localized("VQX3ContactRemoveFromGroup", "Remove from Group"), true,
                &VQX3ContactContextMenuController::removeContactFromGroup, QStringLiteral("removeContactFromGroup"));
    }
    root->setChildren(children);
    return root;
}

// Runs after the menu tree exists and replaces the placeholder child that made the entry show a
// submenu. Without a contacts manager or contact it returns early and the placeholder stays.
void VQX3ContactContextMenuController::fillAddToGroupSubmenu(const std::shared_ptr<VQX3MenuNode>& entry) {
    auto contacts = m_session->contactsManager();
    if (!contacts || !m_contact) {
        return;
    }
    const std::weak_ptr<VQX3ContactContextMenuController> weak = weak_from_this();
    QList<std::shared_ptr<VQX3MenuNode>> groups;
    // The callback uses the local list and the entry by reference, so it must have run for the
    // last time before this call returns.
    contacts->contactGroupManager().groupsWithContact(m_contact, [&](const std::shared_ptr<ContactGroup>& group,
                                                                     bool holdsContact) {
        if (!group) {
            return;
        }
        VQX3MenuNode::Values values;
        values.title = group->name();
        values.identifier = group->name();
        values.type = GroupNodeType;
        // A group that already holds the contact is disabled and gets a tooltip saying so. One
        // that merely accepts no contacts is disabled without that tooltip.
        values.enabled = !holdsContact && group->canAddContact();
        // The menu does not keep a group alive: if it is deleted while the submenu is up, the lock
        // fails and the click has no effect.
        const std::weak_ptr<ContactGroup> weakGroup = group;
        values.onClickHandler = [weak, weakGroup](const std::shared_ptr<VQX3MenuNode>&) {
            auto self = weak.lock();
            auto strongGroup = weakGroup.lock();
            if (self && strongGroup) {
                self->addContactToGroup(strongGroup);
            }
        };
        auto node = VQX3MenuNode::make(std::move(values));
        if (holdsContact) {
            node->setCustomTooltipMessageBlock([] {
                return localized("VQX3ContactGroupContactAlreadyInThisGroup", "The contact is already in this group");
            });
        }
        groups.append(node);
        // The placeholder goes with the first group.
        entry->setChildren(groups);
    });
    // After three groups the entry has already been given lists of one, two and three nodes, so
    // this repeats the last. It matters when no group was reported: the empty list then removes
    // the placeholder.
    entry->setChildren(groups);
}

// --- The window ------------------------------------------------------------------------

VQX3MenuWindow* VQX3ContactContextMenuController::menuWindow() {
    // The tree is built anew on each call, even for a window already held, so names, enabled
    // states and groups reflect the present state of the managers.
    auto tree = contactMenuNode();
    if (m_window) {
        m_menuFlowController->updateMenuWithRootNode(tree);
        return m_window;
    }
    // Made together with the window, so a window that is held implies a flow controller; the
    // branch above relies on this when it updates the tree without a check.
    m_menuFlowController = VQX3MenuFlowController::make(weak_from_this());
    m_window = new VQX3MenuWindow(m_menuFlowController, tree);
    m_window->setObjectName(VQX3AutomationContactContextMenuWindowIdentifier);
    // Below or above the row, without an arrow.
    m_window->setPreferredArrowPosition(0);
    m_window->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    m_window->setArrowWidth(0);
    m_window->setArrowHeight(0);
    return m_window;
}

// Before the first menuWindow() there is no flow controller. The queries here then answer false or
// 0, and closeMenu() and setMenuOpen() do nothing.
bool VQX3ContactContextMenuController::isMenuOpen() const {
    return m_menuFlowController && m_menuFlowController->menuOpen();
}

double VQX3ContactContextMenuController::menuWidth() const {
    return m_menuFlowController ? m_menuFlowController->widthOfView() : 0;
}

double VQX3ContactContextMenuController::menuHeight() const {
    return m_menuFlowController ? m_menuFlowController->heightOfView() : 0;
}

void VQX3ContactContextMenuController::closeMenu() {
    if (m_menuFlowController) {
        m_menuFlowController->closeMenu();
    }
}

void VQX3ContactContextMenuController::setMenuOpen(bool open) {
    if (m_menuFlowController) {
        m_menuFlowController->setMenuOpen(open);
    }
}

// The notification is posted before the window is let go. Clearing the pointer afterwards keeps
// the destructor from releasing the window again and makes the next menuWindow() build a new one.
// The notification carries a plain object pointer, which does not keep the controller alive.
void VQX3ContactContextMenuController::menuDidClose() {
    NotificationCenter::defaultCenter().post(DidCloseNotification, QVariant::fromValue(static_cast<QObject*>(this)));
    if (m_window) {
        m_window->release();
        m_window = nullptr;
    }
}

// --- Clicks ------------------------------------------------------------------------------

void VQX3ContactContextMenuController::phoneEntryClicked(const std::shared_ptr<VQX3MenuNode>& node,
                                                         const QString& address) {
    bool video = false;
    if (node && node->type() == AudioOrVideoPhoneNodeType) {
        // The row's own buttons say which: video while its video button was used.
        const VQX3MenuItemView* row = node->holderView();
        // A node without a row view, or a row whose property is not set, means an audio call.
        video = row && row->property("videoSelected").toBool();
    } else {
        video = m_menuType == VQX3ContactContextMenuTypeVideoCall;
    }
    video ? makeVideoCall(address) : makeAudioCall(address);
}

void VQX3ContactContextMenuController::messagingEntryClicked(const std::shared_ptr<VQX3MenuNode>& node,
                                                             const QString& address) {
    // The row's button that was clicked, if any: 0 the messaging server, 1 the cloud
    // messaging service, 2 an invitation to the cloud collaboration service.
    const VQX3MenuItemView* row = node ? node->holderView() : nullptr;
    // Stays invalid when the node has no row or the row has no chosen button. That is different
    // from a valid 0, which is an action of its own.
    const QVariant action = row ? row->property("selectedActionType") : QVariant();
    unsigned providerType = 0;
    if (action.isValid()) {
        if (action.toUInt() == 2) {
            VQX3Log::error("[%@] Messaging action %lu is not supported.", ClassName, qulonglong(2));
            return;
        }
        // Action numbers and provider types are separate numberings, so the button's number is
        // translated and not passed on as it is.
        providerType = VQX3ContactUtils::providerTypeForMessagingAction(action.toUInt());
    } else if (m_contact) {
        // A click on the row itself, with no button chosen, takes the first provider in the
        // contact's order of priority for this address. An empty list, like a missing contact,
        // leaves type 0.
        const QList<unsigned> types = m_contact->prioritizedAvailableProviderTypesForMessagingAddress(address);
        providerType = types.isEmpty() ? 0 : types.first();
    }
    VQX3CallLogMessaging::hooks().startMessagingForProviderType(providerType, address, m_contact, true);
}

// --- Commands ----------------------------------------------------------------------------

void VQX3ContactContextMenuController::makeAudioCall(const QString& address) {
    // The opener places the call, not the menu. The log entry goes along so the delegate can tell
    // which history row was used; it is null for a contact's menu.
    if (auto delegate = m_callDelegate.lock()) {
        delegate->contextMenuDidRequestAudioCallWithAddress(address, logItem());
    }
    VQX3Analytics::reportCallOrigination(CallOrigination);
}

void VQX3ContactContextMenuController::makeVideoCall(const QString& address) {
    if (auto delegate = m_callDelegate.lock()) {
        delegate->contextMenuDidRequestVideoCallWithAddress(address, logItem());
    }
    VQX3Analytics::reportCallOrigination(CallOrigination);
}

void VQX3ContactContextMenuController::openContactDetails() {
    auto main = fullMainWindowControllerOf(*m_session);
    auto contacts = m_session->contactsManager();
    if (!main || !m_contact) {
        return;
    }
    // A directory result not in the list opens as one that can be added.
    main->switchToContactDetails(m_contact, contacts && contacts->canAddContact(m_contact)
                                                ? VQX3ContactTabMode::AddableDirectoryContact
                                                : VQX3ContactTabMode::ViewContact);
}

void VQX3ContactContextMenuController::openCallLogDetails() {
    // The main window shows the entry's details; without one the opener does.
    if (VQX3CallHistoryInstall::openCallLogDetailsInMainWindow(logItem())) {
        return;
    }
    if (auto delegate = m_callDelegate.lock()) {
        delegate->contextMenuDidRequestDetailsForCallLog(logItem());
    }
}

void VQX3ContactContextMenuController::removeContact() {
    auto contacts = m_session->contactsManager();
    if (!contacts || !m_contact) {
        return;
    }
    // The manager asks the user first.
    contacts->removeContact(m_contact, [session = m_session](const std::optional<Error>&) {
        // The handler holds the session and not this controller: the user is asked first, so the
        // answer can come after the menu has closed and the controller is gone. The main window is
        // looked up at that moment because it may have changed meanwhile.
        if (auto main = fullMainWindowControllerOf(*session)) {
            main->switchToPreviouslyOpenedListOfContacts(false);
        }
    });
}

void VQX3ContactContextMenuController::removeCallLogItem() {
    // Locked again at the click, since the manager that enabled the command while the tree was
    // built may be gone by now.
    auto logs = m_callLogs.lock();
    if (auto item = logItem(); logs && item) {
        logs->removeCallLog(item);
    }
}

void VQX3ContactContextMenuController::addContactToGroup(const std::shared_ptr<ContactGroup>& group) {
    auto contacts = m_session->contactsManager();
    if (contacts && m_contact && group) {
        contacts->addContactToGroup(m_contact, group);
    }
}

void VQX3ContactContextMenuController::removeContactFromGroup() {
    auto contacts = m_session->contactsManager();
    auto group = m_group.lock();
    if (!contacts || !m_contact || !group) {
        return;
    }
    // The manager asks the user first.
    contacts->removeContactFromGroup(
        m_contact, group, [alerts = &m_session->alertHandler()](const std::optional<Error>& error) {
            if (!error) {
                return;
            }
            // Reached on failure alone; a successful removal shows no message. The alert has a
            // single button and needs no follow-up, hence the empty handler.
            alerts->showAlertWithMessage(
                localized("VQX3ErrorGroupRemoveContactsNotSupported", "The contact could not be removed at this time."),
                VQX3AlertImageType::Error,
                QStringList{localized("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
                VQX3MainWindowIdentifier, [](qint64) {});
        });
}
