#include "VQX3XMLSettingsProvider.h"

#include "VQX3Config.h"
#include "VQX3ConfigKeyValueCoding.h"
#include "VQX3ConfigSubitemsProvider.h"
#include "VQX3ConfigurationUtils.h"
#include "VQX3SettingsBaseline.h"
#include "VQX3SettingsModel.h"
#include "VQX3XSDConfigurationItem.h"
#include "VQX3XSDConfigurationSelectionItem.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSchema.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Sources/Launch/VQX3Launcher.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3NSString.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>

#include <libxml/xmlreader.h>

namespace {

using Item = VQX3XSDConfigurationItem;
using ItemPtr = std::shared_ptr<VQX3XSDConfigurationItem>;

void readerError(void* arg, const char* message, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator) {
    auto* reading = static_cast<VQX3SettingsLayoutReading*>(arg);
    if (severity != XML_PARSER_SEVERITY_ERROR && severity != XML_PARSER_SEVERITY_VALIDITY_ERROR) {
        return;
    }
    reading->refused = true;
    if (reading->refusal.isEmpty()) {
        reading->refusal = QStringLiteral("line %1: %2")
                               .arg(xmlTextReaderLocatorLineNumber(locator))
                               .arg(QString::fromUtf8(message).trimmed());
    }
}

bool flagValue(const std::shared_ptr<VQXLXSDConfigItem>& item) { return item && item->value().toBool(); }

std::shared_ptr<VQXLXSDConfigItem> dataItem(const std::shared_ptr<VQXLXSDConfigurationData>& data, const char* path) {
    return data ? data->itemForKeyPath(QLatin1String(path)) : nullptr;
}

QList<ItemPtr> certificateItems(const QList<QSslCertificate>& certificates) {
    QList<ItemPtr> items;
    auto label = std::make_shared<Item>();
    label->setItemType(Item::TypeLabel);
    label->setTitle(certificates.isEmpty()
                        ? VQX3LocalizedString("VQX3XMLSettingsProvider.usingKeychainAccess", "Using Keychain Access...")
                        : VQX3LocalizedString("VQX3XMLSettingsProvider.usingPrivateTruststore",
                                              "Using private trusted certificates..."));
    items.append(label);
    for (const QSslCertificate& certificate : certificates) {
        QString organisation = VQX3NSString::fragmentMatchingPattern(VQX3XMLSettingsProvider::subjectName(certificate),
                                                                     QStringLiteral("O=([^/]*)"),
                                                                     QRegularExpression::CaseInsensitiveOption);
        if (organisation.isEmpty()) {
            organisation = VQX3LocalizedString("VQX3ConfigurationUtils.unknown", "unknown");
        }
        auto category = std::make_shared<Item>();
        category->setItemType(Item::TypeCategory);
        category->setCertificateInfo(certificate);
        category->setTitle(organisation);
        auto row = std::make_shared<Item>();
        row->setItemType(Item::TypeCertificate);
        row->setCertificateInfo(certificate);
        category->setSubItems({row});
        items.append(category);
    }
    return items;
}

// Remembers what every bound library item holds now, so that edits are judged against it.
void noteBaseline(const Item& parent, VQX3SettingsBaseline& baseline,
                  const std::shared_ptr<VQX3SettingsBaseline>& shared) {
    for (const ItemPtr& item : parent.subItems()) {
        item->setBaseline(shared);
        baseline.note(item->vqxlConfig());
        baseline.note(item->credentials().vqxlPasswordConfig());
        baseline.note(item->credentials().vqxlGlobalSsoConfig());
        baseline.note(item->credentials().vqxlServiceSsoConfig());
        baseline.note(item->credentials().vqxlServiceConfig());
        noteBaseline(*item, baseline, shared);
    }
}

} // namespace

bool VQX3XMLSettingsProvider::Environment::launchOnLogin() { return VQX3Launcher::launchOnLogin(); }

bool VQX3XMLSettingsProvider::Environment::analyticsManualOptOut() {
    return VQX3UserDefaultsUtil::analyticsManualOptOut();
}

QList<QSslCertificate> VQX3XMLSettingsProvider::Environment::certificates() {
    auto theClient = client();
    return theClient ? theClient->certificates() : QList<QSslCertificate>();
}

QString VQX3XMLSettingsProvider::Environment::layoutPath(VQXLApplicationMode mode) {
    return Bundle::mainBundle().pathForResource(layoutResourceNameForMode(mode), QStringLiteral("xml"));
}

QString VQX3XMLSettingsProvider::layoutResourceNameForMode(VQXLApplicationMode mode) {
    switch (mode) {
    case VQXLApplicationMode::Guest:
        return QStringLiteral("configuration-RazuRuGuest");
    case VQXLApplicationMode::NamedMeetingOnly:
        return QStringLiteral("configuration-RazuRuNamed");
    case VQXLApplicationMode::Full:
        break;
    }
    return QStringLiteral("configuration-ZR");
}

QString VQX3XMLSettingsProvider::subjectName(const QSslCertificate& certificate) {
    QString text;
    for (const QByteArray& attribute : certificate.subjectInfoAttributes()) {
        for (const QString& value : certificate.subjectInfo(attribute)) {
            text += QLatin1Char('/') + QString::fromLatin1(attribute) + QLatin1Char('=') + value;
        }
    }
    return text;
}

std::shared_ptr<VQX3SettingsModel> VQX3XMLSettingsProvider::generateSettingsModel(Environment& environment) {
    return generateSettingsModelForMode(environment, std::nullopt);
}

std::shared_ptr<VQX3SettingsModel>
VQX3XMLSettingsProvider::generateSettingsModelForMode(Environment& e, std::optional<VQXLApplicationMode> mode) {
    auto theClient = e.client();
    const VQXLApplicationMode applicationMode =
        mode ? *mode : (theClient ? theClient->applicationMode() : VQXLApplicationMode::Full);

    // A private copy of the client's configuration, completed; the window hands it
    // back only when the user saves.
    std::shared_ptr<VQXLXSDConfigurationData> source =
        theClient ? theClient->configurationManager()->configurationData() : nullptr;
    auto data = initializeNilConfigItemsInConfigurationData(source ? source->copy()
                                                                   : std::make_shared<VQXLXSDConfigurationData>());

    // A fresh local preferences object, in step with that copy.
    std::shared_ptr<VQX3Config> local = e.savedConfig();
    // The soft reset saves the object, with the login-item state, in one write.
    local->application().setApplicationAutoStart(e.launchOnLogin());
    local->syncVQXItemsAndSoftResetValuesWithVQXLConfig(data);

    // The mode's layout, titled and bound to both configurations.
    auto model = std::make_shared<VQX3SettingsModel>();
    auto root = readConfigurationFromXMLForMode(e, applicationMode);
    if (root) {
        root->setTitle(VQX3ConfigurationUtils::titleForKey(root->titleKey()));
        initializeConfigItems(e, *root, *model, data, local, applicationMode);
    }

    // The model over both configurations and the layout, with the values it starts from.
    if (auto autoStart = dataItem(data, "userPreferences.applicationAutoStart")) {
        autoStart->setValue(local->application().applicationAutoStart());
    }
    model->setVqxlSettingsModel(data);
    model->setLocalSettingsModel(local);
    model->setViewModel(root);
    model->saveUnifiedLoginValues();
    if (root) {
        noteBaseline(*root, *model->baseline(), model->baseline());
    }
    return model;
}

std::shared_ptr<VQX3XSDConfigurationItem>
VQX3XMLSettingsProvider::readConfigurationFromXMLForMode(Environment& environment,
                                                         std::optional<VQXLApplicationMode> mode) {
    VQXLApplicationMode chosen = VQXLApplicationMode::Full;
    if (mode) {
        chosen = *mode;
    } else if (auto theClient = environment.client()) {
        chosen = theClient->applicationMode();
    }
    const QString path = environment.layoutPath(chosen);
    QString error;
    auto root = readConfigurationFromFile(path, &error);
    if (!root) {
        VQX3Log::error("[%@] Could not read the settings layout '%@': %@", ClassName, path, error);
    }
    return root;
}

std::shared_ptr<VQX3XSDConfigurationItem> VQX3XMLSettingsProvider::readConfigurationFromFile(const QString& path,
                                                                                             QString* error) {
    const auto fail = [error](const QString& reason) -> ItemPtr {
        if (error) {
            *error = reason;
        }
        return nullptr;
    };
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return fail(QStringLiteral("no such file"));
    }
    xmlTextReaderPtr reader =
        xmlReaderForFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA);
    if (!reader) {
        return fail(QStringLiteral("the file cannot be opened"));
    }
    VQX3SettingsLayoutReading reading;
    xmlTextReaderSetErrorHandler(reader, readerError, &reading);
    ItemPtr root;
    if (xmlTextReaderRead(reader) == 1) {
        root = Item::initWithReader(reader, reading);
    } else {
        reading.refused = true;
        if (reading.refusal.isEmpty()) {
            reading.refusal = QStringLiteral("the first node cannot be read");
        }
    }
    xmlFreeTextReader(reader);
    if (reading.refused) {
        return fail(reading.refusal);
    }
    return root;
}

std::shared_ptr<VQXLXSDConfigurationData> VQX3XMLSettingsProvider::initializeNilConfigItemsInConfigurationData(
    const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    if (!data) {
        return data;
    }
    for (const QString& sectionKey : VQXLXSDConfigurationData::configurationKeys()) {
        auto section = data->section(sectionKey);
        if (!section) {
            continue;
        }
        for (const QString& key : section->configurationKeys()) {
            if (section->item(key)) {
                continue;
            }
            auto item = VQXLXSDConfigurationSchema::makeItem(section->classForConfigurationKey(key));
            if (!item) {
                continue;
            }
            item->setObscured(false);
            item->setLocked(false);
            item->setUpdated(false);
            item->setSource(VQXLXSDConfigItem::SourceDefault);
            section->setItem(key, item);
        }
    }
    return data;
}

namespace {

// What every level of one binding pass compares with, looked up once.
struct BindingPass {
    // Where the pass reads what the layout alone does not say.
    VQX3XMLSettingsProvider::Environment& environment;
    // The application mode whose layout is bound.
    VQXLApplicationMode applicationMode = VQXLApplicationMode::Full;
    std::shared_ptr<VQXLXSDConfigItem> enableVideo;
    std::shared_ptr<VQXLXSDConfigItem> analytics;
    std::shared_ptr<VQXLXSDConfigItem> qv900Voicemail;
    std::shared_ptr<VQXLXSDConfigItem> pstnVoicemail;
    bool mirrowel = false;
    bool sipEnabled = false;
    bool unifiedLogin = false;
    std::optional<bool> videoAllowed;
    bool analyticsOptedOut = false;
    int presenceACLPolicy = 0;
    bool allowOtherPhones = true;
    bool cloudAccountExists = false;
};

BindingPass bindingPass(VQX3XMLSettingsProvider::Environment& e, const std::shared_ptr<VQXLXSDConfigurationData>& data,
                        VQXLApplicationMode applicationMode) {
    BindingPass pass{e};
    pass.applicationMode = applicationMode;
    pass.enableVideo = dataItem(data, "videoConfiguration.enableVideo");
    pass.analytics = dataItem(data, "administrationConfiguration.analyticsEnabled");
    pass.qv900Voicemail = dataItem(data, "voiceMailConfiguration.qv900VoicemailNumber");
    pass.pstnVoicemail = dataItem(data, "voiceMailConfiguration.pstnVoicemailNumber");
    pass.mirrowel = flagValue(dataItem(data, "sipConfiguration.enableMirrowel"));
    pass.sipEnabled = flagValue(dataItem(data, "sipConfiguration.sipEnabled"));
    pass.unifiedLogin = flagValue(dataItem(data, "unifiedLoginConfiguration.ssoEnabled"));
    pass.videoAllowed = e.videoCapabilityAllowed();
    pass.analyticsOptedOut = e.analyticsManualOptOut();
    pass.presenceACLPolicy = e.presenceACLPolicy();
    pass.allowOtherPhones = e.allowOtherPhones();
    pass.cloudAccountExists = e.cloudAccountExists();
    return pass;
}

void bindItems(VQX3XSDConfigurationItem& parent, VQX3SettingsModel& model,
               const std::shared_ptr<VQXLXSDConfigurationData>& data, const std::shared_ptr<VQX3Config>& local,
               const BindingPass& pass);

} // namespace

void VQX3XMLSettingsProvider::initializeConfigItems(Environment& environment, VQX3XSDConfigurationItem& parent,
                                                    VQX3SettingsModel& model,
                                                    const std::shared_ptr<VQXLXSDConfigurationData>& data,
                                                    const std::shared_ptr<VQX3Config>& local,
                                                    VQXLApplicationMode applicationMode) {
    bindItems(parent, model, data, local, bindingPass(environment, data, applicationMode));
}

namespace {

// The title and tooltip of an item, from its title key.
void bindTitle(Item& k) {
    if (k.title().isEmpty()) {
        k.setTitle(VQX3ConfigurationUtils::titleForKey(k.titleKey()));
    }
    k.setTooltip(VQX3ConfigurationUtils::tooltipForKey(k.titleKey()));
}

// The local preference or subitems provider of an item; the provider, when it has one.
std::shared_ptr<VQX3ConfigSubitemsProvider> bindLocal(Item& k, const std::shared_ptr<VQX3Config>& local,
                                                      const BindingPass& pass) {
    std::shared_ptr<VQX3ConfigSubitemsProvider> provider;
    if (!k.localConfigItemPath().isEmpty() && local) {
        k.setLocalConfig(local);
        const auto p = VQX3ConfigKeyValueCoding::valueForKey(*local, k.localConfigItemPath());
        if (p.item) {
            k.setVqxlConfig(p.item);
        } else if (p.provider) {
            provider = p.provider;
            k.setSectionExpanded(provider->expanded());
            if (k.localConfigItemPath() == QLatin1String("presenceFollowingMeConfig")) {
                const bool hide = !pass.sipEnabled || pass.presenceACLPolicy <= 1 || pass.mirrowel;
                k.setForceObscure(hide);
            } else if (k.localConfigItemPath() == QLatin1String("otherPhonesProviderConfig")) {
                k.setForceObscure(!pass.allowOtherPhones);
            }
        }
    }
    return provider;
}

// The library items: a library key path wins over a mirrored local item.
void bindLibraryItems(Item& k, const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    const auto bind = [&data](const QString& path, const std::function<void(std::shared_ptr<VQXLXSDConfigItem>)>& set) {
        if (!path.isEmpty() && data) {
            set(data->itemForKeyPath(path));
        }
    };
    bind(k.vqxlConfigItemPath(), [&k](auto item) { k.setVqxlConfig(item); });
    bind(k.credentials().vqxlPasswordConfigItemPath(),
         [&k](auto item) { k.credentials().setVqxlPasswordConfig(item); });
    bind(k.credentials().vqxlGlobalSsoConfigItemPath(),
         [&k](auto item) { k.credentials().setVqxlGlobalSsoConfig(item); });
    bind(k.credentials().vqxlServiceSsoConfigItemPath(),
         [&k](auto item) { k.credentials().setVqxlServiceSsoConfig(item); });
    bind(k.credentials().vqxlServiceConfigItemPath(), [&k](auto item) { k.credentials().setVqxlServiceConfig(item); });
}

// Section switches open or close with their value.
void bindSectionSwitch(const ItemPtr& k, VQX3SettingsModel& model, const std::shared_ptr<VQX3Config>& local) {
    if (k->itemType() != Item::TypeCheckBox || k->onClickActionType() != Item::ActionToggleConfigsVisibility) {
        return;
    }
    if (k->titleKey() == QLatin1String("unifiedLoginCategoryTitleKey")) {
        model.setUnifiedLoginConfigurationItem(k);
    }
    if (k->vqxlConfig()) {
        k->setSectionExpanded(flagValue(k->vqxlConfig()));
    } else if (k->localConfig()) {
        k->setSectionExpanded(VQX3ConfigKeyValueCoding::valueForKey(*local, k->localConfigItemPath()).value.toBool());
    }
}

// The analytics switch is hidden while it is off but not by the user, and turned off
// once the user opted out.
void bindAnalyticsSwitch(Item& k, VQXLXSDConfigItem& config, bool optedOut) {
    const QString& ClassName = VQX3XMLSettingsProvider::ClassName;
    if (!config.value().toBool() && !optedOut) {
        VQX3Log::debug("[%@] manually obscuring Google Analytics swtich, because it is disabled, but not by "
                       "user (manualOptOut).",
                       ClassName);
        k.setForceObscure(true);
    }
    if (optedOut && config.className() == VQXLXSDConfigItemBool::ClassName) {
        VQX3Log::debug("[%@] manually turning off Google Analytics swtich, because user has manually opted out.",
                       ClassName);
        config.setValue(false);
    }
}

// Items with rules of their own: the first rule that holds.
void applyItemRules(Item& k, const Item& parent, const BindingPass& pass) {
    const auto config = k.vqxlConfig();
    if (config && config == pass.enableVideo && pass.videoAllowed && !*pass.videoAllowed) {
        VQX3Log::debug("[%@] manually locking enable video switch, because QVJ has video disabled.",
                       VQX3XMLSettingsProvider::ClassName);
        k.setForceLock(true);
    } else if (config && config == pass.analytics) {
        bindAnalyticsSwitch(k, *config, pass.analyticsOptedOut);
    } else if (config && config == pass.qv900Voicemail) {
        k.setForceObscure(pass.mirrowel);
    } else if (config && config == pass.pstnVoicemail) {
        k.setForceObscure(!pass.mirrowel);
    } else if (k.titleKey() == QLatin1String("sslCertificateCategoryTitleKey")) {
        k.setSubItems(certificateItems(pass.environment.certificates()));
    } else if (k.titleKey() == QLatin1String("clientIdentityCertificateTitleKey")) {
        auto identity = std::make_shared<Item>();
        identity->setItemType(Item::TypeClientIdentityCertificate);
        k.setSubItems({identity});
    } else if (k.titleKey() == QLatin1String("contactsCategoryTitleKey")) {
        if (pass.applicationMode == VQXLApplicationMode::NamedMeetingOnly && !pass.cloudAccountExists) {
            k.setForceObscure(true);
        }
    } else if (parent.titleKey() == QLatin1String("signinServiceTitleKey")) {
        VQX3XMLSettingsProvider::setupSingInServicesItem(k, pass.unifiedLogin);
    }
}

void bindItems(VQX3XSDConfigurationItem& parent, VQX3SettingsModel& model,
               const std::shared_ptr<VQXLXSDConfigurationData>& data, const std::shared_ptr<VQX3Config>& local,
               const BindingPass& pass) {
    QList<Item*> removals;
    const QList<ItemPtr> children = parent.subItems();
    for (const ItemPtr& k : children) {
        bindTitle(*k);
        const std::shared_ptr<VQX3ConfigSubitemsProvider> provider = bindLocal(*k, local, pass);
        bindLibraryItems(*k, data);
        bindSectionSwitch(k, model, local);
        const auto config = k->vqxlConfig();
        applyItemRules(*k, parent, pass);

        // Categories are bound in turn; empty or hidden items are dropped.
        const bool descends = k->itemType() == Item::TypeCategory ||
                              (k->itemType() == Item::TypeButton && k->titleKey() == QLatin1String("checkForServices"));
        if (descends) {
            bindItems(*k, model, data, local, pass);
            const bool keepsEmpty = provider || k->onClickActionType() != Item::ActionUnknown || k->certificateInfo();
            if (k->forceObscure().value_or(false) || (k->subItems().isEmpty() && !keepsEmpty)) {
                removals.append(k.get());
            }
        } else if ((config && config->obscured()) || k->forceObscure().value_or(false)) {
            removals.append(k.get());
        }
    }
    // Drops the items marked above, keeping the order of the rest.
    if (!removals.isEmpty()) {
        auto& list = parent.subItems();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&removals](const ItemPtr& item) { return removals.contains(item.get()); }),
                   list.end());
    }
}

} // namespace

void VQX3XMLSettingsProvider::setupSingInServicesItem(VQX3XSDConfigurationItem& item, bool ssoEnabled) {
    if (ssoEnabled || item.forceObscure().value_or(false) || item.selectionItems().isEmpty()) {
        return;
    }
    QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>> kept;
    for (const auto& selection : item.selectionItems()) {
        if (selection->titleKey() != QLatin1String("unifiedLoginCategoryTitleKey")) {
            kept.append(selection);
        }
    }
    item.setSelectionItems(kept);
}
