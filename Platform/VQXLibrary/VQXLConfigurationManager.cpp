#include "VQXLConfigurationManager.h"

#include "VQXLCredentialCache.h"
#include "VQXLCredentialMediator.h"
#include "VQXLSettingsFile.h"
#include "VQXLStoragePaths.h"
#include "VQXLXSDConfigItem.h"
#include "VQXLXSDConfigurationData.h"
#include "VQXLXSDConfigurationSection.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

VQXLConfigurationManager::VQXLConfigurationManager(std::shared_ptr<VQXLCredentialMediator> mediator)
    : m_mediator(std::move(mediator)), m_data(std::make_shared<VQXLXSDConfigurationData>()) {}

void VQXLConfigurationManager::setConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    applyConfigurationData(data, 3);
}

void VQXLConfigurationManager::applyConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data,
                                                      int source) {
    if (!data) {
        return;
    }
    m_data = data->copy();
    moveCredentialsToCaches();
    if (!save()) {
        VQX3Log::error("[%@] Could not store the configuration.", ClassName);
    }
    if (m_changeHandler) {
        m_changeHandler(source);
    }
}

void VQXLConfigurationManager::notifyConfigurationUpdated() {
    if (m_changeHandler) {
        m_changeHandler(3);
    }
}

void VQXLConfigurationManager::moveCredentialsToCaches() {
    m_mediator->setPasswordStorageAllowed(
        !m_data->valueForKeyPath(QStringLiteral("userPolicies.disablePasswordStorage")).toBool());
    for (const QString& key : m_data->sectionKeys()) {
        const auto section = m_data->section(key);
        if (section->credentialServiceName().isEmpty()) {
            continue;
        }
        const QString account = section->stringValue(section->accountKey());
        const QString password = section->stringValue(section->passwordKey());
        if (account.isEmpty() && password.isEmpty()) {
            continue;
        }
        const auto cache = m_mediator->credentialCacheForService(section->credentialServiceName());
        const bool otherAccount = !account.isEmpty() && cache->account() != account;
        const bool changed = otherAccount || (!password.isEmpty() && cache->password() != password);
        if (!account.isEmpty()) {
            cache->setAccount(account);
        }
        if (!password.isEmpty()) {
            cache->setPassword(password);
        } else if (otherAccount) {
            // The password kept for the previous account is not this account's.
            cache->setPassword(QString());
        }
        if (changed) {
            cache->save();
        }
        // The section's other secrets (a relay's password beside the SIP account's) each
        // have a cache of their own, under the section's account: the stored settings keep
        // no secret, and another account's settings find none of them.
        for (const QString& itemKey : section->configurationKeys()) {
            const auto item = section->item(itemKey);
            if (itemKey == section->passwordKey() || !item || !item->obscured()) {
                continue;
            }
            const QString secret = item->value().toString();
            const auto other = m_mediator->credentialCacheForService(secretServiceName(*section, itemKey));
            if (!secret.isEmpty() && (other->password() != secret || other->account() != cache->account())) {
                other->setAccount(cache->account());
                other->setPassword(secret);
                other->save();
            } else if (secret.isEmpty() && otherAccount && !other->password().isEmpty()) {
                other->setPassword(QString());
                other->save();
            }
        }
    }
}

QString VQXLConfigurationManager::secretServiceName(const VQXLXSDConfigurationSection& section, const QString& key) {
    return section.credentialServiceName() + QLatin1Char('.') + key;
}

void VQXLConfigurationManager::restorePasswordsFromCaches() {
    for (const QString& key : m_data->sectionKeys()) {
        const auto section = m_data->section(key);
        if (section->credentialServiceName().isEmpty()) {
            continue;
        }
        const auto cache = m_mediator->credentialCacheForService(section->credentialServiceName());
        const auto password = section->item(section->passwordKey());
        if (password && password->value().toString().isEmpty() && !cache->password().isEmpty()) {
            password->setValue(cache->password());
        }
        for (const QString& itemKey : section->configurationKeys()) {
            const auto item = section->item(itemKey);
            if (itemKey == section->passwordKey() || !item || !item->obscured() ||
                !item->value().toString().isEmpty()) {
                continue;
            }
            const auto other = m_mediator->credentialCacheForService(secretServiceName(*section, itemKey));
            if (!other->password().isEmpty() && other->account() == cache->account()) {
                item->setValue(other->password());
            }
        }
    }
}

QString VQXLConfigurationManager::systemLanguage() const {
    return QLocale::system().name().section(QLatin1Char('_'), 0, 0);
}

bool VQXLConfigurationManager::isGimloCloudAllowed() const {
    return m_data->valueForKeyPath(QStringLiteral("prukConfiguration.enableVornuCloudAccounts")).toBool() ||
           !m_data->valueForKeyPath(QStringLiteral("conferenceConfiguration.lorimelMeetingAccountDiscoveryURL"))
                .toString()
                .isEmpty();
}

void VQXLConfigurationManager::clearGimloConfigurationData() {
    if (!m_gimloInUse) {
        return;
    }
    m_gimloInUse = false;
    m_data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.conferencePortalUri"), QString());
    m_data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.unifiedPortalEnabled"), false);
    save();
}

QString VQXLConfigurationManager::defaultRazuRuConfigurationDataXml() {
    // In the settings-file form that ConfigurationDataFromData reads.
    return QStringLiteral("{\"lorimelSettings\": 1, \"sections\": {"
                          "\"sipConfiguration\": {\"sipEnabled\": false}, "
                          "\"conferenceConfiguration\": {\"unifiedPortalEnabled\": true}, "
                          "\"userPreferences\": {\"razuRuOnly\": true}}}");
}

bool VQXLConfigurationManager::hasStoredConfiguration() const {
    return QFile::exists(VQXLStoragePaths::configurationFilePath());
}

bool VQXLConfigurationManager::load() {
    QFile file(VQXLStoragePaths::configurationFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    const QByteArray settings = QJsonDocument(root.value(QStringLiteral("configuration")).toObject()).toJson();
    if (!VQXLSettingsFile::read(settings, *data, VQXLXSDConfigItem::SourceServer)) {
        VQX3Log::error("[%@] The stored configuration cannot be read.", ClassName);
        return false;
    }
    m_data = data;
    m_settingsUrl = QUrl(root.value(QStringLiteral("settingsUrl")).toString());
    m_applicationMode = VQXLApplicationModeFromInt(root.value(QStringLiteral("applicationMode")).toInt(2));
    m_lastEmail = root.value(QStringLiteral("lastEmailAddress")).toString();
    m_lastProfile = root.value(QStringLiteral("lastProfileName")).toString();
    m_gimloInUse = root.value(QStringLiteral("gimloCloudInUse")).toBool();
    return true;
}

bool VQXLConfigurationManager::save() const {
    if (!VQXLStoragePaths::ensureDataFolder()) {
        return false;
    }
    const QJsonObject root{
        {QStringLiteral("configuration"), QJsonDocument::fromJson(VQXLSettingsFile::write(*m_data)).object()},
        {QStringLiteral("settingsUrl"), m_settingsUrl.toString()},
        {QStringLiteral("applicationMode"), static_cast<int>(m_applicationMode)},
        {QStringLiteral("lastEmailAddress"), m_lastEmail},
        {QStringLiteral("lastProfileName"), m_lastProfile},
        {QStringLiteral("gimloCloudInUse"), m_gimloInUse},
    };
    return AtomicFile::write(VQXLStoragePaths::configurationFilePath(), QJsonDocument(root).toJson());
}

void VQXLConfigurationManager::wipe() {
    QFile::remove(VQXLStoragePaths::configurationFilePath());
    m_data = std::make_shared<VQXLXSDConfigurationData>();
    m_settingsUrl.clear();
    m_applicationMode = VQXLApplicationMode::Full;
    m_lastEmail.clear();
    m_lastProfile.clear();
    m_gimloInUse = false;
}
