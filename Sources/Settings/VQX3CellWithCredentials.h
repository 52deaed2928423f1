#pragma once

#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"
#include "Sources/Settings/VQX3CredentialState.h"
#include "VQX3TabKeyNavigatable.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationCellWithCredentialsConnectingIdentifier =
    QStringLiteral("VQX3AutomationCellWithCredentialsConnectingIdentifier");
inline const QString VQX3AutomationCellWithCredentialsContentIdentifier =
    QStringLiteral("VQX3AutomationCellWithCredentialsContentIdentifier");
inline const QString VQX3AutomationCellWithCredentialsTitleIdentifier =
    QStringLiteral("VQX3AutomationCellWithCredentialsTitleIdentifier");
inline const QString VQX3AutomationConfigurationCredentialConnectingTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationCredentialConnectingTextFieldIdentifier");
inline const QString VQX3AutomationConfigurationCredentialErrorTextFieldIdentifier =
    QStringLiteral("VQX3AutomationConfigurationCredentialErrorTextFieldIdentifier");
inline const QString VQX3AutomationConfigurationCredentialSignInButtonIdentifier =
    QStringLiteral("VQX3AutomationConfigurationCredentialSignInButtonIdentifier");
inline const QString VQX3AutomationCellWithCredentialsIdentifier =
    QStringLiteral("VQX3AutomationCellWithCredentialsIdentifier");

class QVBoxLayout;
class VQX3HoverButton;
class VQX3LineView;
class VQX3Timer;

class VQX3XSDConfigurationItem;

// The row in which the user signs in to one service: title, user name and password,
// the connect button, an error strip and a connecting overlay. What it shows follows the
// credential state it is given.
class VQX3CellWithCredentials : public QWidget, public VQX3TabKeyNavigatable {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithCredentials");
    using CompletionHandler = std::function<void(int result, const QString& user, const QString& password)>;

    explicit VQX3CellWithCredentials(QWidget* parent = nullptr);
    ~VQX3CellWithCredentials() override;

    void configureWithState(VQX3CredentialState state, VQX3XSDConfigurationCredentialsType credentialsType,
                            bool emptyPasswordAllowed, CompletionHandler handler);
    void answerCredentialChallenge();
    void setEnabled(bool enabled);
    void displayConnectingPopup(bool show);
    void displayConnectedState(bool connected);
    void displayInvalidCredentialError(bool show);
    void displaySignInButton(bool show);
    // The row's settings item hears of answers and clicks.
    void setDelegate(std::weak_ptr<VQX3XSDConfigurationItem> delegate) { m_delegate = std::move(delegate); }

    bool keyNavigationEnabled() const override { return m_loginTextField->isEnabled(); }
    QWidget* firstKeyView() const override { return m_loginTextField; }
    VQX3TabKeyNavigatable* nextKeyNavigatableObject() const override { return m_next; }
    void setNextKeyNavigatableObject(VQX3TabKeyNavigatable* next) override;

    VQX3CredentialState credentialState() const { return m_credentialState; }
    VQX3XSDConfigurationCredentialsType credentialsType() const { return m_credentialsType; }
    bool emptyPasswordAllowed() const { return m_emptyPasswordAllowed; }
    bool hasCompletionHandler() const { return static_cast<bool>(m_completionHandler); }
    QLabel* labelTextField() const { return m_labelTextField; }
    QLabel* loginLabelTextField() const { return m_loginLabelTextField; }
    QLineEdit* loginTextField() const { return m_loginTextField; }
    QLabel* passwordLabelTextField() const { return m_passwordLabelTextField; }
    QLineEdit* passwordTextField() const { return m_passwordTextField; }
    QWidget* loginContainerView() const { return m_loginContainerView; }
    QWidget* passwordContainerView() const { return m_passwordContainerView; }
    QWidget* errorContainerView() const { return m_errorContainerView; }
    QWidget* contentContainerView() const { return m_contentContainerView; }
    QLabel* errorMessage() const { return m_errorMessage; }
    VQX3HoverButton* connectButton() const { return m_connectButton; }
    QWidget* connectingPopupView() const { return m_connectingPopupView; }
    QLabel* connectingLabel() const { return m_connectingLabel; }
    int errorBorderWidth() const { return m_errorBorderWidth; }
    QLabel* connectingImageView() const { return m_connectingImageView; }
    int spinnerFrame() const { return m_spinnerFrame; }
    // The spinner's eight pictures, in the order they turn.
    static QStringList progressAnimationImageNames();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The parts of the cell, made in this order by the constructor: the title over its
    // separator, the sign-in rows (login, password, error), the Connect button and the
    // overlay shown while connecting.
    void makeTitle(QVBoxLayout* column);
    QVBoxLayout* makeContentContainer();
    void makeSignInRows(QVBoxLayout* content);
    void makeConnectButton(QVBoxLayout* content);
    void makeConnectingOverlay();
    void startConnectingSpinnerTimer();
    void showSpinnerFrame(int frame);

    bool m_emptyPasswordAllowed = false;
    VQX3TabKeyNavigatable* m_next = nullptr;
    VQX3TabKeyForwarder* m_forwarder = nullptr;
    QWidget* m_connectingPopupView = nullptr;
    QLabel* m_connectingLabel = nullptr;
    QLabel* m_connectingImageView = nullptr;
    QLabel* m_labelTextField = nullptr;
    VQX3LineView* m_labelSeparatorView = nullptr;
    QWidget* m_contentContainerView = nullptr;
    QWidget* m_loginContainerView = nullptr;
    QLabel* m_loginLabelTextField = nullptr;
    QLineEdit* m_loginTextField = nullptr;
    QWidget* m_passwordContainerView = nullptr;
    QLineEdit* m_passwordTextField = nullptr;
    QLabel* m_passwordLabelTextField = nullptr;
    QWidget* m_errorContainerView = nullptr;
    QLabel* m_errorMessage = nullptr;
    VQX3HoverButton* m_connectButton = nullptr;
    // The button's row: 8 points above a 24-point button when shown, nothing when hidden.
    QWidget* m_connectButtonRow = nullptr;
    std::weak_ptr<VQX3XSDConfigurationItem> m_delegate;
    VQX3CredentialState m_credentialState = VQX3CredentialState::Idle;
    VQX3XSDConfigurationCredentialsType m_credentialsType = VQX3XSDConfigurationCredentialsType::Unknown;
    int m_errorBorderWidth = 0;
    CompletionHandler m_completionHandler;
    QList<QPixmap> m_progressAnimationImages;
    // The spinner's repeating timer while the overlay shows; none otherwise.
    std::unique_ptr<VQX3Timer> m_rotationTimer;
    int m_spinnerFrame = 0;
};
