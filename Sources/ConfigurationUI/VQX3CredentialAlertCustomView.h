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

// The user-name and password fields of a credential prompt. A field exists only when
// its initial text was given (an empty text counts); each has a clear button that is
// hidden while the field is empty. The password field never shows its text.
class VQX3CredentialAlertCustomView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CredentialAlertCustomView");
    static constexpr int MinimumFieldWidth = 170;

    // A null text means no such field.
    VQX3CredentialAlertCustomView(const QString& username, const QString& password, QWidget* parent = nullptr);

    // Every field that exists is non-empty.
    bool isFilled() const;
    // Called after every edit and after a clear button emptied a field.
    void setValueChangeHandler(std::function<void()> handler) { m_valueChangeHandler = std::move(handler); }
    QLineEdit* usernameTextField() const { return m_username; }
    QLineEdit* passwordTextField() const { return m_password; }
    // The error look (code 1: the server refused the credentials) or the normal one.
    void setShowsError(bool error);

private:
    QLineEdit* addField(const QString& text, const QString& placeholder, bool secure);
    void valueChanged();

    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    std::function<void()> m_valueChangeHandler;
};
