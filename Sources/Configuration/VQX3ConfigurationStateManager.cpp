/*
 * Keeps the configuration state in the user defaults and writes a matching summary of the client
 * to a published file. Setting a state stores it if it differs, then publishes in either case.
 * Each publication starts by clearing the shared VQX3PublishedConfiguration object and filling in
 * the program's identity, then adds what the state allows and saves. A temporary variant is built
 * from default XML instead of the client's data, and carries a mark by which it can be found and
 * removed later.
 */
#include "VQX3ConfigurationStateManager.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"

#include <QCoreApplication>
#include <QUrl>

std::shared_ptr<VQX3ConfigurationStateManager> VQX3ConfigurationStateManager::sharedInstance() {
    static SharedSlot<std::shared_ptr<VQX3ConfigurationStateManager>> slot;
    // A reference to the slot, so the assignment below fills the shared slot itself and later
    // calls find the instance there.
    auto& instance = *slot;
    if (!instance) {
        instance = std::make_shared<VQX3ConfigurationStateManager>(Internal{});
        // The manager owns the published configuration, which holds this block; a strong pointer
        // in it would keep the manager alive for good.
        std::weak_ptr<VQX3ConfigurationStateManager> weak = instance;
        instance->m_publishedConfiguration->setLoggerBlock([weak](const QString& message) {
            if (weak.lock()) {
                VQX3Log::debug("[%@] %@", ClassName, message);
            }
        });
    }
    return instance;
}

// Identity values are read once here and kept, because setIdentity needs them again after every
// clear().
VQX3ConfigurationStateManager::VQX3ConfigurationStateManager(Internal)
    : m_publishedConfiguration(std::make_shared<VQX3PublishedConfiguration>()) {
    const Bundle& bundle = Bundle::mainBundle();
    m_appName = QStringLiteral("%1 %2").arg(
        bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString(),
        bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString());
    m_appVersion = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
    m_logDirectory = VQXLClient::logDirectoryPath();
    // The install manager starts the program by this path, from any folder.
    m_executablePath = QCoreApplication::applicationFilePath();
}

VQX3ConfigurationStateManager::~VQX3ConfigurationStateManager() = default;

QString VQX3ConfigurationStateManager::nameForState(VQX3ConfigurationState state) {
    switch (state) {
    case VQX3ConfigurationState::Changed:
        return QStringLiteral("Changed");
    case VQX3ConfigurationState::Invalid:
        return QStringLiteral("Invalid");
    case VQX3ConfigurationState::Checked:
        return QStringLiteral("Checked");
    default:
        return QStringLiteral("Unknown");
    }
}

// A missing or unrecognised entry reads as Checked, so Checked is also the state on a first start.
VQX3ConfigurationState VQX3ConfigurationStateManager::state() const {
    const QString stored = UserDefaults::standardUserDefaults().stringForKey(ConfigurationStateKey);
    if (stored == ConfigurationStateChangedValue) {
        return VQX3ConfigurationState::Changed;
    }
    if (stored == ConfigurationStateInvalidValue) {
        return VQX3ConfigurationState::Invalid;
    }
    return VQX3ConfigurationState::Checked;
}

// Publishes even when the state stays the same, since the client's data or connection may have
// changed in the meantime.
void VQX3ConfigurationStateManager::setState(VQX3ConfigurationState newState) {
    const VQX3ConfigurationState old = state();
    if (old != newState) {
        VQX3Log::info("[%@] Configuration state changed from '%@' to '%@'", ClassName, nameForState(old),
                      nameForState(newState));
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        switch (newState) {
        case VQX3ConfigurationState::Changed:
            defaults.setObject(ConfigurationStateKey, ConfigurationStateChangedValue);
            break;
        case VQX3ConfigurationState::Invalid:
            defaults.setObject(ConfigurationStateKey, ConfigurationStateInvalidValue);
            break;
        case VQX3ConfigurationState::Checked:
            // Checked is stored as the absence of the entry, which state() reads back as Checked.
            defaults.removeObject(ConfigurationStateKey);
            break;
        }
        // The new state is synchronized before publishing, so the stored state is not behind the
        // published file.
        defaults.synchronize();
    }
    publishConfigurationForState(newState);
}

void VQX3ConfigurationStateManager::publishCurrentConfiguration() { publishConfigurationForState(state()); }

// The client comes from a callable that may be unset; callers must expect null.
std::shared_ptr<VQXLClient> VQX3ConfigurationStateManager::client() const { return m_client ? m_client() : nullptr; }

// Must run before other values are set, as clear() would discard them. Clearing also keeps a
// domain or portal host from an earlier publication out of the next one.
void VQX3ConfigurationStateManager::setIdentity() {
    m_publishedConfiguration->clear();
    m_publishedConfiguration->setLogDirectory(m_logDirectory);
    m_publishedConfiguration->setExecutablePath(m_executablePath);
    m_publishedConfiguration->setAppName(m_appName);
    m_publishedConfiguration->setAppVersion(m_appVersion);
}

void VQX3ConfigurationStateManager::publishConfigurationForState(VQX3ConfigurationState state) {
    VQX3Log::info("[%@] Publishing configuration based on current configuration state: '%@'", ClassName,
                  nameForState(state));
    setIdentity();
    // For Invalid this block is skipped, so the file is still written but with just the identity
    // filled in after the clear.
    if (state == VQX3ConfigurationState::Changed || state == VQX3ConfigurationState::Checked) {
        const auto theClient = client();
        // Without a client, a configuration manager or data, the capabilities are left as cleared,
        // while the ready and temporary flags below are still set.
        const auto data = theClient && theClient->configurationManager()
                              ? theClient->configurationManager()->configurationData()
                              : nullptr;
        if (data) {
            const QString domain = data->valueForKeyPath(QStringLiteral("sipConfiguration.sipDomain")).toString();
            // An empty domain is not set, which leaves the field as clear() left it.
            if (!domain.isEmpty()) {
                m_publishedConfiguration->setSIPDomain(domain);
            }
            m_publishedConfiguration->setVideoCapable(
                data->valueForKeyPath(QStringLiteral("videoConfiguration.enableVideo")).toBool());
            m_publishedConfiguration->setRazuruCapable(
                data->valueForKeyPath(QStringLiteral("conferenceConfiguration.httpUaEnabled")).toBool());
            m_publishedConfiguration->setRazuRuOnly(
                data->valueForKeyPath(QStringLiteral("userPreferences.razuRuOnly")).toBool());
            const QString portal =
                data->valueForKeyPath(QStringLiteral("conferenceConfiguration.conferencePortalUri")).toString();
            // fromUserInput also accepts a portal written without a scheme, where a plain QUrl
            // would find no host. The host is put in lower case, so spellings that differ just in
            // case publish the same value.
            if (const QString host = QUrl::fromUserInput(portal).host().toLower();
                !portal.isEmpty() && !host.isEmpty()) {
                m_publishedConfiguration->setPortalHost(host);
            }
        }
        // With no connection callable set, the client counts as not connected.
        const bool connected = m_connectionState && m_connectionState() == VQX3ConnectionState::Connected;
        // A saved "checked" says only that some earlier registration worked; ready is
        // what the registration is now.
        m_publishedConfiguration->setSIPReady(theClient && theClient->userSIPEnabled() && connected);
        m_publishedConfiguration->setTemporary(false);
    }
    m_publishedConfiguration->saveToFile();
}

// Publishes defaults that don't come from the client, so it neither reads nor changes the stored
// state.
void VQX3ConfigurationStateManager::publishTemporaryRazuRuOnlyConfiguration() {
    VQX3Log::info("[%@] Publishing default RazuRuOnly configuration", ClassName);
    const auto data = VQXLXSDConfigurationData::ConfigurationDataFromData(
        VQXLConfigurationManager::defaultRazuRuConfigurationDataXml().toUtf8());
    // Checked before setIdentity clears anything, so a failed load leaves both the object and the
    // file as they were.
    if (!data) {
        VQX3Log::error("[%@] Failed to load default RazuRuOnly configuration from XML ", ClassName);
        return;
    }
    setIdentity();
    m_publishedConfiguration->setVideoCapable(
        data->valueForKeyPath(QStringLiteral("videoConfiguration.enableVideo")).toBool());
    m_publishedConfiguration->setRazuruCapable(
        data->valueForKeyPath(QStringLiteral("conferenceConfiguration.httpUaEnabled")).toBool());
    // Ready is fixed to false: these are default values, with no registration behind them.
    m_publishedConfiguration->setSIPReady(false);
    m_publishedConfiguration->setRazuRuOnly(
        data->valueForKeyPath(QStringLiteral("userPreferences.razuRuOnly")).toBool());
    // removeTemporaryPublishedConfiguration looks for this mark; a regular publication for Changed
    // or Checked sets it to false, which protects that file from removal.
    m_publishedConfiguration->setTemporary(true);
    m_publishedConfiguration->saveToFile();
}

void VQX3ConfigurationStateManager::removeTemporaryPublishedConfiguration() {
    // Loading first makes the test apply to what is in the file, not to what this object last
    // held. If the load fails, nothing is removed.
    if (m_publishedConfiguration->loadFromFile() && m_publishedConfiguration->isTemporary()) {
        m_publishedConfiguration->removeFile();
    }
}

void VQX3ConfigurationStateManager::checkAndUpdateVersionIfNeeded() {
    m_publishedConfiguration->updateVersionIfNeeded();
}
