#include "VQX3NexboardSettingsCalendarSectionView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VQX3NexboardSettingsCalendarSectionView::VQX3NexboardSettingsCalendarSectionView(QWidget* parent)
    : VQX3NexboardSettingsSectionView(parent) {
    setObjectName(CalendarRowIdentifier);
    // The meetings row is 155 high (more only when larger text needs it).
    setMinimumHeight(VQX3FontExtension::scaledLength(155));
    m_calendarSettingsContainerView = new QWidget(this);
    m_calendarSettingsContainerView->setObjectName(VQX3AutomationNexboardMenuCalendarSettingsContainerViewIdentifier);
    m_calendarSettingsContainerView->setAutoFillBackground(true);
    QPalette background = m_calendarSettingsContainerView->palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3IceBlue")));
    m_calendarSettingsContainerView->setPalette(background);
    auto* column = new QVBoxLayout(m_calendarSettingsContainerView);
    column->setContentsMargins(28, 4, 8, 4);

    m_calendarScopeTitle =
        new QLabel(VQX3LocalizedString("VQX3NexboardNumberOfItemsToShow", "Number of Items to Show:"),
                   m_calendarSettingsContainerView);
    m_calendarScopeTitle->setObjectName(VQX3AutomationNexboardMenuCalendarScopeTitleTextFieldIdentifier);
    QFont caption = m_calendarScopeTitle->font();
    caption.setPixelSize(VQX3FontExtension::scaledPixelSize(
        VQX3FontExtension::fontSizeForKeyPath(QStringLiteral("VQX3DefaultModerateFontSize"))));
    m_calendarScopeTitle->setFont(caption);
    column->addWidget(m_calendarScopeTitle);

    m_calendarScopeSegmentedControl = new QWidget(m_calendarSettingsContainerView);
    m_calendarScopeSegmentedControl->setObjectName(VQX3AutomationNexboardMenuCalendarScopeSegmentedControlIdentifier);
    m_calendarScopeSegmentedControl->setAccessibleName(m_calendarScopeTitle->text());
    auto* segments = new QHBoxLayout(m_calendarScopeSegmentedControl);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    const std::pair<QString, QString> titles[] = {
        {VQX3AutomationNexboardMenuCalendarScopeAutoSegmentIdentifier, VQX3LocalizedString("VQX3NexboardAuto", "Auto")},
        {VQX3AutomationNexboardMenuCalendarScopeFullDaySegmentIdentifier,
         VQX3LocalizedString("VQX3NexboardFullDay", "Full Day")}};
    int segment = 0;
    for (const auto& [identifier, title] : titles) {
        auto* button = new QPushButton(title, m_calendarScopeSegmentedControl);
        button->setObjectName(identifier);
        button->setAccessibleName(title);
        button->setCheckable(true);
        m_segments->addButton(button, segment++);
        segments->addWidget(button);
    }
    segments->addStretch(1);
    connect(m_segments, &QButtonGroup::idClicked, this, [this] { toggleCalendarScope(); });
    column->addWidget(m_calendarScopeSegmentedControl);

    m_calendarDetailsButton = new QPushButton(VQX3LocalizedString("VQX3NexboardCalendarsToShow", "Calendars to show"),
                                              m_calendarSettingsContainerView);
    m_calendarDetailsButton->setObjectName(VQX3AutomationNexboardMenuCalendarDetailsButtonIdentifier);
    m_calendarDetailsButton->setAccessibleName(m_calendarDetailsButton->text());
    m_calendarDetailsButton->setFlat(true);
    m_calendarDetailsButton->setCursor(Qt::PointingHandCursor);
    connect(m_calendarDetailsButton, &QPushButton::clicked, this, [this] { showCalendarDetails(); });
    column->addWidget(m_calendarDetailsButton, 0, Qt::AlignLeft);
    setExtensionView(m_calendarSettingsContainerView);
}

void VQX3NexboardSettingsCalendarSectionView::configureWithSectionModel(
    const VQX3NexboardSectionModelPtr& section, int index, VQX3NexboardSettingsSectionViewDelegate* delegate) {
    VQX3NexboardSettingsSectionView::configureWithSectionModel(section, index, delegate);
    const int selected = section && section->calendarScope() != VQX3NexboardSectionModel::CalendarScopeAuto ? 1 : 0;
    if (QAbstractButton* button = m_segments->button(selected)) {
        button->setChecked(true);
    }
}

void VQX3NexboardSettingsCalendarSectionView::markEnabled(bool enabled) {
    VQX3NexboardSettingsSectionView::markEnabled(enabled);
    if (!m_calendarSettingsContainerView) {
        return;
    }
    // A hidden section's choices show at a fifth of their strength, and take no input.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_calendarSettingsContainerView->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(m_calendarSettingsContainerView);
        m_calendarSettingsContainerView->setGraphicsEffect(fade);
    }
    fade->setOpacity(enabled ? 1.0 : 0.2);
    m_calendarScopeTitle->setEnabled(enabled);
    m_calendarScopeSegmentedControl->setEnabled(enabled);
    m_calendarDetailsButton->setEnabled(enabled);
}

double VQX3NexboardSettingsCalendarSectionView::preferredWidth() const {
    const QPushButton* toggle = visibilityToggleButton();
    const QWidget* header = headerContainerView();
    const double toggleEdge = toggle->mapTo(this, QPoint(0, 0)).x() + toggle->width() + VisibilityToggleButtonTrailing;
    return std::max({toggleEdge, double(header->width()), double(m_calendarSettingsContainerView->sizeHint().width())});
}

int VQX3NexboardSettingsCalendarSectionView::selectedSegment() const { return std::max(0, m_segments->checkedId()); }

void VQX3NexboardSettingsCalendarSectionView::toggleCalendarScope() {
    if (auto* listener = delegate()) {
        listener->sectionDidChangeCalendarScope(selectedSegment() != 0 ? VQX3NexboardSectionModel::CalendarScopeFullDay
                                                                       : VQX3NexboardSectionModel::CalendarScopeAuto,
                                                index());
    }
}

void VQX3NexboardSettingsCalendarSectionView::showCalendarDetails() {
    if (auto* listener = delegate()) {
        listener->shouldShowCalendarDetails();
    }
}
