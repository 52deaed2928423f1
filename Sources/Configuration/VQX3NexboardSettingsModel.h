#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

// One section of the dashboard: 0 next meetings, 1 messages, 2 history, 3 my meeting
// room; any other number is kept as it is read. A hidden section keeps its place.
// Sections are shared objects: two with equal fields are two sections.
class VQX3NexboardSectionModel {
public:
    inline static const QString SectionTypeKey = QStringLiteral("sectionTypeKey");
    inline static const QString EnabledKey = QStringLiteral("enabledKey");
    inline static const QString CalendarScopeKey = QStringLiteral("calendarScopeKey");
    static constexpr qint64 MeetingsSection = 0;
    static constexpr qint64 MessagesSection = 1;
    static constexpr qint64 HistorySection = 2;
    static constexpr qint64 MyMeetingRoomSection = 3;
    // The meetings section's scope: the short selection of today, or the full day.
    static constexpr qint64 CalendarScopeAuto = 0;
    static constexpr qint64 CalendarScopeFullDay = 1;

    VQX3NexboardSectionModel(qint64 sectionType = 0, bool enabled = false, qint64 calendarScope = 0)
        : m_sectionType(sectionType), m_enabled(enabled), m_calendarScope(calendarScope) {}
    // A missing value reads as 0 or NO.
    explicit VQX3NexboardSectionModel(const QVariantMap& dictionary);
    QVariantMap dictionary() const;

    static std::shared_ptr<VQX3NexboardSectionModel> defaultMeetingsSectionModel();
    static std::shared_ptr<VQX3NexboardSectionModel> defaultMessagesSectionModel();
    static std::shared_ptr<VQX3NexboardSectionModel> defaultHistorySectionModel();
    static std::shared_ptr<VQX3NexboardSectionModel> defaultMyMeetingRoomSectionModel();

    qint64 sectionType() const { return m_sectionType; }
    void setSectionType(qint64 type) { m_sectionType = type; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    qint64 calendarScope() const { return m_calendarScope; }
    void setCalendarScope(qint64 scope) { m_calendarScope = scope; }

private:
    qint64 m_sectionType = 0;
    bool m_enabled = false;
    qint64 m_calendarScope = 0;
};

using VQX3NexboardSectionModelPtr = std::shared_ptr<VQX3NexboardSectionModel>;

// The dashboard layout of one user extension: its sections in display order.
class VQX3NexboardSettingsModel {
public:
    inline static const QString UserExtensionKey = QStringLiteral("userExtensionKey");
    inline static const QString SectionModelsKey = QStringLiteral("sectionModelsKey");

    // What the default layouts depend on.
    struct Environment {
        VQXLApplicationMode applicationMode = VQXLApplicationMode::Full;
        bool anyMessagingProviderEnabled = false;
        bool showMeetingPanel = true;
        bool cloudAccountExists = false;
    };

    VQX3NexboardSettingsModel() = default;
    // Elements of the section array that are not dictionaries are skipped; a missing
    // or ill-typed array gives a layout without sections.
    explicit VQX3NexboardSettingsModel(const QVariantMap& dictionary);
    QVariantMap dictionary() const;

    QString userExtension() const { return m_userExtension; }
    void setUserExtension(const QString& extension) { m_userExtension = extension; }
    QList<VQX3NexboardSectionModelPtr>& sectionModels() { return m_sectionModels; }
    const QList<VQX3NexboardSectionModelPtr>& sectionModels() const { return m_sectionModels; }
    bool containsSectionWithType(qint64 type) const;
    // Sections are shown or hidden only in the full client.
    static bool isVisibilityChangeAllowed(VQXLApplicationMode applicationMode) {
        return applicationMode == VQXLApplicationMode::Full;
    }

    // The default layout of the environment's mode; a new object on every call.
    static std::shared_ptr<VQX3NexboardSettingsModel> defaultSettingsModelWithUserExtension(const QString& extension,
                                                                                            const Environment& env);
    static std::shared_ptr<VQX3NexboardSettingsModel>
    defaultZRModeSettingsModelWithUserExtension(const QString& extension, const Environment& env);
    static std::shared_ptr<VQX3NexboardSettingsModel>
    defaultRazuRuNamedModeSettingsModelWithUserExtension(const QString& extension, const Environment& env);

    // Brings a stored layout in line with a default one, in place: default sections it
    // lacks are appended in default order, sections the default does not know leave;
    // the others keep the user's order, visibility and scope.
    void reconcileWithDefault(const VQX3NexboardSettingsModel& defaults);
    // Keeps the messages section in step with the provisioned providers: appends an
    // enabled one when a provider is enabled and there is none, removes the first one
    // when none is enabled. True when the layout changed.
    bool adjustToMessagingProviders(bool anyMessagingProviderEnabled);

private:
    QString m_userExtension;
    QList<VQX3NexboardSectionModelPtr> m_sectionModels;
};

using VQX3NexboardSettingsModelPtr = std::shared_ptr<VQX3NexboardSettingsModel>;
Q_DECLARE_METATYPE(VQX3NexboardSettingsModelPtr)
