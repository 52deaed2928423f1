#pragma once

#include <QString>
#include <QStringList>

#include <memory>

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
