#pragma once

#include "VQX3Contact.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class VQX3ContactsManager;

// The view that edits a contact learns how its save ended.
class VQX3ContactsManagerSaveDelegate {
public:
    virtual ~VQX3ContactsManagerSaveDelegate() = default;
    virtual void didProperSaveContact(const std::shared_ptr<KXContact>& contact) = 0;
    virtual void didFailSavingContact() = 0;
};

// The contacts manager's editing of the contact store: what may be added, changed or
// removed, the editable form of a contact and the type names its edit form offers,
// saving, updating and deleting through the contact service, and the confirmations and
// alerts of those over the main window. The contacts manager derives from it.
class VQX3ContactsEditing {
public:
    using SaveHandler =
        std::function<void(const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error)>;
    // A save's answer with whether the service merged the contact into one it had.
    using MergingSaveHandler =
        std::function<void(const std::shared_ptr<KXContact>& contact, bool merged, const std::optional<Error>& error)>;
    using DeleteHandler = std::function<void(const std::optional<Error>& error)>;

    // The bound service's capability of adding contacts; none without a service.
    std::shared_ptr<KXCapability> addContactCapability() const;
    // An editable contact of the service: made from the contact's SDK contact, else
    // empty; none (logged) when the service gives none.
    std::shared_ptr<KXEditableContact> createEditableContact(const VQX3ContactPtr& contact) const;
    bool canAddContact(const VQX3ContactPtr& contact) const;
    bool canUpdateContact(const VQX3ContactPtr& contact) const;
    bool canRemoveContact(const VQX3ContactPtr& contact) const;
    static bool isContactSavable(const KXEditableContact& contact);
    static void normalizePhoneNumbersForContact(KXEditableContact& contact);
    static void specifyDefaultPhoneNumber(KXEditableContact& contact);
    std::shared_ptr<KXEditableContact> editableContactForContact(const VQX3ContactPtr& contact) const;
    // Each handler runs exactly once, later, with the error when there is one.
    void saveContact(const std::shared_ptr<KXEditableContact>& contact, unsigned options, SaveHandler handler);
    void saveContact(const std::shared_ptr<KXEditableContact>& contact, unsigned options, MergingSaveHandler handler);
    void updateContact(const std::shared_ptr<KXEditableContact>& contact, SaveHandler handler);
    void deleteContact(const VQX3ContactPtr& contact, DeleteHandler handler);

    // --- Type names offered by the edit form ---
    // The labels for an endpoint type: Work and Other for mail and messaging, the
    // service's phone-number types for phones, none for any other type.
    QStringList supportedTypesForEndpointType(unsigned endpointType) const;
    // Sorted; for mail with the existing endpoints given, Work is left out when the test
    // says so for the number of work mail endpoints among them.
    QStringList
    supportedTypesForEndpointType(unsigned endpointType, const std::optional<QList<VQX3ContactEndpoint>>& endpoints,
                                  const std::function<bool(unsigned count)>& shouldRemoveWorkMailType) const;
    // The labels for a new endpoint: Work goes once the work mail limit is reached.
    QStringList supportedTypesForEndpointType(unsigned endpointType, bool isExtendedContactDetailsAvailable,
                                              const QList<VQX3ContactEndpoint>& endpoints) const;
    QString defaultTypeNameForEndpointType(unsigned endpointType, bool isExtendedContactDetailsAvailable,
                                           const QList<VQX3ContactEndpoint>& endpoints) const;
    // For an existing endpoint: its own type name when offered (the limit counts it),
    // else the default one.
    QString validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint, bool isExtendedContactDetailsAvailable,
                                     const QList<VQX3ContactEndpoint>& endpoints) const;

    // --- Confirmations and alerts over the main window ---
    void setSaveDelegate(std::weak_ptr<VQX3ContactsManagerSaveDelegate> delegate) {
        m_saveDelegate = std::move(delegate);
    }
    // Save and update that show an error in an alert.
    void saveContact(const std::shared_ptr<KXEditableContact>& contact, unsigned options);
    void updateContact(const std::shared_ptr<KXEditableContact>& contact);
    // Asks before an enterprise contact is removed; any other contact is explained and
    // stays. The handler runs once: the deletion's answer, or a "cancelled" or "not
    // allowed" error.
    void removeContact(const VQX3ContactPtr& contact, DeleteHandler handler);
    // Deletes by source: the enterprise and local sources delete through the service
    // (the list follows the data set); "all" is refused. A failure shows an alert.
    void deleteContactForSourceType(const VQX3ContactPtr& contact, KXContactSourceType source,
                                    DeleteHandler handler = {});
    using ConversionHandler =
        std::function<void(const VQX3ContactPtr& contact, const QString& failure, const std::optional<Error>& error)>;
    // Saves a local contact (or a directory result) as an enterprise contact.
    void tryToMakeLorimelContactFrom(const VQX3ContactPtr& contact, ConversionHandler handler);

protected:
    VQX3ContactsEditing() = default;
    ~VQX3ContactsEditing() = default;

    std::weak_ptr<VQX3ContactsManagerSaveDelegate> m_saveDelegate;
    // The save delegate of a manager still alive hears how a save or update ended.
    static void tellSaveDelegate(const std::shared_ptr<VQX3ContactsManager>& self,
                                 const std::shared_ptr<KXContact>& saved, const std::optional<Error>& error);

private:
    VQX3ContactsManager& manager();
    const VQX3ContactsManager& manager() const;
};
