#include "VQX3ContactDetailsSectionEditView.h"

#include "VQX3MainWindowImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

VQX3ContactDetailsSectionHeights VQX3ContactDetailsSectionHeights::forRowCount(int count) {
    const int rows = std::max(0, count);
    return {rows != 0 ? HeaderHeight : 0, RowHeight * rows};
}

QWidget* VQX3ContactDetailsSectionMakeHeaderView(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setAutoFillBackground(true);
    QPalette colours = header->palette();
    colours.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    header->setPalette(colours);
    header->setFixedHeight(VQX3ContactDetailsSectionHeights::HeaderHeight);
    return header;
}

VQX3ElidedLabel* VQX3ContactDetailsSectionMakeHeaderLabel(QWidget* headerView) {
    auto* label = new VQX3ElidedLabel(headerView);
    label->setObjectName(VQX3AutomationContactDetailsSectionHeaderLabelIdentifier);
    label->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultMediumFontSize")));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::NoFocus);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    colours.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    label->setPalette(colours);
    return label;
}

VQX3ContactDetailsSectionEditView::VQX3ContactDetailsSectionEditView(bool inEditMode, QWidget* parent)
    : QWidget(parent), m_inEditMode(inEditMode) {
    setObjectName(VQX3AutomationContactDetailsSectionEditViewIdentifier);
    m_headerView = VQX3ContactDetailsSectionMakeHeaderView(this);
    m_headerLabel = VQX3ContactDetailsSectionMakeHeaderLabel(m_headerView);
    auto* header = new QHBoxLayout(m_headerView);
    header->setSpacing(HeaderSpacing);
    if (inEditMode) {
        // The header row: |-8-[add(22)]-14-[title]-(>=14)-|
        header->setContentsMargins(HeaderButtonLeftMargin, 0, HeaderSpacing, 0);
        m_addEndpointButton = new VQX3HoverButton(m_headerView);
        m_addEndpointButton->setNormalImage(VQX3MainWindowImages::imageNamed(QStringLiteral("contact-add-n")));
        m_addEndpointButton->setHoverImage(VQX3MainWindowImages::imageNamed(QStringLiteral("contact-add-h")));
        m_addEndpointButton->setDisabledImage(VQX3MainWindowImages::imageNamed(QStringLiteral("contact-add-d")));
        m_addEndpointButton->setFixedSize(AddButtonSize, AddButtonSize);
        m_addEndpointButton->setFocusPolicy(Qt::TabFocus);
        connect(m_addEndpointButton, &QAbstractButton::clicked, this, [this] { addEndpoint(); });
        header->addWidget(m_addEndpointButton, 0, Qt::AlignVCenter);
    } else {
        // |-14-[title]-(>=14)-|
        header->setContentsMargins(HeaderSpacing, 0, HeaderSpacing, 0);
    }
    header->addWidget(m_headerLabel, 1, Qt::AlignVCenter);

    m_endpointsTableView = new QWidget(this);
    m_endpointsTableView->setObjectName(VQX3AutomationContactDetailsSectionEndpointsTableIdentifier);
    // The rows take the keyboard focus, never the table itself.
    m_endpointsTableView->setFocusPolicy(Qt::NoFocus);
    m_tableLayout = new QVBoxLayout(m_endpointsTableView);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headerView);
    column->addWidget(m_endpointsTableView);
    updateSectionHieghtForRowCount(0);
}

void VQX3ContactDetailsSectionEditView::headerLabel(const QString& text) {
    m_headerLabel->setText(text.toUpper());
    if (m_addEndpointButton) {
        m_addEndpointButton->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.add", "Add") + QLatin1Char(' ') +
                                               text);
    }
}

void VQX3ContactDetailsSectionEditView::setAddEndpointButtonEnabled(bool enabled) {
    if (m_addEndpointButton) {
        m_addEndpointButton->setEnabled(enabled);
    }
}

void VQX3ContactDetailsSectionEditView::updateSectionHieghtForRowCount(int count) {
    const auto heights = VQX3ContactDetailsSectionHeights::forRowCount(count);
    m_headerView->setFixedHeight(heights.header);
    m_headerView->setVisible(heights.header > 0);
    m_endpointsTableView->setFixedHeight(heights.table);
    setFixedHeight(heights.total());
}

void VQX3ContactDetailsSectionEditView::addEndpoint() {
    if (m_delegate) {
        m_delegate->didClickedAddEndpointInTableView(m_endpointsTableView);
    }
}
