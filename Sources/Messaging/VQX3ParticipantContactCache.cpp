#include "VQX3ParticipantContactCache.h"

std::shared_ptr<VQX3Contact> VQX3ParticipantContactCache::contactForAddress(const QString& address) const {
    return m_contacts.value(keyForAddress(address));
}

void VQX3ParticipantContactCache::setContact(const std::shared_ptr<VQX3Contact>& contact, const QString& address) {
    const QString key = keyForAddress(address);
    if (key.isEmpty()) {
        return;
    }
    if (contact) {
        m_contacts.insert(key, contact);
    } else {
        m_contacts.remove(key);
    }
}
