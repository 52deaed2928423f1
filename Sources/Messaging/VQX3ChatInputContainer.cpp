#include "VQX3ChatInputContainer.h"

#include "VQX3InputChatTextView.h"

#include <QMouseEvent>
#include <QVBoxLayout>

VQX3ChatInputContainer::VQX3ChatInputContainer(QWidget* parent) : QFrame(parent) {
    setObjectName(VQX3AutomationQIBChatInputContainerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_inputTextView = new VQX3InputChatTextView(this);
    layout->addWidget(m_inputTextView);
}

void VQX3ChatInputContainer::setMinHeightForInputTextView(int height) {
    if (std::exchange(m_minimumHeightSet, true)) {
        return;
    }
    m_inputTextView->setMinimumHeight(height);
}

void VQX3ChatInputContainer::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (!m_inputTextView->hasFocus()) {
        m_inputTextView->setFocus(Qt::MouseFocusReason);
    }
}
