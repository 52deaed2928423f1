/*
 * Builds the strip above a dashboard section, with its title and fold chevron, and the strip below
 * it, with a "more" or "less" count button. The constructors lay out the controls without any
 * title text, which the configure methods fill in afterwards. Neither strip folds or expands
 * anything itself: a click is passed to a handler, and the owner acts on it.
 */
#include "VQX3NexboardSectionHeaderView.h"

#include "VQX3CallHistoryImages.h"
#include "VQX3NexboardSectionDataProvider.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>

VQX3NexboardSectionHeaderView::VQX3NexboardSectionHeaderView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCallHistoryNexboardSectionHeaderViewIdentifier);
    setFixedHeight(VQX3FontExtension::scaledLength(38));
    // A plain QWidget does not paint its palette's Window colour unless this is set. The title
    // label inherits the WindowText colour from the same palette.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    background.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGrey")));
    setPalette(background);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(VQX3AutomationNexboardSectionTitleIdentifier);
    m_titleLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueMedium"),
                                                         QStringLiteral("VQX3DefaultFontSize")));
    m_chevronButton = new VQX3ToggleButton(this);
    m_chevronButton->setObjectName(VQX3AutomationNexboardSectionChevronIdentifier);
    m_chevronButton->setAccessibleName(VQX3LocalizedString("VQX3NexboardSectionFold", "Fold the section"));
    m_chevronButton->setFixedSize(16, 16);
    m_chevronButton->setNormalImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("chevron_up")));
    m_chevronButton->setAlternateNormalImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("chevron_down")));
    // The state flips before the handler runs, so the handler receives the new state: a click
    // while it is false passes true. Without a handler the chevron still flips.
    connect(m_chevronButton, &QAbstractButton::clicked, this, [this] {
        m_chevronButton->setState(!m_chevronButton->state());
        if (m_toggleHandler) {
            m_toggleHandler(m_chevronButton->state());
        }
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 0, 13, 0);
    // The stretch gives the title all spare width, which keeps the chevron at the right edge.
    row->addWidget(m_titleLabel, 1);
    row->addWidget(m_chevronButton);
}

QString VQX3NexboardSectionHeaderView::titleForSectionType(int type) {
    switch (type) {
    case VQX3NexboardSectionModel::HistorySection:
        return VQX3LocalizedString("VQX3NexboardHistory", "History");
    case VQX3NexboardSectionModel::MyMeetingRoomSection:
        return VQX3LocalizedString("VQX3NexboardMyMeetingRoom", "Lorimel Meetings");
    // Any other section type gets an empty title rather than an error.
    default:
        return QString();
    }
}

void VQX3NexboardSectionHeaderView::configureWithSectionModel(const VQX3NexboardSectionModel& model) {
    m_titleLabel->setText(titleForSectionType(int(model.sectionType())));
    // Read back from the label, so it has to follow setText() to match the title shown.
    m_titleLabel->setAccessibleName(m_titleLabel->text());
    // Set both ways, so a header configured again for another section type gets its chevron back.
    m_chevronButton->setVisible(model.sectionType() != VQX3NexboardSectionModel::MyMeetingRoomSection);
}

VQX3NexboardSectionFooterView::VQX3NexboardSectionFooterView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationNexboardSectionFooterViewIdentifier);
    setFixedHeight(VQX3FontExtension::scaledLength(18));
    m_footerButton = new VQX3HoverButton(this);
    m_footerButton->setObjectName(VQX3AutomationNexboardSectionFooterViewButtonIdentifier);
    m_footerButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_footerButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_footerButton->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultMediumFontSize")));
    // A click carries no count or expanded state; the owner has to track these and call
    // configureWithFooterCount() again to change the text.
    connect(m_footerButton, &QAbstractButton::clicked, this, [this] {
        if (m_clickHandler) {
            m_clickHandler();
        }
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 0, 13, 0);
    row->addStretch(1);
    row->addWidget(m_footerButton);
}

// The count is cast to match the unsigned %lu, so it must not be negative, or it would wrap to a
// huge number. In the English text, 4 gives "4 more" when collapsed and "4 less" when expanded.
QString VQX3NexboardSectionFooterView::titleForFooterCount(qsizetype count, bool expanded) {
    return expanded ? cocoaFormat(VQX3LocalizedString("VQX3NexboardFooterLess", "%lu less"), quint64(count))
                    : cocoaFormat(VQX3LocalizedString("VQX3NexboardFooterMore", "%lu more"), quint64(count));
}

void VQX3NexboardSectionFooterView::configureWithFooterCount(qsizetype count, bool expanded) {
    m_footerButton->setButtonTitle(titleForFooterCount(count, expanded));
    m_footerButton->setAccessibleName(m_footerButton->buttonTitle());
}
