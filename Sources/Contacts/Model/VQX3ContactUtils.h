#pragma once

#include "VQX3MessagingAddressValidation.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQX3Contact;

// Turns an address of a contact into the messaging actions the contact menus offer,
// and gives the contacts the signed-in user's messaging side. Messaging actions: 0
// messages through the messaging server (provider type 0), 1 through the cloud
// messaging service (provider type 1). Main thread only.
class VQX3ContactUtils {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactUtils");
    using MessagingManagerSource = std::function<std::shared_ptr<VQX3MessagingAddressValidation>()>;

    // The actions possible for one address of the contact, in order, without repeats:
    // 0 when the address is valid for provider type 0 and that service is available,
    // then 1 likewise for provider type 1.
    static QList<unsigned> messagingActionsForContactAddress(const QString& address, const VQX3Contact& contact);
    // Action 0 gives provider type 0, action 1 type 1, any other action type 0.
    static unsigned providerTypeForMessagingAction(unsigned action);

    // The signed-in user's messaging side; empty when nobody is signed in or when no
    // source is installed (the composition root installs it).
    static std::shared_ptr<VQX3MessagingAddressValidation> messagingManager();
    static void setMessagingManagerSource(MessagingManagerSource source);
};
