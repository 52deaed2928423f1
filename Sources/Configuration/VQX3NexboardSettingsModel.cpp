#include "VQX3NexboardSettingsModel.h"

#include <QSet>

VQX3NexboardSectionModel::VQX3NexboardSectionModel(const QVariantMap& dictionary)
    : m_sectionType(dictionary.value(SectionTypeKey).toLongLong()), m_enabled(dictionary.value(EnabledKey).toBool()),
      m_calendarScope(dictionary.value(CalendarScopeKey).toLongLong()) {}

QVariantMap VQX3NexboardSectionModel::dictionary() const {
    return {{SectionTypeKey, m_sectionType}, {EnabledKey, m_enabled}, {CalendarScopeKey, m_calendarScope}};
}

VQX3NexboardSectionModelPtr VQX3NexboardSectionModel::defaultMeetingsSectionModel() {
    return std::make_shared<VQX3NexboardSectionModel>(MeetingsSection, true, CalendarScopeAuto);
}

VQX3NexboardSectionModelPtr VQX3NexboardSectionModel::defaultMessagesSectionModel() {
    return std::make_shared<VQX3NexboardSectionModel>(MessagesSection, true);
}

VQX3NexboardSectionModelPtr VQX3NexboardSectionModel::defaultHistorySectionModel() {
    return std::make_shared<VQX3NexboardSectionModel>(HistorySection, true);
}

VQX3NexboardSectionModelPtr VQX3NexboardSectionModel::defaultMyMeetingRoomSectionModel() {
    return std::make_shared<VQX3NexboardSectionModel>(MyMeetingRoomSection, true);
}

VQX3NexboardSettingsModel::VQX3NexboardSettingsModel(const QVariantMap& dictionary)
    : m_userExtension(dictionary.value(UserExtensionKey).toString()) {
    const QVariant sections = dictionary.value(SectionModelsKey);
    if (sections.typeId() != QMetaType::QVariantList) {
        return;
    }
    for (const QVariant& section : sections.toList()) {
        if (section.typeId() == QMetaType::QVariantMap) {
            m_sectionModels.append(std::make_shared<VQX3NexboardSectionModel>(section.toMap()));
        }
    }
}

QVariantMap VQX3NexboardSettingsModel::dictionary() const {
    QVariantList sections;
    for (const auto& section : m_sectionModels) {
        sections.append(section->dictionary());
    }
    return {{UserExtensionKey, m_userExtension}, {SectionModelsKey, sections}};
}

bool VQX3NexboardSettingsModel::containsSectionWithType(qint64 type) const {
    return std::any_of(m_sectionModels.cbegin(), m_sectionModels.cend(),
                       [type](const VQX3NexboardSectionModelPtr& section) { return section->sectionType() == type; });
}

VQX3NexboardSettingsModelPtr VQX3NexboardSettingsModel::defaultSettingsModelWithUserExtension(const QString& extension,
                                                                                              const Environment& env) {
    return env.applicationMode == VQXLApplicationMode::Full
               ? defaultZRModeSettingsModelWithUserExtension(extension, env)
               : defaultRazuRuNamedModeSettingsModelWithUserExtension(extension, env);
}

VQX3NexboardSettingsModelPtr
VQX3NexboardSettingsModel::defaultZRModeSettingsModelWithUserExtension(const QString& extension,
                                                                       const Environment& env) {
    auto model = std::make_shared<VQX3NexboardSettingsModel>();
    model->setUserExtension(extension);
    model->m_sectionModels.append(VQX3NexboardSectionModel::defaultMeetingsSectionModel());
    model->m_sectionModels.append(VQX3NexboardSectionModel::defaultHistorySectionModel());
    if (env.anyMessagingProviderEnabled) {
        model->m_sectionModels.append(VQX3NexboardSectionModel::defaultMessagesSectionModel());
    }
    // Present but hidden when the meeting panel is not provisioned.
    auto room = VQX3NexboardSectionModel::defaultMyMeetingRoomSectionModel();
    room->setEnabled(env.showMeetingPanel);
    model->m_sectionModels.append(room);
    return model;
}

VQX3NexboardSettingsModelPtr
VQX3NexboardSettingsModel::defaultRazuRuNamedModeSettingsModelWithUserExtension(const QString& extension,
                                                                                const Environment& env) {
    auto model = std::make_shared<VQX3NexboardSettingsModel>();
    model->setUserExtension(extension);
    model->m_sectionModels.append(VQX3NexboardSectionModel::defaultMeetingsSectionModel());
    model->m_sectionModels.append(VQX3NexboardSectionModel::defaultMyMeetingRoomSectionModel());
    model->m_sectionModels.append(VQX3NexboardSectionModel::defaultHistorySectionModel());
    if (env.cloudAccountExists) {
        model->m_sectionModels.append(VQX3NexboardSectionModel::defaultMessagesSectionModel());
    }
    return model;
}

void VQX3NexboardSettingsModel::reconcileWithDefault(const VQX3NexboardSettingsModel& defaults) {
    QSet<qint64> known;
    for (const auto& section : defaults.m_sectionModels) {
        known.insert(section->sectionType());
        if (!containsSectionWithType(section->sectionType())) {
            m_sectionModels.append(std::make_shared<VQX3NexboardSectionModel>(*section));
        }
    }
    m_sectionModels.removeIf(
        [&known](const VQX3NexboardSectionModelPtr& section) { return !known.contains(section->sectionType()); });
}

bool VQX3NexboardSettingsModel::adjustToMessagingProviders(bool anyMessagingProviderEnabled) {
    const auto first =
        std::find_if(m_sectionModels.begin(), m_sectionModels.end(), [](const VQX3NexboardSectionModelPtr& section) {
            return section->sectionType() == VQX3NexboardSectionModel::MessagesSection;
        });
    if (anyMessagingProviderEnabled && first == m_sectionModels.end()) {
        m_sectionModels.append(VQX3NexboardSectionModel::defaultMessagesSectionModel());
        return true;
    }
    if (!anyMessagingProviderEnabled && first != m_sectionModels.end()) {
        m_sectionModels.erase(first);
        return true;
    }
    return false;
}
