#include "VQX3MessagingTypeConverter.h"

VQX3MessagingTypeConverter::VQX3MessagingTypeConverter(const QHash<unsigned, unsigned>& conversionMap)
    : m_toSdk(conversionMap) {
    for (auto it = conversionMap.constBegin(); it != conversionMap.constEnd(); ++it) {
        m_fromSdk.insert(it.value(), it.key());
    }
}

const VQX3MessagingTypeConverter& VQX3MessagingTypeConverter::defaultConverter() {
    static const VQX3MessagingTypeConverter converter({{0u, 0u}, {1u, 1u}});
    return converter;
}

unsigned VQX3MessagingTypeConverter::KXMessagingProviderTypeForProviderType(unsigned providerType) const {
    return m_toSdk.value(providerType, 0);
}

unsigned VQX3MessagingTypeConverter::providerTypeForKXMessagingProviderType(unsigned kxProviderType) const {
    return m_fromSdk.value(kxProviderType, 0);
}
