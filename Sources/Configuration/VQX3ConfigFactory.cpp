/*
 * Builds VQX3Config objects from the configuration file or the template and keeps one of them as
 * the current object. currentConfig() fills that slot on first use through savedConfig(), which
 * tries values still waiting to be written, then what survives of a damaged file, then the
 * template when there is no file to use, and last the intact file. Library update notifications,
 * observed from construction on, are forwarded to the object in the slot and dropped while it is
 * empty. One mutex guards the slot.
 */
#include "VQX3ConfigFactory.h"

#include "VQX3Config.h"

#include "Platform/Foundation/DamagedFile.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3FileManager.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Gives nullopt for an empty path, a missing file or a root that is not a dictionary; an empty
// dictionary still counts as a value.
std::optional<QVariantMap> dictionaryAtPath(const QString& path) {
    if (path.isEmpty() || !QFile::exists(path)) {
        return std::nullopt;
    }
    const QVariant value = PropertyList::readFile(path);
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

// Level 7 is never kept: true when the object held it and now holds 6.
bool clampVideoResolution(VQX3Config& config) {
    if (config.devices().maxVideoResolution() != 7) {
        return false;
    }
    config.devices().setMaxVideoResolution(6);
    return true;
}

} // namespace

VQX3ConfigFactory::VQX3ConfigFactory(std::shared_ptr<VQX3FileManager> fileManager, ClientSource client)
    : m_fileManager(fileManager ? std::move(fileManager) : std::make_shared<VQX3FileManager>()),
      m_client(std::move(client)) {
    auto& center = NotificationCenter::defaultCenter();
    auto forward = [this](const Notification&) { libraryDidUpdateConfiguration(); };
    m_willReloginToken = std::make_unique<ObserverToken>(center.addObserver(
        VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWillReloginClientNotification, forward, this));
    m_wantReloginToken = std::make_unique<ObserverToken>(center.addObserver(
        VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification, forward, this));
}

// Defaulted here because destroying the unique_ptr members needs the complete ObserverToken type,
// which the header only forward-declares.
VQX3ConfigFactory::~VQX3ConfigFactory() = default;

std::shared_ptr<VQX3Config> VQX3ConfigFactory::currentConfig() {
    std::lock_guard lock(m_mutex);
    if (!m_config) {
        // savedConfig() locks the mutex again on this thread, which is why it has to be recursive.
        m_config = savedConfig();
    }
    return m_config;
}

void VQX3ConfigFactory::reloadCurrentConfig() {
    std::lock_guard lock(m_mutex);
    m_config.reset();
}

std::shared_ptr<VQX3Config> VQX3ConfigFactory::savedConfig() {
    std::lock_guard lock(m_mutex);
    const QString path = m_fileManager->configurationFilePath();
    // Preferences a full disk keeps from the file are the saved ones until they are written.
    if (const auto unsaved = VQX3Config::unsavedValues(path)) {
        auto config = std::make_shared<VQX3Config>(*unsaved, m_fileManager);
        if (clampVideoResolution(*config)) {
            config->save();
        }
        return config;
    }
    const DamagedFile::DictionaryLoad loaded = DamagedFile::loadDictionary(path);
    if (loaded.damage) {
        // What still reads, over the template's values for the rest; it replaces the
        // damaged file only once that is kept aside.
        QVariantMap values = dictionaryAtPath(m_fileManager->configurationFileTemplatePath()).value_or(QVariantMap());
        // Values from the file win: a template of {a: 1, b: 2} and a surviving {b: 5} give {a: 1,
        // b: 5}.
        for (auto it = loaded.values.cbegin(); it != loaded.values.cend(); ++it) {
            values.insert(it.key(), it.value());
        }
        auto config = std::make_shared<VQX3Config>(values, m_fileManager);
        // The result is not needed, since the next step either saves the whole object or holds its
        // writes.
        clampVideoResolution(*config);
        if (loaded.mayWrite) {
            config->save();
        } else {
            config->holdWrites();
        }
        return config;
    }
    if (!loaded.mayWrite || path.isEmpty() || !QFileInfo::exists(path)) {
        auto config = defaultConfig();
        if (!loaded.mayWrite) {
            // Keeps a later save() from putting template values over a file that could not be
            // read.
            config->holdWrites();
        }
        return config;
    }
    auto config = std::make_shared<VQX3Config>(loaded.values, m_fileManager);
    if (clampVideoResolution(*config)) {
        config->save();
    }
    return config;
}

std::shared_ptr<VQX3Config> VQX3ConfigFactory::defaultConfig() {
    const auto dictionary = dictionaryAtPath(m_fileManager->configurationFileTemplatePath());
    return dictionary ? std::make_shared<VQX3Config>(*dictionary, m_fileManager)
                      : std::make_shared<VQX3Config>(m_fileManager);
}

// Leaves the current object alone: currentConfig() goes on returning it until
// reloadCurrentConfig() is called, and saving it would write the file again.
bool VQX3ConfigFactory::removeConfigFile() {
    const QString path = m_fileManager->configurationFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.exists()) {
        return true;
    }
    if (!file.remove()) {
        VQX3Log::error("[%@] Cannot remove config file: %@ error: %@", ClassName, path, file.errorString());
        return false;
    }
    return true;
}

void VQX3ConfigFactory::libraryDidUpdateConfiguration() {
    std::shared_ptr<VQX3Config> current;
    {
        std::lock_guard lock(m_mutex);
        // The copy keeps the object alive if another thread reloads, and lets the client source
        // and the update run without the mutex.
        current = m_config;
    }
    if (!current) {
        return;
    }
    // Calling an empty std::function would throw, so it is tested first; a missing client or
    // manager ends as a null configuration.
    const auto client = m_client ? m_client() : nullptr;
    const auto manager = client ? client->configurationManager() : nullptr;
    current->autoconfigDidUpdate(manager ? manager->configurationData() : nullptr);
}
