#pragma once

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <memory>

// What a contact lets the user change: updating or deleting the record, writing its
// notes and its phone-number, e-mail-address and messaging-address lists. A view of
// the wrapped objects of the contact that made it; valid while that contact lives.
// A wrapper of a contact being created or edited has no SDK contact: updating and
// deleting are denied, and its fields take whatever the form writes into them.
class VQX3ContactCapabilities {
public:
    VQX3ContactCapabilities(const std::shared_ptr<KXContact>& contact, bool editable)
        : m_contact(contact), m_editable(editable) {}

    bool isUpdateAllowed() const;
    bool isDeleteAllowed() const;
    std::shared_ptr<KXCapability> updateCapability() const;
    std::shared_ptr<KXCapability> deleteCapability() const;
    bool isNotesEditAllowed() const;
    std::shared_ptr<KXCapability> callEndpointsUpadteCapability() const { return fieldsWriteCapability(); }
    std::shared_ptr<KXCapability> mailEndpointsUpadteCapability() const { return fieldsWriteCapability(); }
    std::shared_ptr<KXCapability> messageEndpointsUpadteCapability() const { return fieldsWriteCapability(); }

private:
    // The write capability of the wrapped object's fields.
    std::shared_ptr<KXCapability> fieldsWriteCapability() const;

    const std::shared_ptr<KXContact>& m_contact;
    bool m_editable;
};
