// The calendar service's mail add-in operations: installing, reading and removing the add-in,
// and the mail items and extended properties it keeps, over the connection manager.

#include "VQX3EWSService.h"

#include "VQX3EWSConnectionManager.h"
#include "VQX3EWSOutlookAddOnRequests.h"
#include "VQX3EWSResponse.h"

#include "Platform/KXU/VQX3Log.h"

// --- Mail add-in operations ---------------------------------------------------------------

void VQX3EWSService::installOutlookAddon(const QString& manifest,
                                         std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not install outlook addon: no connection info"), ClassName);
        completion(nullptr);
        return;
    }
    m_connectionManager->requestInstallOutlookAddon(QByteArray::fromBase64(manifest.toLatin1()), m_connectionInfo,
                                                    std::move(completion));
}

void VQX3EWSService::retrieveOutlookAddonManifestWithCompletionHandler(
    std::function<void(const std::shared_ptr<VQX3EWSAppManifest>&)> completion) {
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("retrieveOutlookAddonManifestWithCompletionHandler:"),
                                  QStringLiteral("completionHandler"));
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not install outlook addon: no connection info"), ClassName);
        completion(nullptr);
        return;
    }
    m_connectionManager->retrieveOutlookAddOnManifestWithConnectionInfo(m_connectionInfo, std::move(completion));
}

void VQX3EWSService::uninstallOutlookAddon(const QString& identifier,
                                           std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not uninstall outlook addon: no connection info"), ClassName);
        completion(nullptr);
        return;
    }
    m_connectionManager->requestUninstallOutlookAddon(identifier, m_connectionInfo, std::move(completion));
}

void VQX3EWSService::retrieveOutlookMessageItems(std::function<void(const QList<VQX3EWSId>&)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not get outlook inbox folder: no connection info"), ClassName);
        completion({});
        return;
    }
    m_connectionManager->retrieveOutlookMessageItemsWithConnectionInfo(m_connectionInfo, std::move(completion));
}

void VQX3EWSService::retrieveOutlookExtendedProperties(const VQX3EWSId& item,
                                                       std::function<void(const QByteArray&)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not get outlook extended properties: no connection info"), ClassName);
        completion({});
        return;
    }
    m_connectionManager->retrieveOutlookExtendedProperties(item, m_connectionInfo, std::move(completion));
}

void VQX3EWSService::updateOutlookExtendedProperties(
    const VQX3EWSId& item, const QString& extendedProperties,
    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not get outlook extended properties: no connection info"), ClassName);
        completion(nullptr);
        return;
    }
    m_connectionManager->updateOutlookExtendedProperties(item, m_connectionInfo, extendedProperties,
                                                         std::move(completion));
}

void VQX3EWSService::deleteOutlookItem(const VQX3EWSId& item,
                                       std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not delete outlook item: no connection info"), ClassName);
        completion(nullptr);
        return;
    }
    m_connectionManager->deleteOutlookItem(item, m_connectionInfo, std::move(completion));
}

void VQX3EWSService::createOutlookMessageItem(std::function<void(const std::optional<VQX3EWSId>&)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionInfo || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Can not create outlook item outlook: no connection info"), ClassName);
        completion(std::nullopt);
        return;
    }
    m_connectionManager->requestCreateOutlookMessageItemWithConnectionInfo(m_connectionInfo, std::move(completion));
}

void VQX3EWSService::checkServerVersionSupported(quint32 version, std::function<void(bool)> completion) {
    if (!completion) {
        return;
    }
    if (!m_connectionManager) {
        completion(false);
        return;
    }
    m_connectionManager->checkServerVersionSupported(version, m_connectionInfo, std::move(completion));
}
