#pragma once

#include "VQX3EWSId.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/Foundation/Notifications.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3EWSAppManifest;
class VQX3EWSService;
class VQXLClient;
class VQXLXSDConfigurationData;

// Installs, updates and removes the mail add-in in the user's mailbox and writes the
// settings it reads into a hidden settings item there. One for the signed-in user (the
// user's session makes it at the first ask and hands it to the user's mailbox
// service); it keeps nothing but the service it was given and the client library whose
// configuration it reads, and every chain ends with a log line and its completion, also
// after a failure.
class VQX3OutlookAddOnProvider : public std::enable_shared_from_this<VQX3OutlookAddOnProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OutlookAddOnProvider");
    using Completion = std::function<void()>;
    using ManifestsCompletion =
        std::function<void(const std::shared_ptr<VQX3EWSAppManifest>& installed,
                           const std::optional<VQX3EWSXMLNode>& downloaded, const QByteArray& document)>;

    // A provider over the client library's configuration that publishes the settings
    // again whenever the cloud account connects or goes.
    static std::shared_ptr<VQX3OutlookAddOnProvider> make(std::weak_ptr<VQXLClient> client);

    // The mailbox's service, asked at each use: the signed-in user's (none while signed
    // out). The service belongs to its owner, not to the provider.
    void setEWSServiceSource(std::function<std::shared_ptr<VQX3EWSService>()> source) {
        m_ewsServiceSource = std::move(source);
    }
    // That service, held weakly.
    void setEWSService(const std::shared_ptr<VQX3EWSService>& service);
    std::shared_ptr<VQX3EWSService> ewsService() const { return m_ewsServiceSource ? m_ewsServiceSource() : nullptr; }
    // Where the provisioned configuration comes from (the client library's by default).
    void setConfigurationDataSource(std::function<std::shared_ptr<VQXLXSDConfigurationData>()> source) {
        m_configurationSource = std::move(source);
    }

    // Installs and publishes, or uninstalls, as the provisioned configuration says.
    void run();
    void publishSettings();
    void publishSettingsWithConfiguration(const std::shared_ptr<VQXLXSDConfigurationData>& data,
                                          Completion completionHandler = {});
    void installAddOnIfNeeded(Completion completionHandler = {});
    void uninstallAddOnOnCompletion(Completion completionHandler);
    void wipeOutlookAddOnSettingsOnCompletion(Completion completionHandler);
    // Deletes the settings item that exists; never creates one to delete it.
    void deleteOutlookItemOnCompletion(Completion completionHandler);
    // Finds the settings item, or creates one when the mailbox has none.
    void retrieveOutlookMessageItem(std::function<void(const std::optional<VQX3EWSId>&)> completionHandler);
    // The first identifier; the others are deleted.
    std::optional<VQX3EWSId> getCurrentOutlookMessageItem(const QList<VQX3EWSId>& items);
    void retrieveManifestsOnCompletion(ManifestsCompletion completionHandler);
    // The manifest of the configured address: parsed, and the document as downloaded.
    void downloadManifestOnCompletion(
        std::function<void(const std::optional<VQX3EWSXMLNode>& manifest, const QByteArray& document)> completion);
    // Installs the manifest (Base64 text) through a new installer of the service.
    void registerManifest(const QString& manifest, Completion completionHandler = {});
    // The settings item's settings property (its bytes, empty when it cannot be read), and
    // its new value (Base64 text), through the service.
    void retrieveOutlookExtendedProperties(const VQX3EWSId& item,
                                           std::function<void(const QByteArray&)> completionHandler);
    void updateOutlookExtendedProperties(const VQX3EWSId& item, const QString& extendedProperties,
                                         Completion completionHandler = {});
    static bool shouldInstallManifest(const std::optional<VQX3EWSXMLNode>& downloaded,
                                      const std::shared_ptr<VQX3EWSAppManifest>& installed);
    void checkServerVersionIsSupported(std::function<void(bool)> completionHandler);

    // The settings document with the entry's "configuration" member set to the settings
    // text; the other members stay. Edited through the XML and JSON libraries, so any
    // character in either is escaped as its format needs. Null for a document without
    // the settings entry or whose entry is not a JSON object.
    static QString generateConfigurationXMLFrom(const QString& document, const QString& configuration);

    explicit VQX3OutlookAddOnProvider(std::weak_ptr<VQXLClient> client = {});

private:
    std::shared_ptr<VQXLXSDConfigurationData> configurationData() const;
    void findSettingsItems(std::function<void(const QList<VQX3EWSId>&)> completionHandler);

    std::function<std::shared_ptr<VQX3EWSService>()> m_ewsServiceSource;
    std::weak_ptr<VQXLClient> m_client;
    std::function<std::shared_ptr<VQXLXSDConfigurationData>()> m_configurationSource;
    ObserverToken m_cloudObserver;
};
