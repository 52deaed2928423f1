// The plain fields of a contact that the list and the views read, and the capabilities
// of the wrapped object.

#include "VQX3Contact.h"

QString VQX3Contact::alias() const { return preferedContactField(data().alias, data().asciiAlias); }

QList<KXContactSourceType> VQX3Contact::contactSources() const {
    return m_contact ? m_contact->contactSources() : QList<KXContactSourceType>();
}

bool VQX3ContactCapabilities::isUpdateAllowed() const {
    return m_contact && KXCapability::isAllowed(m_contact->updateCapability());
}

bool VQX3ContactCapabilities::isDeleteAllowed() const {
    return m_contact && KXCapability::isAllowed(m_contact->deleteCapability());
}

std::shared_ptr<KXCapability> VQX3ContactCapabilities::updateCapability() const {
    return m_contact ? m_contact->updateCapability()
                     : KXCapability::when(false, KXCapabilityDenialReason::NotSupported);
}

std::shared_ptr<KXCapability> VQX3ContactCapabilities::deleteCapability() const {
    return m_contact ? m_contact->deleteCapability()
                     : KXCapability::when(false, KXCapabilityDenialReason::NotSupported);
}

std::shared_ptr<KXCapability> VQX3ContactCapabilities::fieldsWriteCapability() const {
    if (m_contact) {
        return m_contact->fieldWriteCapability();
    }
    // A contact being created or edited takes whatever the form writes into it.
    return KXCapability::when(m_editable, KXCapabilityDenialReason::InvalidState);
}

bool VQX3ContactCapabilities::isNotesEditAllowed() const { return KXCapability::isAllowed(fieldsWriteCapability()); }
