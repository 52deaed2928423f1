#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class VQX3CallFeature;
class VQX3CallFeatureManager;

// What the incoming-call-features menu asks about one extension's features: offered,
// on, and the forwarding destination; and which notifications change the answers.
class VQX3CallFeatureMenuConfiguration {
public:
    // For another extension when one is given, else for the user's own.
    static std::shared_ptr<VQX3CallFeatureMenuConfiguration>
    configurationWithCallFeatureManager(std::shared_ptr<VQX3CallFeatureManager> manager, const QString& extension);

    explicit VQX3CallFeatureMenuConfiguration(std::shared_ptr<VQX3CallFeatureManager> manager)
        : m_manager(std::move(manager)) {}
    virtual ~VQX3CallFeatureMenuConfiguration() = default;

    std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() const { return m_manager; }
    virtual bool isAvailableFeatureOfType(int featureType) const = 0;
    virtual bool isEnabledFeatureOfType(int featureType) const = 0;
    virtual QString destinationExtensionForFeatureOfType(int featureType) const = 0;
    virtual QStringList featureStateAffectingNotificationNames() const = 0;

private:
    std::shared_ptr<VQX3CallFeatureManager> m_manager;
};

// The user's own extension, answered by the manager's own-extension queries.
class VQX3OwnCallFeatureMenuConfiguration : public VQX3CallFeatureMenuConfiguration {
public:
    using VQX3CallFeatureMenuConfiguration::VQX3CallFeatureMenuConfiguration;
    bool isAvailableFeatureOfType(int featureType) const override;
    bool isEnabledFeatureOfType(int featureType) const override;
    QString destinationExtensionForFeatureOfType(int featureType) const override;
    QStringList featureStateAffectingNotificationNames() const override;
};

// Another user's extension, answered from the manager's feature sets of other
// extensions.
class VQX3ThirdPartyCallFeatureMenuConfiguration : public VQX3CallFeatureMenuConfiguration {
public:
    VQX3ThirdPartyCallFeatureMenuConfiguration(std::shared_ptr<VQX3CallFeatureManager> manager, QString extension)
        : VQX3CallFeatureMenuConfiguration(std::move(manager)), m_extension(std::move(extension)) {}
    QString extension() const { return m_extension; }
    bool isAvailableFeatureOfType(int featureType) const override;
    bool isEnabledFeatureOfType(int featureType) const override;
    QString destinationExtensionForFeatureOfType(int featureType) const override;
    QStringList featureStateAffectingNotificationNames() const override;

private:
    // The feature of the type in the extension's set; nothing for another type or an
    // extension without a set.
    const VQX3CallFeature* featureForType(int featureType) const;
    QString m_extension;
};
