/*
 * Declares the calendar part of a dashboard options row, together with the object names its
 * widgets carry. The view takes its starting state from a section model and reports the user's
 * choices through two callbacks instead of changing the model itself. Accessors expose the inner
 * widgets, which the view creates in its constructor and keeps for its whole life.
 */
#pragma once

#include "Sources/Configuration/VQX3NexboardSettingsModel.h"

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

// These strings are set as object names on the widgets, so each must stay unique within the view
// for a lookup by name to find the right one.
inline const QString VQX3AutomationNexboardMenuCalendarSettingsContainerViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarSettingsContainerViewIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarScopeTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarScopeTitleTextFieldIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarScopeSegmentedControlIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarScopeSegmentedControlIdentifier");
inline const QString VQX3AutomationNexboardMenuCalendarDetailsButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCalendarDetailsButtonIdentifier");
inline const QString VQX3AutomationNexboardCalendarScopeAutoIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarScopeAutoIdentifier");
inline const QString VQX3AutomationNexboardCalendarScopeFullDayIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarScopeFullDayIdentifier");
inline const QString VQX3AutomationNexboardCalendarScopeRowIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarScopeRowIdentifier");

// The meetings section's part of its row in the dashboard options: how many of today's
// meetings the section shows ("Auto" or "Full Day") and the button to the calendars it
// reads. A hidden section's part is dimmed and cannot be used.
class VQX3NexboardSettingsCalendarSectionView : public QWidget {
    Q_OBJECT
public:
    // Opacity on a scale from 0 to 1: a disabled panel is painted at a fifth of its full strength,
    // while an enabled one uses 1.0.
    static constexpr double DisabledOpacity = 0.2;

    // The section may be null, which gives an enabled panel set to automatic. Either callback may
    // be empty, and its control then has no outside effect.
    VQX3NexboardSettingsCalendarSectionView(const VQX3NexboardSectionModelPtr& section,
                                            std::function<void(qint64 scope)> scopeChanged,
                                            std::function<void()> showCalendarDetails, QWidget* parent = nullptr);

    QWidget* calendarSettingsContainerView() const { return m_calendarSettingsContainerView; }
    QLabel* calendarScopeTitle() const { return m_calendarScopeTitle; }
    QWidget* calendarScopeSegmentedControl() const { return m_calendarScopeSegmentedControl; }
    QAbstractButton* segmentButton(int segment) const;
    QPushButton* calendarDetailsButton() const { return m_calendarDetailsButton; }

    // Changes appearance and usability here without touching the section model, so the caller
    // keeps the two in step.
    void markEnabled(bool enabled);
    bool isMarkedEnabled() const { return m_markedEnabled; }
    // A segment was chosen: 0 automatic, any other full day.
    void toggleCalendarScope(int segment);
    void showCalendarDetails();

private:
    // The widgets below are owned through Qt's parent chain, so these plain pointers are not
    // deleted here.
    QWidget* m_calendarSettingsContainerView = nullptr;
    QLabel* m_calendarScopeTitle = nullptr;
    QWidget* m_calendarScopeSegmentedControl = nullptr;
    // Parented to the view and not to the segmented control; it keeps one segment checked and
    // supplies the ids passed to toggleCalendarScope.
    QButtonGroup* m_segments = nullptr;
    QPushButton* m_calendarDetailsButton = nullptr;
    bool m_markedEnabled = true;
    // Receives a scope value of the model, not a segment number.
    std::function<void(qint64)> m_scopeChanged;
    std::function<void()> m_showCalendarDetails;
};
