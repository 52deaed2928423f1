#pragma once

#include <QHash>

// Converts between the application's messaging provider types and the SDK's. A type
// missing from the map converts to 0.
class VQX3MessagingTypeConverter {
public:
    explicit VQX3MessagingTypeConverter(const QHash<unsigned, unsigned>& conversionMap);
    static const VQX3MessagingTypeConverter& defaultConverter();

    unsigned KXMessagingProviderTypeForProviderType(unsigned providerType) const;
    unsigned providerTypeForKXMessagingProviderType(unsigned kxProviderType) const;

private:
    QHash<unsigned, unsigned> m_toSdk;
    QHash<unsigned, unsigned> m_fromSdk;
};
