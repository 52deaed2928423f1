#include "VQX3PresentationOnlyModeCallbackNumberViewController.h"

#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VQX3PresentationOnlyModeCallbackNumberViewController::VQX3PresentationOnlyModeCallbackNumberViewController(
    const QString& description) {
    setObjectName(VQX3AutomationPresentationOnlyModeCallbackNumberViewControllerIdentifier);
    // The popover owns the view; this controller owns the popover.
    m_popover = new VQX3Popover();
    m_popover->setObjectName(VQX3AutomationPresentationOnlyModeCallbackPopoverIdentifier);
    m_view = new QWidget;
    m_view->setObjectName(VQX3AutomationPresentationOnlyModeCallbackNumberViewIdentifier);
    m_view->setFixedWidth(260);
    m_descriptionLabel = new QLabel(description, m_view);
    m_descriptionLabel->setObjectName(VQX3AutomationPresentationOnlyModeDescriptionIdentifier);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    QPalette text = m_descriptionLabel->palette();
    text.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_descriptionLabel->setPalette(text);
    m_numberField = new QLineEdit(m_view);
    m_numberField->setObjectName(VQX3AutomationPresentationOnlyModeCallbackNumberIdentifier);
    m_numberField->setAccessibleName(VQX3LocalizedString("VQX3PresentationOnlyModeCallbackNumber", "Callback number"));
    const auto lastUsed = VQX3AccountDefaults::presentationOnlyModeCallbacks();
    if (lastUsed && !lastUsed->isEmpty()) {
        m_numberField->setText(lastUsed->first());
    }
    m_callButton = new QPushButton(VQX3LocalizedString("VQX3PresentationOnlyModeCall", "Call"), m_view);
    m_callButton->setObjectName(VQX3AutomationPresentationOnlyModeCallButtonIdentifier);
    m_callButton->setAccessibleName(m_callButton->text());
    m_callButton->setEnabled(!m_numberField->text().trimmed().isEmpty());
    connect(m_numberField, &QLineEdit::textChanged, this,
            [this](const QString& number) { m_callButton->setEnabled(!number.trimmed().isEmpty()); });
    connect(m_callButton, &QPushButton::clicked, this, [this] { callAction(); });
    connect(m_numberField, &QLineEdit::returnPressed, this, [this] {
        if (m_callButton->isEnabled()) {
            callAction();
        }
    });
    auto* column = new QVBoxLayout(m_view);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    column->addWidget(m_descriptionLabel);
    column->addWidget(m_numberField);
    column->addWidget(m_callButton, 0, Qt::AlignRight);
    // A wrapped description needs its full height before the popover sizes itself.
    m_descriptionLabel->setMinimumHeight(m_descriptionLabel->heightForWidth(260 - 28));
    m_view->adjustSize();
    m_popover->setSubViewController(m_view);
}

VQX3PresentationOnlyModeCallbackNumberViewController::~VQX3PresentationOnlyModeCallbackNumberViewController() {
    delete m_popover;
}

void VQX3PresentationOnlyModeCallbackNumberViewController::showCallbackPopoverRelativeToRect(const QRect& rect,
                                                                                             QWidget* view) {
    if (!m_popover) {
        return;
    }
    m_popover->showRelativeToRect(QRectF(rect), view);
    m_numberField->setFocus();
}

void VQX3PresentationOnlyModeCallbackNumberViewController::callAction() {
    const QString number = m_numberField->text().trimmed();
    if (number.isEmpty()) {
        return;
    }
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callAction:"));
    VQX3AccountDefaults::addLastUsedCallbackNumber(number);
    if (auto delegate = m_delegate.lock()) {
        delegate->presentationOnlyModeCallBackDidCallActionWithCallbackNumber(number, m_item);
    }
    if (m_popover) {
        m_popover->closePopover();
    }
}

VQX3Popover* VQX3PresentationOnlyModeCallbackNumberViewController::popover() const { return m_popover; }
