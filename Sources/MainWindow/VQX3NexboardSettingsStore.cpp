#include "VQX3NexboardSettingsStore.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MainWindowHosts.h"
#include "VQX3MainWindowServices.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "VQX3MainWindowSession.h"

namespace VQX3NexboardSettingsStore {

namespace {

std::function<QString()>& userExtensionProvider() {
    static SharedSlot<std::function<QString()>> provider;
    return *provider;
}

// The layout objects of the configuration object they were read from.
struct StoredLayouts {
    std::weak_ptr<VQX3Config> config;
    QHash<QString, VQX3NexboardSettingsModelPtr> layouts;
};

QHash<QString, VQX3NexboardSettingsModelPtr>& storedLayoutsOf(const std::shared_ptr<VQX3Config>& config) {
    static SharedSlot<StoredLayouts> slot;
    StoredLayouts& stored = *slot;
    if (stored.config.lock() != config) {
        stored.config = config;
        stored.layouts.clear();
    }
    return stored.layouts;
}
} // namespace

VQX3NexboardSettingsModel::Environment environment(VQX3MainWindowSession& session) {
    VQX3NexboardSettingsModel::Environment env;
    env.applicationMode = VQX3MainWindowServices::applicationMode(session);
    env.anyMessagingProviderEnabled = VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled();
    const QVariant panel = session.callEngineSettings().configurationValue(
        QStringLiteral("conferenceConfiguration.showLorimelMeetingPanelInNxb"));
    env.showMeetingPanel = panel.isValid() ? panel.toBool() : true;
    env.cloudAccountExists = VQX3MainWindowServices::cloudAccountExists(session);
    return env;
}

QString currentUserExtension(VQX3MainWindowSession& session) {
    if (const auto& provider = userExtensionProvider()) {
        return provider();
    }
    auto connection = session.connectionManager();
    return connection ? connection->username() : QString();
}

std::shared_ptr<VQX3Config> currentConfig(VQX3MainWindowSession& session) {
    auto factory = session.configFactory();
    return factory ? factory->currentConfig() : nullptr;
}

VQX3NexboardSettingsModelPtr storedSettingsModel(VQX3MainWindowSession& session, const QString& extension) {
    auto config = currentConfig(session);
    if (!config || extension.isNull()) {
        return nullptr;
    }
    auto& layouts = storedLayoutsOf(config);
    if (const auto shared = layouts.value(extension)) {
        return shared;
    }
    const QVariantMap stored = config->application().nexboardSettings();
    const auto it = stored.constFind(extension);
    if (it == stored.cend()) {
        return nullptr;
    }
    auto model = std::make_shared<VQX3NexboardSettingsModel>(it->toMap());
    // The key names the user, whatever the entry says.
    model->setUserExtension(extension);
    layouts.insert(extension, model);
    return model;
}

VQX3NexboardSettingsModelPtr defaultSettingsModelWithUserExtension(VQX3MainWindowSession& session,
                                                                   const QString& extension) {
    return VQX3NexboardSettingsModel::defaultSettingsModelWithUserExtension(extension, environment(session));
}

VQX3NexboardSettingsModelPtr settingsModelOfSignedInUser(VQX3MainWindowSession& session) {
    const QString extension = currentUserExtension(session);
    if (auto stored = storedSettingsModel(session, extension)) {
        return stored;
    }
    return defaultSettingsModelWithUserExtension(session, extension);
}

bool saveSettingsModel(VQX3MainWindowSession& session, const VQX3NexboardSettingsModelPtr& model,
                       const QString& saverMark) {
    auto config = currentConfig(session);
    if (!model || model->userExtension().isEmpty() || !config) {
        return false;
    }
    QVariantMap stored = config->application().nexboardSettings();
    stored.insert(model->userExtension(), model->dictionary());
    config->application().setNexboardSettings(stored);
    storedLayoutsOf(config).insert(model->userExtension(), model);
    if (!config->save()) {
        return false;
    }
    NotificationCenter::defaultCenter().post(VQX3NexboardSettingsDidChangeNotification, QVariant::fromValue(model),
                                             {{saverMark, true}});
    return true;
}

bool adjustStoredLayoutsToMessagingProviders(VQX3MainWindowSession& session, bool anyMessagingProviderEnabled) {
    auto config = currentConfig(session);
    if (!config) {
        return false;
    }
    QVariantMap stored = config->application().nexboardSettings();
    bool changed = false;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // The shared object of a holder changes with it.
        auto model = storedSettingsModel(session, it.key());
        if (model && model->adjustToMessagingProviders(anyMessagingProviderEnabled)) {
            *it = model->dictionary();
            changed = true;
        }
    }
    if (!changed) {
        return false;
    }
    config->application().setNexboardSettings(stored);
    config->save();
    NotificationCenter::defaultCenter().post(VQX3NexboardSettingsDidChangeNotification);
    return true;
}

void setUserExtensionProvider(std::function<QString()> provider) { userExtensionProvider() = std::move(provider); }

} // namespace VQX3NexboardSettingsStore
