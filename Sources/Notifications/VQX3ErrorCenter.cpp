#include "VQX3ErrorCenter.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"

namespace {

// Entry types of credential problems.
constexpr int SettingsFileCredentialsRefused = 2;
constexpr int SettingsFileCredentialsMissing = 69;
constexpr int CredentialRequest = 111;

std::unique_ptr<VQX3ErrorCenter>& sharedSlot() {
    static std::unique_ptr<VQX3ErrorCenter> slot;
    return slot;
}

} // namespace

VQX3ErrorCenter& VQX3ErrorCenter::sharedInstance() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<VQX3ErrorCenter>();
        registerSharedInstanceReset([] { sharedSlot().reset(); });
    }
    return *slot;
}

void VQX3ErrorCenter::addNotification(int type, std::any data) {
    const bool existed = m_entries.contains(type);
    m_entries.insert(type, VQX3ErrorNotification{type, std::move(data)});
    postChange(existed ? VQX3ErrorCenterDidUpdateNotification : VQX3ErrorCenterDidAddNotification, type);
}

bool VQX3ErrorCenter::hasNotification(int type) const { return m_entries.contains(type); }

const VQX3ErrorNotification* VQX3ErrorCenter::notification(int type) const {
    auto it = m_entries.constFind(type);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

void VQX3ErrorCenter::removeNotification(int type) {
    if (m_entries.remove(type) > 0) {
        postChange(VQX3ErrorCenterDidRemoveNotification, type);
    }
}

void VQX3ErrorCenter::clearNotifications() {
    const QList<int> types = m_entries.keys();
    for (int type : types) {
        removeNotification(type);
    }
}

int VQX3ErrorCenter::errorNotificationForChallenge(const VQXLChallenge& challenge) const {
    const auto cache = challenge.credentialCache();
    const QString service = cache ? cache->service() : QString();
    if (service == QStringLiteral("VornuAutoConfig")) {
        return cache->account().isEmpty() ? SettingsFileCredentialsMissing : SettingsFileCredentialsRefused;
    }
    return errorNotificationForCredentialService(service);
}

int VQX3ErrorCenter::errorNotificationForCredentialService(const QString& service) const {
    if (service == QStringLiteral("VornuAutoConfig")) {
        return SettingsFileCredentialsRefused;
    }
    return CredentialRequest;
}

void VQX3ErrorCenter::removeChallengeErrorNotification(const VQXLChallenge& challenge) {
    removeNotification(errorNotificationForChallenge(challenge));
}

void VQX3ErrorCenter::postChange(const QString& name, int type) {
    NotificationCenter::defaultCenter().post(name, QVariant(), {{VQX3ErrorCenterNotificationObjectKey, type}});
}
