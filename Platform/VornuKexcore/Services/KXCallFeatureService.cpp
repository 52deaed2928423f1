#include "KXCallFeatureService.h"

#include "KXAutodial.h"
#include "KXBusyIndicator.h"
#include "KXCallFeatureServiceDelegate.h"
#include "KXEnhancedCallForwardingStatus.h"
#include "KXFeatureParameters.h"
#include "KXFeatureStatusParameters.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

using Denial = KXCapabilityDenialReason;
using Tell = std::function<void(KXCallFeatureServiceDelegate&, const std::shared_ptr<KXCallFeatureService>&)>;

void KXCallFeatureService::setAvailable(bool available) {
    if (available == m_available) {
        return;
    }
    m_available = available;
    finish(nullptr, 0, [available](KXCallFeatureServiceDelegate& d, const std::shared_ptr<KXCallFeatureService>& s) {
        available ? d.callFeatureServiceDidBecomeAvailable(s) : d.callFeatureServiceDidBecomeUnavailable(s);
    });
}

void KXCallFeatureService::finish(KXCompletionHandler handler, int code, Tell tell) {
    std::weak_ptr<KXCallFeatureService> weak = weak_from_this();
    dispatchMain([weak, handler = std::move(handler), code, tell = std::move(tell)] {
        auto self = weak.lock();
        if (self && code == 0 && tell) {
            if (auto delegate = self->delegate()) {
                tell(*delegate, self);
            }
        }
        if (handler) {
            handler(code == 0 ? std::nullopt : std::optional(KXMakeError(code)));
        }
    });
}

bool KXCallFeatureService::isFeatureAvailable(int featureType) const {
    if (!m_available) {
        return false;
    }
    for (const auto& feature : m_features) {
        if (feature->featureType() == featureType) {
            return true;
        }
    }
    return false;
}

bool KXCallFeatureService::ownsExtension(const QString& extension) const {
    if (extension.isEmpty()) {
        return true;
    }
    for (const auto& feature : m_features) {
        if (feature->ownerExtension() == extension) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<KXCapability> KXCallFeatureService::capabilityForFeature(int featureType) const {
    if (!m_available) {
        return KXCapability::denied(Denial::NotSignedIn);
    }
    return KXCapability::when(isFeatureAvailable(featureType), Denial::NotSupported);
}

QList<std::shared_ptr<KXFeatureStatusParameters>> KXCallFeatureService::availableHuntGroupBusyPositionFeatures() const {
    QList<std::shared_ptr<KXFeatureStatusParameters>> list;
    for (const auto& feature : m_features) {
        if (feature->featureType() == HuntGroupBusyPosition) {
            list.append(feature);
        }
    }
    return list;
}

std::shared_ptr<KXCapability> KXCallFeatureService::pickupGroupCallCapability() const {
    return capabilityForFeature(GroupCallPickup);
}
std::shared_ptr<KXCapability> KXCallFeatureService::pickupCallAtExtensionCapability() const {
    return capabilityForFeature(DirectedCallPickup);
}
std::shared_ptr<KXCapability> KXCallFeatureService::pickupCallForGroupCapability() const {
    return capabilityForFeature(ExtendedGroupCallPickup);
}
std::shared_ptr<KXCapability> KXCallFeatureService::unparkCallCapability() const {
    return capabilityForFeature(CallUnpark);
}
std::shared_ptr<KXCapability> KXCallFeatureService::autoCallbackCapability() const {
    return capabilityForFeature(AutomaticCallback);
}

std::shared_ptr<KXCapability> KXCallFeatureService::sendAllCallsCapabilityForExtension(const QString& e) const {
    return ownsExtension(e) ? capabilityForFeature(SendAllCalls) : KXCapability::denied(Denial::InsufficientPermission);
}
std::shared_ptr<KXCapability> KXCallFeatureService::callForwardingCapabilityForExtension(const QString& e) const {
    return ownsExtension(e) ? capabilityForFeature(CallForwarding)
                            : KXCapability::denied(Denial::InsufficientPermission);
}
std::shared_ptr<KXCapability>
KXCallFeatureService::callForwardingBusyNoAnswerCapabilityForExtension(const QString& e) const {
    return ownsExtension(e) ? capabilityForFeature(CallForwardingBusyNoAnswer)
                            : KXCapability::denied(Denial::InsufficientPermission);
}
std::shared_ptr<KXCapability>
KXCallFeatureService::enhancedCallForwardingCapabilityForExtension(const QString& e) const {
    return ownsExtension(e) ? capabilityForFeature(EnhancedCallForwarding)
                            : KXCapability::denied(Denial::InsufficientPermission);
}

std::shared_ptr<KXEnhancedCallForwardingStatus> KXCallFeatureService::enhancedCallForwardingStatus() const {
    return m_enhanced.value(QString());
}

std::shared_ptr<KXEnhancedCallForwardingStatus>
KXCallFeatureService::enhancedCallForwardingStatusForExtension(const QString& extension) const {
    return m_enhanced.value(extension);
}

void KXCallFeatureService::setSendAllCallsEnabled(bool enabled, KXCompletionHandler h) {
    setSendAllCallsEnabled(enabled, QString(), std::move(h));
}

void KXCallFeatureService::setSendAllCallsEnabled(bool enabled, const QString& extension, KXCompletionHandler h) {
    if (!KXCapability::isAllowed(sendAllCallsCapabilityForExtension(extension))) {
        finish(std::move(h), KXErrorCapabilityDenied, nullptr);
        return;
    }
    m_sendAllCalls.insert(extension, enabled);
    finish(std::move(h), 0, [enabled, extension](KXCallFeatureServiceDelegate& d, const auto& s) {
        d.callFeatureServiceDidChangeSendAllCallsStatus(s, enabled, extension);
    });
}

void KXCallFeatureService::setCallForwardingEnabled(bool enabled, const QString& destination, KXCompletionHandler h) {
    setCallForwardingEnabled(enabled, QString(), destination, std::move(h));
}

void KXCallFeatureService::setCallForwardingEnabled(bool enabled, const QString& extension, const QString& destination,
                                                    KXCompletionHandler h) {
    setForwarding(
        m_forwarding, callForwardingCapabilityForExtension(extension), enabled, extension, destination, std::move(h),
        [](KXCallFeatureServiceDelegate& d, const std::shared_ptr<KXCallFeatureService>& s, bool on, const QString& ext,
           const QString& dest) { d.callFeatureServiceDidChangeCallForwardingStatus(s, on, ext, dest); });
}

void KXCallFeatureService::setForwarding(QHash<QString, QString>& table,
                                         const std::shared_ptr<KXCapability>& capability, bool enabled,
                                         const QString& extension, const QString& destination, KXCompletionHandler h,
                                         ForwardingTell tell) {
    if (!KXCapability::isAllowed(capability)) {
        finish(std::move(h), KXErrorCapabilityDenied, nullptr);
        return;
    }
    if (enabled && destination.trimmed().isEmpty()) {
        finish(std::move(h), KXErrorInvalidParameter, nullptr);
        return;
    }
    if (enabled) {
        table.insert(extension, destination.trimmed());
    } else {
        table.remove(extension);
    }
    const QString stored = table.value(extension);
    finish(std::move(h), 0, [enabled, extension, stored, tell](KXCallFeatureServiceDelegate& d, const auto& s) {
        tell(d, s, enabled, extension, stored);
    });
}

void KXCallFeatureService::setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& destination,
                                                                KXCompletionHandler h) {
    setCallForwardingBusyNoAnswerEnabled(enabled, QString(), destination, std::move(h));
}

void KXCallFeatureService::setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& extension,
                                                                const QString& destination, KXCompletionHandler h) {
    setForwarding(
        m_busyNoAnswer, callForwardingBusyNoAnswerCapabilityForExtension(extension), enabled, extension, destination,
        std::move(h),
        [](KXCallFeatureServiceDelegate& d, const std::shared_ptr<KXCallFeatureService>& s, bool on, const QString& ext,
           const QString& dest) { d.callFeatureServiceDidChangeCallForwardingBusyNoAnswerStatus(s, on, ext, dest); });
}

void KXCallFeatureService::setEnhancedCallForwardingStatus(
    const std::shared_ptr<KXEnhancedCallForwardingStatus>& status, KXCompletionHandler h) {
    setEnhancedCallForwardingStatus(status, QString(), std::move(h));
}

void KXCallFeatureService::setEnhancedCallForwardingStatus(
    const std::shared_ptr<KXEnhancedCallForwardingStatus>& status, const QString& extension, KXCompletionHandler h) {
    if (!status || !KXCapability::isAllowed(enhancedCallForwardingCapabilityForExtension(extension))) {
        finish(std::move(h), status ? KXErrorCapabilityDenied : KXErrorInvalidParameter, nullptr);
        return;
    }
    m_enhanced.insert(extension, status);
    finish(std::move(h), 0, [status, extension](KXCallFeatureServiceDelegate& d, const auto& s) {
        d.callFeatureServiceDidChangeEnhancedCallForwardingStatus(s, status, extension);
    });
}

void KXCallFeatureService::setQV900Enabled(bool enabled, KXCompletionHandler h) {
    if (!KXCapability::isAllowed(capabilityForFeature(QV900))) {
        finish(std::move(h), KXErrorCapabilityDenied, nullptr);
        return;
    }
    m_qv900 = enabled;
    finish(std::move(h), 0, [enabled](KXCallFeatureServiceDelegate& d, const auto& s) {
        d.callFeatureServiceDidChangeQV900Status(s, enabled);
    });
}

void KXCallFeatureService::setAutoCallbackEnabled(bool enabled, KXCompletionHandler h) {
    if (!KXCapability::isAllowed(autoCallbackCapability())) {
        finish(std::move(h), KXErrorCapabilityDenied, nullptr);
        return;
    }
    m_autoCallback = enabled;
    finish(std::move(h), 0, [enabled](KXCallFeatureServiceDelegate& d, const auto& s) {
        d.callFeatureServiceDidChangeAutoCallbackStatus(s, enabled);
    });
}

void KXCallFeatureService::setExclusionEnabled(bool enabled, KXCompletionHandler h) {
    if (!KXCapability::isAllowed(capabilityForFeature(Exclusion))) {
        finish(std::move(h), KXErrorCapabilityDenied, nullptr);
        return;
    }
    m_exclusion = enabled;
    finish(std::move(h), 0, nullptr);
}

void KXCallFeatureService::extendCallWithCompletionHandler(KXCompletionHandler h) {
    finish(std::move(h), KXCapability::isAllowed(capabilityForFeature(ExtendCall)) ? 0 : KXErrorCapabilityDenied,
           nullptr);
}

void KXCallFeatureService::cancelExtendCallWithCompletionHandler(KXCompletionHandler h) {
    extendCallWithCompletionHandler(std::move(h));
}

void KXCallFeatureService::setHuntGroupBusyPositionEnabled(bool enabled, const QString& huntGroup,
                                                           KXCompletionHandler h) {
    std::shared_ptr<KXFeatureStatusParameters> feature;
    for (const auto& candidate : availableHuntGroupBusyPositionFeatures()) {
        if (candidate->huntGroupNumber() == huntGroup) {
            feature = candidate;
        }
    }
    if (!feature) {
        finish(std::move(h), KXErrorFeatureLabelNoButtonFound, nullptr);
        return;
    }
    m_huntGroupBusy.insert(huntGroup, enabled);
    auto updated = std::make_shared<KXFeatureStatusParameters>(
        feature->buttonLocation(), feature->featureType(), enabled ? 1 : 2, feature->ownerExtension(),
        feature->destination(), feature->destinationShortForm(), feature->featureLabel(),
        feature->destinationExtensionEditable(), feature->enhancedCallForwardingStatus(), huntGroup);
    m_features.replace(m_features.indexOf(feature), updated);
    finish(std::move(h), 0, [updated](KXCallFeatureServiceDelegate& d, const auto& s) {
        d.callFeatureServiceDidChangeFeatureStatus(s, updated);
    });
}

void KXCallFeatureService::pickupGroupCallWithCompletionHandler(KXCompletionHandler h) {
    // Nothing rings in the group on the simulated deployment.
    finish(std::move(h),
           KXCapability::isAllowed(pickupGroupCallCapability()) ? KXErrorInvalidState : KXErrorCapabilityDenied,
           nullptr);
}

void KXCallFeatureService::pickupCallForGroup(const QString&, KXCompletionHandler h) {
    finish(std::move(h),
           KXCapability::isAllowed(pickupCallForGroupCapability()) ? KXErrorInvalidState : KXErrorCapabilityDenied,
           nullptr);
}

void KXCallFeatureService::pickupCallAtExtension(const QString& extension, KXCompletionHandler h) {
    if (extension.trimmed().isEmpty()) {
        finish(std::move(h), KXErrorInvalidParameter, nullptr);
        return;
    }
    finish(std::move(h),
           KXCapability::isAllowed(pickupCallAtExtensionCapability()) ? KXErrorInvalidState : KXErrorCapabilityDenied,
           nullptr);
}

void KXCallFeatureService::unparkCallWithCompletionHandler(KXCompletionHandler h) {
    finish(std::move(h),
           KXCapability::isAllowed(unparkCallCapability()) ? KXErrorInvalidState : KXErrorCapabilityDenied, nullptr);
}

void KXCallFeatureService::unparkCallAtExtension(const QString&, KXCompletionHandler h) {
    unparkCallWithCompletionHandler(std::move(h));
}

void KXCallFeatureService::updateAutodial(const std::shared_ptr<KXAutodial>& autodial, KXCompletionHandler h) {
    if (!autodial) {
        finish(std::move(h), KXErrorInvalidParameter, nullptr);
        return;
    }
    for (int i = 0; i < m_autodials.size(); ++i) {
        if (m_autodials.at(i)->buttonLocation() == autodial->buttonLocation()) {
            if (!m_autodials.at(i)->isDestinationExtensionEditable()) {
                finish(std::move(h), KXErrorNotAllowed, nullptr);
                return;
            }
            m_autodials.replace(i, autodial);
            finish(std::move(h), 0, [](KXCallFeatureServiceDelegate& d, const auto& s) {
                d.callFeatureServiceDidChangeAvailableFeatures(s);
            });
            return;
        }
    }
    finish(std::move(h), 1006, nullptr); // no such autodial button
}

void KXCallFeatureService::setPersonalizedLabel(const QString& label,
                                                const std::shared_ptr<KXFeatureParameters>& feature,
                                                KXCompletionHandler h) {
    if (!feature) {
        finish(std::move(h), KXErrorInvalidParameter, nullptr);
        return;
    }
    for (int i = 0; i < m_features.size(); ++i) {
        const auto& f = m_features.at(i);
        if (f->featureType() == feature->featureType() && f->ownerExtension() == feature->ownerExtension() &&
            f->huntGroupNumber() == feature->huntGroupNumber()) {
            auto updated = std::make_shared<KXFeatureStatusParameters>(
                f->buttonLocation(), f->featureType(), f->status(), f->ownerExtension(), f->destination(),
                f->destinationShortForm(), label, f->destinationExtensionEditable(), f->enhancedCallForwardingStatus(),
                f->huntGroupNumber());
            m_features.replace(i, updated);
            finish(std::move(h), 0, [updated](KXCallFeatureServiceDelegate& d, const auto& s) {
                d.callFeatureServiceDidChangeFeatureStatus(s, updated);
            });
            return;
        }
    }
    finish(std::move(h), KXErrorFeatureLabelNoButtonFound, nullptr);
}

void KXCallFeatureService::setAvailableFeatures(const QList<std::shared_ptr<KXFeatureStatusParameters>>& features) {
    m_features = features;
    finish(nullptr, 0,
           [](KXCallFeatureServiceDelegate& d, const auto& s) { d.callFeatureServiceDidChangeAvailableFeatures(s); });
}

void KXCallFeatureService::setAvailableAutodials(const QList<std::shared_ptr<KXAutodial>>& autodials) {
    m_autodials = autodials;
    finish(nullptr, 0,
           [](KXCallFeatureServiceDelegate& d, const auto& s) { d.callFeatureServiceDidChangeAvailableFeatures(s); });
}

void KXCallFeatureService::setAvailableBusyIndicators(const QList<std::shared_ptr<KXBusyIndicator>>& indicators) {
    m_busyIndicators = indicators;
    for (const auto& indicator : indicators) {
        finish(nullptr, 0, [indicator](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeBusyIndicator(s, indicator);
        });
    }
}
