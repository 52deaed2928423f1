#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One theme table ("<name>.plist" in the main bundle), read on first use and kept
// until the shared instances are reset. While the resource cannot be read, every
// lookup tries again.
class VQX3ThemeTable {
public:
    explicit VQX3ThemeTable(QString resourceName);

    // The value under the key (keys are plain keys, never split at dots): a null
    // QVariant when the key is missing, nothing when the table cannot be read.
    std::optional<QVariant> value(const QString& key);
    // Reads the table afresh, replacing the one held.
    void reload();
    void reset();

private:
    bool loadLocked();

    QString m_resourceName;
    std::optional<QVariantMap> m_table;
};
