#include "VQX3PresentationOnlyModeCallbackNumberViewController.h"

#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

VQX3PresentationOnlyModeCallbackNumberViewController::VQX3PresentationOnlyModeCallbackNumberViewController(
    const QString& description) {
    setObjectName(VQX3AutomationPresentationOnlyModeCallbackNumberViewControllerIdentifier);
    // The popover owns the view; this controller owns the popover: navy at 0.9, no arrow,
    // below, above or right of its anchor, floating, closed when it loses the focus.
    m_popover = new VQX3Popover();
    m_popover->setObjectName(VQX3AutomationPresentationOnlyModeCallbackPopoverIdentifier);
    m_popover->setPopoverBackgroundColor(colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    m_popover->setArrowBackgroundColor(colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    m_popover->setEdgeMask(13);
    m_popover->setPreferredArrowPosition(1.0);
    m_popover->setArrowHeight(0);
    m_popover->setArrowWidth(0);
    m_popover->setClosesWhenResignsKey(true);
    m_popover->setFloatingLevel(true);
    m_popover->setWindowOpacity(0.9);

    m_view = new QWidget;
    m_view->setObjectName(VQX3AutomationPresentationOnlyModeCallbackNumberViewIdentifier);
    m_view->setFixedWidth(260);
    m_descriptionLabel = new QLabel(description, m_view);
    m_descriptionLabel->setObjectName(VQX3AutomationPresentationOnlyModeDescriptionIdentifier);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    QPalette text = m_descriptionLabel->palette();
    text.setColor(QPalette::WindowText, colorForKeyPath(QStringLiteral("VQX3White")));
    m_descriptionLabel->setPalette(text);

    // The white box of the number: the field 4 points from its left and top, the clear
    // button after it, as tall as the box.
    auto* numberContainer = new QWidget(m_view);
    numberContainer->setAutoFillBackground(true);
    {
        QPalette white = numberContainer->palette();
        white.setColor(QPalette::Window, colorForKeyPath(QStringLiteral("VQX3White")));
        numberContainer->setPalette(white);
    }
    numberContainer->setFixedHeight(26);
    auto* numberRow = new QHBoxLayout(numberContainer);
    numberRow->setContentsMargins(4, 4, 0, 0);
    numberRow->setSpacing(0);
    m_numberField = new QLineEdit(numberContainer);
    m_numberField->setObjectName(VQX3AutomationPresentationOnlyModeCallbackNumberIdentifier);
    m_numberField->setAccessibleName(VQX3LocalizedString("VQX3PresentationOnlyModeCallbackNumber", "Callback number"));
    m_numberField->setFrame(false);
    m_numberField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_numberField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                     .arg(colorForKeyPath(QStringLiteral("VQX3BlueGray")).name()));
    const auto lastUsed = VQX3AccountDefaults::presentationOnlyModeCallbacks();
    if (lastUsed && !lastUsed->isEmpty()) {
        m_numberField->setText(lastUsed->first());
    }
    numberRow->addWidget(m_numberField, 1, Qt::AlignTop);
    m_clearButton = new VQX3HoverButton(numberContainer);
    m_clearButton->setObjectName(VQX3AutomationPresentationOnlyModeClearButtonIdentifier);
    m_clearButton->setAccessibleName(VQX3LocalizedString("VQX3PresentationOnlyModeClear", "Clear"));
    m_clearButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("us-clear-n")));
    m_clearButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("us-clear-h")));
    m_clearButton->setFixedWidth(0);
    m_clearButtonOpacity = new QGraphicsOpacityEffect(m_clearButton);
    m_clearButtonOpacity->setOpacity(0);
    m_clearButton->setGraphicsEffect(m_clearButtonOpacity);
    numberRow->addWidget(m_clearButton);

    auto* separator = new QWidget(m_view);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    {
        QPalette line = separator->palette();
        line.setColor(QPalette::Window, colorForKeyPath(QStringLiteral("VQX3LightGray")));
        separator->setPalette(line);
    }

    m_callButton = new VQX3HoverButton(m_view);
    m_callButton->setObjectName(VQX3AutomationPresentationOnlyModeCallButtonIdentifier);
    m_callButton->setButtonTitle(VQX3LocalizedString("VQX3PresentationOnlyModeCall", "Call"));
    m_callButton->setAccessibleName(m_callButton->buttonTitle());
    m_callButton->setNormalTitleColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_callButton->setHoverTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_callButton->setDisabledTitleColor(colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_callButton->setNormalBackgroundColor(Qt::transparent);
    m_callButton->setHoverBackgroundColor(colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_callButton->setDisabledBackgroundColor(Qt::transparent);
    m_callButton->setFixedHeight(30);
    m_callButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_numberField, &QLineEdit::textChanged, this,
            [this](const QString& number) { setClearButtonVisibility(!number.isEmpty()); });
    connect(m_callButton, &QAbstractButton::clicked, this, [this] { callAction(); });
    connect(m_clearButton, &QAbstractButton::clicked, this, [this] { clearInputField(); });
    connect(m_numberField, &QLineEdit::returnPressed, this, [this] { callAction(); });
    auto* column = new QVBoxLayout(m_view);
    column->setContentsMargins(14, 12, 14, 6);
    column->setSpacing(8);
    column->addWidget(m_descriptionLabel);
    column->addWidget(numberContainer);
    column->addWidget(separator);
    column->addWidget(m_callButton);
    // A wrapped description needs its full height before the popover sizes itself.
    m_descriptionLabel->setMinimumHeight(m_descriptionLabel->heightForWidth(260 - 28));
    m_view->adjustSize();
    m_popover->setSubViewController(m_view);
    setClearButtonVisibility(!m_numberField->text().isEmpty());
}

VQX3PresentationOnlyModeCallbackNumberViewController::~VQX3PresentationOnlyModeCallbackNumberViewController() {
    delete m_popover;
}

QRect VQX3PresentationOnlyModeCallbackNumberViewController::anchorRectForRect(const QRect& rect, int popoverWidth) {
    // (w / 2 - popover / 4, h / 2) from the bottom left spans from h / 2 to 3h / 2 up:
    // from the top left of a view of height h, from -h / 2 down to h / 2. The rectangle's
    // own origin in the view (0, 0 for a window's frame in its content view) moves it along.
    return QRect(rect.x() + rect.width() / 2 - popoverWidth / 4, rect.y() - rect.height() / 2, rect.width(),
                 rect.height());
}

void VQX3PresentationOnlyModeCallbackNumberViewController::showCallbackPopoverRelativeToRect(const QRect& rect,
                                                                                             QWidget* view) {
    if (!m_popover) {
        return;
    }
    m_popover->showRelativeToRect(QRectF(anchorRectForRect(rect, m_view->width())), view);
    m_numberField->setFocus();
}

void VQX3PresentationOnlyModeCallbackNumberViewController::setClearButtonVisibility(bool shown) {
    m_clearButton->setFixedWidth(shown ? 22 : 0);
    auto* fade = new QPropertyAnimation(m_clearButtonOpacity, "opacity", m_clearButton);
    fade->setDuration(200);
    fade->setEndValue(shown ? 1.0 : 0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3PresentationOnlyModeCallbackNumberViewController::clearInputField() {
    m_numberField->clear();
    setClearButtonVisibility(false);
}

void VQX3PresentationOnlyModeCallbackNumberViewController::callAction() {
    // The number as typed; an empty one is not remembered but still handed on.
    const QString number = m_numberField->text();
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
