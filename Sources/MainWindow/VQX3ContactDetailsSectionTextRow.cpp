#include "VQX3ContactDetailsSectionTextRow.h"

#include "VQX3ContactDetailsSectionEditView.h"

#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>

VQX3ContactDetailsSectionTextRow::VQX3ContactDetailsSectionTextRow(bool inEditMode, QWidget* parent)
    : QWidget(parent), m_inEditMode(inEditMode) {
    setObjectName(VQX3AutomationContactDetailsSectionTextRowIdentifier);
    setFixedHeight(VQX3ContactDetailsSectionHeights::RowHeight);
    m_textValueField = new VQX3ElidedLabel(this);
    m_textValueField->setObjectName(VQX3AutomationContactDetailsSectionTextRowValueIdentifier);
    m_textValueField->setTextFormat(Qt::PlainText);
    m_textValueField->setTextInteractionFlags(Qt::NoTextInteraction);
    m_textValueField->setFocusPolicy(Qt::NoFocus);
    // A long text gives way; the button keeps its room.
    m_textValueField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_textValueField->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    m_actionButton = new VQX3HoverButton(this);
    m_actionButton->setObjectName(VQX3AutomationContactDetailsSectionTextRowActionIdentifier);
    connect(m_actionButton, &QAbstractButton::clicked, this, [this] { actionButtonClicked(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(LeftMargin, 0, RightMargin, 0);
    row->setSpacing(Padding);
    row->addWidget(m_textValueField, 1, Qt::AlignVCenter);
    row->addWidget(m_actionButton, 0, Qt::AlignVCenter);
    configureWithString(QString());
}

void VQX3ContactDetailsSectionTextRow::configureWithString(const QString& text, const QImage& actionButtonImage) {
    m_actionButton->setNormalImage(actionButtonImage);
    m_actionButton->setHoverImage(actionButtonImage);
    const bool hasButton = !actionButtonImage.isNull();
    m_actionButton->setFixedSize(hasButton ? ButtonWidth : 0,
                                 hasButton ? VQX3ContactDetailsSectionHeights::RowHeight : 0);
    // A button without a picture has no width but keeps its place: the padding before it
    // and the right margin after it stay.
    QSizePolicy keep = m_actionButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_actionButton->setSizePolicy(keep);
    m_actionButton->setVisible(hasButton);
    m_actionButton->setFocusPolicy(hasButton ? Qt::TabFocus : Qt::NoFocus);
    m_textValueField->setText(text);
    m_textValueField->setAccessibleName(text);
}

void VQX3ContactDetailsSectionTextRow::actionButtonClicked() {
    if (m_delegate) {
        m_delegate->contactDetailsSectionTextRow(this, m_object);
    }
}
