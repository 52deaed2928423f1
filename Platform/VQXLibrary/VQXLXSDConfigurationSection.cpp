/*
 * Holds a section's items as an ordered list of key and item pairs, plus the names that tell which
 * items carry a credential. Lookups scan the list, and the value shortcuts go through them. The
 * schema fills a new section through setItem, and the section in turn asks the schema by its own
 * key which items it should have.
 */
#include "VQXLXSDConfigurationSection.h"

#include "VQXLXSDConfigItem.h"
#include "VQXLXSDConfigurationSchema.h"

VQXLXSDConfigurationSection::VQXLXSDConfigurationSection(QString key) : m_key(std::move(key)) {}

// Each item is copied through its own copy(), so the two sections share none; sharing the pointers
// would let an edit in one show up in the other. Empty slots stay empty.
VQXLXSDConfigurationSection::VQXLXSDConfigurationSection(const VQXLXSDConfigurationSection& other)
    : m_key(other.m_key), m_service(other.m_service), m_accountKey(other.m_accountKey),
      m_passwordKey(other.m_passwordKey) {
    for (const auto& [key, item] : other.m_items) {
        m_items.append({key, item ? item->copy() : nullptr});
    }
}

VQXLXSDConfigurationSection::~VQXLXSDConfigurationSection() = default;

// Creates the base class, so a subclass has to override this to get its own type back.
std::shared_ptr<VQXLXSDConfigurationSection> VQXLXSDConfigurationSection::copy() const {
    return std::make_shared<VQXLXSDConfigurationSection>(*this);
}

QStringList VQXLXSDConfigurationSection::configurationKeys() const {
    QStringList keys = VQXLXSDConfigurationSchema::itemKeys(m_key);
    for (const auto& entry : m_items) {
        if (!keys.contains(entry.first)) {
            keys.append(entry.first);
        }
    }
    return keys;
}

QString VQXLXSDConfigurationSection::classForConfigurationKey(const QString& key) const {
    // The schema's answer wins even if an item of another class was stored under the key.
    const QString known = VQXLXSDConfigurationSchema::itemClassName(m_key, key);
    if (!known.isNull()) {
        return known;
    }
    const auto found = item(key);
    return found ? found->className() : QString();
}

std::shared_ptr<VQXLXSDConfigItem> VQXLXSDConfigurationSection::item(const QString& key) const {
    // The explicit view selects the other overload; passing key unchanged would make this function
    // call itself forever.
    return item(QStringView(key));
}

std::shared_ptr<VQXLXSDConfigItem> VQXLXSDConfigurationSection::item(QStringView key) const {
    for (const auto& entry : m_items) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return nullptr;
}

// Replacing keeps the entry's position, which isEqualToConfiguration depends on, and new keys go
// to the end. The item is shared with the caller, not copied.
void VQXLXSDConfigurationSection::setItem(const QString& key, std::shared_ptr<VQXLXSDConfigItem> item) {
    for (auto& entry : m_items) {
        if (entry.first == key) {
            entry.second = std::move(item);
            return;
        }
    }
    m_items.append({key, std::move(item)});
}

QVariant VQXLXSDConfigurationSection::valueForKey(const QString& key) const {
    const auto found = item(key);
    return found ? found->value() : QVariant();
}

QString VQXLXSDConfigurationSection::stringValue(const QString& key) const { return valueForKey(key).toString(); }

bool VQXLXSDConfigurationSection::boolValue(const QString& key) const { return valueForKey(key).toBool(); }

qint64 VQXLXSDConfigurationSection::intValue(const QString& key) const { return valueForKey(key).toLongLong(); }

void VQXLXSDConfigurationSection::setCredentialKeys(const QString& service, const QString& accountKey,
                                                    const QString& passwordKey) {
    m_service = service;
    m_accountKey = accountKey;
    m_passwordKey = passwordKey;
}

void VQXLXSDConfigurationSection::clearCredential() {
    // Nothing happens when no item is stored under the password key.
    if (const auto password = item(m_passwordKey)) {
        password->setValue(QString());
    }
}

bool VQXLXSDConfigurationSection::updated() const {
    for (const auto& entry : m_items) {
        if (entry.second && entry.second->updated()) {
            return true;
        }
    }
    return false;
}

void VQXLXSDConfigurationSection::clearUpdatedFlags() {
    for (const auto& entry : m_items) {
        if (entry.second) {
            entry.second->setUpdated(false);
        }
    }
}

// Compares entries by position, so the same items in another order count as different. The size
// check comes first because the loop indexes both lists with one counter. Credential names are not
// compared.
bool VQXLXSDConfigurationSection::isEqualToConfiguration(const VQXLXSDConfigurationSection& other) const {
    if (m_key != other.m_key || m_items.size() != other.m_items.size()) {
        return false;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const auto& mine = m_items.at(i);
        const auto& theirs = other.m_items.at(i);
        if (mine.first != theirs.first || !mine.second || !theirs.second ||
            !mine.second->isEqualToItem(*theirs.second)) {
            return false;
        }
    }
    return true;
}
