#include "VQX3PresentationOnlyModeCallbackNumberViewController.h"

#include "VQX3RosterSupport.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace VQX3RosterSupport;

VQX3PresentationOnlyModeCallbackNumberViewController::VQX3PresentationOnlyModeCallbackNumberViewController(
    const QString& description)
    : QWidget(nullptr), m_viewDescription(description) {
    setObjectName(QStringLiteral("VQX3PresentationOnlyModeCallbackNumberView"));
    setAutoFillBackground(true);
    QPalette own = this->palette();
    own.setColor(QPalette::Window, color("VQX3NavyBlack"));
    setPalette(own);
    auto* column = new QVBoxLayout(this);
    m_descriptionLabel = new QLabel(description, this);
    QPalette palette = m_descriptionLabel->palette();
    palette.setColor(QPalette::WindowText, color("VQX3White"));
    m_descriptionLabel->setPalette(palette);
    column->addWidget(m_descriptionLabel);

    auto* container = new QWidget(this);
    container->setAutoFillBackground(true);
    QPalette white = container->palette();
    white.setColor(QPalette::Window, color("VQX3White"));
    container->setPalette(white);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(4, 4, 0, 0);
    row->setSpacing(0);
    m_inputTextField = new QLineEdit(container);
    m_inputTextField->setFrame(false);
    m_inputTextField->setObjectName(QStringLiteral("VQX3AutomationCallbackNumberFieldIdentifier"));
    m_inputTextField->setAccessibleName(description);
    m_inputTextField->setText(VQX3UserDefaultsUtil::presentationOnlyModeCallbacks().value_or(QStringList()).value(0));
    m_clearButton = new VQX3HoverButton(container);
    m_clearButton->setNormalImage(image(QStringLiteral("us-clear-n")));
    m_clearButton->setHoverImage(image(QStringLiteral("us-clear-h")));
    m_clearButton->setAccessibleName(QStringLiteral("Clear"));
    m_clearButton->setObjectName(QStringLiteral("VQX3AutomationCallbackNumberClearIdentifier"));
    m_clearButton->setFixedHeight(22);
    row->addWidget(m_inputTextField, 1);
    row->addWidget(m_clearButton);
    column->addWidget(container);

    m_callButton = new VQX3HoverButton(this);
    m_callButton->setButtonTitle(VQX3LocalizedString("VQX3PresentationOnlyModeCallButton", "Call"));
    m_callButton->setNormalTitleColor(color("VQX3MidOrange"));
    m_callButton->setHoverTitleColor(color("VQX3White"));
    m_callButton->setHoverBackgroundColor(color("VQX3BlueGray"));
    m_callButton->setObjectName(QStringLiteral("VQX3AutomationCallbackNumberCallIdentifier"));
    m_callButton->setMinimumHeight(28);
    column->addWidget(m_callButton);

    connect(m_inputTextField, &QLineEdit::textChanged, this, [this] { textDidChange(); });
    connect(m_inputTextField, &QLineEdit::returnPressed, this, [this] { callAction(); });
    connect(m_clearButton, &QAbstractButton::clicked, this, [this] { clearInputField(); });
    connect(m_callButton, &QAbstractButton::clicked, this, [this] { callAction(); });
    textDidChange();

    m_popover = new VQX3Popover();
    m_popover->setPopoverBackgroundColor(color("VQX3NavyBlack"));
    m_popover->setEdgeMask(13);
    m_popover->setPreferredArrowPosition(1.0);
    m_popover->setArrowHeight(0);
    m_popover->setArrowWidth(0);
    m_popover->setClosesWhenResignsKey(true);
    m_popover->setWindowOpacity(0.9);
    m_popover->setSubViewController(this);
}

VQX3PresentationOnlyModeCallbackNumberViewController::~VQX3PresentationOnlyModeCallbackNumberViewController() {
    if (m_popover) {
        setParent(nullptr);
        m_popover->deleteLater();
    }
}

void VQX3PresentationOnlyModeCallbackNumberViewController::textDidChange() {
    const bool hasText = !m_inputTextField->text().isEmpty();
    setClearButtonVisibility(hasText);
    // An empty number is never handed on: Call waits for one.
    m_callButton->setEnabled(hasText);
}

void VQX3PresentationOnlyModeCallbackNumberViewController::setClearButtonVisibility(bool shown) {
    m_clearButton->setFixedWidth(shown ? 22 : 0);
    m_clearButton->setVisible(shown);
}

void VQX3PresentationOnlyModeCallbackNumberViewController::clearInputField() {
    m_inputTextField->clear();
    setClearButtonVisibility(false);
}

void VQX3PresentationOnlyModeCallbackNumberViewController::callAction() {
    const QString number = m_inputTextField->text();
    if (number.isEmpty()) {
        return;
    }
    VQX3UserDefaultsUtil::addLastUsedCallbackNumber(number);
    if (auto delegate = m_delegate.lock()) {
        delegate->presentationOnlyModeCallBackDidCallActionWithCallbackNumber(number, m_item);
    }
    if (m_popover) {
        m_popover->closePopover();
    }
}

void VQX3PresentationOnlyModeCallbackNumberViewController::showCallbackPopoverRelativeToRect(const QRectF& rect,
                                                                                             QWidget* view) {
    if (!m_popover) {
        return;
    }
    const QRectF anchor(QPointF(rect.width() / 2 - sizeHint().width() / 4.0, rect.height() / 2), rect.size());
    m_popover->showRelativeToRect(anchor, view);
}
