#pragma once

#include <QString>
#include <QWidget>

#include <functional>

inline const QString VQX3AutomationCredentialAlertCustomViewPasswordTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCredentialAlertCustomViewPasswordTextFieldIdentifier");
inline const QString VQX3AutomationCredentialAlertCustomViewUsernameTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCredentialAlertCustomViewUsernameTextFieldIdentifier");

class QLineEdit;
class QToolButton;

// The user-name and password rows of a credential prompt. A row exists only when its
// initial text was given (an empty text counts); each field has a clear button at its
// right end that is shown only while the field holds text. The password field never
// shows its text.
class VQX3CredentialAlertCustomView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CredentialAlertCustomView");
    static constexpr double DefaultTextFieldMinWidth = 170.0;
    static constexpr int RowSpacing = 10;
    static constexpr int RowHeight = 24;

    // Both rows, empty.
    explicit VQX3CredentialAlertCustomView(QWidget* parent = nullptr);
    // A null text leaves its row out.
    VQX3CredentialAlertCustomView(const QString& username, const QString& password, QWidget* parent = nullptr);

    // No present field is empty (a missing row counts as filled).
    bool isFilled() const;
    // Called after every edit and after a clear button emptied a field.
    void setValueChangeHandler(std::function<void()> handler) { m_valueChangeHandler = std::move(handler); }
    QWidget* usernameContainerView() const { return m_usernameContainerView; }
    QLineEdit* usernameTextField() const { return m_usernameTextField; }
    QWidget* passwordContainerView() const { return m_passwordContainerView; }
    QLineEdit* passwordTextField() const { return m_passwordTextField; }
    QToolButton* clearUsernameButton() const { return m_clearUsernameButton; }
    QToolButton* clearPasswordButton() const { return m_clearPasswordButton; }
    double textFieldMinWidth() const { return m_textFieldMinWidth; }
    // The minimum width of every present field.
    void updateTextFieldMinWidth(double width);
    // The error look (the server refused the credentials) or the normal one.
    void setShowsError(bool error);

    void clearUsername();
    void clearPassword();

private:
    QWidget* containerView(const QString& text, bool secure, QLineEdit** field, QToolButton** clearButton);
    void controlTextDidChange();
    void valueChanged();

    QWidget* m_usernameContainerView = nullptr;
    QLineEdit* m_usernameTextField = nullptr;
    QWidget* m_passwordContainerView = nullptr;
    QLineEdit* m_passwordTextField = nullptr;
    std::function<void()> m_valueChangeHandler;
    QToolButton* m_clearUsernameButton = nullptr;
    QToolButton* m_clearPasswordButton = nullptr;
    double m_textFieldMinWidth = DefaultTextFieldMinWidth;
};
