#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

struct _xmlTextReader;
struct VQX3SettingsLayoutReading;

// One choice of a pop-up: the title key of its title and the value it stands for.
class VQX3XSDConfigurationSelectionItem {
public:
    inline static const QString ClassName = QStringLiteral("VQX3XSDConfigurationSelectionItem");

    static std::shared_ptr<VQX3XSDConfigurationSelectionItem> initWithReader(_xmlTextReader* reader,
                                                                             VQX3SettingsLayoutReading& reading);
    void readAttributes(_xmlTextReader*) {}

    QString titleKey() const { return m_titleKey; }
    void setTitleKey(const QString& v) { m_titleKey = v; }
    std::optional<double> value() const { return m_value; }
    void setValue(std::optional<double> v) { m_value = v; }
    // "titleKey" and "value", each only when set.
    QVariantMap dictionary() const;

private:
    QString m_titleKey;
    std::optional<double> m_value;
};
