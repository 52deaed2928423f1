#include "VQX3StagedContactModel.h"

void VQX3StagedContactModel::setValidMessagingAddress(const QString& address, unsigned providerType) {
    if (address.isNull()) {
        m_providerTypeToValidMessagingAddressMap.remove(providerType);
    } else {
        m_providerTypeToValidMessagingAddressMap.insert(providerType, address);
    }
}

bool VQX3StagedContactModel::isEqual(const VQX3StagedContactModel& other) const {
    if (this == &other) {
        return true;
    }
    if (m_contact) {
        return m_contact == other.m_contact;
    }
    if (other.m_contact) {
        return false;
    }
    return !m_number.isNull() && m_number == other.m_number;
}

QString VQX3StagedContactModel::displayName() const {
    if (m_contact) {
        const QString name = m_contact->displayName();
        return name.isEmpty() ? m_number : name;
    }
    return m_number;
}
