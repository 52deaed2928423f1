#include "VQX3ContactDetailsEndpointsViewController.h"

#include "VQX3ContactDetailsSectionNotesView.h"
#include "VQX3ContactDetailsView.h"
#include "VQX3ContactDetailsSectionRowView.h"
#include "VQX3ContactSourceSectionTextView.h"
#include "VQX3MainWindowImages.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "VQX3MainWindowSession.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAddresses.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Type = VQX3ContactEndpoint::Type;

constexpr const char* EndpointTypeProperty = "endpointType";

QString headerFor(Type type) {
    switch (type) {
    case Type::Phone:
        return VQX3LocalizedString("VQX3ContactDetailsSectionHeaderCall", "Make a call");
    case Type::Messaging:
        return VQX3LocalizedString("VQX3ContactDetailsSectionHeaderMessage", "Send a message");
    default:
        return VQX3LocalizedString("VQX3ContactDetailsSectionHeaderEmail", "Send an email");
    }
}

QString addButtonIdentifier(Type type) {
    return type == Type::Phone  ? VQX3AutomationContactDetailsAddCallButtonIdentifier
           : type == Type::Mail ? VQX3AutomationContactDetailsAddMailButtonIdentifier
                                : VQX3AutomationContactDetailsAddMessageButtonIdentifier;
}

// A row's identifier is its section's followed by the row's index.
QString rowIdentifier(Type type, int row) {
    return (type == Type::Phone  ? VQX3AutomationContactDetailsCallRowIdentifier
            : type == Type::Mail ? VQX3AutomationContactDetailsMailRowIdentifier
                                 : VQX3AutomationContactDetailsMessageRowIdentifier) +
           QString::number(row);
}

} // namespace

std::optional<VQX3ContactEndpoint>
VQX3ContactDetailsEndpointsViewControllerDelegate::didRequestPreferedEndpointFromEndpoints(
    const QList<VQX3ContactEndpoint>& endpoints) {
    return VQX3ContactAddresses::findPreferedEndpoint(endpoints);
}

VQX3ContactDetailsEndpointsViewController::VQX3ContactDetailsEndpointsViewController(
    const VQX3ContactPtr& contact, std::shared_ptr<VQX3MainWindowSession> session,
    std::weak_ptr<VQX3ContactDetailsEndpointsViewControllerDelegate> delegate, QWidget* parent)
    : QWidget(parent), m_endpoints(VQX3ContactDetailsEndpoints::forContact(contact)), m_contact(contact),
      m_session(std::move(session)), m_delegate(std::move(delegate)),
      m_notes(contact ? contact->details().notes() : QString()) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationContactDetailsEndpointsViewIdentifier);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

VQX3ContactDetailsEndpointsViewController::VQX3ContactDetailsEndpointsViewController(
    VQX3ContactDetailsEndpoints endpoints, const QString& notes, bool notesEditable,
    std::shared_ptr<VQX3MainWindowSession> session,
    std::weak_ptr<VQX3ContactDetailsEndpointsViewControllerDelegate> delegate, QWidget* parent)
    : QWidget(parent), m_endpoints(std::move(endpoints)), m_session(std::move(session)),
      m_delegate(std::move(delegate)), m_notes(notes), m_notesEditable(notesEditable) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationContactDetailsEndpointsViewIdentifier);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

VQX3ContactDetailsEndpointsViewController::~VQX3ContactDetailsEndpointsViewController() {
    if (m_endpointsListMenuFlowController && m_endpointsListMenuFlowController->menuOpen()) {
        m_endpointsListMenuFlowController->closeMenu();
    }
    if (m_endpointsListMenuWindow) {
        m_endpointsListMenuWindow->release();
    }
}

QString VQX3ContactDetailsEndpointsViewController::contactNotes() const {
    return m_notesSection ? m_notesSection->notes() : m_notes;
}

VQX3ContactDetailsSectionNotesView* VQX3ContactDetailsEndpointsViewController::notesSection() const {
    return m_notesSection;
}

VQX3ContactSourceSectionTextView* VQX3ContactDetailsEndpointsViewController::contactSourceSection() const {
    return m_contactSourceSection;
}

VQX3ContactSourceSectionTextView* VQX3ContactDetailsEndpointsViewController::contactGroupsSection() const {
    return m_contactGroupsSection;
}

void VQX3ContactDetailsEndpointsViewController::setMessagingEnabled(bool enabled) {
    m_messagingEnabled = enabled;
    rebuild();
}

void VQX3ContactDetailsEndpointsViewController::setSupportedTypeNames(Type type, const QStringList& names) {
    m_typeNames[type] = names;
    rebuild();
}

void VQX3ContactDetailsEndpointsViewController::changed() {
    if (auto delegate = m_delegate.lock(); delegate && inEditMode()) {
        delegate->didChangeEndpointFields();
    }
}

void VQX3ContactDetailsEndpointsViewController::updateRequiredHints() {
    for (const auto& field : std::as_const(m_requiredFields)) {
        if (field) {
            field->setPlaceholderText(m_endpoints.placeholderForRow(Type(field->property("endpointType").toUInt())));
        }
    }
}

void VQX3ContactDetailsEndpointsViewController::rebuild() {
    m_notes = contactNotes();
    // The old rows go later: one of them may be the button whose click rebuilds.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_requiredFields.clear();
    m_rows.clear();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_layout->addWidget(m_content);
    for (Type type : {Type::Phone, Type::Messaging, Type::Mail}) {
        addSection(type);
    }
    addNotesSection();
    addSourcesSection();
    addGroupsSection();
    column->addStretch(1);
    updateKeyViewChain();
}

void VQX3ContactDetailsEndpointsViewController::addNotesSection() {
    // Editable in the form, where the contact lets its notes be written.
    auto* section = new VQX3ContactDetailsSectionNotesView(inEditMode() && m_notesEditable, m_content);
    const QString title = VQX3LocalizedString("VQX3ContactDetailsSectionHeaderNotes", "Notes");
    section->setHeader(title);
    section->setNotesPlaceholderString(title);
    section->setNotes(m_notes);
    section->notesTextField()->setObjectName(VQX3AutomationContactDetailsNotesFieldIdentifier);
    // Always in the form, else only when there are some (and when asked for at all).
    section->setViewHidden(!m_showNotesSection || (!inEditMode() && m_notes.isEmpty()));
    m_notesSection = section;
    m_content->layout()->addWidget(section);
}

void VQX3ContactDetailsEndpointsViewController::addSourcesSection() {
    // View mode, not for a directory result.
    m_contactSourceSection = nullptr;
    if (inEditMode() || !m_contact || m_contact->isEnterpriseSearchResult()) {
        return;
    }
    auto* section = new VQX3ContactSourceSectionTextView(inEditMode(), m_content);
    section->headerLabel(VQX3LocalizedString("VQX3ContactDetailsSectionHeaderContactSource", "Contact source"));
    const auto sources = m_contact->contactSources();
    int rows = 0;
    for (qsizetype index = 0; index < sources.size(); ++index) {
        const auto source = sources.at(index);
        QString text;
        if (source == KXContactSourceType::Local) {
            text = VQX3LocalizedString("VQX3ContactDetailsSourceLocal", "Local Contact");
        } else if (source == KXContactSourceType::Enterprise) {
            text = VQX3LocalizedString("VQX3ContactDetailsSourceEnterprise", "Vornu Lorimel");
        } else {
            VQX3Log::warn("[%@] Row %ld has incorrect source type: %ld", ClassName, qlonglong(index),
                          qlonglong(int(source)));
            continue;
        }
        auto* row = new VQX3ContactDetailsSectionTextRow(inEditMode(), section->elementsTableView());
        row->setRowIndex(rows++);
        row->configureWithString(text);
        section->elementsTableLayout()->addWidget(row);
    }
    section->updateSectionHieghtForRowCount(rows);
    m_contactSourceSection = section;
    m_content->layout()->addWidget(section);
}

// --- Groups ------------------------------------------------------------------------------

QString VQX3ContactDetailsEndpointsViewController::contactGroupsTitle(qsizetype count) {
    return cocoaFormat(VQX3LocalizedString("VQX3ContactDetailsSectionHeaderContactGroups", "Groups(%lu)"),
                       qulonglong(count));
}

void VQX3ContactDetailsEndpointsViewController::setShowNotesSection(bool show) {
    if (m_showNotesSection != show) {
        m_showNotesSection = show;
        rebuild();
    }
}

void VQX3ContactDetailsEndpointsViewController::setContactGroupsManager(std::weak_ptr<VQX3ContactsManager> manager) {
    m_groupsManager = std::move(manager);
    refreshContactGroupsInfo();
}

void VQX3ContactDetailsEndpointsViewController::showContactGroupsSection(std::weak_ptr<VQX3ContactsManager> manager) {
    m_groupsManager = std::move(manager);
    m_showContactGroupsSection = true;
    refreshContactGroupsInfo();
    rebuild();
}

void VQX3ContactDetailsEndpointsViewController::refreshContactGroupsInfo() {
    m_contactGroups.clear();
    m_contactGroupsToAdd.clear();
    const auto manager = m_groupsManager.lock();
    if (!manager || !m_contact || inEditMode()) {
        return;
    }
    for (const auto& group : manager->sortedContactGroups()) {
        if (!group) {
            continue;
        }
        if (group->containsContact(m_contact)) {
            if (group->canDeleteContact()) {
                m_contactGroups.append(group);
            }
        } else if (group->canAddContact()) {
            m_contactGroupsToAdd.append(group);
        }
    }
}

void VQX3ContactDetailsEndpointsViewController::refreshContactGroups() {
    refreshContactGroupsInfo();
    if (!m_refreshGroupsTimer) {
        m_refreshGroupsTimer = new QTimer(this);
        m_refreshGroupsTimer->setSingleShot(true);
        m_refreshGroupsTimer->setInterval(100);
        connect(m_refreshGroupsTimer, &QTimer::timeout, this, [this] { rebuild(); });
    }
    m_refreshGroupsTimer->start();
}

void VQX3ContactDetailsEndpointsViewController::addGroupsSection() {
    // Not in the form, nor for a contact only of the local address book.
    m_contactGroupsSection = nullptr;
    if (!m_showContactGroupsSection || inEditMode() || !m_contact || m_contact->isLocalContact()) {
        return;
    }
    auto* section = new VQX3ContactSourceSectionTextView(inEditMode(), m_content);
    section->headerLabel(contactGroupsTitle(m_contactGroups.size()));
    section->headerLabel()->setObjectName(VQX3AutomationContactDetailsGroupsHeaderIdentifier);
    const QString tooltip =
        VQX3LocalizedString("VQX3ContactGroup.RemoveContact.Tooltip", "Remove the contact from this group.");
    const QImage removeImage = VQX3MainWindowImages::imageNamed(QStringLiteral("ic_contacts_remove"));
    for (int index = 0; index < m_contactGroups.size(); ++index) {
        const auto& group = m_contactGroups.at(index);
        auto* row = new VQX3ContactDetailsSectionTextRow(inEditMode(), section->elementsTableView());
        row->setRowIndex(index);
        row->configureWithString(group->name(), removeImage);
        row->setObject(group);
        row->setDelegate(this);
        const QString name = VQX3AutomationContactDetailsGroupRowIdentifier + QString::number(index);
        row->textValueField()->setObjectName(name);
        row->actionButton()->setObjectName(name + QStringLiteral("Remove"));
        row->actionButton()->setCustomToolTip(tooltip);
        row->actionButton()->setAccessibleName(tooltip + QLatin1Char(' ') + group->name());
        section->elementsTableLayout()->addWidget(row);
    }
    section->updateSectionHieghtForRowCount(int(m_contactGroups.size()));
    m_contactGroupsSection = section;
    m_content->layout()->addWidget(section);
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionTextRow(VQX3ContactDetailsSectionTextRow*,
                                                                             const std::any& object) {
    // Only a group row has a button; anything else is left alone.
    if (const auto* group = std::any_cast<std::shared_ptr<ContactGroup>>(&object); group && *group) {
        removeContactFromGroup(*group);
    }
}

void VQX3ContactDetailsEndpointsViewController::removeContactFromGroup(const std::shared_ptr<ContactGroup>& group) {
    if (!group || !m_contact) {
        return;
    }
    const QString title = cocoaFormat(VQX3LocalizedString("VQX3ContactGroup.RemoveContact.Title", "Remove %@ from %@?"),
                                      m_contact->displayName(), group->name());
    const QString message = VQX3LocalizedString("VQX3ContactGroup.Remove.Message",
                                                "This will not remove\nthe contact from\nyour Lorimel Contacts");
    const QStringList buttons{VQX3LocalizedString("VQX3Contacts.details.remove", "Remove contact").toUpper(),
                              VQX3LocalizedString("VQX3Common.cancel", "Cancel").toUpper()};
    const std::weak_ptr<ContactGroup> weakGroup = group;
    const std::weak_ptr<VQX3Contact> weakContact = m_contact;
    m_session->alertHandler().showAlertWithTitle(
        title, message, buttons, VQX3MainWindowIdentifier, QString(),
        VQX3AlertHandler::ButtonHandler([weakGroup, weakContact, alerts = &m_session->alertHandler()](qint64 index) {
            const auto chosen = weakGroup.lock();
            const auto contact = weakContact.lock();
            if (index != 0 || !chosen || !contact) {
                return;
            }
            // The section follows the group's change notification, not this answer.
            chosen->deleteContact(contact, [alerts](const std::optional<Error>& error) {
                if (error) {
                    alerts->showAlertWithMessage(
                        VQX3LocalizedString("VQX3ErrorGroupRemoveContactsNotSupported",
                                            "The contact could not be removed at this time."),
                        VQX3AlertImageType::Error,
                        QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
                        VQX3MainWindowIdentifier, VQX3AlertHandler::ButtonHandler([](qint64) {}));
                }
            });
        }));
}

void VQX3ContactDetailsEndpointsViewController::addSection(Type type) {
    auto* section = new VQX3ContactDetailsSectionEditView(inEditMode(), m_content);
    section->headerLabel(headerFor(type));
    section->setDelegate(this);
    section->endpointsTableView()->setProperty(EndpointTypeProperty, unsigned(type));
    m_sections[type] = section;
    m_content->layout()->addWidget(section);
    const auto& endpoints = m_endpoints.endpoints(type);
    // Without a messaging provider the messaging section shows nothing.
    const bool shown = !(type == Type::Messaging && !m_messagingEnabled);
    section->updateSectionHieghtForRowCount(shown ? int(endpoints.size()) : 0);
    if (!shown) {
        return;
    }
    if (auto* add = section->addEndpointButton()) {
        add->setObjectName(addButtonIdentifier(type));
        section->setAddEndpointButtonEnabled(m_endpoints.canAdd(type));
    }
    const auto preferred = preferedEndpoint(type);
    auto contacts = m_session->contactsManager();
    for (int row = 0; row < endpoints.size(); ++row) {
        VQX3ContactEndpoint endpoint = endpoints.at(row);
        // In view mode a type name the list does not offer reads as the default one.
        if (!inEditMode() && contacts) {
            endpoint.setTypeName(contacts->validTypeNameForEndpoint(
                endpoint, m_endpoints.capabilities().extendedContactDetails, endpoints));
        }
        const QString rowName = rowIdentifier(type, row);
        auto* rowView = new VQX3ContactDetailsSectionRowView(m_session->sharedAudioFeatureManager(),
                                                             m_session->sharedVideoFeatureManager(), inEditMode(),
                                                             section->endpointsTableView());
        rowView->setRowType(type);
        rowView->setRowIndex(row);
        rowView->setDelegate(this);
        rowView->setActionDelegate(this);
        rowView->configureWithEndpoint(endpoint, preferred && *preferred == endpoints.at(row));
        QLineEdit* field = rowView->endpointField()->inputTextField();
        field->setObjectName(rowName);
        field->setAccessibleName(headerFor(type) + QLatin1Char(' ') + endpoint.typeName());
        if (inEditMode()) {
            rowView->endpointField()->setPlaceholderString(m_endpoints.placeholderForRow(type));
            field->setProperty("endpointType", unsigned(type));
            if (type != Type::Messaging) {
                m_requiredFields.append(field);
            }
            rowView->showEndpointTypesButton()->setObjectName(rowName + QStringLiteral("Type"));
            rowView->defaultEndpointButton()->setObjectName(rowName + QStringLiteral("Default"));
            rowView->removeEndpointButton()->setObjectName(rowName + QStringLiteral("Remove"));
        } else if (type == Type::Phone) {
            rowView->actionFirstButton()->setObjectName(rowName + QStringLiteral("Audio"));
            rowView->actionSecondButton()->setObjectName(rowName + QStringLiteral("Video"));
        } else if (type == Type::Mail) {
            rowView->actionSecondButton()->setObjectName(rowName + QStringLiteral("Email"));
        } else {
            for (VQX3HoverButton* button : {rowView->actionFirstButton(), rowView->actionSecondButton()}) {
                if (const int provider = rowView->providerTypeOfButton(button); provider >= 0) {
                    button->setObjectName(rowName + QStringLiteral("Provider%1").arg(provider));
                }
            }
        }
        section->endpointsTableLayout()->addWidget(rowView);
        m_rows.append(rowView);
        if (auto d = m_delegate.lock()) {
            d->didCreateContactDetailsSectionRowView(rowView);
        }
    }
}

std::optional<VQX3ContactEndpoint> VQX3ContactDetailsEndpointsViewController::preferedEndpoint(Type type) const {
    const auto& endpoints = m_endpoints.endpoints(type);
    // The embedding screen's choice, none included (the call details mark only the
    // address the call used); without a screen, the contact's own rule.
    if (auto d = m_delegate.lock()) {
        return d->didRequestPreferedEndpointFromEndpoints(endpoints);
    }
    return VQX3ContactAddresses::findPreferedEndpoint(endpoints);
}

QStringList VQX3ContactDetailsEndpointsViewController::supportedTypesForEndpointType(Type type) const {
    if (!m_typeNames[type].isEmpty()) {
        return m_typeNames[type];
    }
    auto contacts = m_session->contactsManager();
    if (!contacts) {
        return {VQX3ContactEndpoint::defaultTypeNameForEndpointType(type)};
    }
    return contacts->supportedTypesForEndpointType(unsigned(type), m_endpoints.capabilities().extendedContactDetails,
                                                   m_endpoints.endpoints(type));
}

void VQX3ContactDetailsEndpointsViewController::setDetailsView(VQX3ContactDetailsView* view) {
    m_detailsView = view;
    updateKeyViewChain();
}

QList<QWidget*> VQX3ContactDetailsEndpointsViewController::keyViewChain() const {
    QList<QWidget*> chain;
    // The rows of the call, message and e-mail tables in that order (the sources and
    // groups rows take no keys), then the notes.
    for (Type type : {Type::Phone, Type::Messaging, Type::Mail}) {
        for (const auto& row : m_rows) {
            if (row && row->rowType() == unsigned(type) && row->keyNavigationEnabled() && row->isVisibleTo(this)) {
                chain.append(row->firstKeyView());
            }
        }
    }
    if (m_notesSection && m_notesSection->notesTextField()) {
        chain.append(m_notesSection->notesTextField());
    }
    return chain;
}

void VQX3ContactDetailsEndpointsViewController::updateKeyViewChain() {
    const QList<QWidget*> chain = keyViewChain();
    if (chain.isEmpty()) {
        return;
    }
    // From the details view's last field (the department while it takes text, else the
    // third name) through the rows to the notes, and from the notes back to the first name.
    if (m_detailsView) {
        auto* dept = m_detailsView->contactDeptField();
        QWidget* before = dept && dept->inputTextField()->isEnabled()
                              ? dept->inputTextField()
                              : m_detailsView->contactNameField3()->inputTextField();
        QWidget::setTabOrder(before, chain.first());
    }
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
    }
    if (m_detailsView) {
        QWidget::setTabOrder(chain.last(), m_detailsView->firstKeyView());
    }
}

void VQX3ContactDetailsEndpointsViewController::didClickedAddEndpointInTableView(QWidget* endpointsTableView) {
    // The table says which list it shows (a section on its way out after a rebuild too).
    const QVariant type = endpointsTableView ? endpointsTableView->property(EndpointTypeProperty) : QVariant();
    if (!type.isValid() || !isAncestorOf(endpointsTableView)) {
        return;
    }
    // A full list does nothing.
    if (m_endpoints.add(Type(type.toUInt()))) {
        rebuild();
        changed();
    }
}

// --- Rows --------------------------------------------------------------------------------

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidClickRemoveEndpoint(
    VQX3ContactDetailsSectionRowView* row) {
    if (m_endpoints.remove(Type(row->rowType()), row->rowIndex())) {
        rebuild();
        changed();
    }
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidClickMakeDefault(
    VQX3ContactDetailsSectionRowView* row) {
    m_endpoints.setDefault(Type(row->rowType()), row->rowIndex(), row->defaultEndpointButton()->state());
    // A refused change shows the old marker again.
    rebuild();
    changed();
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidClickShowEndpointType(
    VQX3ContactDetailsSectionRowView* row) {
    showEndpointTypesPopupRelativeToRow(row);
}

void VQX3ContactDetailsEndpointsViewController::showEndpointTypesPopupRelativeToRow(
    VQX3ContactDetailsSectionRowView* row) {
    // The type button opens and closes the pop-up.
    if (m_endpointsListMenuFlowController && m_endpointsListMenuFlowController->menuOpen()) {
        m_endpointsListMenuFlowController->closeMenu();
        return;
    }
    if (!row) {
        return;
    }
    const Type type = Type(row->rowType());
    const int index = row->rowIndex();
    // One entry per supported type name, in capitals.
    auto root = VQX3MenuNode::make(QString());
    QList<std::shared_ptr<VQX3MenuNode>> children;
    const QPointer<VQX3ContactDetailsEndpointsViewController> guard(this);
    for (const QString& name : supportedTypesForEndpointType(type)) {
        const QString shown = name.toUpper();
        VQX3MenuNode::Values values;
        values.title = shown;
        values.onClickHandler = [guard, type, index, shown](const std::shared_ptr<VQX3MenuNode>&) {
            if (guard) {
                guard->m_endpoints.setTypeName(type, index, shown);
                guard->updateRequiredHints();
                guard->rebuild();
                guard->changed();
            }
        };
        children.append(VQX3MenuNode::make(std::move(values)));
    }
    root->setChildren(children);
    m_endpointsListMenuFlowController = VQX3MenuFlowController::make();
    m_endpointsListMenuFlowController->setWidthOfView(190);
    m_endpointsListMenuFlowController->setHeightOfView(34);
    if (m_endpointsListMenuWindow) {
        m_endpointsListMenuWindow->release();
    }
    m_endpointsListMenuWindow = new VQX3MenuWindow(m_endpointsListMenuFlowController, root);
    m_endpointsListMenuWindow->setObjectName(VQX3AutomationContactDetailsEndpointTypesMenuWindowIdentifier);
    m_endpointsListMenuWindow->setWindowOpacity(1.0);
    m_endpointsListMenuWindow->setPopoverBackgroundColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_endpointsListMenuWindow->setPreferredArrowPosition(0);
    m_endpointsListMenuWindow->setArrowWidth(row->width());
    m_endpointsListMenuWindow->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
    m_endpointsListMenuFlowController->updateMenuWithRootNode(root);
    m_endpointsListMenuWindow->showRelativeToRect(QRectF(row->rect()), row);
    m_endpointsListMenuFlowController->setMenuOpen(true);
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidChangeSectionField(
    VQX3ContactDetailsSectionRowView* row) {
    m_endpoints.setAddress(Type(row->rowType()), row->rowIndex(), row->endpoint().address());
    updateRequiredHints();
    changed();
}

QList<unsigned> VQX3ContactDetailsEndpointsViewController::messagingActionsForContactAddress(const QString& address) {
    return m_contact ? VQX3ContactUtils::messagingActionsForContactAddress(address, *m_contact) : QList<unsigned>();
}

bool VQX3ContactDetailsEndpointsViewController::isSharedControlEnabled() const {
    return m_session->audioFeatureManager().isSharedControlEnabled();
}

bool VQX3ContactDetailsEndpointsViewController::isSharedControlConnectedToEndpoint() const {
    auto connection = m_session->connectionManager();
    auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    return sharedControl && sharedControl->isConnectedToEndpoint();
}

bool VQX3ContactDetailsEndpointsViewController::isOtherPhoneActivated() const {
    return m_session->audioFeatureManager().isOtherPhoneActivated();
}

bool VQX3ContactDetailsEndpointsViewController::isCallingAllowed() const {
    auto sessions = m_session->callSessionManager();
    return sessions && sessions->isCallingAllowed();
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidClickAudioButtonWithAddress(
    VQX3ContactDetailsSectionRowView*, const QString& address) {
    if (auto d = m_delegate.lock()) {
        d->didClickedAudioButtonWithAddress(address);
    }
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidClickVideoButtonWithAddress(
    VQX3ContactDetailsSectionRowView*, const QString& address) {
    if (auto d = m_delegate.lock()) {
        d->didClickedVideoButtonWithAddress(address);
    }
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidClickMessagingButtonWithAddress(
    VQX3ContactDetailsSectionRowView*, const QString& address, unsigned providerType) {
    if (auto d = m_delegate.lock()) {
        d->didClickMessagingButtonWithAddress(address, providerType);
    }
}

void VQX3ContactDetailsEndpointsViewController::contactDetailsSectionRowDidClickEmailButtonWithAddress(
    VQX3ContactDetailsSectionRowView*, const QString& address) {
    if (auto d = m_delegate.lock()) {
        d->didClickedEmailButtonWithAddress(address);
    }
}
