#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

inline const QString VQX3AutomationInputAlertCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationInputAlertCancelButtonIdentifier");
inline const QString VQX3AutomationInputAlertClearButtonIdentifier =
    QStringLiteral("VQX3AutomationInputAlertClearButtonIdentifier");
inline const QString VQX3AutomationInputAlertOkButtonIdentifier =
    QStringLiteral("VQX3AutomationInputAlertOkButtonIdentifier");
inline const QString VQX3AutomationInputAlertViewIdentifier = QStringLiteral("VQX3AutomationInputAlertViewIdentifier");

class QLabel;
class QLineEdit;
class QPushButton;
class VQX3WindowWithViewController;

// The content of the input sheet: a title, a one-line field with a clear button, OK and
// Cancel. An edit that would give a non-empty text the validation callback refuses
// does not happen; an edit that empties the field always does. OK (and Return) only
// confirm a text the validation callback accepts, so an emptied field whose callback
// refuses the empty text cannot be confirmed.
class VQX3InputAlertViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3InputAlertViewController");
    using FinishBlock = std::function<void(bool cancelled)>;
    using ValidationBlock = std::function<bool(const QString& text)>;

    explicit VQX3InputAlertViewController(QWidget* parent = nullptr);
    ~VQX3InputAlertViewController() override;

    void setFinishBlock(FinishBlock block) { m_finishBlock = std::move(block); }
    void setBackgroundColor(std::optional<QColor> color);
    void setTitle(const QString& title);
    QString inputValue() const { return m_inputValue; }
    // An absent or empty value is kept as the empty string.
    void setInputValue(const QString& value);
    double textToButtonVerticalSpacing() const { return m_spacing; }
    void setTextToButtonVerticalSpacing(double spacing);
    void setValidationBlock(ValidationBlock block);
    void setFixedViewWidth(double width);
    double fixedViewWidth() const { return m_width; }

    // Whether an edit that would leave prospectiveText in the field may happen.
    bool shouldChangeText(const QString& prospectiveText) const;

    QLineEdit* textView() const { return m_textView; }
    QPushButton* clearButton() const { return m_clearButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QLabel* titleLabel() const { return m_titleLabel; }

    void okButtonTapped();
    void cancelButtonTapped();
    void clearButtonTapped();
    void updateUI();

private:
    void textDidChange(const QString& text);
    void finish(bool cancelled);
    // Whether the text in the field may be confirmed.
    bool acceptsInputValue() const;

    FinishBlock m_finishBlock;
    ValidationBlock m_validationBlock;
    std::optional<QColor> m_backgroundColor;
    QString m_inputValue;
    double m_spacing = 5;
    double m_width = 0;
    QLineEdit* m_textView = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QWidget* m_spacer = nullptr;
};

// Asks for one line of text in a small sheet over a host window. The object only
// carries the settings; the sheet lives on until it has ended, and the caller's
// callback runs after the sheet is gone.
class VQX3InputAlert {
public:
    inline static const QString ClassName = QStringLiteral("VQX3InputAlert");
    using ConfirmationBlock = std::function<void(const QString& value)>;
    using CancelationBlock = std::function<void()>;
    // Delay before the sheet appears over the host.
    static constexpr double ShowDelay = 0.1;

    VQX3InputAlert(double fixedWidth, QString title, QString identifier = QString());

    double textToButtonVerticalSpacing() const { return m_spacing; }
    void setTextToButtonVerticalSpacing(double spacing) { m_spacing = spacing; }
    std::optional<QColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<QColor> color) { m_backgroundColor = std::move(color); }
    void setValidationBlock(VQX3InputAlertViewController::ValidationBlock block) { m_validation = std::move(block); }
    double width() const { return m_width; }
    QString title() const { return m_title; }
    QString identifier() const { return m_identifier; }

    // Returns the sheet window (shown after ShowDelay); the result arrives through a callback.
    VQX3WindowWithViewController* showInWindow(QWidget* window, const QString& initialValue,
                                               ConfirmationBlock confirmationBlock,
                                               CancelationBlock cancelationBlock = {});

private:
    double m_spacing = 5;
    std::optional<QColor> m_backgroundColor;
    VQX3InputAlertViewController::ValidationBlock m_validation;
    double m_width;
    QString m_title;
    QString m_identifier;
};
