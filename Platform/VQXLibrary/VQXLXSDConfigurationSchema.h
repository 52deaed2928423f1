#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class VQXLXSDConfigItem;
class VQXLXSDConfigurationSection;

// The sections and items every configuration has, with their kinds and defaults.
namespace VQXLXSDConfigurationSchema {

QStringList sectionKeys();
QString sectionClassName(const QString& sectionKey);
// A section with every known item at its default; nullptr for an unknown key.
std::shared_ptr<VQXLXSDConfigurationSection> makeSection(const QString& sectionKey);
// The item keys a section has, in order (empty for an unknown section), and the item
// class of one of them (null when the schema does not know the item).
QStringList itemKeys(const QString& sectionKey);
QString itemClassName(const QString& sectionKey, const QString& itemKey);
// An item of a kind, by class name; nullptr for an unknown class.
std::shared_ptr<VQXLXSDConfigItem> makeItem(const QString& className);
// The kind a settings file's value reads as when the schema does not know the item.
std::shared_ptr<VQXLXSDConfigItem> makeItemForValue(const QVariant& value);

} // namespace VQXLXSDConfigurationSchema
