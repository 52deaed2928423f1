#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

class VQXLXSDConfigItem;

// One section of the configuration: the settings of one service, in a fixed order.
// Copies are deep: changing a copy's item leaves the original alone.
class VQXLXSDConfigurationSection {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigurationSection");

    explicit VQXLXSDConfigurationSection(QString key);
    VQXLXSDConfigurationSection(const VQXLXSDConfigurationSection& other);
    VQXLXSDConfigurationSection& operator=(const VQXLXSDConfigurationSection&) = delete;
    virtual ~VQXLXSDConfigurationSection();

    virtual QString className() const { return ClassName; }
    virtual std::shared_ptr<VQXLXSDConfigurationSection> copy() const;

    QString key() const { return m_key; }

    // The item keys of the section's kind in order, then any other item it holds (a key
    // may name no item yet), and the item class of one key (null when neither the
    // section's kind nor an item held names one).
    QStringList configurationKeys() const;
    QString classForConfigurationKey(const QString& key) const;

    std::shared_ptr<VQXLXSDConfigItem> item(const QString& key) const;
    std::shared_ptr<VQXLXSDConfigItem> item(QStringView key) const;
    template <typename T>
    std::shared_ptr<T> itemOfClass(const QString& key) const {
        return std::dynamic_pointer_cast<T>(item(key));
    }
    void setItem(const QString& key, std::shared_ptr<VQXLXSDConfigItem> item);

    // Value shortcuts; a missing item reads as an empty text, false or 0.
    QVariant valueForKey(const QString& key) const;
    QString stringValue(const QString& key) const;
    bool boolValue(const QString& key) const;
    qint64 intValue(const QString& key) const;

    // The credential service whose account and password this section holds, if any.
    QString credentialServiceName() const { return m_service; }
    QString accountKey() const { return m_accountKey; }
    QString passwordKey() const { return m_passwordKey; }
    void setCredentialKeys(const QString& service, const QString& accountKey, const QString& passwordKey);

    // Empties the password item (the account stays).
    void clearCredential();
    bool updated() const;
    void clearUpdatedFlags();

    bool isEqualToConfiguration(const VQXLXSDConfigurationSection& other) const;

private:
    QString m_key;
    QList<std::pair<QString, std::shared_ptr<VQXLXSDConfigItem>>> m_items;
    QString m_service;
    QString m_accountKey;
    QString m_passwordKey;
};
