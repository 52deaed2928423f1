#include "KXContact.h"

#include "KXContactService.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

std::shared_ptr<KXContact> KXContact::create(KXContactData data, std::weak_ptr<KXContactService> service) {
    return std::shared_ptr<KXContact>(new KXContact(std::move(data), std::move(service)));
}

KXContact::KXContact(KXContactData data, std::weak_ptr<KXContactService> service)
    : m_data(std::move(data)), m_service(std::move(service)) {}

std::shared_ptr<KXCapability> KXContact::updateCapability() const {
    // A directory result is not the user's to change until it is added to the list.
    return KXCapability::when(!m_data.contactSources.isEmpty() &&
                                  !m_data.contactId.startsWith(QLatin1String("directory-")),
                              KXCapabilityDenialReason::NotSupported);
}

std::shared_ptr<KXCapability> KXContact::deleteCapability() const { return updateCapability(); }

void KXContact::retrievePictureWithCompletionHandler(PictureHandler handler) {
    if (!handler) {
        return;
    }
    const bool hasPicture = m_data.hasPicture;
    const QByteArray seed = m_data.contactId.toUtf8();
    dispatchMain([handler = std::move(handler), hasPicture, seed] {
        if (hasPicture) {
            handler(seed, std::nullopt);
        } else {
            handler({}, KXMakeError(KXErrorNotSupported));
        }
    });
}

void KXContact::replaceData(KXContactData data) {
    m_data = std::move(data);
    if (auto delegate = m_delegate.lock()) {
        delegate->contactUpdated(shared_from_this());
    }
}
