#include "VQX3NexboardSectionHeaderView.h"

#include "VQX3NexboardSettingsViewController.h"

#include "Sources/Configuration/VQX3NexboardSettingsModel.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The picture in the given colour, its shape kept.
QImage tinted(const QImage& image, const QColor& color) {
    if (image.isNull()) {
        return image;
    }
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}
} // namespace

VQX3NexboardSectionHeaderView::VQX3NexboardSectionHeaderView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationNexboardSectionHeaderViewIdentifier);
    setFixedHeight(VQX3FontExtension::scaledLength(Height));
    setCursor(Qt::PointingHandCursor);
    // The background: a layer in the theme's mid grey.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    setPalette(background);

    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    m_sectionTitleButton = new VQX3HoverButton(this);
    m_sectionTitleButton->setObjectName(VQX3AutomationNexboardSectionTitleIdentifier);
    m_sectionTitleButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                                 QStringLiteral("VQX3DefaultModerateFontSize")));
    m_sectionTitleButton->setNormalTitleColor(white);
    m_sectionTitleButton->setHoverTitleColor(white);
    m_sectionTitleButton->setAlignment(Qt::AlignCenter);
    m_sectionTitleButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_sectionTitleButton, &QAbstractButton::clicked, this, [this] { switchToCorespondingTab(); });

    m_badgeView = new QWidget(this);
    m_badgeView->setObjectName(VQX3AutomationNexboardSectionBadgeIdentifier);
    m_badgeLabel = new QLabel(m_badgeView);
    auto* badge = new QHBoxLayout(m_badgeView);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->addWidget(m_badgeLabel);
    m_badgeView->hide();

    m_chevronImageView = new VQX3ImageView(this);
    m_chevronImageView->setObjectName(VQX3AutomationNexboardSectionChevronIdentifier);
    m_chevronImageView->setFixedSize(12, 12);
    m_chevronImageView->setImage(tinted(VQX3ToolkitImages::imageNamed(QStringLiteral("dd_has_submenu_arrow")), white));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 0, 13, 0);
    row->setSpacing(6);
    row->addWidget(m_sectionTitleButton);
    row->addWidget(m_badgeView);
    row->addStretch(1);
    row->addWidget(m_chevronImageView);
}

QString VQX3NexboardSectionHeaderView::titleForSectionType(qint64 type) {
    // The section's title reads the same here and in the dashboard's options.
    return VQX3NexboardSettingsSectionView::titleForSectionType(type);
}

QString VQX3NexboardSectionHeaderView::imageForSectionType(qint64 type) {
    switch (type) {
    case VQX3NexboardSectionModel::MeetingsSection:
        return QStringLiteral("nexboard-meetings-normal");
    case VQX3NexboardSectionModel::MessagesSection:
        return QStringLiteral("nexboard-messages-normal");
    case VQX3NexboardSectionModel::HistorySection:
        return QStringLiteral("nexboard-history-normal");
    case VQX3NexboardSectionModel::MyMeetingRoomSection:
        return QStringLiteral("nexboard-my-meeting-room-normal");
    default:
        return QString();
    }
}

void VQX3NexboardSectionHeaderView::configureWithSectionModel(const VQX3NexboardSectionModel& model,
                                                              VQX3NexboardSectionHeaderViewDelegate* delegate) {
    m_delegate = delegate;
    const QString title = titleForSectionType(model.sectionType());
    const QString imageName = imageForSectionType(model.sectionType());
    m_sectionTitleButton->setButtonTitle(title);
    m_sectionTitleButton->setAccessibleName(title);
    const QImage image = imageName.isEmpty() ? QImage() : VQX3ToolkitImages::imageNamed(imageName);
    m_sectionTitleButton->setNormalImage(image);
    m_sectionTitleButton->setHoverImage(image);
    const int imageWidth = image.isNull() ? 0 : image.width() + 6;
    m_sectionTitleButton->setFixedSize(m_sectionTitleButton->fontMetrics().horizontalAdvance(title) + imageWidth + 8,
                                       height());
    m_sectionTitleButton->setVisible(!title.isEmpty() || !image.isNull());
    setAccessibleName(title);
    m_badgeLabel->clear();
    m_badgeView->hide();
    m_chevronImageView->setVisible(model.sectionType() != VQX3NexboardSectionModel::MyMeetingRoomSection);
}

void VQX3NexboardSectionHeaderView::toggleCalendarScope() {
    if (m_delegate) {
        m_delegate->toggleCalendarScope();
    }
}

void VQX3NexboardSectionHeaderView::switchToCorespondingTab() {
    if (m_delegate) {
        m_delegate->switchToCorespondingTab();
    }
}

void VQX3NexboardSectionHeaderView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        mouseClickHandlerViewDidMousePress();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VQX3NexboardSectionHeaderView::mouseClickHandlerViewDidMousePress() { switchToCorespondingTab(); }
