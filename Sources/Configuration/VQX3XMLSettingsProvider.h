#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include <QList>
#include <QSslCertificate>
#include <QString>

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

    // What the binder reads of the rest of the application: the user's client and saved
    // configuration, which whoever builds the model answers (the settings window from the
    // user's session), and the login item, the user defaults and the bundled layouts,
    // each with the library's own answer. A test derives to answer anew.
    class Environment {
    public:
        virtual ~Environment() = default;
        virtual std::shared_ptr<VQXLClient> client() = 0;
        virtual std::shared_ptr<VQX3Config> savedConfig() = 0;
        virtual bool launchOnLogin();
        // The signed-in user's video capability: nullopt when there is none.
        virtual std::optional<bool> videoCapabilityAllowed() { return std::nullopt; }
        virtual int presenceACLPolicy() { return 0; }
        // Whether the user may list other phones (allowed with no session to ask).
        virtual bool allowOtherPhones() { return true; }
        // Whether the user has a cloud account (none with no session to ask).
        virtual bool cloudAccountExists() { return false; }
        virtual bool analyticsManualOptOut();
        // The certificates the client trusts besides the system's.
        virtual QList<QSslCertificate> certificates();
        // The layout file of an application mode.
        virtual QString layoutPath(VQXLApplicationMode mode);
    };
    static QString layoutResourceNameForMode(VQXLApplicationMode mode);

    // The model of the mode (nullopt: the client's) over the environment's client and
    // saved configuration.
    static std::shared_ptr<VQX3SettingsModel> generateSettingsModel(Environment& environment);
    static std::shared_ptr<VQX3SettingsModel> generateSettingsModelForMode(Environment& environment,
                                                                           std::optional<VQXLApplicationMode> mode);
    static std::shared_ptr<VQX3XSDConfigurationItem>
    readConfigurationFromXMLForMode(Environment& environment, std::optional<VQXLApplicationMode> mode);
    // Reads one layout file; nullptr (and the reason in *error) when the file cannot be
    // opened, is not well-formed or exceeds the layout limits.
    static std::shared_ptr<VQX3XSDConfigurationItem> readConfigurationFromFile(const QString& path,
                                                                               QString* error = nullptr);
    static std::shared_ptr<VQXLXSDConfigurationData>
    initializeNilConfigItemsInConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data);
    // Binds the items below parent for the layout of the application mode.
    static void initializeConfigItems(Environment& environment, VQX3XSDConfigurationItem& parent,
                                      VQX3SettingsModel& model, const std::shared_ptr<VQXLXSDConfigurationData>& data,
                                      const std::shared_ptr<VQX3Config>& local, VQXLApplicationMode applicationMode);
    static void setupSingInServicesItem(VQX3XSDConfigurationItem& item, bool ssoEnabled);
    // "/C=../O=.." of a certificate's subject, the form the certificate rows are titled from.
    static QString subjectName(const QSslCertificate& certificate);
};
