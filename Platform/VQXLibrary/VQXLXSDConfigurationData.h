#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

class Error;
class VQXLXSDConfigItem;
class VQXLXSDConfigurationSection;
class VQXLXSDAutomaticSoftwareUpdatesConfiguration;
class VQXLXSDVideoConfiguration;

// The whole provisioned configuration: one section per service, each item reached
// by "section.item". A copy is deep, so the settings window can edit one and hand it
// back whole.
class VQXLXSDConfigurationData {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigurationData");

    // Every known section with its items at their defaults.
    VQXLXSDConfigurationData();
    VQXLXSDConfigurationData(const VQXLXSDConfigurationData& other);
    VQXLXSDConfigurationData& operator=(const VQXLXSDConfigurationData&) = delete;
    ~VQXLXSDConfigurationData();

    std::shared_ptr<VQXLXSDConfigurationData> copy() const;

    // The section keys, and the section class of one key (null when unknown).
    static QStringList configurationKeys();
    static QString classForConfigurationKey(const QString& key);

    // A settings file in our format (README.md) over the defaults; nullptr and the
    // error when it cannot be read. Items of the wrong kind are skipped.
    static std::shared_ptr<VQXLXSDConfigurationData> ConfigurationDataFromData(const QByteArray& data,
                                                                               Error* error = nullptr);

    QStringList sectionKeys() const;
    std::shared_ptr<VQXLXSDConfigurationSection> section(const QString& key) const;
    std::shared_ptr<VQXLXSDConfigurationSection> section(QStringView key) const;
    void setSection(const QString& key, std::shared_ptr<VQXLXSDConfigurationSection> section);

    std::shared_ptr<VQXLXSDConfigItem> itemForKeyPath(const QString& keyPath) const;
    QVariant valueForKeyPath(const QString& keyPath) const;
    // Sets the value as the user's: marks the item updated with source 3. False for an
    // unknown path or a value of the wrong kind.
    bool setValueForKeyPath(const QString& keyPath, const QVariant& value);

    // True when any item is updated.
    bool updated() const;
    void clearUpdatedFlags();
    // The key paths whose value or flags differ from the other configuration.
    QStringList differingKeyPaths(const VQXLXSDConfigurationData& other) const;

    std::shared_ptr<VQXLXSDConfigurationSection> sipConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> autoConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> userPreferences() const;
    std::shared_ptr<VQXLXSDConfigurationSection> userPolicies() const;
    std::shared_ptr<VQXLXSDConfigurationSection> administrationConfiguration() const;
    std::shared_ptr<VQXLXSDAutomaticSoftwareUpdatesConfiguration> automaticSoftwareUpdatesConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> prukConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> qibConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> conferenceConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> unifiedLoginConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> ldapConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> vornuKexcoreConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> ewsConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> oAuthConfiguration() const;
    std::shared_ptr<VQXLXSDVideoConfiguration> videoConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> audioConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> voiceMailConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> dialingRulesConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> desktopHttpServerInterfaceConfiguration() const;
    std::shared_ptr<VQXLXSDConfigurationSection> presenceConfiguration() const;

private:
    QList<std::pair<QString, std::shared_ptr<VQXLXSDConfigurationSection>>> m_sections;
};
