/*
 * Holds a whole configuration as an ordered list of named sections, each holding named items. A
 * new object gets every section the schema lists; ConfigurationDataFromData then fills them from
 * settings bytes. Reads and writes by key path, "section.item", find the section first and then
 * the item, and a write also marks the item as changed by the user. Sections and items are handed
 * out as shared pointers, so a change made through one changes this object too; copy gives an
 * independent set.
 */
#include "VQXLXSDConfigurationData.h"

#include "VQXLSettingsFile.h"
#include "VQXLXSDAutomaticSoftwareUpdatesConfiguration.h"
#include "VQXLXSDConfigItem.h"
#include "VQXLXSDConfigurationSchema.h"
#include "VQXLXSDConfigurationSection.h"
#include "VQXLXSDVideoConfiguration.h"

VQXLXSDConfigurationData::VQXLXSDConfigurationData() {
    for (const QString& key : VQXLXSDConfigurationSchema::sectionKeys()) {
        m_sections.append({key, VQXLXSDConfigurationSchema::makeSection(key)});
    }
}

// Each section is copied, since copying only the pointers would let an edit in one configuration
// show up in the other.
VQXLXSDConfigurationData::VQXLXSDConfigurationData(const VQXLXSDConfigurationData& other) {
    for (const auto& [key, section] : other.m_sections) {
        m_sections.append({key, section->copy()});
    }
}

VQXLXSDConfigurationData::~VQXLXSDConfigurationData() = default;

std::shared_ptr<VQXLXSDConfigurationData> VQXLXSDConfigurationData::copy() const {
    return std::make_shared<VQXLXSDConfigurationData>(*this);
}

QStringList VQXLXSDConfigurationData::configurationKeys() { return VQXLXSDConfigurationSchema::sectionKeys(); }

QString VQXLXSDConfigurationData::classForConfigurationKey(const QString& key) {
    return VQXLXSDConfigurationSchema::sectionClassName(key);
}

// Reads into a fresh object and returns null on failure, so a caller never receives a half-read
// configuration.
std::shared_ptr<VQXLXSDConfigurationData> VQXLXSDConfigurationData::ConfigurationDataFromData(const QByteArray& data,
                                                                                              Error* error) {
    auto configuration = std::make_shared<VQXLXSDConfigurationData>();
    if (!VQXLSettingsFile::read(data, *configuration, VQXLXSDConfigItem::SourceServer, error)) {
        return nullptr;
    }
    return configuration;
}

QStringList VQXLXSDConfigurationData::sectionKeys() const {
    QStringList keys;
    for (const auto& entry : m_sections) {
        keys.append(entry.first);
    }
    return keys;
}

std::shared_ptr<VQXLXSDConfigurationSection> VQXLXSDConfigurationData::section(const QString& key) const {
    return section(QStringView(key));
}

// Takes a view so that itemForKeyPath can search with part of its path without building a new
// string.
std::shared_ptr<VQXLXSDConfigurationSection> VQXLXSDConfigurationData::section(QStringView key) const {
    for (const auto& entry : m_sections) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return nullptr;
}

// Replaces a section in place, keeping its position, or appends an unknown key. The section must
// not be null: copying, updated and clearUpdatedFlags use it without a check.
void VQXLXSDConfigurationData::setSection(const QString& key, std::shared_ptr<VQXLXSDConfigurationSection> section) {
    for (auto& entry : m_sections) {
        if (entry.first == key) {
            entry.second = std::move(section);
            return;
        }
    }
    m_sections.append({key, std::move(section)});
}

std::shared_ptr<VQXLXSDConfigItem> VQXLXSDConfigurationData::itemForKeyPath(const QString& keyPath) const {
    const int dot = keyPath.indexOf(QLatin1Char('.'));
    // Refuses a path without a dot (index -1), with an empty section name (".a") or with an empty
    // item name ("a.").
    if (dot <= 0 || dot == keyPath.size() - 1) {
        return nullptr;
    }
    const QStringView path(keyPath);
    const auto found = section(path.left(dot));
    // Only the first dot separates, so "a.b.c" looks for item "b.c" in section "a".
    return found ? found->item(path.mid(dot + 1)) : nullptr;
}

// An invalid QVariant means that the path leads to no item.
QVariant VQXLXSDConfigurationData::valueForKeyPath(const QString& keyPath) const {
    const auto item = itemForKeyPath(keyPath);
    return item ? item->value() : QVariant();
}

bool VQXLXSDConfigurationData::setValueForKeyPath(const QString& keyPath, const QVariant& value) {
    const auto item = itemForKeyPath(keyPath);
    // An unknown path or a refused value returns here, before the flags change.
    if (!item || !item->setValue(value)) {
        return false;
    }
    // The item is marked even when the new value equals the old one.
    item->setUpdated(true);
    item->setSource(VQXLXSDConfigItem::SourceUser);
    return true;
}

bool VQXLXSDConfigurationData::updated() const {
    for (const auto& entry : m_sections) {
        if (entry.second->updated()) {
            return true;
        }
    }
    return false;
}

void VQXLXSDConfigurationData::clearUpdatedFlags() {
    for (const auto& entry : m_sections) {
        entry.second->clearUpdatedFlags();
    }
}

// Walks only this object's sections and keys, so an item that exists just in the other
// configuration is not reported. A section the other lacks makes each of its items here differ.
// Values, kinds and the locked and obscured flags count; source and updated do not.
QStringList VQXLXSDConfigurationData::differingKeyPaths(const VQXLXSDConfigurationData& other) const {
    QStringList paths;
    for (const auto& [key, mine] : m_sections) {
        const auto theirs = other.section(key);
        for (const QString& itemKey : mine->configurationKeys()) {
            const auto a = mine->item(itemKey);
            const auto b = theirs ? theirs->item(itemKey) : nullptr;
            // A section may list a key that has no item; when neither side has one, there is
            // nothing to compare.
            if (!a && !b) {
                continue;
            }
            if (!a || !b || !a->isEqualToItem(*b)) {
                paths.append(key + QLatin1Char('.') + itemKey);
            }
        }
    }
    return paths;
}

// The function name itself becomes the lookup key through #name, so it must match the section key
// exactly; renaming an accessor changes which section it finds. An accessor returns null when no
// section has that key.
#define VQXL_SECTION(name)                                                                                             \
    std::shared_ptr<VQXLXSDConfigurationSection> VQXLXSDConfigurationData::name() const {                              \
        return section(QStringLiteral(#name));                                                                         \
    }
VQXL_SECTION(sipConfiguration)
VQXL_SECTION(autoConfiguration)
VQXL_SECTION(userPreferences)
VQXL_SECTION(userPolicies)
VQXL_SECTION(administrationConfiguration)
VQXL_SECTION(prukConfiguration)
VQXL_SECTION(qibConfiguration)
VQXL_SECTION(conferenceConfiguration)
VQXL_SECTION(unifiedLoginConfiguration)
VQXL_SECTION(ldapConfiguration)
VQXL_SECTION(vornuKexcoreConfiguration)
VQXL_SECTION(ewsConfiguration)
VQXL_SECTION(oAuthConfiguration)
VQXL_SECTION(audioConfiguration)
VQXL_SECTION(voiceMailConfiguration)
VQXL_SECTION(dialingRulesConfiguration)
VQXL_SECTION(desktopHttpServerInterfaceConfiguration)
VQXL_SECTION(presenceConfiguration)
#undef VQXL_SECTION

std::shared_ptr<VQXLXSDAutomaticSoftwareUpdatesConfiguration>
VQXLXSDConfigurationData::automaticSoftwareUpdatesConfiguration() const {
    // The list holds base pointers, so the cast restores the typed getters; it gives null when the
    // section is absent or of another class.
    return std::dynamic_pointer_cast<VQXLXSDAutomaticSoftwareUpdatesConfiguration>(
        section(VQXLXSDAutomaticSoftwareUpdatesConfiguration::SectionKey));
}

std::shared_ptr<VQXLXSDVideoConfiguration> VQXLXSDConfigurationData::videoConfiguration() const {
    // Null here too when the section is absent or was replaced by one of another class.
    return std::dynamic_pointer_cast<VQXLXSDVideoConfiguration>(section(VQXLXSDVideoConfiguration::SectionKey));
}
