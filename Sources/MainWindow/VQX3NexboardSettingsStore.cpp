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
#include "Sources/Core/Container/VQX3Container.h"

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

VQX3NexboardSettingsModel::Environment environment() {
    VQX3NexboardSettingsModel::Environment env;
    env.applicationMode = VQX3MainWindowServices::applicationMode();
    env.anyMessagingProviderEnabled = VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled();
    const QVariant panel = VQX3CallEngineSettings::configurationValue(
        QStringLiteral("conferenceConfiguration.showLorimelMeetingPanelInNxb"));
    env.showMeetingPanel = panel.isValid() ? panel.toBool() : true;
    env.cloudAccountExists = VQX3MainWindowServices::cloudAccountExists();
    return env;
}

QString currentUserExtension() {
    if (const auto& provider = userExtensionProvider()) {
        return provider();
    }
    auto container = VQX3Container::defaultContainer();
    auto connection = container ? container->component<VQX3ConnectionManager>() : nullptr;
    return connection ? connection->username() : QString();
}

std::shared_ptr<VQX3Config> currentConfig() {
    auto container = VQX3Container::defaultContainer();
    auto factory = container ? container->component<VQX3ConfigFactory>() : nullptr;
    return factory ? factory->currentConfig() : nullptr;
}

VQX3NexboardSettingsModelPtr storedSettingsModel(const QString& extension) {
    auto config = currentConfig();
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

VQX3NexboardSettingsModelPtr defaultSettingsModelWithUserExtension(const QString& extension) {
    return VQX3NexboardSettingsModel::defaultSettingsModelWithUserExtension(extension, environment());
}

VQX3NexboardSettingsModelPtr settingsModelOfSignedInUser() {
    const QString extension = currentUserExtension();
    if (auto stored = storedSettingsModel(extension)) {
        return stored;
    }
    return defaultSettingsModelWithUserExtension(extension);
}

bool saveSettingsModel(const VQX3NexboardSettingsModelPtr& model, const QString& saverMark) {
    auto config = currentConfig();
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

bool adjustStoredLayoutsToMessagingProviders(bool anyMessagingProviderEnabled) {
    auto config = currentConfig();
    if (!config) {
        return false;
    }
    QVariantMap stored = config->application().nexboardSettings();
    bool changed = false;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // The shared object of a holder changes with it.
        auto model = storedSettingsModel(it.key());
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
