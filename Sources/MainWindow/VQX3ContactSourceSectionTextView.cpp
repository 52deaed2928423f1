#include "VQX3ContactSourceSectionTextView.h"

#include "VQX3ContactDetailsSectionEditView.h"

#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

VQX3ContactSourceSectionTextView::VQX3ContactSourceSectionTextView(bool editModeActive, QWidget* parent)
    : QWidget(parent), m_editModeActive(editModeActive) {
    setObjectName(VQX3AutomationContactSourceSectionTextViewIdentifier);
    m_headerView = VQX3ContactDetailsSectionMakeHeaderView(this);
    m_headerLabel = VQX3ContactDetailsSectionMakeHeaderLabel(m_headerView);
    auto* header = new QHBoxLayout(m_headerView);
    header->setContentsMargins(HeaderLabelLeftMargin, 0, HeaderLabelRightMargin, 0);
    header->addWidget(m_headerLabel, 1, Qt::AlignVCenter);

    m_elementsTableView = new QWidget(this);
    m_elementsTableView->setObjectName(VQX3AutomationContactSourceSectionElementsTableIdentifier);
    m_elementsTableView->setFocusPolicy(Qt::NoFocus);
    m_tableLayout = new QVBoxLayout(m_elementsTableView);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headerView);
    column->addWidget(m_elementsTableView);
    applyRowCount(0);
}

void VQX3ContactSourceSectionTextView::headerLabel(const QString& text) { m_headerLabel->setText(text.toUpper()); }

void VQX3ContactSourceSectionTextView::updateSectionHieghtForRowCount(int count) {
    // After the current pass; the queued call dies with the section.
    QMetaObject::invokeMethod(
        this, [this, count] { applyRowCount(count); }, Qt::QueuedConnection);
}

void VQX3ContactSourceSectionTextView::applyRowCount(int count) {
    const auto heights = VQX3ContactDetailsSectionHeights::forRowCount(count);
    m_headerView->setFixedHeight(heights.header);
    m_headerView->setVisible(heights.header > 0);
    m_elementsTableView->setFixedHeight(heights.table);
    setFixedHeight(heights.total());
}
