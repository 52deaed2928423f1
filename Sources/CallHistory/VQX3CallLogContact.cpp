#include "VQX3CallLogContact.h"

VQX3CallLogContactEndpoint::VQX3CallLogContactEndpoint(const QString& address, unsigned type, bool callerPrivate)
    : VQX3ContactEndpoint(VQX3ContactEndpoint::Phone, false, VQX3ContactEndpoint::stringWithEndpointType(type), address,
                          false, false, false) {
    setCallerIdPrivate(callerPrivate);
}

VQX3CallLogContact::VQX3CallLogContact(const VQX3CallLogItemPtr& item,
                                       const std::shared_ptr<VQX3Contact>& remoteContact)
    : VQX3Contact(remoteContact && remoteContact->hasEditableContact() ? nullptr
                  : remoteContact                                      ? remoteContact->kxContact()
                                                                       : nullptr,
                  nullptr, false, remoteContact ? remoteContact->messaging() : nullptr),
      m_callLogItem(item), m_remoteContact(remoteContact) {}

std::shared_ptr<VQX3CallLogContact> VQX3CallLogContact::create(const VQX3CallLogItemPtr& item,
                                                               const std::shared_ptr<VQX3Contact>& remoteContact) {
    return std::shared_ptr<VQX3CallLogContact>(new VQX3CallLogContact(item, remoteContact));
}

VQX3CallLogContactEndpoint VQX3CallLogContact::callLogEndpoint() const {
    return VQX3CallLogContactEndpoint(m_callLogItem ? m_callLogItem->remoteNumber() : QString(), 0,
                                      m_callLogItem && m_callLogItem->isCallerIdPrivate());
}

QList<VQX3ContactEndpoint> VQX3CallLogContact::callEndpoints() const { return {callLogEndpoint()}; }

QString VQX3CallLogContact::contactFirsLastNameInOrder(unsigned) const {
    return m_callLogItem ? m_callLogItem->recipientDisplayNameForContact(m_remoteContact) : QString();
}

QString VQX3CallLogContact::contactDisplayForCase(int, unsigned) const {
    return m_callLogItem ? m_callLogItem->recipientDisplayNameForContact(m_remoteContact) : QString();
}
