#pragma once

#include <QList>
#include <QString>

class VQX3Contact;

// Turns an address of a contact into the messaging actions the contact menus offer,
// through the contact's own messaging side. Messaging actions: 0
// messages through the messaging server (provider type 0), 1 through the cloud
// messaging service (provider type 1). Main thread only.
class VQX3ContactUtils {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactUtils");

    // The actions possible for one address of the contact, in order, without repeats:
    // 0 when the address is valid for provider type 0 and that service is available,
    // then 1 likewise for provider type 1; none without a messaging side.
    static QList<unsigned> messagingActionsForContactAddress(const QString& address, const VQX3Contact& contact);
    // Action 0 gives provider type 0, action 1 type 1, any other action type 0.
    static unsigned providerTypeForMessagingAction(unsigned action);
};
