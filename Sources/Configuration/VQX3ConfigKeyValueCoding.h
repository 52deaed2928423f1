#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class VQX3Config;
class VQX3ConfigSubitemsProvider;
class VQXLXSDConfigItem;

// The local preferences' properties by name, as the settings layouts address them.
namespace VQX3ConfigKeyValueCoding {

// What a key names: a plain value, a mirrored library item or a sub-item provider.
struct Value {
    QVariant value;
    std::shared_ptr<VQXLXSDConfigItem> item;
    std::shared_ptr<VQX3ConfigSubitemsProvider> provider;
    bool found = false;
};

Value valueForKey(const VQX3Config& config, const QString& key);
// False, and nothing changed, for an unknown key or a value the property cannot take
// (a text where a number belongs). Numbers and texts of digits convert both ways.
bool setValueForKey(VQX3Config& config, const QString& key, const QVariant& value);
QStringList keys();

} // namespace VQX3ConfigKeyValueCoding
