#include "VQX3ThemeTable.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"

#include <mutex>

namespace {
std::mutex& themeMutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

VQX3ThemeTable::VQX3ThemeTable(QString resourceName) : m_resourceName(std::move(resourceName)) {}

bool VQX3ThemeTable::loadLocked() {
    const QString path = Bundle::mainBundle().pathForResource(m_resourceName, QStringLiteral("plist"));
    if (path.isEmpty()) {
        return false;
    }
    const QVariant table = PropertyList::readFile(path);
    if (table.typeId() != QMetaType::QVariantMap) {
        return false;
    }
    m_table = table.toMap();
    return true;
}

std::optional<QVariant> VQX3ThemeTable::value(const QString& key) {
    const std::lock_guard lock(themeMutex());
    if (!m_table && !loadLocked()) {
        return std::nullopt;
    }
    return m_table->value(key);
}

void VQX3ThemeTable::reload() {
    const std::lock_guard lock(themeMutex());
    m_table.reset();
    loadLocked();
}

void VQX3ThemeTable::reset() {
    const std::lock_guard lock(themeMutex());
    m_table.reset();
}
