#pragma once

#include "VQX3Contact.h"

#include "Platform/Foundation/Notifications.h"

// The contact made for a resolved number or handle that is not in the user's list: it
// follows its presence from creation, and again whenever the presence service comes up,
// until it goes away.
class VQX3QuickSearchContact : public VQX3Contact {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QuickSearchContact");

    // Empty (logged as an invalid parameter) without an SDK contact.
    static std::shared_ptr<VQX3QuickSearchContact> create(const std::shared_ptr<KXContact>& contact,
                                                          std::shared_ptr<const VQX3ContactsMessaging> messaging);

    void updateContactPresenceSubscription();

private:
    VQX3QuickSearchContact(const std::shared_ptr<KXContact>& contact,
                           std::shared_ptr<const VQX3ContactsMessaging> messaging);
    ObserverToken m_presenceAvailable;
};
