#include "VQX3ChatInputContainer.h"

#include "VQX3ChatInputContainerAttachmentView.h"
#include "VQX3InputChatTextView.h"

#include "Platform/Foundation/Localization.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

VQX3ChatInputContainer::VQX3ChatInputContainer(QWidget* parent) : QFrame(parent) {
    setObjectName(VQX3AutomationQIBChatInputContainerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The keyboard goes straight to the input: the area around it is not a stop of its own.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scrollView);
    m_documentView = new QWidget;
    m_documentLayout = new QVBoxLayout(m_documentView);
    m_documentLayout->setContentsMargins(0, 0, 0, 0);
    m_documentLayout->setSpacing(0);
    // The thumbnail, 50 wide and 4 from the left; no height until a file waits.
    m_attachmentHolder = new QWidget(m_documentView);
    auto* holder = new QHBoxLayout(m_attachmentHolder);
    holder->setContentsMargins(AttachmentImageLeftMargin, 0, 0, 0);
    m_attachmentImageView = new VQX3ChatInputContainerAttachmentView(m_attachmentHolder);
    holder->addWidget(m_attachmentImageView);
    holder->addStretch(1);
    m_attachmentHolder->setFixedHeight(0);
    m_attachmentHolder->hide();
    m_documentLayout->addWidget(m_attachmentHolder);
    m_inputTextView = new VQX3InputChatTextView(
        VQX3LocalizedString("VQX3QIBEnteredTextPlaceHolder", "Enter message..."), m_documentView);
    m_inputTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_documentLayout->addWidget(m_inputTextView);
    m_documentLayout->addStretch(1);
    m_scrollView->setWidget(m_documentView);
    setupAttachmentConstraint();
}

void VQX3ChatInputContainer::setHeightOfInputTextView(int height) { m_inputTextView->setFixedHeight(height); }

void VQX3ChatInputContainer::setHeightOfAttachmentImage(int height) {
    m_heightOfAttachmentImage = height;
    m_attachmentHolder->setFixedHeight(height);
    m_attachmentHolder->setVisible(height > 0);
}

void VQX3ChatInputContainer::setupAttachmentConstraint() {
    m_documentLayout->setSpacing(m_attachmentImageView->hasAttachment() ? ObjectsMargin : 0);
}

void VQX3ChatInputContainer::setMinHeightForInputTextView(int height) {
    if (std::exchange(m_minimumHeightSet, true)) {
        return;
    }
    m_inputTextView->setMinimumHeight(height);
}

void VQX3ChatInputContainer::scrollToTop() { m_scrollView->verticalScrollBar()->setValue(0); }

void VQX3ChatInputContainer::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (!m_inputTextView->hasFocus()) {
        m_inputTextView->setFocus(Qt::MouseFocusReason);
    }
}
