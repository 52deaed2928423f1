#include "VQX3ContactDetailsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit* makeField(const QString& identifier, const QString& title, const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(identifier);
    field->setAccessibleName(title);
    field->setPlaceholderText(title);
    return field;
}

QLabel* makeLabel(const QString& identifier, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(identifier);
    label->setAccessibleName(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

VQX3ContactDetailsViewController::VQX3ContactDetailsViewController(const VQX3ContactPtr& contact,
                                                                   std::weak_ptr<VQX3ContactsManager> manager,
                                                                   QWidget* parent)
    : QWidget(parent), m_contact(contact), m_manager(std::move(manager)) {
    buildDetails();
}

VQX3ContactDetailsViewController::VQX3ContactDetailsViewController(const std::shared_ptr<KXEditableContact>& newContact,
                                                                   std::weak_ptr<VQX3ContactsManager> manager,
                                                                   QWidget* parent)
    : QWidget(parent), m_editable(newContact ? newContact : std::make_shared<KXEditableContact>()),
      m_manager(std::move(manager)) {
    buildForm();
}

void VQX3ContactDetailsViewController::buildDetails() {
    setObjectName(QStringLiteral("VQX3ContactDetailsView"));
    setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.AccessibleName", "Contact details"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    m_nameLabel = makeLabel(QStringLiteral("VQX3AutomationContactDetailsNameIdentifier"),
                            m_contact ? m_contact->displayName() : QString(), this);
    QFont font = m_nameLabel->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_nameLabel->setFont(font);
    column->addWidget(m_nameLabel);
    if (m_contact) {
        int row = 0;
        for (const VQX3ContactEndpoint& endpoint : m_contact->callEndpoints()) {
            column->addWidget(makeLabel(QStringLiteral("VQX3AutomationContactDetailsNumber%1Identifier").arg(row++),
                                        QStringLiteral("%1: %2").arg(endpoint.typeName(), endpoint.address()), this));
        }
        if (!m_contact->emailAddress().isEmpty()) {
            column->addWidget(makeLabel(QStringLiteral("VQX3AutomationContactDetailsEmailIdentifier"),
                                        m_contact->emailAddress(), this));
        }
    }
    column->addStretch(1);
}

void VQX3ContactDetailsViewController::buildForm() {
    setObjectName(QStringLiteral("VQX3ContactDetailsForm"));
    setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.FormAccessibleName", "Contact form"));
    setAutoFillBackground(true);
    auto* form = new QFormLayout(this);
    form->setContentsMargins(16, 12, 16, 12);
    KXEditableContact& contact = *m_editable;
    m_firstNameField =
        makeField(QStringLiteral("VQX3AutomationContactDetailsFirstNameFieldIdentifier"),
                  VQX3LocalizedString("VQX3ContactDetails.FirstName", "First name"), contact.firstName(), this);
    m_lastNameField =
        makeField(QStringLiteral("VQX3AutomationContactDetailsLastNameFieldIdentifier"),
                  VQX3LocalizedString("VQX3ContactDetails.LastName", "Last name"), contact.lastName(), this);
    const QString number = contact.phoneNumbers().isEmpty() ? QString() : contact.phoneNumbers().first().phoneNumber;
    m_phoneField = makeField(QStringLiteral("VQX3AutomationContactDetailsPhoneFieldIdentifier"),
                             VQX3LocalizedString("VQX3ContactDetails.Phone", "Phone"), number, this);
    const QString email = contact.emailAddresses().isEmpty() ? QString() : contact.emailAddresses().first().address;
    m_emailField = makeField(QStringLiteral("VQX3AutomationContactDetailsEmailFieldIdentifier"),
                             VQX3LocalizedString("VQX3ContactDetails.Email", "Email"), email, this);
    for (QLineEdit* field : {m_firstNameField, m_lastNameField, m_phoneField, m_emailField}) {
        form->addRow(field->accessibleName(), field);
    }
    connect(m_firstNameField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editable->setFirstName(text.trimmed());
        validateRequiredFields();
    });
    connect(m_lastNameField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editable->setLastName(text.trimmed());
        validateRequiredFields();
    });
    connect(m_phoneField, &QLineEdit::textEdited, this, [this](const QString& text) {
        auto& numbers = m_editable->phoneNumbers();
        if (text.trimmed().isEmpty()) {
            if (!numbers.isEmpty()) {
                numbers.removeFirst();
            }
        } else if (numbers.isEmpty()) {
            numbers.append({text.trimmed(), KXContactPhoneNumberType::Work, true, true});
        } else {
            numbers.first().phoneNumber = text.trimmed();
        }
        validateRequiredFields();
    });
    connect(m_emailField, &QLineEdit::textEdited, this, [this](const QString& text) {
        auto& addresses = m_editable->emailAddresses();
        if (text.trimmed().isEmpty()) {
            if (!addresses.isEmpty()) {
                addresses.removeFirst();
            }
        } else if (addresses.isEmpty()) {
            KXContactEmailAddressField field;
            field.address = text.trimmed();
            addresses.append(field);
        } else {
            addresses.first().address = text.trimmed();
        }
        validateRequiredFields();
    });
}

QWidget* VQX3ContactDetailsViewController::contactNameField1() const {
    return m_firstNameField ? static_cast<QWidget*>(m_firstNameField) : m_nameLabel;
}

void VQX3ContactDetailsViewController::validateRequiredFields() {
    if (!m_delegate) {
        return;
    }
    if (!m_editable) {
        m_delegate->contactDetailsRequiredFieldsFilled(m_contact != nullptr, QString());
        return;
    }
    const bool named = !m_editable->firstName().isEmpty() || !m_editable->lastName().isEmpty();
    const bool reachable = !m_editable->phoneNumbers().isEmpty() || !m_editable->emailAddresses().isEmpty();
    if (!named) {
        m_delegate->contactDetailsRequiredFieldsFilled(
            false, VQX3LocalizedString("VQX3ContactDetails.NameRequired", "Enter a first or last name."));
    } else if (!reachable) {
        m_delegate->contactDetailsRequiredFieldsFilled(
            false, VQX3LocalizedString("VQX3ContactDetails.AddressRequired", "Enter a phone number or an email."));
    } else {
        m_delegate->contactDetailsRequiredFieldsFilled(true, QString());
    }
}

void VQX3ContactDetailsViewController::saveCurrentContactData() {
    auto manager = m_manager.lock();
    // The details of a search result or a directory contact are saved as a new contact
    // made from them.
    const auto editable = m_editable ? m_editable : (manager ? manager->editableContactForContact(m_contact) : nullptr);
    if (!manager || !editable) {
        finishSaving(nullptr, true);
        return;
    }
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    manager->saveContact(editable, 0,
                         [guard](const std::shared_ptr<KXContact>& saved, const std::optional<Error>& error) {
                             if (guard) {
                                 guard->finishSaving(saved, error.has_value());
                             }
                         });
}

void VQX3ContactDetailsViewController::updateCurrentContactData() {
    auto manager = m_manager.lock();
    if (!manager || !m_editable) {
        finishSaving(nullptr, true);
        return;
    }
    const QPointer<VQX3ContactDetailsViewController> guard(this);
    manager->updateContact(m_editable,
                           [guard](const std::shared_ptr<KXContact>& saved, const std::optional<Error>& error) {
                               if (guard) {
                                   guard->finishSaving(saved, error.has_value());
                               }
                           });
}

void VQX3ContactDetailsViewController::finishSaving(const std::shared_ptr<KXContact>& saved, bool failed) {
    if (!m_delegate) {
        return;
    }
    if (failed) {
        VQX3Log::error("[%@] Saving the contact failed", ClassName);
        m_delegate->didFailSavingContact();
    } else {
        m_delegate->didProperSavedContact(saved);
    }
}
