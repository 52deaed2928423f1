#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class VQXLCredentialMediator;
class VQXLUserAgentInfoGenerator;
class VQXLXSDConfigurationData;
class VQXLXSDConfigurationSection;

// Holds the provisioned configuration, where it came from, and keeps it on disk.
// The stored file holds no password: those go to the credential caches.
class VQXLConfigurationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQXLConfigurationManager");

    explicit VQXLConfigurationManager(std::shared_ptr<VQXLCredentialMediator> mediator);

    std::shared_ptr<VQXLXSDConfigurationData> configurationData() const { return m_data; }
    // Takes the configuration as the current one (a deep copy), moves its credentials
    // into the caches and stores it. The change callback gets the source.
    void setConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data);
    void applyConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data, int source);
    void notifyConfigurationUpdated();
    void setChangeHandler(std::function<void(int source)> handler) { m_changeHandler = std::move(handler); }

    QUrl settingsUrl() const { return m_settingsUrl; }
    void setSettingsUrl(const QUrl& url) { m_settingsUrl = url; }
    VQXLApplicationMode applicationMode() const { return m_applicationMode; }
    void setApplicationMode(VQXLApplicationMode mode) { m_applicationMode = mode; }
    QString lastEmailAddress() const { return m_lastEmail; }
    void setLastEmailAddress(const QString& address) { m_lastEmail = address; }
    QString lastProfileName() const { return m_lastProfile; }
    void setLastProfileName(const QString& name) { m_lastProfile = name; }
    QVariantMap userPreferences() const { return m_userPreferences; }
    void setUserPreferences(const QVariantMap& preferences) { m_userPreferences = preferences; }

    // What the client calls itself towards servers (the "User-Agent").
    std::shared_ptr<VQXLUserAgentInfoGenerator> userAgentInfoGenerator() const { return m_userAgentInfoGenerator; }
    void setUserAgentInfoGenerator(std::shared_ptr<VQXLUserAgentInfoGenerator> generator) {
        m_userAgentInfoGenerator = std::move(generator);
    }

    QString systemLanguage() const;
    bool isGimloCloudInUse() const { return m_gimloInUse; }
    void setGimloCloudInUse(bool inUse) { m_gimloInUse = inUse; }
    bool isGimloCloudAllowed() const;
    void clearGimloConfigurationData();
    static QString defaultRazuRuConfigurationDataXml();

    bool hasStoredConfiguration() const;
    // Reads the stored configuration; false when there is none or it cannot be read.
    bool load();
    bool save() const;
    // Fills the password items from the credential caches.
    void restorePasswordsFromCaches();
    void wipe();
    // The credential cache that keeps a section's secret other than its account's
    // password ("VornuSipService.turnPassword").
    static QString secretServiceName(const VQXLXSDConfigurationSection& section, const QString& key);

private:
    void moveCredentialsToCaches();

    std::shared_ptr<VQXLCredentialMediator> m_mediator;
    std::shared_ptr<VQXLXSDConfigurationData> m_data;
    std::function<void(int)> m_changeHandler;
    std::shared_ptr<VQXLUserAgentInfoGenerator> m_userAgentInfoGenerator;
    QUrl m_settingsUrl;
    VQXLApplicationMode m_applicationMode = VQXLApplicationMode::Full;
    QString m_lastEmail;
    QString m_lastProfile;
    QVariantMap m_userPreferences;
    bool m_gimloInUse = false;
};
