#pragma once

#include "Sources/MainWindow/VQX3NexboardSettingsViewController.h"

inline const QString VQX3AutomationNexboardMenuCalendarSettingsContainerViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarSettingsContainerViewIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarScopeTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarScopeTitleTextFieldIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarScopeSegmentedControlIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarScopeSegmentedControlIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarScopeAutoSegmentIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarScopeAutoSegmentIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarScopeFullDaySegmentIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarScopeFullDaySegmentIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarDetailsButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarDetailsButtonIdentifier");

class QButtonGroup;

// The meetings section's row of the dashboard options: the plain row, and under its
// header how many of today's meetings the section shows ("Auto" or "Full Day") and the
// button to the calendars it reads. A hidden section greys the choices out.
class VQX3NexboardSettingsCalendarSectionView : public VQX3NexboardSettingsSectionView {
    Q_OBJECT
public:
    explicit VQX3NexboardSettingsCalendarSectionView(QWidget* parent = nullptr);

    void configureWithSectionModel(const VQX3NexboardSectionModelPtr& section, int index,
                                   VQX3NexboardSettingsSectionViewDelegate* delegate) override;
    void markEnabled(bool enabled) override;
    // The width the row needs: its toggle's right edge and margin, or its header's width.
    double preferredWidth() const;
    void toggleCalendarScope();
    void showCalendarDetails();

    QWidget* calendarSettingsContainerView() const { return m_calendarSettingsContainerView; }
    QLabel* calendarScopeTitle() const { return m_calendarScopeTitle; }
    QWidget* calendarScopeSegmentedControl() const { return m_calendarScopeSegmentedControl; }
    // The selected segment: 0 automatic, 1 full day.
    int selectedSegment() const;
    QPushButton* calendarDetailsButton() const { return m_calendarDetailsButton; }

private:
    static constexpr int VisibilityToggleButtonTrailing = 10;

    QWidget* m_calendarSettingsContainerView = nullptr;
    QLabel* m_calendarScopeTitle = nullptr;
    QWidget* m_calendarScopeSegmentedControl = nullptr;
    QButtonGroup* m_segments = nullptr;
    QPushButton* m_calendarDetailsButton = nullptr;
};
