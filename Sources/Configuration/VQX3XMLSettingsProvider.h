#pragma once

#include <tuple>

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3Config;
class VQX3SettingsModel;
class VQX3XSDConfigurationItem;
class VQXLClient;
class VQXLXSDConfigurationData;

// Builds the settings model of an application mode: reads the mode's layout, binds
// every item to its library item and local preference, applies the rules that hide,
// lock or complete particular items and drops what must not be shown.
class VQX3XMLSettingsProvider {
public:
    inline static const QString ClassName = QStringLiteral("VQX3XMLSettingsProvider");

    // What the binder reads of the rest of the application. Empty members fall back to
    // the container, the user defaults and the login items; tests replace them.
    struct Environment {
        std::function<std::shared_ptr<VQXLClient>()> client;
        std::function<std::shared_ptr<VQX3Config>()> savedConfig;
        std::function<bool()> launchOnLogin;
        // The signed-in user's video capability: nullopt when there is none.
        std::function<std::optional<bool>()> videoCapabilityAllowed;
        // Installed by the application (the cloud-account manager); false without it.
        std::function<bool()> cloudAccountExists;
        std::function<int()> presenceACLPolicy;
        std::function<bool()> allowOtherPhones;
        std::function<bool()> analyticsManualOptOut;
        std::function<QList<QSslCertificate>()> certificates;
        // The layout file of an application mode.
        std::function<QString(VQXLApplicationMode mode)> layoutPath;
        // Every entry, for the check that a reset empties them.
        auto entries() const {
            return std::tie(client, savedConfig, launchOnLogin, videoCapabilityAllowed, cloudAccountExists,
                            presenceACLPolicy, allowOtherPhones, analyticsManualOptOut, certificates, layoutPath);
        }
    };
    static Environment& environment();

    static QString layoutResourceNameForMode(VQXLApplicationMode mode);

    static std::shared_ptr<VQX3SettingsModel> generateSettingsModel();
    static std::shared_ptr<VQX3SettingsModel> generateSettingsModelForMode(std::optional<VQXLApplicationMode> mode);
    static std::shared_ptr<VQX3XSDConfigurationItem>
    readConfigurationFromXMLForMode(std::optional<VQXLApplicationMode> mode);
    // Reads one layout file; nullptr (and the reason in *error) when the file cannot be
    // opened, is not well-formed or exceeds the layout limits.
    static std::shared_ptr<VQX3XSDConfigurationItem> readConfigurationFromFile(const QString& path,
                                                                               QString* error = nullptr);
    static std::shared_ptr<VQXLXSDConfigurationData>
    initializeNilConfigItemsInConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data);
    // Binds the items below parent for the layout of the application mode.
    static void initializeConfigItems(VQX3XSDConfigurationItem& parent, VQX3SettingsModel& model,
                                      const std::shared_ptr<VQXLXSDConfigurationData>& data,
                                      const std::shared_ptr<VQX3Config>& local, VQXLApplicationMode applicationMode);
    static void setupSingInServicesItem(VQX3XSDConfigurationItem& item, bool ssoEnabled);
    // "/C=../O=.." of a certificate's subject, the form the certificate rows are titled from.
    static QString subjectName(const QSslCertificate& certificate);
};
