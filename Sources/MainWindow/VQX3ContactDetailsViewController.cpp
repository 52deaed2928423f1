/*
 * Runs the pane that shows one contact or edits one in a form, each mode having its own
 * constructor. Both build a details view, a relay and an embedded controller for the address rows,
 * then fill the fields. In the form, changes to fields and rows are checked and copied into the
 * editable contact, which the save and update calls hand to the contacts manager. Answers from the
 * manager and services come back through callbacks that test a guarded pointer to the pane. A
 * counted shade covers the pane while an operation runs, and the delegate hears the result.
 */
#include "VQX3ContactDetailsViewController.h"

#include "VQX3MainWindowImages.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3CustomComboBoxDelegate.h"

#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"

#include "VQX3ContactDetailsEndpointsViewController.h"
#include "VQX3MainWindowHosts.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactTypeNames.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "VQX3MainWindowSession.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3MailMessage.h"
#include "Sources/Core/VQX3MailSender.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Type = VQX3ContactEndpoint::Type;
constexpr int CallOriginationContactDetails = 4;
// Turned into whole milliseconds for the timer: 0.18 * 1000 gives 180, so the eight frames make
// one turn in 1440 ms.
constexpr double ProgressFrameSeconds = 0.18;
// The shade's spinner: eight frames, one every 0.18 s.
const QStringList SpinnerFrames = {QStringLiteral("login-spin"),  QStringLiteral("login-spin1"),
                                   QStringLiteral("login-spin2"), QStringLiteral("login-spin3"),
                                   QStringLiteral("login-spin4"), QStringLiteral("login-spin5"),
                                   QStringLiteral("login-spin6"), QStringLiteral("login-spin7")};

// The frame must be from 0 to 7, because QList::at does not accept an index outside the list. The
// 40 by 40 box matches the fixed size of the spinner label, and a picture that is not square keeps
// its shape inside it.
QPixmap spinnerFrame(int frame) {
    return QPixmap::fromImage(VQX3AlertImages::imageNamed(SpinnerFrames.at(frame))
                                  .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void styleField(VQX3ContactDetailsEditableFieldView* field, const QString& colorKey, const QString& sizeKey) {
    field->setFontColor(VQX3ColorExtension::colorForKeyPath(colorKey));
    field->setFontType(VQX3FontExtension::defaultFontOfSize(sizeKey));
}

// Changes one colour role in a copy of the label's palette and sets it back, so the label's other
// colours stay as they were.
void styleCaption(QLabel* label, const QString& text) {
    label->setText(text);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    label->setPalette(colours);
    label->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
}

// The values of a list that may not be written, as they were, then one new value per
// filled-in row that may be edited.
template <class Field, class Make>
QList<Field> mergeNotEditableFields(const QList<Field>& fields, const QList<VQX3ContactEndpoint>& endpoints,
                                    Make make) {
    QList<Field> merged;
    for (const Field& field : fields) {
        if (!field.writable) {
            merged.append(field);
        }
    }
    for (const VQX3ContactEndpoint& endpoint : endpoints) {
        // A locked row is passed over because its value was already copied from the old list;
        // taking it here too would store it twice.
        if (endpoint.isAddressEditable() && !endpoint.address().isEmpty()) {
            merged.append(make(endpoint));
        }
    }
    return merged;
}

// An empty text counts as ASCII, since all_of holds for an empty range. Clearing a name in the
// form therefore clears its ASCII form as well.
bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// Hands the address sections' requests to the pane while it lives.
class VQX3ContactDetailsViewController::Relay : public VQX3ContactDetailsEndpointsViewControllerDelegate,
                                                public VQX3CustomComboBoxDelegate {
public:
    explicit Relay(VQX3ContactDetailsViewController* owner) : m_owner(owner) {}
    // The groups list: a group chosen; anything else is no group.
    void itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) override {
        if (m_owner && item && item->representedObject().canConvert<std::shared_ptr<ContactGroup>>()) {
            m_owner->addContactToGroup(item->representedObject().value<std::shared_ptr<ContactGroup>>());
        }
    }
    std::optional<double> popoverWidth() override { return AddToGroupListWidth; }
    // The call manager is looked up at the click and not kept, so a session without one makes the
    // click do nothing. The origination is reported after the call was requested, with the same
    // value for audio and video.
    void didClickedAudioButtonWithAddress(const QString& address) override {
        if (auto calls = m_owner ? m_owner->m_session->callSessionManager() : nullptr) {
            calls->startCallWithNumber(address);
            VQX3Analytics::reportCallOrigination(CallOriginationContactDetails);
        }
    }
    void didClickedVideoButtonWithAddress(const QString& address) override {
        if (auto calls = m_owner ? m_owner->m_session->callSessionManager() : nullptr) {
            calls->startVideoCallWithNumber(address);
            VQX3Analytics::reportCallOrigination(CallOriginationContactDetails);
        }
    }
    void didClickMessagingButtonWithAddress(const QString& address, unsigned providerType) override {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("didClickMessagingButtonWithAddress"));
        if (m_owner) {
            m_owner->startMessagingWithAddress(address, providerType);
        }
    }
    // Needs nothing from the pane, so there is no owner test. Subject and body are set to empty
    // texts, and the sender's result is ignored.
    void didClickedEmailButtonWithAddress(const QString& address) override {
        auto message = std::make_shared<VQX3MailMessage>();
        message->setTo(address);
        message->setSubject(QString());
        message->setBody(QString());
        VQX3MailSender().sendMail(message, [](bool) {});
    }
    void didChangeEndpointFields() override {
        if (m_owner) {
            m_owner->endpointChanged();
        }
    }

private:
    // A QPointer turns null by itself when the pane is deleted. A plain pointer would dangle in a
    // relay that is still held elsewhere.
    QPointer<VQX3ContactDetailsViewController> m_owner;
};

// Looked up again at each use instead of being kept in the pane, so the pane has no copy of its
// own to keep in step with installServices.
VQX3ContactDetailsViewController::Services& VQX3ContactDetailsViewController::services() {
    return InstalledAnswers::current<Services, Services>();
}

// Ownership moves into InstalledAnswers; the caller's pointer is empty afterwards.
void VQX3ContactDetailsViewController::installServices(std::shared_ptr<Services> services) {
    InstalledAnswers::install(std::move(services));
}

// Builds the pane for reading. The order matters: m_editable must exist before the favorite
// buttons read its flag, the details view before initializeObjects wires it, and initializeObjects
// must have made m_relay before the rows controller receives it. The contact may be null, in which
// case the texts stay empty and the buttons that depend on a contact are collapsed or hidden.
VQX3ContactDetailsViewController::VQX3ContactDetailsViewController(const VQX3ContactPtr& contact,
                                                                   std::weak_ptr<VQX3ContactsManager> manager,
                                                                   std::shared_ptr<VQX3MainWindowSession> session,
                                                                   QWidget* parent)
    : QWidget(parent), m_contact(contact), m_manager(std::move(manager)), m_session(std::move(session)) {
    // The relay and saveHandler use the session without a null test, so a pane must be given one.
    // Q_ASSERT checks this in debug builds alone.
    Q_ASSERT(m_session);
    VQX3Log::info("[%@] Displaying contact", ClassName);
    auto contacts = this->manager();
    m_editable = contacts && contact ? contacts->editableContactForContact(contact) : nullptr;
    // Without a manager, a contact or an editable form of it, an empty record stands in. The rest
    // of the pane can then use m_editable without testing it.
    if (!m_editable) {
        m_editable = std::make_shared<KXEditableContact>();
    }
    m_extended = contact && contact->details().isExtendedContactDetailsAvailable();
    m_detailView = new VQX3ContactDetailsView(false, m_extended, messagingEnabled());
    initializeObjects();
    auto* endpoints = new VQX3ContactDetailsEndpointsViewController(contact, m_session, m_relay);
    endpoints->setMessagingEnabled(messagingEnabled());
    endpoints->showContactGroupsSection(m_manager);
    embedEndpoints(endpoints);
    setupAvatarContent();
    setupTextContent();
    updateRemoveContactButton();
    updateFavoriteButtons();
    updateAddToContactsButton();
    updateAddToGroupButton();
    // Shows the texts for no calls and no messages straight away, so the labels are filled while
    // the answer from latestCall is still awaited.
    setupRecentContentWithLogItem(QString(), QString());
    // The answer may arrive after the pane was closed. The callback holds this guard instead of
    // the bare pointer and drops an answer that comes too late.
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    if (contact) {
        services().latestCall(contact, [guard](const QString& dateText, const QString& imageName) {
            if (guard) {
                guard->setupRecentContentWithLogItem(dateText, imageName);
            }
        });
    }
    updateLastConversationController();
    observeNotifications();
}

// Builds the pane as a form. The record is shared with the caller, not copied, so edits show up in
// the object that was passed in; a null one is replaced by an empty record. m_contact stays unset
// here, and the code for the form works from m_editable.
VQX3ContactDetailsViewController::VQX3ContactDetailsViewController(const std::shared_ptr<KXEditableContact>& newContact,
                                                                   std::weak_ptr<VQX3ContactsManager> manager,
                                                                   std::shared_ptr<VQX3MainWindowSession> session,
                                                                   QWidget* parent)
    : QWidget(parent), m_editMode(true), m_editable(newContact ? newContact : std::make_shared<KXEditableContact>()),
      m_manager(std::move(manager)), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    VQX3Log::info("[%@] Editing contact", ClassName);
    m_extended = m_editable->isExtendedContactDetailsAvailable();
    m_detailView = new VQX3ContactDetailsView(true, m_extended, messagingEnabled());
    initializeObjects();
    KXEditableContact& editable = *m_editable;
    // The stored fields are turned into rows of one common type, which
    // updateEditableContactWithFieldsProperties later turns back into phone, mail and messaging
    // fields.
    QList<VQX3ContactEndpoint> phones, mails, messaging;
    for (const auto& field : editable.phoneNumbers()) {
        phones.append(VQX3ContactEndpoint::fromPhoneField(field));
    }
    for (const auto& field : editable.emailAddresses()) {
        mails.append(VQX3ContactEndpoint::fromEmailField(field));
    }
    for (const auto& field : editable.IMAddresses()) {
        messaging.append(VQX3ContactEndpoint::fromIMField(field));
    }
    VQX3ContactDetailsEndpoints::Capabilities capabilities;
    capabilities.extendedContactDetails = m_extended;
    auto* endpoints = new VQX3ContactDetailsEndpointsViewController(
        VQX3ContactDetailsEndpoints::forEditing(phones, mails, messaging, capabilities), editable.data().notes, true,
        m_session, m_relay);
    endpoints->setMessagingEnabled(messagingEnabled());
    // The type names a row may offer come from the manager. Without one, this step is left out and
    // the form still opens.
    if (auto contacts = this->manager()) {
        for (Type type : {Type::Phone, Type::Mail, Type::Messaging}) {
            endpoints->setSupportedTypeNames(type, contacts->supportedTypesForEndpointType(type));
        }
    }
    // The rows must be in place before a field can report a change, because copying the form into
    // the record reads them through m_endpointsViewController without a null test.
    embedEndpoints(endpoints);
    setupEditContent();
    updateFavoriteButtons();
    observeNotifications();
}

// The child widgets are deleted by the QWidget destructor, which runs after this body and after
// the members of this class are gone. A field that reported a change at that point would call into
// a pane that is already half destroyed, so the links are cut here.
VQX3ContactDetailsViewController::~VQX3ContactDetailsViewController() {
    // The fields report to this pane while they live; they go before it does.
    for (auto* field : m_detailView->editableFields()) {
        field->setDelegate(nullptr);
    }
    m_detailView->setDelegate(nullptr);
}

// Asked anew at each call, so the answer can differ between the building of the pane and a later
// click.
bool VQX3ContactDetailsViewController::messagingEnabled() const {
    return VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled();
}

// Shared by both constructors. It needs m_detailView to exist and m_editMode to be settled, since
// the identifiers and accessible names depend on the mode. The two name fields get their delegate
// here in both modes; the form's other fields get theirs in setupEditContent.
void VQX3ContactDetailsViewController::initializeObjects() {
    setObjectName(m_editMode ? VQX3AutomationContactDetailsFormIdentifier : VQX3AutomationContactDetailsPaneIdentifier);
    setAccessibleName(m_editMode ? VQX3LocalizedString("VQX3ContactDetails.FormAccessibleName", "Contact form")
                                 : VQX3LocalizedString("VQX3ContactDetails.AccessibleName", "Contact details"));
    m_relay = std::make_shared<Relay>(this);
    m_detailView->setDelegate(this);
    m_detailView->contactNameField1()->setType(0);
    m_detailView->contactNameField2()->setType(1);
    m_detailView->contactNameField1()->setDelegate(this);
    m_detailView->contactNameField2()->setDelegate(this);
    setupScrollView();
    setupShadeView();
}

// setWidget makes the scroll area the owner of m_detailView, which was created without a parent.
// With a resizable widget the details follow the width of the pane, and scroll bars come up when
// the content needs more room.
void VQX3ContactDetailsViewController::setupScrollView() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(VQX3AutomationContactDetailsScrollViewIdentifier);
    // The details' buttons and fields take the keyboard focus; the area around them none.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setWidget(m_detailView);
    layout->addWidget(m_scrollView);
}

// The shade is a direct child of the pane, outside its layout, so that it can lie on top of the
// scroll area. Its place therefore has to be set by hand, in resizeEvent and when the progress
// starts.
void VQX3ContactDetailsViewController::setupShadeView() {
    m_shade = new QWidget(this);
    m_shade->setObjectName(VQX3AutomationContactDetailsProgressShadeIdentifier);
    // Mouse events that the shade does not handle stop here instead of going on to the pane below
    // it.
    m_shade->setAttribute(Qt::WA_NoMousePropagation);
    m_shade->setAutoFillBackground(true);
    QColor shade = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray"));
    // Half transparent, so the contact can still be seen under the shade while the operation runs.
    shade.setAlphaF(0.5);
    QPalette colours = m_shade->palette();
    colours.setColor(QPalette::Window, shade);
    m_shade->setPalette(colours);
    auto* centre = new QVBoxLayout(m_shade);
    m_spinner = new QLabel(m_shade);
    m_spinner->setFixedSize(40, 40);
    m_spinner->setAlignment(Qt::AlignCenter);
    m_spinner->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.inProgress", "Please wait"));
    centre->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_shade->hide();
}

// The layout does not manage the shade, so it is stretched over the new area here, even while
// hidden. Without this, a pane enlarged during a save would have an uncovered strip that takes
// clicks.
void VQX3ContactDetailsViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_shade->setGeometry(rect());
}

void VQX3ContactDetailsViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every opening starts at the top.
    m_scrollView->verticalScrollBar()->setValue(0);
    m_scrollView->horizontalScrollBar()->setValue(0);
}

// Adding the controller to the layout gives it a parent there, and with it an owner. The pointer
// kept here is used to read the rows back and to refresh the groups.
void VQX3ContactDetailsViewController::embedEndpoints(VQX3ContactDetailsEndpointsViewController* endpoints) {
    m_endpointsViewController = endpoints;
    m_detailView->contactDetailsEndpointsView()->layout()->addWidget(endpoints);
    // Tab goes from the pane's fields through the rows to the notes and back.
    endpoints->setDetailsView(m_detailView);
}

// Gives out the input inside the field, not the field view around it.
QWidget* VQX3ContactDetailsViewController::contactNameField1() const {
    return m_detailView->contactNameField1()->inputTextField();
}

// Runs when the pane is built and again when presence has loaded. A missing avatar leaves the
// picture that is already there, while a missing presence image clears the old one, so that an
// outdated state does not stay on screen.
void VQX3ContactDetailsViewController::setupAvatarContent() {
    QImage avatar = m_contact ? m_contact->avatarImage() : VQX3Contact::defaultAvatarImage();
    if (!avatar.isNull()) {
        m_detailView->avatarRoundImageView()->setPixmap(
            QPixmap::fromImage(VQX3NSImageExtension::roundImage(avatar, QSizeF(60, 60))));
    }
    const QImage presence = m_contact ? m_contact->presenceImage() : QImage();
    m_detailView->presenceImage()->setPixmap(presence.isNull() ? QPixmap() : QPixmap::fromImage(presence));
}

// Fills the pane for reading. Here the first name field holds the whole display name, the second
// the alias and the third the presence note; setupEditContent gives the same three widgets other
// meanings.
void VQX3ContactDetailsViewController::setupTextContent() {
    VQX3ContactDetailsView& view = *m_detailView;
    const QString blue = QStringLiteral("VQX3BlueGray");
    const QString normal = QStringLiteral("VQX3DefaultFontSize");
    auto contacts = manager();
    auto* name = view.contactNameField1();
    styleField(name, blue, QStringLiteral("VQX3LargeContactDetailsSize"));
    name->inputTextField()->setObjectName(VQX3AutomationContactDetailsNameIdentifier);
    name->inputTextField()->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.name", "Name"));
    if (m_contact) {
        name->setString(m_contact->contactDisplayForCase(0, contacts ? contacts->contactDisplayOrder() : 0));
    }
    styleField(view.contactNameField2(), blue, QStringLiteral("VQX3LargeContactDetailsSize"));
    view.contactNameField2()->inputTextField()->setAccessibleName(
        VQX3LocalizedString("VQX3ContactNickName", "(Nickname)"));
    // The brackets are added for display: the alias Ace is shown as (Ace). An empty alias is left
    // out, as it would otherwise show as a bare pair of brackets.
    if (m_contact && !m_contact->alias().isEmpty()) {
        view.contactNameField2()->setString(cocoaFormat(QStringLiteral("(%@)"), m_contact->alias()));
    }
    styleField(view.contactNameField3(), QStringLiteral("VQX3MidGray"), QStringLiteral("VQX3DefaultLargeFontSize"));
    view.contactNameField3()->inputTextField()->setAccessibleName(
        VQX3LocalizedString("VQX3ContactDetails.presenceNote", "Presence note"));
    if (m_contact) {
        view.contactNameField3()->setString(m_contact->presenceNote());
    }
    struct Value {
        VQX3ContactDetailsEditableFieldView* field;
        QString text;
        QString title;
    };
    const VQX3ContactPtr& c = m_contact;
    // Takes a pointer to one of the details' getters and calls it on the contact, so the tables
    // below need no null test of their own. Without a contact each text is empty.
    const auto text = [&c](QString (VQX3ContactDetails::*getter)() const) {
        return c ? (c->details().*getter)() : QString();
    };
    const Value company[] = {{view.contactCompanyField(), text(&VQX3ContactDetails::company),
                              VQX3LocalizedString("VQX3ContactCompany", "Company")},
                             {view.contactLocationField(), text(&VQX3ContactDetails::location),
                              VQX3LocalizedString("VQX3ContactBuilding", "Building, office number")}};
    const Value address[] = {{view.contactAddressField(), text(&VQX3ContactDetails::streetAddress),
                              VQX3LocalizedString("VQX3ContactAddress", "Address")},
                             {view.contactCityField(), text(&VQX3ContactDetails::cityAddress),
                              VQX3LocalizedString("VQX3ContactCity", "City")},
                             {view.contactStateField(), text(&VQX3ContactDetails::stateAddress),
                              VQX3LocalizedString("VQX3ContactState", "State/Province")},
                             {view.contactCountryField(), text(&VQX3ContactDetails::countryAddress),
                              VQX3LocalizedString("VQX3ContactCountry", "Country")},
                             {view.contactPostcodeField(), text(&VQX3ContactDetails::postalCode),
                              VQX3LocalizedString("VQX3ContactZip", "Zip/Postal Code")}};
    const Value managerValues[] = {{view.contactManagerField(), text(&VQX3ContactDetails::manager),
                                    VQX3LocalizedString("VQX3ContactManager", "Manager")},
                                   {view.contactDeptField(), text(&VQX3ContactDetails::department),
                                    VQX3LocalizedString("VQX3ContactDepartment", "Department")}};
    // Styles and fills one group of fields and collapses its block to height 0 when all its texts
    // are empty. With a city and nothing else, the address block keeps its height; with no address
    // text at all it disappears. It is generic because the tables are arrays of different lengths.
    const auto fill = [&](const auto& values, QWidget* block) {
        bool any = false;
        for (const Value& value : values) {
            styleField(value.field, blue, normal);
            value.field->setString(value.text);
            value.field->inputTextField()->setAccessibleName(value.title);
            any = any || !value.text.isEmpty();
        }
        if (!any) {
            VQX3ContactDetailsView::setBlockHeight(block, 0);
        }
    };
    fill(company, view.companyView());
    fill(address, view.addressView());
    fill(managerValues, view.managerView());
    // Both captions show while either value exists; the block goes only when both are empty.
    const bool anyManagerValue = !managerValues[0].text.isEmpty() || !managerValues[1].text.isEmpty();
    view.setManagerRowsVisible(anyManagerValue, anyManagerValue);
    styleCaption(view.managerLabel(), VQX3LocalizedString("VQX3ContactManagerLabel", "Manager:"));
    styleCaption(view.deptLabel(), VQX3LocalizedString("VQX3ContactDepartmentLabel", "Dept:"));
}

// Fills the form from the record. The values are copied into the tables before a field is touched,
// so what is written to the fields does not depend on changes made to the record along the way.
void VQX3ContactDetailsViewController::setupEditContent() {
    VQX3ContactDetailsView& view = *m_detailView;
    KXContactData& data = m_editable->data();
    if (const QImage avatar = VQX3Contact::defaultAvatarImage(); !avatar.isNull()) {
        view.avatarRoundImageView()->setPixmap(
            QPixmap::fromImage(VQX3NSImageExtension::roundImage(avatar, QSizeF(60, 60))));
    }
    view.presenceImage()->setPixmap(QPixmap());
    struct Entry {
        VQX3ContactDetailsEditableFieldView* field;
        QString value;
        QString placeholder;
        QString identifier;
        int maxLength;
        // The name under which the record is asked whether this field may be written. It has to
        // match the property and not the label shown to the user.
        QString property;
    };
    const int limit = VQX3ContactDetailsEditableFieldView::DefaultMaxLength;
    // In the form the three name widgets hold the first name, the last name and the alias.
    // updateEditableContactWithFieldsProperties reads them back in this same order, so the two
    // places must change together.
    const Entry names[] = {
        {view.contactNameField1(), data.firstName, VQX3LocalizedString("VQX3ContactFirstName", "First Name"),
         VQX3AutomationContactDetailsFirstNameFieldIdentifier, limit, QStringLiteral("firstName")},
        {view.contactNameField2(), data.lastName, VQX3LocalizedString("VQX3ContactLastName", "Last Name"),
         VQX3AutomationContactDetailsLastNameFieldIdentifier, limit, QStringLiteral("lastName")},
        {view.contactNameField3(), data.alias, VQX3LocalizedString("VQX3ContactNickName", "(Nickname)"),
         VQX3AutomationContactDetailsNickNameFieldIdentifier, NickNameMaxLength, QStringLiteral("alias")}};
    const Entry others[] = {
        {view.contactCompanyField(), data.company, VQX3LocalizedString("VQX3ContactCompany", "Company"),
         VQX3AutomationContactDetailsCompanyFieldIdentifier, limit, QStringLiteral("company")},
        {view.contactLocationField(), data.location,
         VQX3LocalizedString("VQX3ContactBuilding", "Building, office number"),
         VQX3AutomationContactDetailsLocationFieldIdentifier, limit, QStringLiteral("location")},
        {view.contactAddressField(), data.streetAddress, VQX3LocalizedString("VQX3ContactAddress", "Address"),
         VQX3AutomationContactDetailsAddressFieldIdentifier, limit, QStringLiteral("streetAddress")},
        {view.contactCityField(), data.city, VQX3LocalizedString("VQX3ContactCity", "City"),
         VQX3AutomationContactDetailsCityFieldIdentifier, limit, QStringLiteral("city")},
        {view.contactStateField(), data.state, VQX3LocalizedString("VQX3ContactState", "State/Province"),
         VQX3AutomationContactDetailsStateFieldIdentifier, limit, QStringLiteral("state")},
        {view.contactCountryField(), data.country, VQX3LocalizedString("VQX3ContactCountry", "Country"),
         VQX3AutomationContactDetailsCountryFieldIdentifier, limit, QStringLiteral("country")},
        {view.contactPostcodeField(), data.postalCode, VQX3LocalizedString("VQX3ContactZip", "Zip/Postal Code"),
         VQX3AutomationContactDetailsPostcodeFieldIdentifier, limit, QStringLiteral("postalCode")},
        {view.contactManagerField(), data.manager, VQX3LocalizedString("VQX3ContactManager", "Manager"),
         VQX3AutomationContactDetailsManagerFieldIdentifier, limit, QStringLiteral("manager")},
        {view.contactDeptField(), data.department, VQX3LocalizedString("VQX3ContactDepartment", "Department"),
         VQX3AutomationContactDetailsDepartmentFieldIdentifier, limit, QStringLiteral("department")}};
    // Applies one table row to its widget. The write capability decides whether the field can be
    // edited, and for fields outside the names also whether it is enabled. The accessible name is
    // the placeholder text, which stays available to screen readers once the field has a value.
    const auto setUp = [&](const Entry& entry, const QString& sizeKey, bool disableWhenRead) {
        // What the field's write capability allows; a name is made read-only, never disabled.
        const bool allowed = KXCapability::isAllowed(m_editable->writeCapabilityForField(entry.property));
        styleField(entry.field, QStringLiteral("VQX3BlueGray"), sizeKey);
        entry.field->setPlaceholderString(entry.placeholder);
        entry.field->inputTextField()->setObjectName(entry.identifier);
        entry.field->inputTextField()->setAccessibleName(entry.placeholder);
        entry.field->editable(allowed);
        entry.field->setString(entry.value);
        if (disableWhenRead) {
            entry.field->setDisabled(!allowed);
        }
        entry.field->setMaxLength(entry.maxLength);
        entry.field->setDelegate(this);
    };
    for (const Entry& entry : names) {
        setUp(entry, QStringLiteral("VQX3LargeContactDetailsSize"), false);
    }
    for (const Entry& entry : others) {
        setUp(entry, QStringLiteral("VQX3DefaultFontSize"), true);
    }
    // The text is read back from the inputs, so this has to come after setUp has given them their
    // placeholders.
    view.contactNameField1()->setRequiredPlaceholderString(
        view.contactNameField1()->inputTextField()->placeholderText());
    view.contactNameField2()->setRequiredPlaceholderString(
        view.contactNameField2()->inputTextField()->placeholderText());
    view.contactNameField1()->updateRequired(true);
    view.contactNameField2()->updateRequired(true);
    styleCaption(view.managerLabel(), VQX3LocalizedString("VQX3ContactManagerLabel", "Manager:"));
    styleCaption(view.deptLabel(), VQX3LocalizedString("VQX3ContactDepartmentLabel", "Dept:"));
}

// Called first with empty texts and later with the answer about the latest call. An empty date
// means there was no call, and the image name is then ignored. A view without the recent call
// label has nothing to fill, so the method leaves at once.
void VQX3ContactDetailsViewController::setupRecentContentWithLogItem(const QString& dateText,
                                                                     const QString& imageName) {
    VQX3ContactDetailsView& view = *m_detailView;
    if (!view.recentCallLabel()) {
        return;
    }
    const QColor blue = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    const QFont font = VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize"));
    for (QLabel* label : {view.recentCallLabel(), view.recentMessageLabel()}) {
        if (!label) {
            continue;
        }
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, blue);
        label->setPalette(colours);
        label->setFont(font);
    }
    const bool hasCall = !dateText.isEmpty();
    view.recentCallLabel()->setText(hasCall ? dateText
                                            : VQX3LocalizedString("VQX3ContactNoRecentCalls", "No recent calls"));
    view.recentCallLabel()->setAccessibleName(view.recentCallLabel()->text());
    // The picture of the last call's kind, or of no call; a sign where the bundle has none.
    const auto showPicture = [](QLabel* button, const QString& name, const QString& sign) {
        button->setProperty("imageName", name);
        const QImage picture = VQX3ToolkitImages::imageNamed(name);
        if (picture.isNull()) {
            button->setText(sign);
        } else {
            button->setPixmap(
                QPixmap::fromImage(picture.scaled(36, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        button->setEnabled(false);
    };
    // A call's picture is its image name with -n added, so a name x loads x-n. With no call the
    // fixed picture contact-lastc-d is used.
    showPicture(view.recentCallButton(), hasCall ? imageName + QStringLiteral("-n") : QStringLiteral("contact-lastc-d"),
                QStringLiteral("\u260E"));
    if (view.recentMessageButton()) {
        showPicture(view.recentMessageButton(), QStringLiteral("contact-lastm-d"), QStringLiteral("\u2709"));
    }
    // The answer about the last call can come after the conversation text. Without the flag this
    // second run would replace a real message with the text for no messages.
    if (view.recentMessageLabel() && !m_conversationReported) {
        view.recentMessageLabel()->setText(VQX3LocalizedString("VQX3ContactNoRecentMessages", "No recent messages"));
        view.recentMessageLabel()->setAccessibleName(view.recentMessageLabel()->text());
    }
}

// The flag is set even if the view has no message label. From then on
// setupRecentContentWithLogItem leaves the message text alone. The tooltip gets the message
// itself, so an empty message leaves no tooltip, while the label shows the replacement text.
void VQX3ContactDetailsViewController::lastConversationDidUpdate(const QString& lastMessage) {
    m_conversationReported = true;
    if (QLabel* label = m_detailView->recentMessageLabel()) {
        label->setText(lastMessage.isEmpty() ? VQX3LocalizedString("VQX3ContactNoRecentMessages", "No recent messages")
                                             : lastMessage);
        label->setToolTip(lastMessage);
        label->setAccessibleName(label->text());
    }
}

void VQX3ContactDetailsViewController::updateRemoveContactButton() {
    auto contacts = manager();
    // The two pointers are tested before canRemoveContact is called, so a pane without a manager
    // or contact simply shows no button.
    const bool removable = !m_editMode && contacts && m_contact && contacts->canRemoveContact(m_contact);
    // Button and border are collapsed to height 0 together; changing one alone would leave a line
    // with no button or a button with no line.
    VQX3ContactDetailsView::setBlockHeight(m_detailView->removeContactButton(),
                                           removable ? VQX3ContactDetailsView::ButtonHeight : 0);
    VQX3ContactDetailsView::setBlockHeight(m_detailView->removeContactTopBorder(),
                                           removable ? VQX3ContactDetailsView::BorderHeight : 0);
}

// Two answers from the manager steer this: whether the contact can have the flag at all decides
// what is visible, and whether the flag can be changed decides what is enabled. Without a manager
// both stay false and the star is hidden.
void VQX3ContactDetailsViewController::updateFavoriteButtons() {
    auto contacts = manager();
    bool available = false;
    bool editable = false;
    if (contacts) {
        available = m_editMode ? contacts->isFavoriteFlagAvailableForNewContact(*m_editable)
                               : (m_contact && contacts->isFavoriteFlagAvailableForContact(m_contact));
        editable = m_editMode ? contacts->isFavoriteFlagEditableForNewContact(*m_editable)
                              : (m_contact && contacts->isFavoriteFlagEditableForContact(m_contact));
    }
    // Both modes read the flag from m_editable. For an available flag that is off, the reading
    // pane gives the add button its full height, collapses the remove button to 0 and shows the
    // border. Since one case needs the flag off and the other on, the two buttons are not shown
    // together. The form collapses both and leaves the star.
    const bool flag = m_editable->favorite();
    const bool showAdd = available && !flag && !m_editMode;
    const bool showRemove = available && flag && !m_editMode;
    VQX3ContactDetailsView& view = *m_detailView;
    VQX3ContactDetailsView::setBlockHeight(view.addContactToFavoritesButton(),
                                           showAdd ? VQX3ContactDetailsView::ButtonHeight : 0);
    VQX3ContactDetailsView::setBlockHeight(view.removeContactFromFavoritesButton(),
                                           showRemove ? VQX3ContactDetailsView::ButtonHeight : 0);
    VQX3ContactDetailsView::setBlockHeight(view.favoriteContactTopBorder(),
                                           showAdd || showRemove ? VQX3ContactDetailsView::BorderHeight : 0);
    view.addContactToFavoritesButton()->setEnabled(editable);
    view.removeContactFromFavoritesButton()->setEnabled(editable);
    setFavoriteButtonState(flag);
    view.favoriteButton()->setEnabled(editable);
    view.favoriteButton()->setVisible(available);
}

// Restates the star from the given flag. The checked state is set by hand because a click on a
// checkable button toggles it before the contact has changed.
void VQX3ContactDetailsViewController::setFavoriteButtonState(bool favorite) {
    VQX3HoverButton* star = m_detailView->favoriteButton();
    star->setNormalImage(VQX3ToolkitImages::imageNamed(favorite ? QStringLiteral("contact-favorites-a")
                                                                : QStringLiteral("contact-favorites-n")));
    star->setHoverImage(VQX3ToolkitImages::imageNamed(favorite ? QStringLiteral("contact-favorites-ah")
                                                               : QStringLiteral("contact-favorites-nh")));
    star->setButtonTitle(QString());
    star->setCheckable(true);
    star->setChecked(favorite);
    // Read as what a click does.
    star->setAccessibleName(favorite
                                ? VQX3LocalizedString("VQX3Contacts.details.removeFavorite", "Remove as a Favorite")
                                : VQX3LocalizedString("VQX3Contacts.details.addFavorite", "Add as a Favorite"));
}

// A search result from the directory qualifies by itself; another contact needs a match from
// lorimelContactMatchingContact. Without a contact or a manager the answer is no.
bool VQX3ContactDetailsViewController::shouldShowContactGroup() const {
    auto contacts = manager();
    return m_contact && contacts &&
           (m_contact->isEnterpriseSearchResult() || contacts->lorimelContactMatchingContact(m_contact));
}

// Lists the groups that accept contacts and do not hold this one yet, in the manager's sorted
// order. The button state and the menu both use this list, so an enabled button and the menu
// behind it follow the same rule.
QList<std::shared_ptr<ContactGroup>> VQX3ContactDetailsViewController::contactGroupsToAdd() const {
    QList<std::shared_ptr<ContactGroup>> groups;
    auto contacts = manager();
    if (!contacts || !m_contact) {
        return groups;
    }
    for (const auto& group : contacts->sortedContactGroups()) {
        if (group && group->canAddContact() && !group->containsContact(m_contact)) {
            groups.append(group);
        }
    }
    return groups;
}

// Showing and enabling are separate: a contact that may be grouped keeps the button in view, but
// it is disabled while groups may not be changed or no group is left to add the contact to.
void VQX3ContactDetailsViewController::updateAddToGroupButton() {
    const bool shown = !m_editMode && shouldShowContactGroup();
    VQX3ContactDetailsView::setBlockHeight(m_detailView->addToGroupButton(),
                                           shown ? VQX3ContactDetailsView::ButtonHeight : 0);
    VQX3ContactDetailsView::setBlockHeight(m_detailView->addToGroupTopBorder(),
                                           shown ? VQX3ContactDetailsView::BorderHeight : 0);
    auto contacts = manager();
    m_detailView->addToGroupButton()->setEnabled(shown && contacts && contacts->contactGroupCapabilityAllowed() &&
                                                 !contactGroupsToAdd().isEmpty());
}

// Offers adding the contact unless it is the user's own. With a contact service the final state is
// set later, in the callback; without one nobody can say who the user is, and canAddContact alone
// decides.
void VQX3ContactDetailsViewController::updateAddToContactsButton() {
    auto contacts = manager();
    if (m_editMode || !contacts || !m_contact) {
        m_detailView->setAddContactButtonVisible(false);
        return;
    }
    const bool addable = contacts->canAddContact(m_contact);
    auto service = contacts->contactService();
    if (!service) {
        m_detailView->setAddContactButtonVisible(addable);
        return;
    }
    // The signed-in user is never offered for adding: the button waits for the own contact.
    m_detailView->setAddContactButtonVisible(false);
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    service->retrieveSelfContactWithCompletionHandler(
        [guard, addable](const std::shared_ptr<KXContact>& own, const std::optional<Error>& error) {
            if (!guard) {
                return;
            }
            bool isOwn = false;
            // If the own contact cannot be fetched, isOwn stays false and the button follows
            // addable alone.
            if (!error && own && guard->m_contact) {
                // A contact without a number is nobody's own.
                const QString ownNumber =
                    VQX3NSString::normalizePhoneNumberString(VQX3Contact::create(own, false)->phoneAddress());
                isOwn = !ownNumber.isEmpty() &&
                        ownNumber == VQX3NSString::normalizePhoneNumberString(guard->m_contact->phoneAddress());
            }
            guard->m_detailView->setAddContactButtonVisible(addable && !isOwn);
        });
}

// Keeps the pane in step with changes made elsewhere. The observers are stored in m_observers, and
// the handlers also test the guard, so a notification that finds the pane gone is ignored.
void VQX3ContactDetailsViewController::observeNotifications() {
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    auto& centre = NotificationCenter::defaultCenter();
    m_observers.push_back(
        centre.addObserver(VQX3ContactServiceDidChangeCapabilitiesNotification, [guard](const Notification&) {
            if (guard) {
                guard->updateRemoveContactButton();
                guard->updateFavoriteButtons();
                guard->updateAddToGroupButton();
                // The open list was built from the groups as they were at the click. Closing it
                // prevents a choice from entries that may no longer apply.
                guard->m_detailView->addToGroupComboBox()->closePopover();
            }
        }));
    for (const QString& name :
         {ContactGroupManager::DidChangeNotification, ContactGroup::MembersDidChangeNotification}) {
        m_observers.push_back(centre.addObserver(name, [guard](const Notification&) {
            if (guard) {
                if (guard->m_endpointsViewController) {
                    // The group rows are refreshed as well as the button, because the change may
                    // have put this contact into a group or taken it out.
                    guard->m_endpointsViewController->refreshContactGroups();
                }
                guard->updateAddToGroupButton();
                guard->m_detailView->addToGroupComboBox()->closePopover();
            }
        }));
    }
    // A form has no contact to watch, so presence matters to the reading pane alone. The handler
    // does not look at who sent the notification; it reads the pane's own contact again, and a
    // notification about another contact just redraws the same values.
    if (m_contact && !m_editMode) {
        m_observers.push_back(centre.addObserver(VQX3Contact::PresenceLoadedNotification, [guard](const Notification&) {
            if (guard && guard->m_contact) {
                guard->setupAvatarContent();
                guard->m_detailView->contactNameField3()->setString(guard->m_contact->presenceNote());
            }
        }));
    }
}

// The pane stays open until the manager has answered. After an error it remains as it is; after a
// removal the delegate is asked to go back to the list, since the contact shown no longer exists.
void VQX3ContactDetailsViewController::didClickRemoveContact() {
    auto contacts = manager();
    if (!contacts || !m_contact) {
        return;
    }
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    contacts->removeContact(m_contact, [guard](const std::optional<Error>& error) {
        if (guard && !error && guard->m_delegate) {
            guard->m_delegate->switchToPreviouslyOpenedListOfContacts(false);
        }
    });
}

void VQX3ContactDetailsViewController::didClickAddContactToFavorites() { setFavoriteFlag(true); }

void VQX3ContactDetailsViewController::didClickRemoveContactFromFavorites() { setFavoriteFlag(false); }

// The star acts as a toggle: it asks for the opposite of the flag in the record, not of the
// button's own checked state.
void VQX3ContactDetailsViewController::didClickFavoriteButton() { setFavoriteFlag(!m_editable->favorite()); }

// Uses the same path as saving a form. In the reading pane the step that copies the fields does
// nothing, so the record saved is the one made by the constructor.
void VQX3ContactDetailsViewController::didClickAddToContacts() { saveCurrentContactData(); }

// Builds the list of groups anew at each click, so it reflects the memberships of that moment. The
// combo box serves as an anchor for the popover, and the choice returns through the relay's
// itemSelected.
void VQX3ContactDetailsViewController::didClickAddToGroup() {
    auto* comboBox = m_detailView->addToGroupComboBox();
    auto* menu = new VQX3CustomComboBoxMenu(comboBox);
    comboBox->setEnabled(true);
    comboBox->setComboBoxMenu(menu);
    comboBox->setDelegate(m_relay);
    auto items = std::make_shared<VQX3ComboBoxItems>();
    for (const auto& group : contactGroupsToAdd()) {
        auto item = std::make_shared<VQX3CustomComboBoxMenuItem>(cocoaFormat(QStringLiteral("    %@"), group->name()),
                                                                 QVariant::fromValue(group));
        item->setIgnoreSelectionIndicator(true);
        item->setShowTopSeparator(false);
        items->append(item);
    }
    menu->setDeviceArray(items);
    // A 1 by 1 anchor 60 points left of the button's centre: the 120-point list opens
    // centred under the button.
    QPushButton* button = m_detailView->addToGroupButton();
    // mapTo needs the combo box's parent to be an ancestor of the button. With the centre at x =
    // 200 the anchor lies at 140, and the list of 120 reaches from 140 to 260, with the button's
    // centre in the middle.
    const QPoint centre = button->mapTo(comboBox->parentWidget(), button->rect().center());
    comboBox->setGeometry(centre.x() - int(AddToGroupListWidth / 2), centre.y(), 1, 1);
    comboBox->showPopOver();
}

// May be called repeatedly: once a controller exists the method returns at once. It also does
// nothing without a contact or while messaging is off, so m_lastConversationController can still
// be null afterwards.
void VQX3ContactDetailsViewController::updateLastConversationController() {
    if (!m_contact || !messagingEnabled() || m_lastConversationController) {
        return;
    }
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    m_lastConversationController = services().lastConversationController(m_contact, [guard](const QString& text) {
        if (guard) {
            guard->lastConversationDidUpdate(text);
        }
    });
}

void VQX3ContactDetailsViewController::startMessagingWithAddress(const QString& address, unsigned providerType) {
    // Messaging may have been off when the pane was built, so the controller gets a second chance
    // to be created here.
    updateLastConversationController();
    // The address is set before messaging starts, so the controller already has it when the
    // conversation opens.
    services().setMessagingAddress(m_lastConversationController, address, providerType);
    services().startMessaging(address, providerType);
}

// The completion just takes the shade away, whether or not there was an error. The group rows and
// the button are brought up to date by the handlers in observeNotifications.
void VQX3ContactDetailsViewController::addContactToGroup(const std::shared_ptr<ContactGroup>& group) {
    auto contacts = manager();
    if (!group || !contacts) {
        return;
    }
    startProgressAnimation();
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    contacts->addContactToGroup(m_contact, group, [guard](const std::optional<Error>&) {
        if (guard) {
            guard->stopProgressAnimation();
        }
    });
}

// The form changes the flag in its record and leaves storing it to the save. The reading pane
// sends the change to the manager at once and blocks its buttons until the answer is there.
void VQX3ContactDetailsViewController::setFavoriteFlag(bool flag) {
    if (m_editMode) {
        m_editable->setFavorite(flag);
        updateFavoriteButtons();
        return;
    }
    auto contacts = manager();
    if (!contacts || !m_contact) {
        return;
    }
    m_detailView->favoriteButton()->setEnabled(false);
    m_detailView->addContactToFavoritesButton()->setEnabled(false);
    m_detailView->addToContactsButton()->setEnabled(false);
    startProgressAnimation();
    // The delegate hears willChange before the request and didChange after the answer, so the two
    // calls enclose the whole operation.
    if (m_delegate) {
        m_delegate->willChangeContactFavorite();
    }
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    contacts->setFavoriteFlag(flag, m_contact, std::nullopt,
                              [guard](VQX3ContactsManager::FavoriteFlagUpdateStatus status,
                                      const std::shared_ptr<KXContact>& contact, const std::optional<Error>&) {
                                  if (!guard) {
                                      return;
                                  }
                                  // The manager may have had to create a contact in order to hold
                                  // the flag. The delegate then gets the new contact in the same
                                  // way as after a save.
                                  if (status == VQX3ContactsManager::ContactCreated) {
                                      if (guard->m_delegate) {
                                          guard->m_delegate->didProperSavedContact(contact);
                                      }
                                  } else if (status != VQX3ContactsManager::ContactUpdated) {
                                      guard->updateFavoriteButtons();
                                  }
                                  // The delegate's reaction to a saved contact may delete this
                                  // pane, so the guard is tested a second time before the members
                                  // are used.
                                  if (!guard) {
                                      return;
                                  }
                                  guard->m_detailView->addToContactsButton()->setEnabled(true);
                                  // Enabled and visible are different states: the line above lifts
                                  // the block set before the request, and this call decides afresh
                                  // whether the contact may be added at all.
                                  guard->updateAddToContactsButton();
                                  guard->stopProgressAnimation();
                                  if (guard->m_delegate) {
                                      guard->m_delegate->didChangeContactFavorite();
                                  }
                              });
}

// Must be matched by one call to stopProgressAnimation for each start. Two operations that overlap
// raise the count to 1 and then 2; the first stop brings it to 1 and keeps the shade, the second
// reaches 0 and hides it.
void VQX3ContactDetailsViewController::startProgressAnimation() {
    // Each operation that blocks the pane counts: the shade goes with the last one.
    ++m_progressCount;
    // A timer that exists means the shade is already up. The count was raised before this test, so
    // the second operation is still remembered.
    if (m_progressTimer) {
        VQX3Log::warn("[%@] Progress animation is already started!", ClassName);
        return;
    }
    VQX3Log::debug("[%@] Starting progress animation.", ClassName);
    // The shade is fitted and raised at each start, so it lies above widgets that were added to
    // the pane since the last time.
    m_shade->setGeometry(rect());
    m_shade->show();
    m_shade->raise();
    m_progressFrame = 0;
    m_spinner->setPixmap(spinnerFrame(0));
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(int(ProgressFrameSeconds * 1000));
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        // Wraps around after the last frame: 7 + 1 = 8, and 8 % 8 = 0.
        m_progressFrame = (m_progressFrame + 1) % int(SpinnerFrames.size());
        m_spinner->setPixmap(spinnerFrame(m_progressFrame));
    });
    m_progressTimer->start();
}

// Without a running timer the method leaves before the count is lowered, so a surplus stop cannot
// push it below zero and make a later start end too early.
void VQX3ContactDetailsViewController::stopProgressAnimation() {
    if (!m_progressTimer) {
        VQX3Log::warn("[%@] Progress animation is already stopped!", ClassName);
        return;
    }
    if (--m_progressCount > 0) {
        return;
    }
    VQX3Log::debug("[%@] Stopping progress animation.", ClassName);
    m_progressTimer->stop();
    // Deletion waits for the event loop, so the timer can be stopped from code that runs inside
    // its own signal. The null pointer tells the next start to create a new one.
    m_progressTimer->deleteLater();
    m_progressTimer = nullptr;
    m_shade->hide();
}

// Tells the delegate whether the form can be saved and, if not, why. The checks run in order and
// the first failure gives the reason: a form with neither name nor number reports the missing
// name, and the number comes up once both names are there. Without a delegate the marks on the
// fields are not updated either.
void VQX3ContactDetailsViewController::validateRequiredFields() {
    if (!m_editMode || !m_delegate) {
        return;
    }
    // Blanks are no name.
    const bool named = !m_detailView->contactNameField1()->stringValue().trimmed().isEmpty() &&
                       !m_detailView->contactNameField2()->stringValue().trimmed().isEmpty();
    m_detailView->contactNameField1()->updateRequired(named);
    m_detailView->contactNameField2()->updateRequired(named);
    if (!named) {
        m_delegate->contactDetailsRequiredFieldsFilled(
            false, VQX3LocalizedString("VQX3ContactFirstAndLastNameRequiredMessageTooltip", "Full name is required"));
    } else if (!m_endpointsViewController->checkRequiredFields()) {
        m_delegate->contactDetailsRequiredFieldsFilled(
            false, VQX3LocalizedString("VQX3ContactPhoneOrEmailRequiredMessageTooltip",
                                       "Work number or email address is required"));
    } else {
        m_delegate->contactDetailsRequiredFieldsFilled(true, QString());
    }
}

// Called by the fields on a change. The check reads the widgets and not the record, so it does not
// depend on the copy that follows.
void VQX3ContactDetailsViewController::didchangedValueInField() {
    validateRequiredFields();
    if (m_editMode) {
        updateEditableContactWithFieldsProperties();
    }
}

void VQX3ContactDetailsViewController::endpointChanged() {
    validateRequiredFields();
    // The kept form of a tab shows the rows as they were typed.
    if (m_editMode) {
        updateEditableContactWithFieldsProperties();
    }
}

// Copies the whole form into the record, not just the field that changed. It is called on changes
// and again before a save. Outside the form it returns at once, so a contact opened for reading is
// not overwritten with display texts such as the bracketed alias.
void VQX3ContactDetailsViewController::updateEditableContactWithFieldsProperties() {
    if (!m_editMode) {
        return;
    }
    VQX3ContactDetailsView& view = *m_detailView;
    KXContactData& data = m_editable->data();
    // The directory's transliterations stay unless a name changes to plain ASCII text.
    const auto setName = [](QString& name, QString& ascii, const QString& text) {
        if (name != text) {
            name = text;
            if (isAscii(text)) {
                ascii = text;
            }
        }
    };
    setName(data.firstName, data.asciiFirstName, view.contactNameField1()->stringValue());
    setName(data.lastName, data.asciiLastName, view.contactNameField2()->stringValue());
    setName(data.alias, data.asciiAlias, view.contactNameField3()->stringValue());
    data.company = view.contactCompanyField()->stringValue();
    data.location = view.contactLocationField()->stringValue();
    data.streetAddress = view.contactAddressField()->stringValue();
    data.city = view.contactCityField()->stringValue();
    data.state = view.contactStateField()->stringValue();
    data.country = view.contactCountryField()->stringValue();
    data.postalCode = view.contactPostcodeField()->stringValue();
    data.manager = view.contactManagerField()->stringValue();
    data.department = view.contactDeptField()->stringValue();
    data.isBuddy = true;
    data.notes = m_endpointsViewController->contactNotes();
    // Kept in a local list because the pointer to the preferred row below points into it; a
    // temporary list would be gone by then.
    const QList<VQX3ContactEndpoint> calls = m_endpointsViewController->callEndpoints();
    // The merge reads the old list and builds a new one before the assignment replaces it, so
    // passing the same list in and storing the result there is fine.
    data.phoneNumbers =
        mergeNotEditableFields(data.phoneNumbers, calls, [](const VQX3ContactEndpoint& e) { return e.phoneField(); });
    data.emailAddresses = mergeNotEditableFields(data.emailAddresses, m_endpointsViewController->mailEndpoints(),
                                                 [](const VQX3ContactEndpoint& e) { return e.emailField(); });
    data.IMAddresses = mergeNotEditableFields(data.IMAddresses, m_endpointsViewController->messageEndpoints(),
                                              [](const VQX3ContactEndpoint& e) { return e.imField(); });
    // The default number is the field that matches the preferred row by number and type.
    const VQX3ContactEndpoint* preferred = nullptr;
    // The first preferred row wins. If no row is preferred, the pointer stays null and the loop
    // below clears the flag on all phone fields.
    for (const VQX3ContactEndpoint& endpoint : calls) {
        if (endpoint.isPrefered()) {
            preferred = &endpoint;
            break;
        }
    }
    for (KXContactPhoneField& field : data.phoneNumbers) {
        // The type is compared as well because one number can be listed under two types. With 100
        // preferred as work, the field 100 named Work becomes the default and 100 named Home does
        // not; upper and lower case do not matter for the type name.
        const bool isDefault = preferred && field.phoneNumber == preferred->address() &&
                               VQX3ContactTypeNames::nameForPhoneNumberType(field.type)
                                       .compare(preferred->typeName(), Qt::CaseInsensitive) == 0;
        // Writes and logs real changes alone, so running this at every keystroke does not fill the
        // log.
        if (field.isDefaultPhoneNumber != isDefault) {
            VQX3Log::debug("[%@] Value of 'isDefaultPhoneNumber' flag will be changed to: %hhd in phone endpoint: %@.",
                           ClassName, isDefault, VQX3ContactEndpoint::fromPhoneField(field).description());
            field.isDefaultPhoneNumber = isDefault;
        }
    }
}

// Brings the record up to date first, so the caller gets what is on screen now. The object
// returned is the pane's own record and not a copy, so later edits in the form will change it too.
std::shared_ptr<KXEditableContact> VQX3ContactDetailsViewController::currentEditableContact() {
    updateEditableContactWithFieldsProperties();
    return m_editable;
}

// Stores the record as a new save, for the form and for the add button of the reading pane. The
// shade goes up first because finishSaving, where each outcome ends, takes it away again.
void VQX3ContactDetailsViewController::saveCurrentContactData() {
    startProgressAnimation();
    updateEditableContactWithFieldsProperties();
    m_detailView->addToContactsButton()->setEnabled(false);
    auto contacts = manager();
    // A missing manager is handled as a failed save, so the shade is removed, the button enabled
    // and the delegate told in the same way as for any other failure.
    if (!contacts) {
        finishSaving(nullptr, true);
        return;
    }
    // A directory result saved from its details gets its preferred number as the default.
    const unsigned options = !m_editMode && m_contact && m_contact->isEnterpriseSearchResult() ? 1 : 0;
    contacts->saveContact(m_editable, options, saveHandler());
}

// Differs from saveCurrentContactData in calling updateContact, which takes no options, and in
// leaving the add button as it is.
void VQX3ContactDetailsViewController::updateCurrentContactData() {
    startProgressAnimation();
    updateEditableContactWithFieldsProperties();
    auto contacts = manager();
    if (!contacts) {
        finishSaving(nullptr, true);
        return;
    }
    contacts->updateContact(m_editable, saveHandler());
}

std::function<void(const std::shared_ptr<KXContact>&, const std::optional<Error>&)>
VQX3ContactDetailsViewController::saveHandler() {
    // The result goes to the pane that saved, not to whichever pane is the newest: a
    // contact saved elsewhere (the staging area's conversions) never ends an open form.
    // The manager's error is shown over the main window.
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    // The alert handler is captured separately from the pane, so an error is still shown when the
    // pane was closed before the answer came.
    return [guard, alerts = &m_session->alertHandler()](const std::shared_ptr<KXContact>& saved,
                                                        const std::optional<Error>& error) {
        if (error) {
            alerts->handleError(*error, VQX3MainWindowIdentifier, {});
        }
        if (guard) {
            guard->finishSaving(saved, error.has_value());
        }
    };
}

// The common end of a save or update, and the partner of the startProgressAnimation call made
// there. After a success the add button stays disabled, as the contact has been stored; after a
// failure it is enabled so that the user can try again.
void VQX3ContactDetailsViewController::finishSaving(const std::shared_ptr<KXContact>& saved, bool failed) {
    stopProgressAnimation();
    if (failed) {
        VQX3Log::error("[%@] Saving the contact failed", ClassName);
        m_detailView->addToContactsButton()->setEnabled(true);
    }
    if (!m_delegate) {
        return;
    }
    // The delegate is called last because it may close the pane in response; nothing after this
    // point touches a member.
    if (failed) {
        m_delegate->didFailSavingContact();
    } else {
        m_delegate->didProperSavedContact(saved);
    }
}
