/*
 * Looks up user-visible text in a table read from the main bundle on first use. One mutex guards
 * loading, look-ups and resets, so a reset can't empty the table during a look-up.
 */
#include "Localization.h"

#include "Bundle.h"
#include "PropertyList.h"
#include "SharedInstances.h"

#include <QHash>

#include <mutex>
#include <optional>

namespace {
std::mutex& tableMutex() {
    static std::mutex mutex;
    return mutex;
}
// Unset means not read yet, while an empty hash means read without finding entries, so a missing
// file isn't searched for on each call. The caller must hold the mutex.
std::optional<QHash<QString, QString>>& table() {
    static SharedSlot<std::optional<QHash<QString, QString>>> loaded(tableMutex());
    return *loaded;
}
} // namespace

QString VQX3LocalizedString(const QString& key, const QString& englishDefault) {
    std::lock_guard lock(tableMutex());
    auto& loaded = table();
    if (!loaded) {
        loaded.emplace();
        const QString path =
            Bundle::mainBundle().pathForResource(QStringLiteral("Localizable"), QStringLiteral("plist"));
        if (!path.isEmpty()) {
            const QVariantMap map = PropertyList::readFile(path).toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                loaded->insert(it.key(), it.value().toString());
            }
        }
    }
    const auto it = loaded->constFind(key);
    // An entry with empty text counts as missing.
    return it != loaded->cend() && !it.value().isEmpty() ? it.value() : englishDefault;
}

QString VQX3LocalizedString(const char* key, const char* englishDefault) {
    return VQX3LocalizedString(QString::fromUtf8(key), QString::fromUtf8(englishDefault));
}

void VQX3ResetLocalizationTable() {
    std::lock_guard lock(tableMutex());
    table().reset();
}
