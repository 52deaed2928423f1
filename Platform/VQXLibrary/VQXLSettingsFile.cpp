#include "VQXLSettingsFile.h"

#include "VQXLErrorDomains.h"
#include "VQXLXSDConfigItem.h"
#include "VQXLXSDConfigurationData.h"
#include "VQXLXSDConfigurationSchema.h"
#include "VQXLXSDConfigurationSection.h"

#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString ClassName = QStringLiteral("VQXLSettingsFile");

bool fail(Error* error, const QString& text) {
    if (error) {
        *error = Error(VQXLConfigurationRetrieverErrorDomain, VQXLConfigurationRetrieverErrorInvalidSettings, text);
    }
    return false;
}

void applyItem(VQXLXSDConfigurationSection& section, const QString& itemKey, const QJsonValue& entry, int source) {
    const bool detailed = entry.isObject() && entry.toObject().contains(QStringLiteral("value"));
    const QJsonObject object = detailed ? entry.toObject() : QJsonObject();
    const QJsonValue value = detailed ? object.value(QStringLiteral("value")) : entry;
    auto item = section.item(itemKey);
    const bool known = item != nullptr;
    if (!known) {
        item = VQXLXSDConfigurationSchema::makeItemForValue(value.toVariant());
    }
    const QJsonValue before = item->jsonValue();
    if (!item->setJsonValue(value)) {
        VQX3Log::warn("[%@] Skipping setting %@.%@: the value does not fit its kind.", ClassName, section.key(),
                      itemKey);
        return;
    }
    if (detailed) {
        item->setLocked(object.value(QStringLiteral("locked")).toBool(item->locked()));
        item->setObscured(object.value(QStringLiteral("obscured")).toBool(item->obscured()));
        item->setUpdated(
            object.value(QStringLiteral("updated")).toBool(item->updated() || before != item->jsonValue()));
        item->setSource(object.value(QStringLiteral("source")).toInt(source));
    } else {
        item->setUpdated(item->updated() || before != item->jsonValue());
        item->setSource(source);
    }
    if (!known) {
        section.setItem(itemKey, item);
    }
}

} // namespace

namespace VQXLSettingsFile {

bool read(const QByteArray& data, VQXLXSDConfigurationData& configuration, int source, Error* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return fail(error, QStringLiteral("The settings file is not valid JSON."));
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("lorimelSettings")).toInt() != FormatVersion ||
        !root.value(QStringLiteral("sections")).isObject()) {
        return fail(error, QStringLiteral("The file is not a settings file of a known version."));
    }
    const QJsonObject sections = root.value(QStringLiteral("sections")).toObject();
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        if (!it.value().isObject()) {
            VQX3Log::warn("[%@] Skipping section %@: it is not an object.", ClassName, it.key());
            continue;
        }
        auto section = configuration.section(it.key());
        if (!section) {
            section = std::make_shared<VQXLXSDConfigurationSection>(it.key());
            configuration.setSection(it.key(), section);
        }
        const QJsonObject items = it.value().toObject();
        for (auto item = items.begin(); item != items.end(); ++item) {
            applyItem(*section, item.key(), item.value(), source);
        }
    }
    return true;
}

QByteArray write(const VQXLXSDConfigurationData& configuration, bool includeObscured) {
    QJsonObject sections;
    for (const QString& sectionKey : configuration.sectionKeys()) {
        const auto section = configuration.section(sectionKey);
        QJsonObject items;
        for (const QString& itemKey : section->configurationKeys()) {
            const auto item = section->item(itemKey);
            if (!item) {
                continue;
            }
            const bool secret = item->obscured() || itemKey == section->passwordKey();
            QJsonObject entry{
                {QStringLiteral("value"), secret && !includeObscured ? QJsonValue(QString()) : item->jsonValue()},
                {QStringLiteral("locked"), item->locked()},
                {QStringLiteral("obscured"), item->obscured()},
                {QStringLiteral("updated"), item->updated()},
                {QStringLiteral("source"), item->source()}};
            items.insert(itemKey, entry);
        }
        sections.insert(sectionKey, items);
    }
    const QJsonObject root{{QStringLiteral("lorimelSettings"), FormatVersion}, {QStringLiteral("sections"), sections}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace VQXLSettingsFile
