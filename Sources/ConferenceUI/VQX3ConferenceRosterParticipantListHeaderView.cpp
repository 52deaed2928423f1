#include "VQX3ConferenceRosterParticipantListHeaderView.h"
#include "Sources/Toolkit/VQX3Accessibility.h"

#include "VQX3ConferenceRosterParticipantListView.h"
#include "VQX3RosterSupport.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace VQX3RosterSupport;

namespace {

QLabel* counterLabel(const QString& automation, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(automation);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color("VQX3BlueGray"));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(0, 0, 0, 1);
    return label;
}

VQX3HoverButton* headerButton(const QString& normal, const QString& hover, const QString& accessibleName,
                              const QString& tooltip, const QString& automation, QWidget* parent) {
    auto* button = new VQX3HoverButton(parent);
    button->setNormalImage(image(normal));
    button->setHoverImage(image(hover));
    button->setObjectName(automation);
    button->setAccessibleName(accessibleName);
    if (!tooltip.isEmpty()) {
        button->setToolTip(tooltip);
    }
    button->setFixedSize(20, 19);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

VQX3ConferenceRosterParticipantListHeaderView::VQX3ConferenceRosterParticipantListHeaderView(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(Height);
    m_conferenceIcon = new QLabel(this);
    m_conferenceIcon->setPixmap(pixmap(QStringLiteral("ParticipantListHeaderConferenceIcon"), 19));
    m_conferenceIcon->setAccessibleName(VQX3LocalizedString(
        "VQX3ConferenceRosterParticipantListHeaderView.conferenceIcon.accessibility", "Conference"));
    m_participantCountTextField = counterLabel(VQX3AutomationConferenceRosterParticipantCounterLabelIdentifier, this);
    VQX3Accessibility::nameWithValue(
        m_participantCountTextField,
        VQX3LocalizedString("VQX3ConferenceRosterParticipantListHeaderView.countTextField.name",
                            "Number of participants"));
    m_admissionMenuButton = headerButton(QStringLiteral("ParticipantListHeaderAdmissionButton"),
                                         QStringLiteral("ParticipantListHeaderAdmissionButton-hover"),
                                         QStringLiteral("Requesting Admission"), QString(),
                                         VQX3AutomationConferenceRosterParticipantAdmissionButtonIdentifier, this);
    m_admissionCountTextField =
        counterLabel(VQX3AutomationConferenceRosterParticipantAdmissionCounterLabelIdentifier, this);
    VQX3Accessibility::nameWithValue(
        m_admissionCountTextField,
        VQX3LocalizedString("VQX3ConferenceRosterParticipantListHeaderView.admissionCountTextField.name",
                            "Waiting in the lobby"));
    m_conferenceStreamingIndicator = new QLabel(this);
    m_conferenceStreamingIndicator->setPixmap(pixmap(QStringLiteral("ci-streaming"), 18));
    m_conferenceStreamingIndicator->setAccessibleName(QStringLiteral("Streaming"));
    m_conferenceStreamingIndicator->hide();
    m_selectedFilterNameTextField =
        counterLabel(VQX3AutomationConferenceRosterParticipantFilterNameLabelIdentifier, this);
    m_selectedFilterNameTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = m_selectedFilterNameTextField->font();
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    m_selectedFilterNameTextField->setFont(font);
    m_filterButton =
        headerButton(QStringLiteral("ParticipantListHeaderFilterButton.normal"),
                     QStringLiteral("ParticipantListHeaderFilterButton.hover"),
                     VQX3LocalizedString("VQX3ConferenceRosterParticipantListHeaderView.filterButton.accessibility",
                                         "Filter participants"),
                     VQX3LocalizedString("VQX3ConferenceRosterParticipantListFilterButtonTooltip", "Filter the list"),
                     VQX3AutomationConferenceRosterParticipantFilterNameButtonIdentifier, this);
    m_sortingButton =
        headerButton(QStringLiteral("ParticipantListHeaderSortingButton.normal"),
                     QStringLiteral("ParticipantListHeaderSortingButton.hover"),
                     VQX3LocalizedString("VQX3ConferenceRosterParticipantListHeaderView.sortingButton.accessibility",
                                         "Sort participants"),
                     VQX3LocalizedString("VQX3ConferenceRosterParticipantListSortButtonTooltip", "Sort the list"),
                     VQX3AutomationConferenceRosterParticipantSortingButtonIdentifier, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(0);
    row->addWidget(m_conferenceIcon);
    row->addWidget(m_participantCountTextField);
    row->addSpacing(8);
    row->addWidget(m_admissionMenuButton);
    row->addWidget(m_admissionCountTextField);
    row->addSpacing(8);
    row->addWidget(m_conferenceStreamingIndicator);
    row->addStretch(1);
    row->addWidget(m_selectedFilterNameTextField);
    row->addSpacing(5);
    row->addWidget(m_filterButton);
    row->addWidget(m_sortingButton);

    connect(m_filterButton, &QAbstractButton::clicked, this, [this] {
        if (auto delegate = m_delegate.lock()) {
            delegate->showFiltersMenuRelativeToView(m_filterButton);
        }
    });
    connect(m_sortingButton, &QAbstractButton::clicked, this, [this] {
        if (auto delegate = m_delegate.lock()) {
            delegate->showSortingMenuRelativeToView(m_sortingButton);
        }
    });
    connect(m_admissionMenuButton, &QAbstractButton::clicked, this, [this] {
        if (auto delegate = m_delegate.lock()) {
            delegate->showAdmissionMenuRelativeToView(m_admissionMenuButton);
        }
    });
}

void VQX3ConferenceRosterParticipantListHeaderView::setDelegate(
    std::weak_ptr<VQX3ConferenceRosterParticipantListViewDelegate> delegate) {
    m_delegate = std::move(delegate);
    auto strong = m_delegate.lock();
    auto session = strong ? strong->conferenceCallSession() : nullptr;
    const bool enabled = !(session && session->sharing().isP2PCallBFCPSharingActive());
    m_filterButton->setEnabled(enabled);
    m_sortingButton->setEnabled(enabled);
}

void VQX3ConferenceRosterParticipantListHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color("VQX3LightGray"));
}
