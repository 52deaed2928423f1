#include "VQX3InputAlert.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Windows/VQX3KeyWindow.h"
#include "Sources/Windows/VQX3SheetPositioning.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Lets the field refuse an edit its controller does not allow.
class InputValidator : public QValidator {
public:
    InputValidator(const VQX3InputAlertViewController* controller, QObject* parent)
        : QValidator(parent), m_controller(controller) {}
    State validate(QString& input, int&) const override {
        return m_controller->shouldChangeText(input) ? Acceptable : Invalid;
    }

private:
    const VQX3InputAlertViewController* m_controller;
};

QString capitalizedWords(const QString& text) {
    QString result = text.toLower();
    bool start = true;
    for (QChar& c : result) {
        if (start && c.isLetter()) {
            c = c.toUpper();
        }
        start = c.isSpace();
    }
    return result;
}

} // namespace

VQX3InputAlertViewController::VQX3InputAlertViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationInputAlertViewIdentifier);
    setAttribute(Qt::WA_StyledBackground);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setWordWrap(true);
    // Like the field's text, the title is white on the sheet's dark background.
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_titleLabel->setPalette(titlePalette);
    m_textView = new QLineEdit(this);
    m_textView->setValidator(new InputValidator(this, m_textView));
    // The field draws on the sheet's dark background, so that its white text shows.
    m_textView->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; selection-background-color: %2; background: transparent;"
                       " border: 1px solid %3; border-radius: 2px; padding: 2px; }")
            .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name(),
                 VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Azure")).name(),
                 VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name()));
    // The title names the field for screen readers.
    m_titleLabel->setBuddy(m_textView);
    m_clearButton = new QPushButton(QStringLiteral("×"), this);
    m_clearButton->setObjectName(VQX3AutomationInputAlertClearButtonIdentifier);
    // The sign is no word: the button is named by its tooltip.
    m_clearButton->setToolTip(VQX3LocalizedString("VQX3InputAlert.clearButton.tooltip", "Clear"));
    VQX3Accessibility::nameAfterToolTip(m_clearButton);
    m_okButton = new QPushButton(VQX3LocalizedString("VQX3Common.OK", "OK"), this);
    m_okButton->setObjectName(VQX3AutomationInputAlertOkButtonIdentifier);
    m_cancelButton = new QPushButton(capitalizedWords(VQX3LocalizedString("VQX3Common.cancel", "Cancel")), this);
    m_cancelButton->setObjectName(VQX3AutomationInputAlertCancelButtonIdentifier);
    m_spacer = new QWidget(this);
    // Both buttons: the theme's medium font, orange titles, white on blue-grey while hovered.
    QFont buttonFont = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    buttonFont.setPointSize(int(buttonFont.pointSizeF()));
    QColor hoverBackground = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    hoverBackground.setAlphaF(0.5);
    const QString buttonStyle =
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 10px; }"
                       " QPushButton:hover { color: %2; background: %3; }")
            .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")).name(QColor::HexArgb),
                 VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name(QColor::HexArgb),
                 hoverBackground.name(QColor::HexArgb));
    for (QPushButton* button : {m_okButton, m_cancelButton}) {
        button->setFont(buttonFont);
        button->setStyleSheet(buttonStyle);
    }

    auto* field = new QHBoxLayout;
    field->addWidget(m_textView);
    field->addWidget(m_clearButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addLayout(field);
    layout->addWidget(m_spacer);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &VQX3InputAlertViewController::okButtonTapped);
    connect(m_cancelButton, &QPushButton::clicked, this, &VQX3InputAlertViewController::cancelButtonTapped);
    connect(m_clearButton, &QPushButton::clicked, this, &VQX3InputAlertViewController::clearButtonTapped);
    connect(m_textView, &QLineEdit::textEdited, this, &VQX3InputAlertViewController::textDidChange);
    // Return confirms; the field consumes it.
    connect(m_textView, &QLineEdit::returnPressed, this, &VQX3InputAlertViewController::okButtonTapped);
    setBackgroundColor(std::nullopt);
    updateUI();
}

VQX3InputAlertViewController::~VQX3InputAlertViewController() {
    // The children outlive this body (the widget base deletes them) and may still signal
    // or validate while they go: nothing of theirs reaches this object any more.
    m_finishBlock = {};
    m_validationBlock = {};
    m_textView->setValidator(nullptr);
    for (QObject* child : {static_cast<QObject*>(m_okButton), static_cast<QObject*>(m_cancelButton),
                           static_cast<QObject*>(m_clearButton), static_cast<QObject*>(m_textView)}) {
        child->disconnect(this);
    }
    delete m_textView;
    m_textView = nullptr;
}

void VQX3InputAlertViewController::setBackgroundColor(std::optional<QColor> color) {
    m_backgroundColor = std::move(color);
    QColor fill = m_backgroundColor.value_or(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    if (!m_backgroundColor) {
        fill.setAlphaF(0.85);
    }
    setStyleSheet(
        QStringLiteral("VQX3InputAlertViewController { background-color: %1; }").arg(fill.name(QColor::HexArgb)));
}

void VQX3InputAlertViewController::setTitle(const QString& title) { m_titleLabel->setText(title); }

void VQX3InputAlertViewController::setInputValue(const QString& value) {
    m_inputValue = value.isNull() ? QStringLiteral("") : value;
    updateUI();
}

void VQX3InputAlertViewController::setValidationBlock(ValidationBlock block) {
    m_validationBlock = std::move(block);
    updateUI();
}

void VQX3InputAlertViewController::setTextToButtonVerticalSpacing(double spacing) {
    m_spacing = spacing;
    updateUI();
}

void VQX3InputAlertViewController::setFixedViewWidth(double width) {
    m_width = width;
    setFixedWidth(qRound(width));
    m_titleLabel->adjustSize();
}

bool VQX3InputAlertViewController::shouldChangeText(const QString& prospectiveText) const {
    if (prospectiveText.isEmpty() || !m_validationBlock) {
        return true;
    }
    return m_validationBlock(prospectiveText);
}

bool VQX3InputAlertViewController::acceptsInputValue() const {
    return !m_validationBlock || m_validationBlock(m_inputValue);
}

void VQX3InputAlertViewController::okButtonTapped() {
    // Return reaches here as well as OK: neither confirms a text the callback refuses.
    if (!acceptsInputValue()) {
        return;
    }
    finish(false);
}

void VQX3InputAlertViewController::cancelButtonTapped() { finish(true); }
void VQX3InputAlertViewController::clearButtonTapped() { setInputValue(QString()); }

void VQX3InputAlertViewController::updateUI() {
    m_clearButton->setHidden(m_inputValue.isEmpty());
    m_okButton->setEnabled(acceptsInputValue());
    if (m_textView->text() != m_inputValue) {
        m_textView->setText(m_inputValue);
    }
    m_spacer->setFixedHeight(qRound(m_spacing));
}

void VQX3InputAlertViewController::textDidChange(const QString& text) { setInputValue(text); }

void VQX3InputAlertViewController::finish(bool cancelled) {
    if (m_finishBlock) {
        // The block may end this controller's sheet; keep it alive for the call.
        FinishBlock block = m_finishBlock;
        block(cancelled);
    }
}

VQX3InputAlert::VQX3InputAlert(double fixedWidth, QString title, QString identifier)
    : m_width(fixedWidth), m_title(std::move(title)), m_identifier(std::move(identifier)) {}

VQX3WindowWithViewController* VQX3InputAlert::showInWindow(QWidget* window, const QString& initialValue,
                                                           ConfirmationBlock confirmationBlock,
                                                           CancelationBlock cancelationBlock) {
    // A borderless sheet that takes the typing; it keeps its controller until it goes.
    auto* sheet = new VQX3WindowWithViewController(window);
    sheet->setWindowFlag(Qt::Sheet);
    // Like any sheet, it holds its window until it is answered.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setAttribute(Qt::WA_TranslucentBackground);
    auto* controller = new VQX3InputAlertViewController;
    controller->setBackgroundColor(m_backgroundColor);
    controller->setTitle(m_title);
    controller->setInputValue(initialValue);
    controller->setTextToButtonVerticalSpacing(m_spacing);
    controller->setValidationBlock(m_validation);
    sheet->setViewController(controller);
    controller->setFixedViewWidth(m_width);
    sheet->setObjectName(m_identifier);

    QPointer<QWidget> host(window);
    QPointer<VQX3WindowWithViewController> sheetWindow(sheet);
    QPointer<VQX3InputAlertViewController> weakController(controller);
    controller->setFinishBlock([host, sheetWindow, weakController, confirmationBlock = std::move(confirmationBlock),
                                cancelationBlock = std::move(cancelationBlock)](bool cancelled) {
        if (!weakController) {
            return;
        }
        const QString value = weakController->inputValue();
        // Once only: the sheet is gone before the caller hears back.
        weakController->setFinishBlock({});
        if (sheetWindow) {
            sheetWindow->close();
        }
        if (cancelled) {
            if (cancelationBlock) {
                cancelationBlock();
            }
        } else if (confirmationBlock) {
            confirmationBlock(value);
        }
    });

    if (window) {
        window->activateWindow();
    }
    dispatchAfter(ShowDelay, sheet, [sheetWindow, host] {
        if (!sheetWindow) {
            return;
        }
        // It hangs from the top of its window, where the window's rule for its sheets puts it.
        if (host) {
            sheetWindow->adjustSize();
            VQX3SheetPositioning::hangFromWindow(sheetWindow, host->window());
        }
        sheetWindow->show();
    });
    return sheet;
}
