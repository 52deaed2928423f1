#include "VQX3AlertView.h"

#include "Sources/Toolkit/VQX3TextViews.h"

#include <QKeyEvent>

#include "VQX3AlertImages.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextDocument>
#include <QTextFrame>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

QFont systemFont(bool bold, double sizeDelta = 0) {
    QFont font = QApplication::font();
    font.setBold(bold);
    if (sizeDelta != 0) {
        font.setPointSizeF(std::max(6.0, font.pointSizeF() + sizeDelta));
    }
    return font;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

// The row that holds one element with its margins.
constexpr const char* RowProperty = "alertViewRow";

} // namespace

VQX3AlertView::VQX3AlertView(QWidget* parent) : VQX3LineView(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setFixedWidth(AlertWidth);
}

VQX3AlertView::~VQX3AlertView() {
    if (m_rotationTimer) {
        m_rotationTimer->stopTimer();
    }
    for (VQX3PlainButton* button : std::as_const(m_buttons)) {
        button->releaseActionAndTarget();
    }
}

VQX3AlertView* VQX3AlertView::create(const Content& content, ButtonHandler buttonHandler, QWidget* parent) {
    auto* view = new VQX3AlertView(parent);
    view->buildMainForm(content, std::move(buttonHandler));
    return view;
}

VQX3AlertView* VQX3AlertView::createStaging(const QString& title, const QString& topMessage,
                                            const QString& bottomMessage, const QString& scrollViewText,
                                            const QList<VQX3AlertButtonModel>& buttonModels,
                                            ButtonHandler buttonHandler, QWidget* parent) {
    auto* view = new VQX3AlertView(parent);
    view->buildStagingForm(title, topMessage, bottomMessage, scrollViewText, buttonModels, std::move(buttonHandler));
    return view;
}

void VQX3AlertView::buildMainForm(const Content& content, ButtonHandler buttonHandler) {
    setupView();
    if (!content.animationImages.isEmpty()) {
        setupAnimationViewWithImages(content.animationImages, content.animationTickInterval);
    }
    if (!content.title.isEmpty()) {
        setupTitleViewWithTitle(content.title);
    }
    setupMessageViewWithMessage(content.message, content.title.isEmpty() ? TopMargin : 0);
    if (content.customView) {
        setupCustomViewWithView(content.customView);
    }
    if (content.dontShowAgainCheckboxHandler) {
        setupCheckboxViewWithHandler(content.dontShowAgainCheckboxHandler);
    }
    setupButtonsViewWithButtons(content.buttonModels);
    m_previousView = nullptr;
    m_buttonHandler = std::move(buttonHandler);
}

void VQX3AlertView::buildStagingForm(const QString& title, const QString& topMessage, const QString& bottomMessage,
                                     const QString& scrollViewText, const QList<VQX3AlertButtonModel>& buttonModels,
                                     ButtonHandler buttonHandler) {
    setupView();
    if (!title.isEmpty()) {
        m_titleLabel = appendLabelAfterView(m_previousView, SideMargin, TopMargin);
        setTextColor(m_titleLabel, theme("VQX3AlertTextColorColor"));
        m_titleLabel->setFont(systemFont(true, -1));
        m_titleLabel->setAlignment(Qt::AlignCenter);
        m_titleLabel->setText(title);
        m_previousView = m_titleLabel;
    }
    m_messageLabel = appendLabelAfterView(m_previousView, SideMargin, title.isEmpty() ? TopMargin : 4);
    setTextColor(m_messageLabel, theme("VQX3AlertTextColorColor"));
    m_messageLabel->setFont(systemFont(false, -1));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setText(topMessage);
    m_messageLabel->setAccessibleDescription(
        VQX3LocalizedString("VQX3AlertView.topMessage.accessibility", "Alert message"));
    m_previousView = m_messageLabel;

    m_scrollView =
        appendScrollViewAfterView(m_previousView, setupTextViewWithString(scrollViewText), SideMargin, TopMargin);
    m_previousView = m_scrollView;

    if (!bottomMessage.isEmpty()) {
        QLabel* bottom = appendLabelAfterView(m_previousView, SideMargin, TopMargin);
        setTextColor(bottom, theme("VQX3AlertTextColorColor"));
        bottom->setAlignment(Qt::AlignCenter);
        bottom->setFont(systemFont(false, -1));
        bottom->setText(bottomMessage);
        bottom->setAccessibleDescription(
            VQX3LocalizedString("VQX3AlertView.bottomMessage.accessibility", "Alert note"));
        m_previousView = bottom;
    }
    setupButtonsViewWithButtons(buttonModels);
    m_previousView = nullptr;
    m_buttonHandler = std::move(buttonHandler);
}

void VQX3AlertView::setupView() {
    setAccessibleName(VQX3LocalizedString("VQX3AlertView.alert.accessibility", "Alert"));
    setBackgroundColor(QColor(Qt::transparent));
    m_buttons.clear();
    m_previousView = nullptr;
}

void VQX3AlertView::setupAnimationViewWithImages(const QList<QImage>& images, double tickInterval) {
    m_animationImages = images;
    m_imageView = appendImageViewAfterView(m_previousView, SideMargin, TopMargin);
    m_imageView->setScalesDown(false);
    showFrame(0);
    if (tickInterval > 0 && images.size() >= 2) {
        QPointer<VQX3AlertView> weak(this);
        m_rotationTimer = VQX3Timer::scheduledTimerWithTimeInterval(tickInterval, true, [weak] {
            if (!weak) {
                return;
            }
            int next = weak->m_frame + 1;
            if (next == weak->m_animationImages.size()) {
                next = 0;
            }
            weak->showFrame(next);
        });
    }
    m_previousView = m_imageView;
}

void VQX3AlertView::showFrame(int frame) {
    m_frame = frame;
    if (m_imageView && frame >= 0 && frame < m_animationImages.size()) {
        m_imageView->setImage(m_animationImages[frame]);
        m_imageView->setMinimumHeight(std::max(MinimumElementHeight, m_animationImages[frame].height()));
    }
}

void VQX3AlertView::setupTitleViewWithTitle(const QString& title) {
    m_titleLabel = appendLabelAfterView(m_previousView, SideMargin, TopMargin);
    setTextColor(m_titleLabel, theme("VQX3AlertTextColorColor"));
    m_titleLabel->setFont(systemFont(true));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setText(title);
    m_titleLabel->setAccessibleDescription(VQX3LocalizedString("VQX3AlertView.title.accessibility", "Alert title"));
    m_previousView = m_titleLabel;
}

void VQX3AlertView::setupMessageViewWithMessage(const QString& message, double topMargin) {
    m_messageLabel = appendLabelAfterView(m_previousView, SideMargin, topMargin);
    setTextColor(m_messageLabel, theme("VQX3AlertTextColorColor"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setText(message);
    m_messageLabel->setAccessibleDescription(
        VQX3LocalizedString("VQX3AlertView.message.accessibility", "Alert message"));
    m_previousView = m_messageLabel;
}

void VQX3AlertView::setupCustomViewWithView(QWidget* customView) {
    m_previousView = appendCustomView(customView, m_previousView, TopMargin, SideMargin);
}

void VQX3AlertView::setupCheckboxViewWithHandler(DontShowAgainHandler handler) {
    m_dontShowAgainCheckboxHandler = std::move(handler);
    m_checkboxButton = appendCheckboxAfterView(m_previousView, TopMargin);
    m_checkboxButton->setButtonTitle(
        VQX3LocalizedString("VQX3AlertView.checkbox.dontShowAgain", "Don't show me this again"));
    m_previousView = m_checkboxButton;
}

void VQX3AlertView::setupButtonsViewWithButtons(const QList<VQX3AlertButtonModel>& models) {
    if (!models.isEmpty()) {
        VQX3LineView* line = appendLineViewAfterView(m_previousView, 0, TopMargin);
        line->setBackgroundColorKey(QStringLiteral("VQX3AlertSeparatorLineColor"));
        m_previousView = line;
    }
    for (int i = 0; i < models.size(); ++i) {
        VQX3PlainButton* button = appendButtonAfterView(m_previousView, 0, 0);
        styleButton(button, models[i], i);
        m_buttons.append(button);
        m_previousView = button;
    }
    finishColumn(models.isEmpty() ? TopMargin : 0);
}

void VQX3AlertView::styleButton(VQX3PlainButton* button, const VQX3AlertButtonModel& model, int index) {
    const QString identifier = cocoaFormat(QStringLiteral("VQX3AutomationAlertView%@Identifier"), model.title);
    button->setObjectName(identifier);
    button->underlyingButton()->setObjectName(identifier);
    button->setTitleFont(systemFont(true));
    button->setNormalTitleColor(theme("VQX3MidOrange"));
    button->setHoverTitleColor(theme("VQX3White"));
    button->setDisabledTitleColor(theme("VQX3MidGray"));
    button->setHoverBackgroundColor(theme("VQX3BlueGray"));
    button->setTitle(model.title);
    button->setEnabled(model.enabled);
    button->setProperty("tag", index);
    button->setButtonAccessibilityDescription(
        VQX3LocalizedString("VQX3AlertView.button.accessibility", "Button Alert"));
    // Tab goes from button to button; Return presses the one with the focus.
    button->underlyingButton()->setFocusPolicy(Qt::StrongFocus);
    button->underlyingButton()->setAutoDefault(true);
    QPointer<VQX3AlertView> weak(this);
    button->setAction([weak, index](VQX3PlainButton*) {
        if (weak) {
            weak->buttonClicked(index);
        }
    });
}

void VQX3AlertView::finishColumn(double bottomMargin) {
    m_column->addSpacing(int(bottomMargin));
    m_column->addStretch(0);
}

void VQX3AlertView::setEnabled(bool enabled, const QString& buttonWithTitle) {
    for (VQX3PlainButton* button : std::as_const(m_buttons)) {
        if (button->title() == buttonWithTitle) {
            button->setEnabled(enabled);
        }
    }
}

VQX3PlainButton* VQX3AlertView::defaultButton() const {
    for (VQX3PlainButton* button : m_buttons) {
        if (button->isEnabled() && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

VQX3PlainButton* VQX3AlertView::cancelButton() const {
    const QString cancel = VQX3LocalizedString("VQX3Common.cancel", "Cancel");
    for (VQX3PlainButton* button : m_buttons) {
        if (button->title().compare(cancel, Qt::CaseInsensitive) == 0 && button->isEnabled()) {
            return button;
        }
    }
    return m_buttons.size() == 1 && m_buttons.first()->isEnabled() ? m_buttons.first() : nullptr;
}

bool VQX3AlertView::focusDefaultButton() {
    VQX3PlainButton* button = defaultButton();
    if (!button) {
        return false;
    }
    button->underlyingButton()->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

void VQX3AlertView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        const bool cancelling = key == Qt::Key_Escape;
        VQX3PlainButton* button = cancelling ? cancelButton() : defaultButton();
        if (button) {
            event->accept();
            button->underlyingButton()->click();
            return;
        }
        // An alert takes the keys meant for it, whether or not it has a button for them.
        event->accept();
        return;
    }
    VQX3LineView::keyPressEvent(event);
}

void VQX3AlertView::buttonClicked(int tag) {
    // Both handlers may end the alert and with it this view.
    auto handler = m_buttonHandler;
    auto checkbox = m_dontShowAgainCheckboxHandler;
    const bool ticked = m_checkboxButton && m_checkboxButton->state();
    if (handler) {
        handler(tag);
    }
    if (checkbox) {
        checkbox(tag, ticked);
    }
}

void VQX3AlertView::showInView(QWidget* container) {
    setParent(container);
    const int height = preferredHeight();
    setGeometry((container->width() - AlertWidth) / 2, (container->height() - height) / 2, AlertWidth, height);
    show();
}

int VQX3AlertView::preferredHeight() const {
    const int forWidth = m_column->hasHeightForWidth() ? m_column->heightForWidth(width()) : -1;
    return std::max(forWidth, m_column->sizeHint().height());
}

void VQX3AlertView::insertElement(QWidget* element, QWidget* afterView, double sideMargins, double topMargin,
                                  Qt::Alignment alignment) {
    auto* row = new QWidget(this);
    row->setProperty(RowProperty, true);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(int(sideMargins), int(topMargin), int(sideMargins), 0);
    layout->setSpacing(0);
    layout->addWidget(element, 0, alignment);
    int index = 0;
    if (afterView) {
        QWidget* afterRow = afterView->parentWidget();
        index = m_column->indexOf(afterRow) + 1;
    }
    m_column->insertWidget(index, row);
}

QLabel* VQX3AlertView::appendLabelAfterView(QWidget* view, double sideMargins, double topMargin) {
    auto* label = new QLabel(this);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(false);
    label->setMinimumHeight(MinimumElementHeight);
    label->setFixedWidth(AlertWidth - int(2 * sideMargins));
    insertElement(label, view, sideMargins, topMargin);
    return label;
}

VQX3ImageView* VQX3AlertView::appendImageViewAfterView(QWidget* view, double sideMargins, double topMargin) {
    auto* imageView = new VQX3ImageView(this);
    imageView->setMinimumHeight(MinimumElementHeight);
    insertElement(imageView, view, sideMargins, topMargin);
    return imageView;
}

VQX3PlainButton* VQX3AlertView::appendButtonAfterView(QWidget* view, double sideMargins, double topMargin) {
    auto* button = new VQX3PlainButton(this);
    button->setFixedHeight(ButtonHeight);
    insertElement(button, view, sideMargins, topMargin);
    return button;
}

VQX3LineView* VQX3AlertView::appendLineViewAfterView(QWidget* view, double sideMargins, double topMargin) {
    auto* line = new VQX3LineView(this);
    line->setBackgroundColorKey(QStringLiteral("VQX3AlertSeparatorLineColor"));
    line->setFixedHeight(LineHeight);
    insertElement(line, view, sideMargins, topMargin);
    return line;
}

QWidget* VQX3AlertView::appendCustomView(QWidget* customView, QWidget* afterView, double topMargin,
                                         double sideMargins) {
    insertElement(customView, afterView, sideMargins, topMargin);
    return customView;
}

VQX3ToggleButton* VQX3AlertView::appendCheckboxAfterView(QWidget* view, double topMargin) {
    auto* checkbox = new VQX3ToggleButton(this);
    checkbox->setNormalImage(VQX3AlertImages::imageNamed(QStringLiteral("checkbox2-off")));
    checkbox->setAlternateNormalImage(VQX3AlertImages::imageNamed(QStringLiteral("checkbox2-on")));
    checkbox->setNormalTitleColor(theme("VQX3AlertTextColorColor"));
    checkbox->setHoverTitleColor(theme("VQX3AlertTextColorColor"));
    insertElement(checkbox, view, 0, topMargin, Qt::AlignHCenter);
    return checkbox;
}

QScrollArea* VQX3AlertView::appendScrollViewAfterView(QWidget* view, QWidget* documentView, double sideMargins,
                                                      double topMargin) {
    if (!view) {
        VQX3Log::warn("[%@] Staging area alert should have label added above scroll view", ClassName);
    }
    auto* scroll = new VQX3IntrinsicallySizeableScrollView(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(documentView);
    // The scroll area draws no background: the alert's shows through.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    documentView->setAutoFillBackground(false);
    const int documentHeight = documentView->sizeHint().height();
    scroll->setFixedHeight(std::clamp(documentHeight, ScrollViewMinimumHeight, ScrollViewMaximumHeight));
    insertElement(scroll, view, sideMargins, topMargin);
    return scroll;
}

VQX3IntrinsicallySizeableTextView* VQX3AlertView::setupTextViewWithString(const QString& text) {
    // A text view as large as its text, neither selectable nor editable.
    auto* textView = new VQX3IntrinsicallySizeableTextView;
    textView->setReadOnly(true);
    textView->setTextInteractionFlags(Qt::NoTextInteraction);
    textView->setFocusPolicy(Qt::NoFocus);
    textView->setLineWrapMode(QTextEdit::NoWrap);
    // The block reads like the rest of the alert: its text colour, on the alert's own
    // background (a dark block of its own made the grey text unreadable on light alerts).
    textView->setAutoFillBackground(false);
    textView->viewport()->setAutoFillBackground(false);
    QPalette colours = textView->palette();
    colours.setColor(QPalette::Text, theme("VQX3AlertTextColorColor"));
    colours.setColor(QPalette::WindowText, theme("VQX3AlertTextColorColor"));
    colours.setColor(QPalette::Base, QColor(Qt::transparent));
    textView->setPalette(colours);
    textView->setFont(systemFont(false, -2));
    // Each line is cut at its tail to the block's width.
    const QFontMetrics metrics(textView->font());
    const int width = AlertWidth - 2 * SideMargin - 16 - 12;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = metrics.elidedText(line, Qt::ElideRight, width);
    }
    textView->setPlainText(lines.join(QLatin1Char('\n')));
    // The text container's inset: 8 at the sides, 6 above and below.
    QTextFrameFormat inset = textView->document()->rootFrame()->frameFormat();
    inset.setLeftMargin(8);
    inset.setRightMargin(8);
    inset.setTopMargin(6);
    inset.setBottomMargin(6);
    textView->document()->rootFrame()->setFrameFormat(inset);
    textView->updateGeometry();
    return textView;
}
