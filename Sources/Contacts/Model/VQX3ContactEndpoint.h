#pragma once

#include "Platform/VornuKexcore/Contacts/KXContactFields.h"

#include <QHash>
#include <QList>
#include <QString>

#include <limits>
#include <memory>

// One address of a contact as the application shows and edits it: a phone number, an
// e-mail address or a messaging address, with its type name and what may be edited.
class VQX3ContactEndpoint {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactEndpoint");
    enum Type : unsigned { Phone = 0, Mail = 1, Messaging = 2 };
    static constexpr unsigned Unlimited = std::numeric_limits<unsigned>::max();

    VQX3ContactEndpoint(unsigned endpointType, bool prefered, QString typeName, QString address, bool addressEditable,
                        bool typeNameEditable, bool preferedFlagEditable);
    static VQX3ContactEndpoint fromPhoneField(const KXContactPhoneField& field);
    static VQX3ContactEndpoint fromEmailField(const KXContactEmailAddressField& field);
    static VQX3ContactEndpoint fromIMField(const KXContactIMAddressField& field);
    virtual ~VQX3ContactEndpoint() = default;

    unsigned endpointType() const { return m_endpointType; }
    bool isAddressEditable() const { return m_addressEditable; }
    bool isTypeNameEditable() const { return m_typeNameEditable; }
    bool isPreferedFlagEditable() const { return m_preferedFlagEditable; }
    bool isPrefered() const { return m_prefered; }
    void setPrefered(bool prefered) { m_prefered = prefered; }
    QString typeName() const { return m_typeName; }
    void setTypeName(const QString& name) { m_typeName = name; }
    QString address() const { return m_address; }
    void setAddress(const QString& address) { m_address = address; }
    // A call-history endpoint whose caller withheld the number: it is shown, never dialled.
    bool isCallerIdPrivate() const { return m_callerIdPrivate; }
    void setCallerIdPrivate(bool callerPrivate) { m_callerIdPrivate = callerPrivate; }

    // The SDK field carrying this endpoint, for a save.
    KXContactPhoneField phoneField() const;
    KXContactEmailAddressField emailField() const;
    KXContactIMAddressField imField() const;

    // Same type and the same address, character for character.
    bool operator==(const VQX3ContactEndpoint& other) const {
        return m_endpointType == other.m_endpointType && m_address == other.m_address;
    }
    // The address in confidential form.
    QString description() const;

    static QString stringWithEndpointType(unsigned type);
    static QString defaultTypeNameForEndpointType(unsigned type);
    static unsigned maximumNumberOfEndpoints(unsigned type, bool extendedContactDetailsAvailable);
    static unsigned maximumNumberOfWorkMailEndpoints(bool extendedContactDetailsAvailable);

private:
    bool m_addressEditable = false;
    bool m_typeNameEditable = false;
    bool m_preferedFlagEditable = false;
    bool m_prefered = false;
    bool m_callerIdPrivate = false;
    unsigned m_endpointType = Phone;
    QString m_typeName;
    QString m_address;
};

inline size_t qHash(const VQX3ContactEndpoint& endpoint, size_t seed = 0) {
    return qHash(endpoint.address(), seed) ^ endpoint.endpointType();
}
