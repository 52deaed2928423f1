#pragma once

#include "Sources/Contacts/Model/VQX3Contact.h"

#include <QHash>
#include <QString>

#include <optional>

// One person or bare number gathered in the staging area: the number a call to it
// dials and the messaging address a conversation with it uses.
class VQX3StagedContactModel {
public:
    inline static const QString ClassName = QStringLiteral("VQX3StagedContactModel");

    VQX3ContactPtr contact() const { return m_contact; }
    void setContact(const VQX3ContactPtr& contact) { m_contact = contact; }
    // For a contact, its preferred phone address when staged (or the one the user
    // picked); for a typed or linked number, that number.
    QString number() const { return m_number; }
    void setNumber(const QString& number) { m_number = number; }
    QString messagingAddress() const { return m_messagingAddress; }
    void setMessagingAddress(const QString& address) { m_messagingAddress = address; }
    // None until validated; whether a valid messaging address was found.
    std::optional<bool> messagingAddressValidationResult() const { return m_messagingAddressValidationResult; }
    void setMessagingAddressValidationResult(std::optional<bool> result) {
        m_messagingAddressValidationResult = result;
    }
    QString validMessagingAddressForProviderType(unsigned providerType) const {
        return m_providerTypeToValidMessagingAddressMap.value(providerType);
    }
    // A null address removes the record.
    void setValidMessagingAddress(const QString& address, unsigned providerType);
    void removeAllAddresses() { m_providerTypeToValidMessagingAddressMap.clear(); }
    QHash<unsigned, QString> providerTypeToValidMessagingAddressMap() const {
        return m_providerTypeToValidMessagingAddressMap;
    }

    // The same participant: the same contact object, or for two bare numbers the same
    // (non-null) number. A contact entry never equals a number entry.
    bool isEqual(const VQX3StagedContactModel& other) const;
    // What the staging area shows for the entry.
    QString displayName() const;

private:
    VQX3ContactPtr m_contact;
    QString m_number;
    QString m_messagingAddress;
    std::optional<bool> m_messagingAddressValidationResult;
    QHash<unsigned, QString> m_providerTypeToValidMessagingAddressMap;
};
