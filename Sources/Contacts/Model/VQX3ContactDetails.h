#pragma once

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QString>

// The fields of a contact's record that it shows as they stand: the organisation, the
// postal address, the notes, the favourite and extended-details flags and the address
// matched against other records. A view of the record of the contact that made it;
// valid while that contact lives.
class VQX3ContactDetails {
public:
    explicit VQX3ContactDetails(const KXContactData& data) : m_data(data) {}

    bool isExtendedContactDetailsAvailable() const { return m_data.extendedContactDetailsAvailable; }
    bool isFavorite() const { return m_data.favorite; }
    QString manager() const { return m_data.manager; }
    QString department() const { return m_data.department; }
    QString streetAddress() const { return m_data.streetAddress; }
    QString stateAddress() const { return m_data.state; }
    QString cityAddress() const { return m_data.city; }
    QString countryAddress() const { return m_data.country; }
    QString postalCode() const { return m_data.postalCode; }
    QString location() const { return m_data.location; }
    QString company() const { return m_data.company; }
    QString notes() const { return m_data.notes; }
    QString uniqueAddressForMatching() const { return m_data.uniqueAddressForMatching; }

private:
    const KXContactData& m_data;
};
