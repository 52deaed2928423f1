#pragma once

#include "VQX3TabKeyNavigatable.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationCellWithButtonButtonIdentifier =
    QStringLiteral("VQX3AutomationCellWithButtonButtonIdentifier");
inline const QString VQX3AutomationCellWithLabelTextIdentifier =
    QStringLiteral("VQX3AutomationCellWithLabelTextIdentifier");
inline const QString VQX3AutomationCellWithSpinnerLabelIdentifier =
    QStringLiteral("VQX3AutomationCellWithSpinnerLabelIdentifier");
inline const QString VQX3AutomationCellWithTCDeviceNumberIdentifier =
    QStringLiteral("VQX3AutomationCellWithTCDeviceNumberIdentifier");
inline const QString VQX3AutomationCellWithTextFieldAndButtonButtonIdentifier =
    QStringLiteral("VQX3AutomationCellWithTextFieldAndButtonButtonIdentifier");
inline const QString VQX3AutomationCellWithTextFieldAndButtonTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCellWithTextFieldAndButtonTextFieldIdentifier");
inline const QString VQX3AutomationConfigurationTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationTextFieldIdentifier");
inline const QString VQX3AutomationConfigurationHyperlinkTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationHyperlinkTextFieldIdentifier");
inline const QString VQX3AutomationRowSeparatorViewIdentifier =
    QStringLiteral("VQX3AutomationRowSeparatorViewIdentifier");
inline const QString VQX3AutomationConfigurationCertificateDateEndTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationCertificateDateEndTextFieldIdentifier");
inline const QString VQX3AutomationConfigurationCertificateDateStartTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationCertificateDateStartTextFieldIdentifier");
inline const QString VQX3AutomationConfigurationCertificateIssuerTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationCertificateIssuerTextFieldIdentifier");
inline const QString VQX3AutomationConfigurationCertificateSubjectTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationCertificateSubjectTextFieldIdentifier");
inline const QString VQX3AutomationCellWithButtonIdentifier = QStringLiteral("VQX3AutomationCellWithButtonIdentifier");
inline const QString VQX3AutomationCellWithCertificateIdentifier =
    QStringLiteral("VQX3AutomationCellWithCertificateIdentifier");
inline const QString VQX3AutomationCellWithLabelIdentifier = QStringLiteral("VQX3AutomationCellWithLabelIdentifier");
inline const QString VQX3AutomationCellWithPopUpButtonIdentifier =
    QStringLiteral("VQX3AutomationCellWithPopUpButtonIdentifier");
inline const QString VQX3AutomationCellWithSpinnerIdentifier =
    QStringLiteral("VQX3AutomationCellWithSpinnerIdentifier");
inline const QString VQX3AutomationCellWithTCDeviceIdentifier =
    QStringLiteral("VQX3AutomationCellWithTCDeviceIdentifier");
inline const QString VQX3AutomationCellWithTextFieldAndButtonIdentifier =
    QStringLiteral("VQX3AutomationCellWithTextFieldAndButtonIdentifier");
inline const QString VQX3AutomationCellWithTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCellWithTextFieldIdentifier");

class VQX3CustomComboBox;
class VQX3HoverButton;
class VQX3LineView;
class VQX3ProgressIndicator;

// The settings rows' common look: a title in the row's colour, dimmed to 40 % when the
// row is disabled, and a bottom separator.
namespace VQX3SettingsCellLook {
void setTitleEnabled(QWidget* title, bool enabled);
VQX3LineView* makeSeparator(QWidget* parent);
QFont labelFont();
} // namespace VQX3SettingsCellLook

// A row with a button.
class VQX3CellWithButton : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithButton");
    explicit VQX3CellWithButton(QWidget* parent = nullptr);
    VQX3HoverButton* button() const { return m_button; }
    VQX3LineView* rowSeparatorView() const { return m_rowSeparatorView; }
    void setRowSeparatorVisibility(bool visible);
    void setEnabled(bool enabled);
    double buttonAlpha() const { return m_buttonAlpha; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setButtonAlpha(double alpha);
    VQX3HoverButton* m_button = nullptr;
    VQX3LineView* m_rowSeparatorView = nullptr;
    double m_buttonAlpha = 1.0;
};

// A row with a text.
class VQX3CellWithLabel : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithLabel");
    explicit VQX3CellWithLabel(QWidget* parent = nullptr);
    QLabel* labelTextField() const { return m_label; }
    VQX3LineView* rowSeparatorView() const { return m_rowSeparatorView; }
    void setRowSeparatorVisibility(bool visible);
    void setEnabled(bool enabled);

private:
    QLabel* m_label = nullptr;
    VQX3LineView* m_rowSeparatorView = nullptr;
};

// A row with a title and a drop-down.
class VQX3CellWithPopUpButton : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithPopUpButton");
    static constexpr int MinimumComboBoxWidth = 170;
    explicit VQX3CellWithPopUpButton(QWidget* parent = nullptr);
    QLabel* menuItemLabel() const { return m_menuItemLabel; }
    VQX3CustomComboBox* customComboBox() const { return m_comboBox; }
    // Widens the pop-up to show every one of its titles whole, once its items are in;
    // the label beside it wraps instead.
    void fitComboBoxToItsTitles();
    void setMenuLabel(const QString& text);
    void setRowSeparatorVisibility(bool visible);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void setHoverHighlight(bool highlighted);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_enabled = true;
    QLabel* m_menuItemLabel = nullptr;
    VQX3CustomComboBox* m_comboBox = nullptr;
    VQX3LineView* m_rowSeparatorView = nullptr;
};

// A row with a title and an editable value.
class VQX3HyperlinkTextField;

class VQX3CellWithTextField : public QWidget, public VQX3TabKeyNavigatable {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithTextField");
    enum class Kind { Plain, Secure, Hyperlink };
    explicit VQX3CellWithTextField(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    QLabel* menuItemLabel() const { return m_menuItemLabel; }
    QLineEdit* configurationTextField() const { return m_field; }
    // The hyperlink kind's link: the field's text as a link, shown instead of the field
    // while the row may not be edited, so that the address can still be opened.
    VQX3HyperlinkTextField* hyperlinkTextField() const { return m_hyperlinkField; }
    void setMenuLabel(const QString& text);
    void setRowSeparatorVisibility(bool visible);
    void setEnabled(bool enabled);

    bool keyNavigationEnabled() const override;
    QWidget* firstKeyView() const override { return m_field; }
    VQX3TabKeyNavigatable* nextKeyNavigatableObject() const override { return m_next; }
    void setNextKeyNavigatableObject(VQX3TabKeyNavigatable* next) override;

private:
    Kind m_kind;
    QLabel* m_menuItemLabel = nullptr;
    QLineEdit* m_field = nullptr;
    VQX3HyperlinkTextField* m_hyperlinkField = nullptr;
    VQX3LineView* m_rowSeparatorView = nullptr;
    VQX3TabKeyNavigatable* m_next = nullptr;
    VQX3TabKeyForwarder* m_forwarder = nullptr;
};

// The status row of a list that loads: a text and a spinner.
class VQX3CellWithSpinner : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithSpinner");
    explicit VQX3CellWithSpinner(QWidget* parent = nullptr);
    QLabel* labelTextField() const { return m_label; }
    VQX3ProgressIndicator* spinner() const { return m_spinner; }
    // Hiding leaves the spinner turning; showing (re)starts it.
    void setSpinnerVisibility(bool visible);

private:
    QLabel* m_label = nullptr;
    VQX3ProgressIndicator* m_spinner = nullptr;
};

class VQX3CellWithTextFieldAndButton;
class VQX3CellWithTextFieldAndButtonDelegate {
public:
    virtual ~VQX3CellWithTextFieldAndButtonDelegate() = default;
    virtual void cellWithTextFieldAndButtonDidChangeTextFieldValue(VQX3CellWithTextFieldAndButton& cell,
                                                                   const QString& text) = 0;
    virtual void cellWithTextFieldAndButtonDidClickedButton(VQX3CellWithTextFieldAndButton& cell) = 0;
};

// A title, a text field and a button (the e-mail row of check for services).
class VQX3CellWithTextFieldAndButton : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithTextFieldAndButton");
    explicit VQX3CellWithTextFieldAndButton(QWidget* parent = nullptr);
    void configure(const QString& title, const QString& buttonTitle);
    void setDelegate(std::weak_ptr<VQX3CellWithTextFieldAndButtonDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLineEdit* configurationTextField() const { return m_field; }
    VQX3HoverButton* actionButton() const { return m_button; }
    QString textFieldStringValue() const { return m_field->text(); }
    // Shows the text and reports it as if it had been typed.
    void setTextFieldValue(const QString& text);
    void setActionButtonEnabled(bool enabled);
    double buttonOpacity() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::weak_ptr<VQX3CellWithTextFieldAndButtonDelegate> m_delegate;
    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_field = nullptr;
    VQX3HoverButton* m_button = nullptr;
};

// One certificate: subject, issuer and validity.
class VQX3CellWithCertificate : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithCertificate");
    explicit VQX3CellWithCertificate(QWidget* parent = nullptr);
    QLabel* subjectTextField() const { return m_subject; }
    QLabel* issuerTextField() const { return m_issuer; }
    QLabel* validityLabelTextField() const { return m_validity; }
    QLabel* startDateTextField() const { return m_start; }
    QLabel* endDateTextField() const { return m_end; }
    // The caption up to and including the first ":" in grey, the rest plain.
    static QString captionedText(const QString& text);

private:
    QLabel* m_subject = nullptr;
    QLabel* m_issuer = nullptr;
    QLabel* m_validity = nullptr;
    QLabel* m_start = nullptr;
    QLabel* m_end = nullptr;
};

// One other phone: its label choice and its number.
class VQX3CellWithTCDevice : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithTCDevice");
    explicit VQX3CellWithTCDevice(QWidget* parent = nullptr);
    QLineEdit* deviceNrLabel() const { return m_number; }
    VQX3CustomComboBox* customComboBox() const { return m_comboBox; }
    VQX3LineView* rowSeparatorView() const { return m_rowSeparatorView; }
    void setDeviceNumberDidChangeHandler(std::function<QString(const QString&)> handler) {
        m_handler = std::move(handler);
    }
    void setEnabled(bool enabled);
    void setRowSeparatorVisibility(bool visible);
    void controlTextDidChange();

private:
    QLineEdit* m_number = nullptr;
    VQX3CustomComboBox* m_comboBox = nullptr;
    VQX3LineView* m_rowSeparatorView = nullptr;
    std::function<QString(const QString&)> m_handler;
};
