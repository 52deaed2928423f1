#pragma once

#include "VQX3CallLogItem.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include <memory>

// The single phone address of a history entry dragged out as a contact; it knows
// whether the caller withheld the number.
class VQX3CallLogContactEndpoint : public VQX3ContactEndpoint {
public:
    // Whether the caller withheld the number is kept by the endpoint itself, so that it
    // survives a copy into a list of endpoints.
    VQX3CallLogContactEndpoint(const QString& address, unsigned type, bool callerPrivate);
};

// A history entry as a contact (when entries are dragged out of the history): the
// resolved remote contact's data and messaging side, the entry's number as its one call
// endpoint, and the entry's name.
class VQX3CallLogContact : public VQX3Contact {
public:
    static std::shared_ptr<VQX3CallLogContact> create(const VQX3CallLogItemPtr& item,
                                                      const std::shared_ptr<VQX3Contact>& remoteContact);

    const VQX3CallLogItemPtr& callLogItem() const { return m_callLogItem; }
    const std::shared_ptr<VQX3Contact>& remoteContact() const { return m_remoteContact; }
    VQX3CallLogContactEndpoint callLogEndpoint() const;

    QList<VQX3ContactEndpoint> callEndpoints() const override;
    QList<VQX3ContactEndpoint> mailEndpoints() const override { return {}; }
    QString contactFirsLastNameInOrder(unsigned displayOrder) const override;
    QString contactDisplayForCase(int displayCase, unsigned displayOrder) const override;

private:
    VQX3CallLogContact(const VQX3CallLogItemPtr& item, const std::shared_ptr<VQX3Contact>& remoteContact);
    VQX3CallLogItemPtr m_callLogItem;
    std::shared_ptr<VQX3Contact> m_remoteContact;
};
