#pragma once

#include "Sources/Contacts/Model/VQX3Contact.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class KXContact;
class KXEditableContact;
class QLabel;
class QLineEdit;
class VQX3ContactsManager;

class VQX3ContactDetailsViewControllerDelegate {
public:
    virtual ~VQX3ContactDetailsViewControllerDelegate() = default;
    virtual void contactDetailsRequiredFieldsFilled(bool filled, const QString& errorMessage) = 0;
    virtual void didProperSavedContact(const std::shared_ptr<KXContact>& contact) = 0;
    virtual void didFailSavingContact() = 0;
    virtual void willChangeContactFavorite() {}
    virtual void didChangeContactFavorite() {}
    virtual void switchToPreviouslyOpenedListOfContacts(bool) {}
};

// One contact in the main window's data area: its details, or the form that creates
// or edits it. The form writes into its editable contact as the user types, so a
// form left for another tab comes back as it was. Saving goes through the contacts
// manager, which answers later; the pane reports the outcome to its delegate once.
class VQX3ContactDetailsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactDetailsViewController");

    // The details of a contact (none gives an empty pane).
    VQX3ContactDetailsViewController(const VQX3ContactPtr& contact, std::weak_ptr<VQX3ContactsManager> manager,
                                     QWidget* parent = nullptr);
    // The form over an editable contact: a new one, or the copy of a contact edited.
    VQX3ContactDetailsViewController(const std::shared_ptr<KXEditableContact>& newContact,
                                     std::weak_ptr<VQX3ContactsManager> manager, QWidget* parent = nullptr);

    void setDelegate(VQX3ContactDetailsViewControllerDelegate* delegate) { m_delegate = delegate; }
    bool isForm() const { return m_editable != nullptr; }
    VQX3ContactPtr contact() const { return m_contact; }
    std::shared_ptr<KXEditableContact> editableContact() const { return m_editable; }
    // The first name input of the form (the name label of the details).
    QWidget* contactNameField1() const;

    // Tells the delegate whether the fields a contact needs are filled: a name, and
    // for the form a number or an address to reach it by.
    void validateRequiredFields();
    // Saves the form as a new contact / the changes of the edited one.
    void saveCurrentContactData();
    void updateCurrentContactData();

private:
    void buildDetails();
    void buildForm();
    void finishSaving(const std::shared_ptr<KXContact>& saved, bool failed);
    VQX3ContactPtr m_contact;
    std::shared_ptr<KXEditableContact> m_editable;
    std::weak_ptr<VQX3ContactsManager> m_manager;
    VQX3ContactDetailsViewControllerDelegate* m_delegate = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_firstNameField = nullptr;
    QLineEdit* m_lastNameField = nullptr;
    QLineEdit* m_phoneField = nullptr;
    QLineEdit* m_emailField = nullptr;
};
