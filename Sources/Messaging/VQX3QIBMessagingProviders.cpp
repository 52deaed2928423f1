// The messaging manager's providers: the messaging server and the cloud service, which
// of them the configuration enables and their service offers, and what each allows.

#include "VQX3QIBMessagingProviders.h"

#include "VQX3MessagingTypeConverter.h"
#include "VQX3QIBMessagingManager.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Sources/Core/VQX3ErrorCenter.h"

namespace {
unsigned providersToSdk(unsigned type) {
    return VQX3MessagingTypeConverter::defaultConverter().KXMessagingProviderTypeForProviderType(type);
}
} // namespace

QList<unsigned> VQX3QIBMessagingProviders::prioritizedAvailableProviderTypes() const {
    QList<unsigned> result;
    for (unsigned type : configuredEnabledProviderTypes()) {
        if (serviceAvailableForProviderType(type)) {
            result.append(type);
        }
    }
    return result;
}

QList<unsigned> VQX3QIBMessagingProviders::configuredEnabledProviderTypes() const {
    auto client = messagingManager().client();
    auto configuration = client ? client->configurationManager() : nullptr;
    auto data = configuration ? configuration->configurationData() : nullptr;
    const QSet<int> configured =
        data ? VQX3VQXLXSDConfigurationDataExtensions::enabledProviderTypes(*data) : QSet<int>();
    QList<unsigned> result;
    for (unsigned type : allProviderTypesSortedByPriority()) {
        // Types set on the manager (a test's) stand in for the configuration.
        if (m_enabledTypes ? m_enabledTypes->contains(type) : (data ? configured.contains(int(type)) : true)) {
            result.append(type);
        }
    }
    return result;
}

bool VQX3QIBMessagingProviders::isMessagingAvailable() const {
    return serviceAvailableForProviderType(0) || serviceAvailableForProviderType(1);
}

bool VQX3QIBMessagingProviders::serviceAvailableForProviderType(unsigned providerType) const {
    return messagingManager().messagingService() &&
           messagingManager().messagingService()->serviceAvailableForProviderType(int(providersToSdk(providerType)));
}

bool VQX3QIBMessagingProviders::searchConversationAllowedForAnyProvider() const {
    if (!messagingManager().messagingService()) {
        return false;
    }
    for (unsigned type : configuredEnabledProviderTypes()) {
        if (messagingManager()
                .messagingService()
                ->searchConversationCapabilityForProviderType(int(providersToSdk(type)))
                ->allowed()) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<VQX3MessagingLimits> VQX3QIBMessagingProviders::limitsForProviderType(unsigned providerType) {
    const unsigned sdkType = providersToSdk(providerType);
    auto& limits = m_limits[sdkType];
    if (!limits) {
        limits = std::make_shared<VQX3MessagingLimits>(messagingManager().messagingService(), sdkType);
    }
    return limits;
}

VQX3CertificateErrorSource VQX3QIBMessagingProviders::certificateErrorSourceForMessagingProvide(unsigned providerType) {
    return providerType == unsigned(VQX3MessagingProviderType::Qib) ? VQX3CertificateErrorSource::QIB
                                                                    : VQX3CertificateErrorSource::Cloud;
}

qint64 VQX3QIBMessagingProviders::errorNotificationTypeForProviderType(unsigned providerType) {
    return providerType == unsigned(VQX3MessagingProviderType::Cloud)
               ? VQX3ErrorNotificationTypes::CloudServiceProblem
               : VQX3ErrorNotificationTypes::QIBConnectionProblem;
}

QString VQX3QIBMessagingProviders::credentialServiceNameForProviderType(unsigned providerType) {
    switch (providerType) {
    case 0:
        return VQXLCredentialServiceNames::Qib;
    case 1:
        return VQXLCredentialServiceNames::Pruk;
    default:
        return QString();
    }
}

bool VQX3QIBMessagingProviders::retrieveConversationAllowedForAnyProvider() const {
    if (!messagingManager().messagingService()) {
        return false;
    }
    for (unsigned type : configuredEnabledProviderTypes()) {
        const int kxType =
            int(VQX3MessagingTypeConverter::defaultConverter().KXMessagingProviderTypeForProviderType(type));
        if (messagingManager().messagingService()->retrieveConversationCapabilityForProviderType(kxType)->allowed()) {
            return true;
        }
    }
    return false;
}

const VQX3QIBMessagingManager& VQX3QIBMessagingProviders::messagingManager() const {
    return static_cast<const VQX3QIBMessagingManager&>(*this);
}
