#include "VQX3EWSOutlookAddOnProvider.h"
#include "VQX3OutlookAddOnInstaller.h"

#include "VQX3EWSOutlookAddOnRequests.h"
#include "VQX3EWSResponse.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSService.h"
#include "VQX3OutlookAddOnConfiguration.h"
#include "VQX3OutlookAddonManifestDownloader.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3CloudManagerNotifications.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

const QString VQX3OutlookAddOnEntryKey = QStringLiteral("18-ExtensionSettings");
const QString VQX3OutlookAddOnValuePrefix = QStringLiteral("18-");

bool VQX3OutlookAddOnFlag(const std::shared_ptr<VQXLXSDConfigurationData>& data, const QString& keyPath) {
    return data && data->valueForKeyPath(keyPath).toBool();
}

bool VQX3OutlookAddOnEWSEnabled(const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    return VQX3OutlookAddOnFlag(data, QStringLiteral("ewsConfiguration.ewsEnabled"));
}

bool VQX3OutlookAddOnWanted(const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    return VQX3OutlookAddOnFlag(data, QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon"));
}

void VQX3OutlookAddOnRun(const VQX3OutlookAddOnProvider::Completion& completion) {
    if (completion) {
        completion();
    }
}

// The settings entry: the "e" element whose key is the extension settings, else the
// first element whose "v" carries the settings prefix.
xmlNodePtr VQX3OutlookAddOnFindEntry(xmlNodePtr node, bool byKey) {
    for (xmlNodePtr child = node; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        xmlChar* key = xmlGetProp(child, reinterpret_cast<const xmlChar*>("k"));
        xmlChar* value = xmlGetProp(child, reinterpret_cast<const xmlChar*>("v"));
        const QString keyText = key ? QString::fromUtf8(reinterpret_cast<const char*>(key)) : QString();
        const QString valueText = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
        xmlFree(key);
        xmlFree(value);
        const bool match =
            byKey ? keyText == VQX3OutlookAddOnEntryKey && value : valueText.startsWith(VQX3OutlookAddOnValuePrefix);
        if (match) {
            return child;
        }
        if (xmlNodePtr found = VQX3OutlookAddOnFindEntry(child->children, byKey)) {
            return found;
        }
    }
    return nullptr;
}

// Runs of digits compare by their value ("1.10" is later than "1.9"), other runs as text.
int VQX3OutlookAddOnCompareVersions(const QString& left, const QString& right) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (left.at(i).isDigit() && right.at(j).isDigit()) {
            qsizetype endLeft = i;
            qsizetype endRight = j;
            while (endLeft < left.size() && left.at(endLeft).isDigit()) {
                ++endLeft;
            }
            while (endRight < right.size() && right.at(endRight).isDigit()) {
                ++endRight;
            }
            QString a = left.mid(i, endLeft - i);
            QString b = right.mid(j, endRight - j);
            while (a.size() > 1 && a.startsWith(u'0')) {
                a.remove(0, 1);
            }
            while (b.size() > 1 && b.startsWith(u'0')) {
                b.remove(0, 1);
            }
            if (a.size() != b.size()) {
                return a.size() < b.size() ? -1 : 1;
            }
            if (const int order = a.compare(b); order != 0) {
                return order < 0 ? -1 : 1;
            }
            i = endLeft;
            j = endRight;
            continue;
        }
        if (left.at(i) != right.at(j)) {
            return left.at(i) < right.at(j) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    return i < left.size() ? 1 : (j < right.size() ? -1 : 0);
}

} // namespace

VQX3OutlookAddOnProvider::VQX3OutlookAddOnProvider(std::weak_ptr<VQXLClient> client) : m_client(std::move(client)) {}

void VQX3OutlookAddOnProvider::setEWSService(const std::shared_ptr<VQX3EWSService>& service) {
    setEWSServiceSource([weak = std::weak_ptr<VQX3EWSService>(service)] { return weak.lock(); });
}

std::shared_ptr<VQX3OutlookAddOnProvider> VQX3OutlookAddOnProvider::make(std::weak_ptr<VQXLClient> client) {
    auto provider = std::make_shared<VQX3OutlookAddOnProvider>(std::move(client));
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = provider;
    provider->m_cloudObserver = NotificationCenter::defaultCenter().addObserver(
        VQX3CloudManagerDidChangeConnectionStatusNotification, [weak](const Notification&) {
            if (const auto self = weak.lock()) {
                self->publishSettings();
            }
        });
    return provider;
}

std::shared_ptr<VQXLXSDConfigurationData> VQX3OutlookAddOnProvider::configurationData() const {
    if (m_configurationSource) {
        return m_configurationSource();
    }
    const auto client = m_client.lock();
    const auto manager = client ? client->configurationManager() : nullptr;
    return manager ? manager->configurationData() : nullptr;
}

void VQX3OutlookAddOnProvider::run() {
    const auto data = configurationData();
    if (!VQX3OutlookAddOnEWSEnabled(data)) {
        return;
    }
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = weak_from_this();
    checkServerVersionIsSupported([weak, data](bool supported) {
        const auto self = weak.lock();
        if (!supported || !self) {
            return;
        }
        if (VQX3OutlookAddOnWanted(data)) {
            self->publishSettingsWithConfiguration(data);
            self->installAddOnIfNeeded();
        } else {
            self->uninstallAddOnOnCompletion({});
        }
    });
}

void VQX3OutlookAddOnProvider::checkServerVersionIsSupported(std::function<void(bool)> completion) {
    const auto service = ewsService();
    if (!service) {
        completion(false);
        return;
    }
    service->checkServerVersionSupported(VQX3EWSServerInfo::outlookAddonSupportedVersion(), std::move(completion));
}

void VQX3OutlookAddOnProvider::publishSettings() { publishSettingsWithConfiguration(configurationData()); }

void VQX3OutlookAddOnProvider::publishSettingsWithConfiguration(const std::shared_ptr<VQXLXSDConfigurationData>& data,
                                                                Completion completion) {
    if (!data || !ewsService()) {
        VQX3Log::error(QStringLiteral("[%@] Retrieve outlook message item failed"), ClassName);
        VQX3OutlookAddOnRun(completion);
        return;
    }
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = weak_from_this();
    retrieveOutlookMessageItem([weak, data, completion](const std::optional<VQX3EWSId>& item) {
        const auto self = weak.lock();
        const auto service = self ? self->ewsService() : nullptr;
        if (!item || !service || !data) {
            VQX3Log::error(QStringLiteral("[%@] Retrieve outlook message item failed"), ClassName);
            VQX3OutlookAddOnRun(completion);
            return;
        }
        self->retrieveOutlookExtendedProperties(*item, [weak, data, item, completion](const QByteArray& bytes) {
            const auto self = weak.lock();
            if (bytes.isEmpty() || !self || !self->ewsService()) {
                VQX3Log::error(QStringLiteral("[%@] Retrive outlook add-in extended properties failed"), ClassName);
                VQX3OutlookAddOnRun(completion);
                return;
            }
            const QString document = generateConfigurationXMLFrom(
                QString::fromUtf8(bytes),
                VQX3OutlookAddOnConfiguration::configurationJSONFrom(
                    *data, VQX3OutlookAddOnConfiguration::getVornuCloudUserName(self->m_client.lock().get())));
            if (document.isNull()) {
                VQX3OutlookAddOnRun(completion);
                return;
            }
            self->updateOutlookExtendedProperties(*item, QString::fromLatin1(document.toUtf8().toBase64()), completion);
        });
    });
}

void VQX3OutlookAddOnProvider::retrieveOutlookExtendedProperties(const VQX3EWSId& item,
                                                                 std::function<void(const QByteArray&)> completion) {
    const auto service = ewsService();
    if (!service) {
        completion({});
        return;
    }
    service->retrieveOutlookExtendedProperties(item, std::move(completion));
}

void VQX3OutlookAddOnProvider::updateOutlookExtendedProperties(const VQX3EWSId& item, const QString& extendedProperties,
                                                               Completion completion) {
    const auto service = ewsService();
    if (!service) {
        VQX3Log::error(QStringLiteral("[%@] Outlook Add-On extended properties update error: %@"), ClassName,
                       QStringLiteral("no connection"));
        VQX3OutlookAddOnRun(completion);
        return;
    }
    service->updateOutlookExtendedProperties(
        item, extendedProperties, [completion](const std::shared_ptr<VQX3EWSResponse>& response) {
            if (!response || response->error()) {
                VQX3Log::error(QStringLiteral("[%@] Outlook Add-On extended properties update error: %@"), ClassName,
                               response && response->error() ? response->error()->localizedDescription()
                                                             : QStringLiteral("no connection"));
            }
            VQX3OutlookAddOnRun(completion);
        });
}

void VQX3OutlookAddOnProvider::findSettingsItems(std::function<void(const QList<VQX3EWSId>&)> completion) {
    const auto service = ewsService();
    if (!service) {
        completion({});
        return;
    }
    service->retrieveOutlookMessageItems(std::move(completion));
}

void VQX3OutlookAddOnProvider::retrieveOutlookMessageItem(
    std::function<void(const std::optional<VQX3EWSId>&)> completion) {
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = weak_from_this();
    findSettingsItems([weak, completion](const QList<VQX3EWSId>& items) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!items.isEmpty()) {
            completion(self->getCurrentOutlookMessageItem(items));
            return;
        }
        const auto service = self->ewsService();
        if (!service) {
            completion(std::nullopt);
            return;
        }
        service->createOutlookMessageItem(completion);
    });
}

std::optional<VQX3EWSId> VQX3OutlookAddOnProvider::getCurrentOutlookMessageItem(const QList<VQX3EWSId>& items) {
    if (items.isEmpty()) {
        return std::nullopt;
    }
    if (const auto service = ewsService()) {
        for (qsizetype index = 1; index < items.size(); ++index) {
            service->deleteOutlookItem(items.at(index), [](const std::shared_ptr<VQX3EWSResponse>& response) {
                if (response && !response->error()) {
                    VQX3Log::info(QStringLiteral("[%@] Outlook settings cleared"), ClassName);
                } else {
                    VQX3Log::error(QStringLiteral("[%@] Could not delete outlook item: %@"), ClassName,
                                   response && response->error() ? response->error()->localizedDescription()
                                                                 : QStringLiteral("no connection"));
                }
            });
        }
    }
    return items.first();
}

void VQX3OutlookAddOnProvider::deleteOutlookItemOnCompletion(Completion completion) {
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = weak_from_this();
    findSettingsItems([weak, completion](const QList<VQX3EWSId>& items) {
        const auto self = weak.lock();
        const auto service = self ? self->ewsService() : nullptr;
        const std::optional<VQX3EWSId> item = self ? self->getCurrentOutlookMessageItem(items) : std::nullopt;
        if (!item || !service) {
            VQX3Log::info(QStringLiteral("[%@] Outlook item not found"), ClassName);
            VQX3OutlookAddOnRun(completion);
            return;
        }
        service->deleteOutlookItem(*item, [completion](const std::shared_ptr<VQX3EWSResponse>& response) {
            if (response && !response->error()) {
                VQX3Log::info(QStringLiteral("[%@] Outlook settings cleared"), ClassName);
            } else {
                VQX3Log::error(QStringLiteral("[%@] Could not delete outlook item: %@"), ClassName,
                               response && response->error() ? response->error()->localizedDescription()
                                                             : QStringLiteral("no connection"));
            }
            VQX3OutlookAddOnRun(completion);
        });
    });
}

void VQX3OutlookAddOnProvider::wipeOutlookAddOnSettingsOnCompletion(Completion completion) {
    const auto data = configurationData();
    if (!VQX3OutlookAddOnEWSEnabled(data)) {
        VQX3OutlookAddOnRun(completion);
        return;
    }
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = weak_from_this();
    deleteOutlookItemOnCompletion([weak, data, completion] {
        const auto self = weak.lock();
        if (self && VQX3OutlookAddOnWanted(data)) {
            self->uninstallAddOnOnCompletion(completion);
            return;
        }
        VQX3OutlookAddOnRun(completion);
    });
}

void VQX3OutlookAddOnProvider::retrieveManifestsOnCompletion(ManifestsCompletion completion) {
    struct Pending {
        int waiting = 2;
        std::shared_ptr<VQX3EWSAppManifest> installed;
        std::optional<VQX3EWSXMLNode> downloaded;
        QByteArray document;
    };
    auto pending = std::make_shared<Pending>();
    auto finishOne = [pending, completion] {
        if (--pending->waiting == 0) {
            completion(pending->installed, pending->downloaded, pending->document);
        }
    };
    downloadManifestOnCompletion(
        [pending, finishOne](const std::optional<VQX3EWSXMLNode>& manifest, const QByteArray& document) {
            pending->downloaded = manifest;
            pending->document = document;
            finishOne();
        });
    const auto service = ewsService();
    if (!service) {
        finishOne();
        return;
    }
    service->retrieveOutlookAddonManifestWithCompletionHandler(
        [pending, finishOne](const std::shared_ptr<VQX3EWSAppManifest>& installed) {
            pending->installed = installed;
            finishOne();
        });
}

void VQX3OutlookAddOnProvider::downloadManifestOnCompletion(
    std::function<void(const std::optional<VQX3EWSXMLNode>&, const QByteArray&)> completion) {
    auto downloader = std::make_shared<VQX3OutlookAddonManifestDownloader>(configurationData());
    downloader->downloadUsingCompletionHandler(
        [downloader, completion](const std::optional<VQX3EWSXMLNode>& manifest, const QByteArray& document) {
            completion(manifest, document);
        });
}

void VQX3OutlookAddOnProvider::registerManifest(const QString& manifest, Completion completion) {
    VQX3OutlookAddOnInstaller(ewsService())
        .installOutlookAddOn(manifest, [completion](const std::shared_ptr<VQX3EWSResponse>& response) {
            if (!response || response->error()) {
                VQX3Log::error(QStringLiteral("[%@] Outlook Add-On install error: %@"), ClassName,
                               response && response->error() ? response->error()->localizedDescription()
                                                             : QStringLiteral("no connection"));
            } else {
                VQX3Log::info(QStringLiteral("[%@] Outlook Add-On installed"), ClassName);
            }
            VQX3OutlookAddOnRun(completion);
        });
}

bool VQX3OutlookAddOnProvider::shouldInstallManifest(const std::optional<VQX3EWSXMLNode>& downloaded,
                                                     const std::shared_ptr<VQX3EWSAppManifest>& installed) {
    if (!downloaded) {
        return false;
    }
    if (!installed) {
        return true;
    }
    const QString version = downloaded->string(QStringLiteral("Version"));
    if (version.isEmpty()) {
        return false;
    }
    return VQX3OutlookAddOnCompareVersions(version, installed->appVersion()) > 0;
}

void VQX3OutlookAddOnProvider::installAddOnIfNeeded(Completion completion) {
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = weak_from_this();
    retrieveManifestsOnCompletion([weak, completion](const std::shared_ptr<VQX3EWSAppManifest>& installed,
                                                     const std::optional<VQX3EWSXMLNode>& downloaded,
                                                     const QByteArray& document) {
        const auto self = weak.lock();
        if (!self || !self->ewsService() || !shouldInstallManifest(downloaded, installed)) {
            VQX3OutlookAddOnRun(completion);
            return;
        }
        self->registerManifest(QString::fromLatin1(document.toBase64()), completion);
    });
}

void VQX3OutlookAddOnProvider::uninstallAddOnOnCompletion(Completion completion) {
    const auto service = ewsService();
    if (!service) {
        VQX3Log::error(QStringLiteral("[%@] Outlook Add-On uninstall failed to retrieve app manifest error"),
                       ClassName);
        VQX3OutlookAddOnRun(completion);
        return;
    }
    std::weak_ptr<VQX3OutlookAddOnProvider> weak = weak_from_this();
    service->retrieveOutlookAddonManifestWithCompletionHandler(
        [weak, completion](const std::shared_ptr<VQX3EWSAppManifest>& installed) {
            const auto self = weak.lock();
            const auto service = self ? self->ewsService() : nullptr;
            if (!installed || !service) {
                VQX3Log::error(QStringLiteral("[%@] Outlook Add-On uninstall failed to retrieve app manifest error"),
                               ClassName);
                VQX3OutlookAddOnRun(completion);
                return;
            }
            service->uninstallOutlookAddon(
                installed->appIdentifier(), [completion](const std::shared_ptr<VQX3EWSResponse>& response) {
                    if (!response || response->error()) {
                        VQX3Log::error(QStringLiteral("[%@] Outlook Add-On uninstall error: %@"), ClassName,
                                       response && response->error() ? response->error()->localizedDescription()
                                                                     : QStringLiteral("no connection"));
                    }
                    VQX3OutlookAddOnRun(completion);
                });
        });
}

QString VQX3OutlookAddOnProvider::generateConfigurationXMLFrom(const QString& document, const QString& configuration) {
    if (configuration.isNull()) {
        return {};
    }
    const QByteArray bytes = document.toUtf8();
    xmlDocPtr xml = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNodePtr entry = xml ? VQX3OutlookAddOnFindEntry(xmlDocGetRootElement(xml), true) : nullptr;
    if (xml && !entry) {
        entry = VQX3OutlookAddOnFindEntry(xmlDocGetRootElement(xml), false);
    }
    xmlChar* raw = entry ? xmlGetProp(entry, reinterpret_cast<const xmlChar*>("v")) : nullptr;
    const QString value = raw ? QString::fromUtf8(reinterpret_cast<const char*>(raw)) : QString();
    xmlFree(raw);
    if (!entry || !value.startsWith(VQX3OutlookAddOnValuePrefix)) {
        VQX3Log::error(QStringLiteral("[%@] Outlook add-in extended properties bad format"), ClassName);
        xmlFreeDoc(xml);
        return {};
    }
    QJsonParseError parseError{};
    const QJsonDocument json =
        QJsonDocument::fromJson(value.mid(VQX3OutlookAddOnValuePrefix.size()).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject()) {
        VQX3Log::error(
            QStringLiteral("[%@] Outlook Add On provider failed to get configuration JSON with error: %@"), ClassName,
            parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not an object"));
        xmlFreeDoc(xml);
        return {};
    }
    QJsonObject object = json.object();
    object.insert(QStringLiteral("configuration"), configuration);
    const QByteArray written =
        (VQX3OutlookAddOnValuePrefix + QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)))
            .toUtf8();
    xmlSetProp(entry, reinterpret_cast<const xmlChar*>("v"), reinterpret_cast<const xmlChar*>(written.constData()));
    xmlChar* out = nullptr;
    int length = 0;
    xmlDocDumpFormatMemoryEnc(xml, &out, &length, "utf-8", 0);
    const QString result = out ? QString::fromUtf8(reinterpret_cast<const char*>(out), length) : QString();
    xmlFree(out);
    xmlFreeDoc(xml);
    return result;
}
