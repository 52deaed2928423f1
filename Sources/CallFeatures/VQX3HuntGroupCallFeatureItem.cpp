#include "VQX3HuntGroupCallFeatureItem.h"

#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXFeatureParameters.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"

namespace {

std::shared_ptr<KXFeatureStatusParameters> copyWith(const KXFeatureStatusParameters& p, KXFeatureStatus status,
                                                    const QString& label) {
    auto copy = std::make_shared<KXFeatureStatusParameters>(
        p.buttonLocation(), p.featureType(), status, p.ownerExtension(), p.destination(), p.destinationShortForm(),
        label, p.destinationExtensionEditable(), p.enhancedCallForwardingStatus(), p.huntGroupNumber());
    copy->setCallPickupAlertArgs(p.callPickupAlertArgs());
    return copy;
}

} // namespace

VQX3HuntGroupCallFeatureItem::VQX3HuntGroupCallFeatureItem(std::shared_ptr<KXFeatureStatusParameters> parameters)
    : VQX3CallFeatureItem(VQX3CallFeatureManager::HuntGroupBusyPosition), m_parameters(std::move(parameters)) {
    if (m_parameters->featureLabel().trimmed().isEmpty()) {
        m_parameters = copyWith(*m_parameters, m_parameters->status(),
                                QStringLiteral("Hunt Group %1").arg(m_parameters->huntGroupNumber()));
    }
}

std::shared_ptr<VQX3HuntGroupCallFeatureItem>
VQX3HuntGroupCallFeatureItem::create(const std::shared_ptr<KXFeatureStatusParameters>& parameters) {
    std::shared_ptr<VQX3HuntGroupCallFeatureItem> item(new VQX3HuntGroupCallFeatureItem(parameters));
    item->observe(VQX3CallFeatureManagerDidChangeFeatureStatusNotification,
                  [](VQX3CallFeatureItem& base, const Notification& n) {
                      auto& self = static_cast<VQX3HuntGroupCallFeatureItem&>(base);
                      const int type = n.userInfo.value(VQX3FeatureTypeKey).toInt();
                      const int group = n.userInfo.value(VQX3FeatureHuntGroupNumberKey).toInt();
                      const QVariant status = n.userInfo.value(VQX3FeatureStatusKey);
                      if (type != VQX3CallFeatureManager::HuntGroupBusyPosition || !status.isValid() ||
                          group != self.m_parameters->huntGroupNumber()) {
                          return;
                      }
                      self.setStatus(KXFeatureStatus(status.toInt()));
                      self.tellDelegateToUpdate();
                  });
    return item;
}

void VQX3HuntGroupCallFeatureItem::setStatus(KXFeatureStatus status) {
    m_parameters = copyWith(*m_parameters, status, m_parameters->featureLabel());
}

QString VQX3HuntGroupCallFeatureItem::title() const { return m_parameters->featureLabel(); }
QString VQX3HuntGroupCallFeatureItem::numberString() const { return m_parameters->ownerExtension(); }
qint64 VQX3HuntGroupCallFeatureItem::featureType() const { return m_parameters->featureType(); }
bool VQX3HuntGroupCallFeatureItem::isBusy() const { return m_parameters->status() == KXFeatureStatus::On; }

QString VQX3HuntGroupCallFeatureItem::stateTitle() const {
    return isBusy() ? VQX3LocalizedString("VQX3FeaturesManagerHuntGroupBusyPositionBusy", "Busy")
                    : VQX3LocalizedString("VQX3FeaturesManagerHuntGroupBusyPositionAvailable", "Available");
}

QString VQX3HuntGroupCallFeatureItem::stateTitleColor() const {
    return isBusy() ? QStringLiteral("VQX3MidOrange") : QStringLiteral("VQX3MidGray");
}

QString VQX3HuntGroupCallFeatureItem::stateImage() const {
    return isBusy() ? QStringLiteral("checkbox-orange-on") : QStringLiteral("checkbox-off");
}

QString VQX3HuntGroupCallFeatureItem::titleForEditSheet() const {
    return VQX3LocalizedString("VQX3FeaturesManagerHuntGroupBusyPositionEditLabel", "Edit Hunt Group");
}

QString VQX3HuntGroupCallFeatureItem::tooltipText() const {
    return isBusy() ? VQX3LocalizedString("VQX3HuntGroupBusyPositionEnabledTooltip",
                                          "Click to disable the Hunt Group Busy Position")
                    : VQX3LocalizedString("VQX3HuntGroupBusyPositionDisabledTooltip",
                                          "Click to enable the Hunt Group Busy Position");
}

void VQX3HuntGroupCallFeatureItem::updateFeatureItemWithTitle(const QString& title, const QString&,
                                                              Completion completion) {
    auto service = callFeatureServiceOrFail(completion);
    if (!service) {
        return;
    }
    auto feature =
        std::make_shared<KXFeatureParameters>(int(featureType()), QString(), m_parameters->huntGroupNumber());
    service->setPersonalizedLabel(title, feature, [completion = std::move(completion)](const std::optional<Error>& e) {
        if (completion) {
            completion(e);
        }
    });
}

void VQX3HuntGroupCallFeatureItem::huntGroupChangeStatusOnCompletion(std::function<void(bool)> completion) {
    const bool busy = isBusy();
    auto manager = callFeatureManager();
    if (!manager) {
        if (completion) {
            completion(false);
        }
        return;
    }
    std::weak_ptr<VQX3CallFeatureItem> weak = weak_from_this();
    manager->changeStatusAsBusy(!busy, m_parameters->huntGroupNumber(),
                                [weak, busy, completion = std::move(completion)](bool success) {
                                    auto self = std::static_pointer_cast<VQX3HuntGroupCallFeatureItem>(weak.lock());
                                    if (self && success) {
                                        self->setStatus(KXFeatureStatusWithFlag(!busy));
                                    }
                                    if (completion) {
                                        completion(success);
                                    }
                                });
}
