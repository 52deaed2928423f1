/*
 * Builds the calendar options panel: a title, two exclusive segments for the scope and a button to
 * the calendar list, all inside one tinted container. The constructor reads the section model once
 * for the starting segment and the enabled state, and does not keep or write to it. Later clicks
 * pass through toggleCalendarScope and showCalendarDetails to the two callbacks given at
 * construction, so storing a new scope is left to whoever supplied them. markEnabled can be called
 * again at any time to dim or restore the panel.
 */
#include "VQX3NexboardSettingsCalendarSectionView.h"

#include "VQX3MeetingsTheme.h"

#include "Platform/Foundation/Localization.h"

#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VQX3NexboardSettingsCalendarSectionView::VQX3NexboardSettingsCalendarSectionView(
    const VQX3NexboardSectionModelPtr& section, std::function<void(qint64 scope)> scopeChanged,
    std::function<void()> showCalendarDetails, QWidget* parent)
    : QWidget(parent), m_scopeChanged(std::move(scopeChanged)), m_showCalendarDetails(std::move(showCalendarDetails)) {
    setObjectName(VQX3AutomationNexboardCalendarScopeRowIdentifier);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_calendarSettingsContainerView = new QWidget(this);
    m_calendarSettingsContainerView->setObjectName(VQX3AutomationNexboardMenuCalendarSettingsContainerViewIdentifier);
    // A child widget paints no background of its own by default, so without this the palette
    // colour set below would not show.
    m_calendarSettingsContainerView->setAutoFillBackground(true);
    QPalette background = m_calendarSettingsContainerView->palette();
    background.setColor(QPalette::Window, VQX3MeetingsTheme::color("VQX3IceBlue"));
    m_calendarSettingsContainerView->setPalette(background);
    outer->addWidget(m_calendarSettingsContainerView);

    auto* column = new QVBoxLayout(m_calendarSettingsContainerView);
    column->setContentsMargins(28, 4, 8, 4);
    m_calendarScopeTitle =
        new QLabel(VQX3LocalizedString("VQX3NexboardNumberOfItemsToShow", "Number of Items to Show:"),
                   m_calendarSettingsContainerView);
    m_calendarScopeTitle->setObjectName(VQX3AutomationNexboardMenuCalendarScopeTitleTextFieldIdentifier);
    m_calendarScopeTitle->setFont(VQX3MeetingsTheme::font("", "VQX3DefaultModerateFontSize"));
    column->addWidget(m_calendarScopeTitle);

    // Two segments side by side, one of them chosen.
    m_calendarScopeSegmentedControl = new QWidget(m_calendarSettingsContainerView);
    m_calendarScopeSegmentedControl->setObjectName(VQX3AutomationNexboardMenuCalendarScopeSegmentedControlIdentifier);
    m_calendarScopeSegmentedControl->setAccessibleName(m_calendarScopeTitle->text());
    auto* segments = new QHBoxLayout(m_calendarScopeSegmentedControl);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    // A null section is accepted: it shows the automatic scope here and counts as enabled at the
    // end of the constructor.
    const qint64 scope = section ? section->calendarScope() : VQX3NexboardSectionModel::CalendarScopeAuto;
    const std::pair<QString, QString> choices[] = {
        {VQX3AutomationNexboardCalendarScopeAutoIdentifier, VQX3LocalizedString("VQX3NexboardAuto", "Auto")},
        {VQX3AutomationNexboardCalendarScopeFullDayIdentifier, VQX3LocalizedString("VQX3NexboardFullDay", "Full Day")}};
    for (int segment = 0; segment < 2; ++segment) {
        auto* button = new QPushButton(choices[segment].second, m_calendarScopeSegmentedControl);
        button->setObjectName(choices[segment].first);
        button->setAccessibleName(choices[segment].second);
        button->setCheckable(true);
        // Any scope other than automatic selects segment 1, so an unexpected stored value shows as
        // "Full Day" rather than leaving both segments unchecked.
        button->setChecked(segment == (scope != VQX3NexboardSectionModel::CalendarScopeAuto ? 1 : 0));
        // The loop index becomes the button's id in the group; toggleCalendarScope and
        // segmentButton rely on 0 being "Auto" and 1 "Full Day".
        m_segments->addButton(button, segment);
        segments->addWidget(button);
    }
    segments->addStretch(1);
    // idClicked reports clicks and not setChecked, so the starting selection above calls no
    // callback. A click on the segment already chosen is still reported, so the callback can
    // receive an unchanged scope.
    connect(m_segments, &QButtonGroup::idClicked, this, &VQX3NexboardSettingsCalendarSectionView::toggleCalendarScope);
    column->addWidget(m_calendarScopeSegmentedControl);

    m_calendarDetailsButton = new QPushButton(VQX3LocalizedString("VQX3NexboardCalendarsToShow", "Calendars to show"),
                                              m_calendarSettingsContainerView);
    m_calendarDetailsButton->setObjectName(VQX3AutomationNexboardMenuCalendarDetailsButtonIdentifier);
    m_calendarDetailsButton->setAccessibleName(m_calendarDetailsButton->text());
    m_calendarDetailsButton->setFlat(true);
    connect(m_calendarDetailsButton, &QPushButton::clicked, this,
            &VQX3NexboardSettingsCalendarSectionView::showCalendarDetails);
    column->addWidget(m_calendarDetailsButton, 0, Qt::AlignLeft);

    // The container takes ownership of the effect. It has to be installed before markEnabled runs,
    // because that method looks it up on the container to set the opacity.
    m_calendarSettingsContainerView->setGraphicsEffect(new QGraphicsOpacityEffect(m_calendarSettingsContainerView));
    markEnabled(!section || section->enabled());
}

// Gives null for an id outside the group, that is, anything but 0 or 1.
QAbstractButton* VQX3NexboardSettingsCalendarSectionView::segmentButton(int segment) const {
    return m_segments->button(segment);
}

// Dims the whole container, title included, but disables just the two controls. The flag is kept
// apart from QWidget's own enabled state, so isMarkedEnabled answers what was last set here even
// if a parent widget is disabled.
void VQX3NexboardSettingsCalendarSectionView::markEnabled(bool enabled) {
    m_markedEnabled = enabled;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_calendarSettingsContainerView->graphicsEffect())) {
        effect->setOpacity(enabled ? 1.0 : DisabledOpacity);
    }
    m_calendarScopeSegmentedControl->setEnabled(enabled);
    m_calendarDetailsButton->setEnabled(enabled);
}

// Translates the segment id into a model scope value: 0 gives CalendarScopeAuto, 1 gives
// CalendarScopeFullDay. An empty callback makes the click change nothing but the checked segment.
void VQX3NexboardSettingsCalendarSectionView::toggleCalendarScope(int segment) {
    if (m_scopeChanged) {
        m_scopeChanged(segment != 0 ? VQX3NexboardSectionModel::CalendarScopeFullDay
                                    : VQX3NexboardSectionModel::CalendarScopeAuto);
    }
}

// Does nothing when no callback was given.
void VQX3NexboardSettingsCalendarSectionView::showCalendarDetails() {
    if (m_showCalendarDetails) {
        m_showCalendarDetails();
    }
}
