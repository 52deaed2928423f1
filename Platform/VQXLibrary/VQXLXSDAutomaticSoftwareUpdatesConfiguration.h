/*
 * Gives typed access to one configuration section whose values stay in the base class under text
 * keys. SectionKey both names the section at construction and finds it again in
 * VQXLXSDConfigurationData.
 */
#pragma once

#include "VQXLXSDConfigurationSection.h"

// Where and how often the application looks for a new version of itself.
class VQXLXSDAutomaticSoftwareUpdatesConfiguration : public VQXLXSDConfigurationSection {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDAutomaticSoftwareUpdatesConfiguration");
    inline static const QString SectionKey = QStringLiteral("automaticSoftwareUpdatesConfiguration");

    VQXLXSDAutomaticSoftwareUpdatesConfiguration() : VQXLXSDConfigurationSection(SectionKey) {}

    QString className() const override { return ClassName; }
    // The copy keeps this concrete type; a plain base section would fail the dynamic cast in
    // VQXLXSDConfigurationData::automaticSoftwareUpdatesConfiguration.
    std::shared_ptr<VQXLXSDConfigurationSection> copy() const override {
        return std::make_shared<VQXLXSDAutomaticSoftwareUpdatesConfiguration>(*this);
    }

    bool appCastEnabled() const { return boolValue(QStringLiteral("appCastEnabled")); }
    QString appCastUrl() const { return stringValue(QStringLiteral("appCastUrl")); }
    // Days between two checks.
    qint64 appCastCheckInterval() const { return intValue(QStringLiteral("appCastCheckInterval")); }
};
