#pragma once

#include "VQX3MessagingLimits.h"

#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"
#include "Sources/Core/VQX3CertificateError.h"
#include "Sources/Core/VQX3MessagingNotifications.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class VQX3QIBMessagingManager;

// The messaging manager's providers, the messaging server and the cloud service: which
// of them the configuration enables and the service offers, in priority order, what
// each allows, and the limits of each. The messaging manager derives from it.
class VQX3QIBMessagingProviders {
public:
    static QList<unsigned> allProviderTypesSortedByPriority() {
        return {unsigned(VQX3MessagingProviderType::Qib), unsigned(VQX3MessagingProviderType::Cloud)};
    }
    // Types that stand in for the configuration's (a test's).
    void setEnabledProviderTypes(const QSet<unsigned>& types) { m_enabledTypes = types; }
    // The provider types the client library's configuration enables, read at each call,
    // in priority order: those set on the manager when set, both without a reachable
    // configuration.
    QList<unsigned> configuredEnabledProviderTypes() const;
    QList<unsigned> prioritizedAvailableProviderTypes() const;
    bool isMessagingAvailable() const;
    bool serviceAvailableForProviderType(unsigned providerType) const;
    bool searchConversationAllowedForAnyProvider() const;
    bool retrieveConversationAllowedForAnyProvider() const;
    // Where certificate problems of the provider type's connection are filed.
    static VQX3CertificateErrorSource certificateErrorSourceForMessagingProvide(unsigned providerType);
    // The error-center entry of the provider type's connection failures.
    static qint64 errorNotificationTypeForProviderType(unsigned providerType);
    // The client library's credential service of the provider type, or nothing.
    static QString credentialServiceNameForProviderType(unsigned providerType);
    std::shared_ptr<VQX3MessagingLimits> limitsForProviderType(unsigned providerType);

protected:
    VQX3QIBMessagingProviders() = default;
    ~VQX3QIBMessagingProviders() = default;

    std::optional<QSet<unsigned>> m_enabledTypes;
    QHash<unsigned, std::shared_ptr<VQX3MessagingLimits>> m_limits;

private:
    const VQX3QIBMessagingManager& messagingManager() const;
};
