/*
 * Runs the call details screen for one history entry. The constructor builds the view, subscribes
 * to contact, history and group changes, and starts the lookup of the remote party; its callback
 * stores m_contact and then fills the labels, address sections, pictures and heights. Clicks from
 * the view arrive through its delegate methods, those from the address rows and the group menu
 * through Bridge, and both are passed on to the managers or the screen's own delegate. Callbacks
 * that may come late hold a QPointer and do nothing once the screen is gone. Adding to a group
 * covers the screen with a progress shade, whose timer also marks that it is running.
 */
#include "VQX3CallLogDetailsViewController.h"

#include "VQX3CallHistoryPresence.h"
#include "VQX3CallHistoryImages.h"
#include "VQX3CallLogContact.h"
#include "VQX3CallLogDetailsTableViewController.h"
#include "VQX3CallLogMessaging.h"
#include "VQX3CallLogsManager.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3MailMessage.h"
#include "Sources/Core/VQX3MailSender.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QLabel>
#include <algorithm>
#include <QPushButton>
#include <QVBoxLayout>

// Hands the contacts manager's save reports and the group menu's choice to the screen
// while it exists (both hold their delegate weakly).
class VQX3CallLogDetailsViewController::Bridge : public VQX3ContactsManagerSaveDelegate,
                                                 public VQX3CustomComboBoxDelegate,
                                                 public VQX3ContactDetailsEndpointsViewControllerDelegate {
public:
    explicit Bridge(VQX3CallLogDetailsViewController* owner) : m_owner(owner) {}
    void didClickedAudioButtonWithAddress(const QString& address) override {
        if (m_owner) {
            m_owner->didClickedAudioButtonWithAddress(address);
        }
    }
    void didClickedVideoButtonWithAddress(const QString& address) override {
        if (m_owner) {
            m_owner->didClickedVideoButtonWithAddress(address);
        }
    }
    void didClickMessagingButtonWithAddress(const QString& address, unsigned providerType) override {
        if (m_owner) {
            m_owner->didClickMessagingButtonWithAddress(address, providerType);
        }
    }
    void didClickedEmailButtonWithAddress(const QString& address) override {
        if (m_owner) {
            m_owner->didClickedEmailButtonWithAddress(address);
        }
    }
    std::optional<VQX3ContactEndpoint>
    didRequestPreferedEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints) override {
        // With the screen gone there is no entry to compare with, so no endpoint is preferred.
        return m_owner ? m_owner->didRequestPreferedEndpointFromEndpoints(endpoints) : std::nullopt;
    }
    void didCreateContactDetailsSectionRowView(VQX3ContactDetailsSectionRowView* row) override {
        if (m_owner) {
            m_owner->didCreateContactDetailsSectionRowView(row);
        }
    }
    void didProperSaveContact(const std::shared_ptr<KXContact>& contact) override {
        if (m_owner) {
            m_owner->didProperSaveContact(contact);
        }
    }
    void didFailSavingContact() override {
        if (m_owner) {
            m_owner->didFailSavingContact();
        }
    }
    void itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) override {
        // Accepts only menu items that carry a contact group, the form in which didClickAddToGroup
        // stores them. Other items, and an empty selection, are ignored.
        if (m_owner && item && item->representedObject().canConvert<std::shared_ptr<ContactGroup>>()) {
            m_owner->itemSelected(item->representedObject().value<std::shared_ptr<ContactGroup>>());
        }
    }
    // didClickAddToGroup centres the menu with the same constant, so the two must not drift apart.
    std::optional<double> popoverWidth() override { return VQX3CallLogDetailsViewController::PopoverWidth; }

private:
    // Becomes null when the screen is destroyed, so a bridge that someone still holds for a moment
    // turns its calls into no-ops.
    QPointer<VQX3CallLogDetailsViewController> m_owner;
};

// The image names in playing order, eight in all. The index wraps by the size of this list, so
// frames can be added or removed here alone.
QStringList VQX3CallLogDetailsViewController::progressAnimationFrames() {
    return {QStringLiteral("login-spin"),  QStringLiteral("login-spin1"), QStringLiteral("login-spin2"),
            QStringLiteral("login-spin3"), QStringLiteral("login-spin4"), QStringLiteral("login-spin5"),
            QStringLiteral("login-spin6"), QStringLiteral("login-spin7")};
}

VQX3CallLogDetailsViewController::VQX3CallLogDetailsViewController(VQX3CallLogItemPtr logItem,
                                                                   std::shared_ptr<VQX3CallHistorySession> session,
                                                                   QWidget* parent)
    : QWidget(parent), m_logItem(std::move(logItem)), m_session(std::move(session)) {
    // A session is a precondition: calls, settings and the address sections use it later with no
    // further null check. The assertion itself is active in debug builds only.
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationCallLogDetailsViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3CallLogDetailsTitle", "Call Details"));
    // This member is the reference that keeps the bridge alive for its weak holders. It is made
    // early because the contacts manager gets it just below and setupContent passes it on to the
    // address sections.
    m_bridge = std::make_shared<Bridge>(this);
    // The view calls back during its own construction for the table and the permissions. The entry
    // and the session must be set by then, which the initialiser list takes care of.
    m_callLogDetailsView = new VQX3CallLogDetailsView(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_callLogDetailsView);
    if (auto contacts = contactsManager()) {
        contacts->setSaveDelegate(m_bridge);
    }

    QPointer<VQX3CallLogDetailsViewController> guard(this);
    auto& centre = NotificationCenter::defaultCenter();
    m_observers.push_back(centre.addObserver(
        VQX3ContactServiceDidChangeCapabilitiesNotification,
        [guard](const Notification&) {
            if (!guard) {
                return;
            }
            VQX3Log::debug("[%@] Called method: %@", ClassName,
                           QStringLiteral("contactServiceDidChangeCapabilitiesNotification:"));
            // A change of permissions affects creating a contact as well as adding to a group, so
            // both buttons are worked out again.
            guard->m_callLogDetailsView->createNewContactButton()->setEnabled(guard->createNewContactAllowed());
            guard->updateAddToGroupButton();
            // An open menu lists the groups as they were when it was built, so it is closed rather
            // than left showing an old choice.
            guard->m_callLogDetailsView->addToGroupComboBox()->closePopover();
        },
        this));
    m_observers.push_back(
        centre.addObserver(VQX3CallLogManagerDidUpdateCallLogsNotification,
                           guardedObserver(guard, &VQX3CallLogDetailsViewController::callLogsDidUpdate), this));
    m_observers.push_back(centre.addObserver(
        VQX3CallLogManagerDidChangeCapabilitiesNotification,
        [guard](const Notification&) {
            if (guard) {
                guard->m_callLogDetailsView->removeCallHistoryButton()->setEnabled(guard->removeCallLogsAllowed());
            }
        },
        this));
    m_observers.push_back(centre.addObserver(
        ContactGroupManager::DidChangeNotification,
        [guard](const Notification&) {
            if (!guard) {
                return;
            }
            // The address sections hold the group list that updateAddToGroupButton reads, so they
            // are refreshed first.
            if (guard->m_endpointsViewController) {
                guard->m_endpointsViewController->refreshContactGroups();
            }
            guard->updateAddToGroupButton();
            guard->m_callLogDetailsView->addToGroupComboBox()->closePopover();
        },
        this));

    setupShadeView();
    setAddToGroupButtonVisible(false);
    // The remote party arrives through a callback, so code after this call must not rely on
    // m_contact being set.
    setupContent();
    m_callLogDetailsView->createNewContactButton()->setEnabled(addContactAllowed());
}

VQX3CallLogDetailsViewController::~VQX3CallLogDetailsViewController() = default;

// Needs the manager, its service and the capability; if one is missing the answer is no. Both the
// create button and the preparation of the editable contact depend on it.
bool VQX3CallLogDetailsViewController::addContactAllowed() const {
    auto contacts = contactsManager();
    const auto service = contacts ? contacts->contactService() : nullptr;
    return service && KXCapability::isAllowed(service->addContactCapability());
}

// Creates the table on the first request, which comes from the view's constructor, and returns the
// same one afterwards. It gets no parent here because the view adopts it.
QWidget* VQX3CallLogDetailsViewController::logsView() {
    if (!m_logsTableViewController) {
        m_logsTableViewController = new VQX3CallLogDetailsTableViewController(m_logItem);
    }
    return m_logsTableViewController;
}

bool VQX3CallLogDetailsViewController::removeCallLogsAllowed() {
    auto manager = callLogsManager();
    return manager && manager->removeCallLogAllowed();
}

bool VQX3CallLogDetailsViewController::createNewContactAllowed() { return addContactAllowed(); }

void VQX3CallLogDetailsViewController::setupContent() {
    if (!m_logItem) {
        return;
    }
    QPointer<VQX3CallLogDetailsViewController> guard(this);
    m_logItem->remoteContactFromParticipantWithCompletionHandler([guard](const std::shared_ptr<VQX3Contact>& contact) {
        if (!guard) {
            return;
        }
        // Stored before the next steps because prepareEditableContact and updateAddToGroupButton
        // read the member, not the argument. It stays null when the lookup finds nobody.
        guard->m_contact = contact;
        guard->prepareEditableContact();
        auto contacts = guard->contactsManager();
        // The name is formed even without a contact; with no contacts manager the display order
        // falls back to 0.
        const QString name =
            guard->m_logItem->recipientDisplayNameForContact(contact, contacts ? contacts->contactDisplayOrder() : 0);
        guard->setupContentWithContact(contact, name);
    });
}

// Fills the whole page for a known or unknown party. Heights and the group button come last, since
// they depend on the label texts and the address sections set up before them.
void VQX3CallLogDetailsViewController::setupContentWithContact(const std::shared_ptr<VQX3Contact>& contact,
                                                               const QString& recipientDisplayName) {
    auto* view = m_callLogDetailsView;
    auto contacts = contactsManager();
    view->callLogRemoteAddress()->setText(recipientDisplayName);
    view->callLogRemoteAddress()->setAccessibleName(recipientDisplayName);
    const QString remoteNumber = m_logItem->remoteNumber();
    // An unknown party may have its number as its name, and the number is then not repeated. For
    // example, "Ann" with number 1001 shows 1001 on a second line, while a name of "1001" leaves
    // that line and the type empty.
    if (recipientDisplayName != remoteNumber) {
        // Without a contact the list is empty. The use of contact->details() below relies on an
        // empty list giving no match.
        const auto endpoints = contact ? contact->callEndpoints() : QList<VQX3ContactEndpoint>();
        const auto matching = m_logItem->findPreferedEndpoint(endpoints);
        // The type name as the contacts manager validates it for the contact.
        view->callLogOriginAddressType()->setText(
            matching && contacts ? contacts->validTypeNameForEndpoint(
                                       *matching, contact->details().isExtendedContactDetailsAvailable(), endpoints)
                                 : QString());
        view->callLogOriginAddress()->setText(remoteNumber);
    } else {
        view->callLogOriginAddress()->clear();
        view->callLogOriginAddressType()->clear();
    }

    auto* createButton = view->createNewContactButton();
    // Collapses the create button together with its border, so no separator is left above the next
    // button.
    const auto hideCreate = [view, createButton] {
        createButton->setFixedHeight(0);
        createButton->hide();
        view->createContactBottomBorderView()->setFixedHeight(0);
        view->createContactBottomBorderView()->hide();
    };
    // Cleared before either branch, so a party without a contact ends up with no avatar observer
    // beside the default picture.
    m_avatarObserver.reset();
    if (contact) {
        prepareContentWithEndpointController(
            new VQX3ContactDetailsEndpointsViewController(contact, m_session, m_bridge));
        // A party that one of the user's contacts matches is not created again.
        if (contacts && contacts->lorimelContactMatchingContact(contact)) {
            hideCreate();
        }
        bindPresence(contact);
        m_avatarObserver = VQX3CallHistoryPresence::showAvatarOfContact(contact, view->avatarImage(), this);
    } else {
        // The address section also works without a contact: it gets one made from the log entry.
        // m_contact stays null, so the rest of the screen still treats the party as unknown.
        prepareContentWithEndpointController(new VQX3ContactDetailsEndpointsViewController(
            VQX3CallLogContact::create(m_logItem, nullptr), m_session, m_bridge));
        view->presenceImage()->hide();
        view->avatarImage()->setImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("default-avatar-n")));
        // A withheld or invalid address gives nothing to store in a new contact, so the action is
        // taken away.
        if (m_logItem->isCallerIdPrivate() || !VQX3NSString::isValidAddress(remoteNumber)) {
            hideCreate();
        }
    }

    if (m_logItem->hasBridgedLine(m_session->callEngineSettings())) {
        const QString owner = m_logItem->lineAppearanceOwner();
        // Shows the line owner's display name if a contact has that address, and the address
        // itself otherwise. An owner contact can exist only when contacts is set, so its display
        // order can be read without another check.
        const auto ownerContact = contacts ? contacts->contactForPhoneNumberAddress(owner) : nullptr;
        view->bridgedLineOwner()->setText(
            ownerContact ? ownerContact->contactDisplayForCase(1, contacts->contactDisplayOrder()) : owner);
        view->setBridgedLineVisible(true);
    } else {
        view->bridgedLineOwner()->clear();
        view->setBridgedLineVisible(false);
    }
    // Counts the calls merged into this entry, so three of them make the table 114 points high.
    view->updateCallTableViewHeightWithRowCount(m_logItem->mergedCallLogItemsArray().size());
    view->updateTopContanctViewLayout();
    updateAddToGroupButton();
    m_contentReady = true;
}

void VQX3CallLogDetailsViewController::bindPresence(const std::shared_ptr<VQX3Contact>& contact) {
    m_presenceObserver =
        VQX3CallHistoryPresence::showPresenceOfContact(contact, m_callLogDetailsView->presenceImage(), this);
}

void VQX3CallLogDetailsViewController::prepareContentWithEndpointController(
    VQX3ContactDetailsEndpointsViewController* controller) {
    // Deleting a widget also takes it out of its layout, so the section holds at most one set of
    // addresses. On the first call the pointer is expected to be null, and the delete does
    // nothing.
    delete m_endpointsViewController;
    m_endpointsViewController = controller;
    controller->setShowNotesSection(false);
    controller->setMessagingEnabled(VQX3CallLogMessaging::isAnyMessagingProviderEnabled());
    controller->setContactGroupsManager(contactsManager());
    // Adding it to the layout gives the controller its parent, which then owns it.
    m_callLogDetailsView->endpointSectionView()->layout()->addWidget(controller);
}

// Prepares the contact that "Create new contact" hands over, so m_contact must be set before the
// call. If adding is not allowed, m_editableContact is left as it was.
void VQX3CallLogDetailsViewController::prepareEditableContact() {
    if (!addContactAllowed()) {
        return;
    }
    auto contacts = contactsManager();
    auto editable = contacts ? contacts->editableContactForContact(m_contact) : nullptr;
    // The entry's number is filled in only when the contact has no phone number at all. With
    // number 1001, an empty contact gets 1001 as its work number, while one that already lists
    // another number is left unchanged.
    if (editable && editable->phoneNumbers().isEmpty() && !m_logItem->remoteNumber().isEmpty()) {
        editable->phoneNumbers().append({m_logItem->remoteNumber(), KXContactPhoneNumberType::Work, true, true});
    }
    m_editableContact = editable;
}

void VQX3CallLogDetailsViewController::didClickCreateNewContact() {
    if (m_delegate) {
        // The contact can be null, for instance when it could not be prepared, so the delegate has
        // to accept that.
        m_delegate->didClickedCreateNewContactWithAddress(m_editableContact);
    }
}

void VQX3CallLogDetailsViewController::didClickRemoveCallLog() {
    // The screen closes through the history update once the entry is gone.
    if (auto manager = callLogsManager()) {
        manager->removeCallLog(m_logItem);
    }
}

// Runs after every history update. Calls may have been merged into the entry, so the table height
// is set first; then the entry is looked up in the history, and the delegate is told if it is
// gone.
void VQX3CallLogDetailsViewController::callLogsDidUpdate() {
    m_callLogDetailsView->updateCallTableViewHeightWithRowCount(m_logItem->mergedCallLogItemsArray().size());
    auto manager = callLogsManager();
    // Without a manager the history cannot be checked, so the entry is not reported as removed.
    if (!manager) {
        return;
    }
    const auto& entries = manager->vqx3LogsArray();
    const bool present = std::any_of(entries.cbegin(), entries.cend(), [this](const VQX3CallLogItemPtr& entry) {
        // Entries are compared by isEqual and not by pointer, so a history list rebuilt with new
        // objects does not count as a removal.
        return entry && entry->isEqual(*m_logItem);
    });
    if (!present && m_delegate) {
        // Keep this as the last step, since the delegate may close the screen in response.
        m_delegate->didRemoveCallLogItem();
    }
}

// While m_contact is null, because the lookup is still open or found nobody, the party is looked
// up again. The result is used for this update but not stored.
void VQX3CallLogDetailsViewController::updateAddToGroupButton() {
    if (m_contact) {
        updateAddToGroupButtonWithContact(m_contact);
        return;
    }
    QPointer<VQX3CallLogDetailsViewController> guard(this);
    m_logItem->remoteContactFromParticipantWithCompletionHandler([guard](const std::shared_ptr<VQX3Contact>& contact) {
        if (guard) {
            guard->updateAddToGroupButtonWithContact(contact);
        }
    });
}

void VQX3CallLogDetailsViewController::updateAddToGroupButtonWithContact(const std::shared_ptr<VQX3Contact>&) {
    // The button stays collapsed on this screen; its enabling still follows the groups.
    setAddToGroupButtonVisible(false);
    auto contacts = contactsManager();
    // Enabled only if there is an address section, at least one group left to add to, and
    // permission to change groups.
    const bool groups = m_endpointsViewController && !m_endpointsViewController->contactGroupsToAdd().isEmpty();
    m_callLogDetailsView->addToGroupButton()->setEnabled(groups && contacts &&
                                                         contacts->contactGroupCapabilityAllowed());
}

void VQX3CallLogDetailsViewController::setAddToGroupButtonVisible(bool visible) {
    m_callLogDetailsView->setAddToGroupButtonVisible(visible);
}

void VQX3CallLogDetailsViewController::didClickAddToGroup() {
    if (!m_endpointsViewController) {
        return;
    }
    auto* comboBox = m_callLogDetailsView->addToGroupComboBox();
    // Each click builds a new menu from the current groups, so changes since the last opening are
    // included.
    auto* menu = new VQX3CustomComboBoxMenu(comboBox);
    comboBox->setComboBoxMenu(menu);
    comboBox->setEnabled(true);
    comboBox->setDelegate(m_bridge);
    auto items = std::make_shared<VQX3ComboBoxItems>();
    // Each item carries its group as the represented object, which Bridge::itemSelected unpacks
    // again. The spaces in front of the name indent the text.
    for (const auto& group : m_endpointsViewController->contactGroupsToAdd()) {
        auto item = std::make_shared<VQX3CustomComboBoxMenuItem>(cocoaFormat(QStringLiteral("    %@"), group->name()),
                                                                 QVariant::fromValue(group));
        item->setIgnoreSelectionIndicator(true);
        item->setShowTopSeparator(false);
        items->append(item);
    }
    menu->setDeviceArray(items);
    // With no group to offer, the menu is left empty and the popover is not opened.
    if (items->isEmpty()) {
        return;
    }
    // A 1 by 1 anchor so that the 120-wide menu is centred under the button.
    auto* button = m_callLogDetailsView->addToGroupButton();
    const QPoint centre = button->geometry().center();
    // Button and combo box share a parent, so the button's coordinates can be used directly. With
    // the button's centre at x 150 the anchor goes to 150 - 60 = 90, and a menu 120 wide reaches
    // from 90 to 210.
    comboBox->setGeometry(centre.x() - int(PopoverWidth / 2), centre.y(), 1, 1);
    comboBox->showPopOver();
}

void VQX3CallLogDetailsViewController::itemSelected(const std::shared_ptr<ContactGroup>& group) {
    if (!group) {
        return;
    }
    if (m_contact) {
        addContactToGroup(m_contact, group);
        return;
    }
    // Without a stored contact the party is looked up once more; if nobody is found, the choice
    // has no effect.
    QPointer<VQX3CallLogDetailsViewController> guard(this);
    m_logItem->remoteContactFromParticipantWithCompletionHandler(
        [guard, group](const std::shared_ptr<VQX3Contact>& contact) {
            if (guard && contact) {
                guard->addContactToGroup(contact, group);
            }
        });
}

void VQX3CallLogDetailsViewController::addContactToGroup(const std::shared_ptr<VQX3Contact>& contact,
                                                         const std::shared_ptr<ContactGroup>& group) {
    auto contacts = contactsManager();
    // Checked before the shade appears, because without a manager no completion would come to
    // remove it.
    if (!contacts) {
        return;
    }
    startProgressAnimation();
    QPointer<VQX3CallLogDetailsViewController> guard(this);
    // The completion ends the animation with or without an error. A save report may have ended it
    // already, in which case the second stop only logs a warning.
    contacts->addContactToGroup(contact, group, [guard](const std::optional<Error>&) {
        if (guard) {
            guard->stopProgressAnimation();
        }
    });
}

void VQX3CallLogDetailsViewController::didClickedAudioButtonWithAddress(const QString& address) {
    if (auto calls = m_session->callSessionManager()) {
        calls->startCallWithNumber(address);
    }
    VQX3Analytics::reportCallOrigination(RecentsDetailsCallOrigination);
}

void VQX3CallLogDetailsViewController::didClickedVideoButtonWithAddress(const QString& address) {
    if (auto calls = m_session->callSessionManager()) {
        calls->startVideoCallWithNumber(address);
    }
    VQX3Analytics::reportCallOrigination(RecentsDetailsCallOrigination);
}

void VQX3CallLogDetailsViewController::didClickMessagingButtonWithAddress(const QString& address,
                                                                          unsigned providerType) {
    // A lookup of its own for each press, kept until the next one.
    auto controller = VQX3CallLogMessaging::openLastConversation(m_contact, address, providerType);
    // If no lookup was started, the controller of the previous press stays in place.
    if (controller) {
        m_lastConversationController = std::move(controller);
    }
}

void VQX3CallLogDetailsViewController::didClickedEmailButtonWithAddress(const QString& address) {
    auto message = std::make_shared<VQX3MailMessage>();
    message->setTo(address);
    message->setSubject(QString());
    message->setBody(QString());
    // The sender is a temporary that ends with this statement. The callback captures nothing, so
    // it does not matter whether the screen still exists when it runs.
    VQX3MailSender().sendMail(message, [](bool handedOver) {
        if (!handedOver) {
            VQX3Log::error("[%@] The e-mail could not be handed to the mail application. { Called from: %@ }",
                           ClassName, QStringLiteral("didClickedEmailButtonWithAddress:"));
        }
    });
}

std::optional<VQX3ContactEndpoint>
VQX3CallLogDetailsViewController::didRequestPreferedEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints) {
    // The same choice also picks the number type shown at the top, so the marked address row and
    // that label agree.
    return m_logItem->findPreferedEndpoint(endpoints);
}

// Outside edit mode the row's remove button serves as an icon: the preferred address shows the
// type of the latest call, the other rows get an empty image. In edit mode the button is left
// alone.
void VQX3CallLogDetailsViewController::didCreateContactDetailsSectionRowView(VQX3ContactDetailsSectionRowView* row) {
    if (!row || row->inEditMode()) {
        return;
    }
    const QImage image =
        row->prefered() ? VQX3CallHistoryImages::imageNamed(cocoaFormat(
                              QStringLiteral("%@-n"),
                              VQX3CallLogItem::imageForCallLogItemType(m_logItem->latestItem()->callLogActionType)))
                        : QImage();
    auto* button = row->removeEndpointButton();
    // All four states get the same image, so the icon does not change under the pointer or in the
    // alternate state.
    button->setNormalImage(image);
    button->setHoverImage(image);
    button->setAlternateNormalImage(image);
    button->setAlternateHoverImage(image);
}

void VQX3CallLogDetailsViewController::didProperSaveContact(const std::shared_ptr<KXContact>& contact) {
    // The shade goes before the delegate is told, so it is not left over the screen whatever the
    // delegate does next. If no animation is running, this only logs a warning.
    stopProgressAnimation();
    if (m_delegate) {
        m_delegate->didProperSavedContact(contact);
    }
}

void VQX3CallLogDetailsViewController::didFailSavingContact() {
    stopProgressAnimation();
    if (m_delegate) {
        m_delegate->didFailSavingContact();
    }
}

QWidget* VQX3CallLogDetailsViewController::progressAnimationShadeView() const { return m_progressAnimationShadeView; }

// Prepares the half-transparent cover shown during a group change. It consumes mouse events, so
// the page below cannot be clicked meanwhile, and it starts hidden.
void VQX3CallLogDetailsViewController::setupShadeView() {
    m_progressAnimationShadeView = new VQX3LineView(this);
    m_progressAnimationShadeView->setObjectName(VQX3AutomationCallLogDetailsProgressShadeIdentifier);
    m_progressAnimationShadeView->setConsumeMouseEvents(true);
    QColor shade = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray"));
    shade.setAlphaF(0.5);
    m_progressAnimationShadeView->setBackgroundColor(shade);
    m_progressAnimationImageView = new QLabel(m_progressAnimationShadeView);
    m_progressAnimationImageView->setFixedSize(40, 40);
    m_progressAnimationImageView->setScaledContents(true);
    m_progressAnimationShadeView->setGeometry(rect());
    m_progressAnimationShadeView->hide();
}

void VQX3CallLogDetailsViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize can arrive before the constructor has made the shade. Once it exists it has to
    // follow by hand, as it is in no layout.
    if (m_progressAnimationShadeView) {
        m_progressAnimationShadeView->setGeometry(rect());
        // Centres the 40-point image: in a screen of 300 by 500 it goes to 130, 230.
        m_progressAnimationImageView->move((width() - 40) / 2, (height() - 40) / 2);
    }
}

void VQX3CallLogDetailsViewController::showProgressFrame() {
    const QStringList frames = progressAnimationFrames();
    m_progressAnimationImageView->setPixmap(
        QPixmap::fromImage(VQX3CallHistoryImages::imageNamed(frames.at(m_progressFrame % frames.size()))));
}

void VQX3CallLogDetailsViewController::startProgressAnimation() {
    // The timer doubles as the running flag. A second start changes nothing, so overlapping
    // requests share one animation, and the first stop ends it.
    if (m_progressAnimationTimer) {
        VQX3Log::warn("[%@] Progress animation is already started!", ClassName);
        return;
    }
    VQX3Log::debug("[%@] Starting progress animation.", ClassName);
    // Size and position are set again and the shade is raised, so it covers the page and
    // everything added to the screen since it was made.
    m_progressAnimationShadeView->setGeometry(rect());
    m_progressAnimationImageView->move((width() - 40) / 2, (height() - 40) / 2);
    m_progressAnimationShadeView->raise();
    m_progressAnimationShadeView->show();
    m_progressFrame = 0;
    // The first image is drawn at once; otherwise the previous run's last image would stay until
    // the first tick.
    showProgressFrame();
    QPointer<VQX3CallLogDetailsViewController> guard(this);
    m_progressAnimationTimer = VQX3Timer::scheduledTimerWithTimeInterval(ProgressAnimationTickInterval, true, [guard] {
        if (guard) {
            // After the last of the eight images the index returns to the start: (7 + 1) % 8 = 0.
            guard->m_progressFrame = (guard->m_progressFrame + 1) % int(progressAnimationFrames().size());
            guard->showProgressFrame();
        }
    });
}

void VQX3CallLogDetailsViewController::stopProgressAnimation() {
    if (!m_progressAnimationTimer) {
        VQX3Log::warn("[%@] Progress animation is already stopped!", ClassName);
        return;
    }
    VQX3Log::debug("[%@] Stopping progress animation.", ClassName);
    // The repeating timer is stopped before it is let go. Clearing the pointer afterwards marks
    // the animation as ended, so that a later start is accepted.
    m_progressAnimationTimer->stopTimer();
    m_progressAnimationShadeView->hide();
    m_progressAnimationTimer.reset();
}
