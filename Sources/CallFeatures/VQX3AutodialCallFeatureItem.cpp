#include "VQX3AutodialCallFeatureItem.h"

#include "VQX3CallFeatureManager.h"

#include "Platform/VornuKexcore/Services/KXAutodial.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"

VQX3AutodialCallFeatureItem::VQX3AutodialCallFeatureItem(std::shared_ptr<KXAutodial> autodial)
    : VQX3CallFeatureItem(VQX3CallFeatureManager::Autodials) {
    setAutodial(std::move(autodial));
}

void VQX3AutodialCallFeatureItem::setAutodial(std::shared_ptr<KXAutodial> autodial) {
    m_autodial = std::move(autodial);
    setTitle(m_autodial->destinationLabel());
    setNumberString(m_autodial->destinationExtension());
}

bool VQX3AutodialCallFeatureItem::isNumberStringEditable() const {
    return m_autodial->isDestinationExtensionEditable();
}

void VQX3AutodialCallFeatureItem::updateFeatureItemWithTitle(const QString& title, const QString& numberString,
                                                             Completion completion) {
    auto service = callFeatureServiceOrFail(completion);
    if (!service) {
        return;
    }
    const bool editable = m_autodial->isDestinationExtensionEditable();
    auto changed = std::make_shared<KXAutodial>(m_autodial->buttonLocation(), title,
                                                editable ? numberString : m_autodial->destinationExtension(), editable);
    std::weak_ptr<VQX3CallFeatureItem> weak = weak_from_this();
    service->updateAutodial(changed,
                            [weak, changed, completion = std::move(completion)](const std::optional<Error>& e) {
                                auto self = std::static_pointer_cast<VQX3AutodialCallFeatureItem>(weak.lock());
                                if (self && !e) {
                                    self->setAutodial(changed);
                                }
                                if (completion) {
                                    completion(e);
                                }
                            });
}
