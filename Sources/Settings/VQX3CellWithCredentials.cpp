#include "VQX3CellWithCredentials.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

namespace {

void setTextColor(QWidget* widget, const QString& key, double alpha = 1.0) {
    QColor color = VQX3ColorExtension::colorForKeyPath(key);
    color.setAlphaF(alpha);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

VQX3CellWithCredentials::VQX3CellWithCredentials(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithCredentialsIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);
    makeTitle(column);
    QVBoxLayout* content = makeContentContainer();
    makeSignInRows(content);
    makeConnectButton(content);
    column->addWidget(m_contentContainerView, 1);
    makeConnectingOverlay();

    for (const QString& name : progressAnimationImageNames()) {
        m_progressAnimationImages << QPixmap::fromImage(VQX3ToolkitImages::imageNamed(name));
    }
    connect(m_connectButton, &QAbstractButton::clicked, this, [this] { answerCredentialChallenge(); });
    m_forwarder = new VQX3TabKeyForwarder(m_passwordTextField, this);
    setEnabled(true);
}

VQX3CellWithCredentials::~VQX3CellWithCredentials() = default;

void VQX3CellWithCredentials::makeTitle(QVBoxLayout* column) {
    m_labelTextField = new QLabel(this);
    m_labelTextField->setObjectName(VQX3AutomationCellWithCredentialsTitleIdentifier);
    m_labelSeparatorView = new VQX3LineView(this);
    m_labelSeparatorView->setFixedHeight(1);
    m_labelSeparatorView->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    column->addWidget(m_labelTextField);
    column->addWidget(m_labelSeparatorView);
}

QVBoxLayout* VQX3CellWithCredentials::makeContentContainer() {
    m_contentContainerView = new QWidget(this);
    m_contentContainerView->setObjectName(VQX3AutomationCellWithCredentialsContentIdentifier);
    m_contentContainerView->setAttribute(Qt::WA_StyledBackground);
    auto* content = new QVBoxLayout(m_contentContainerView);
    content->setContentsMargins(6, 4, 6, 4);
    content->setSpacing(2);

    return content;
}

void VQX3CellWithCredentials::makeSignInRows(QVBoxLayout* content) {
    m_loginContainerView = new QWidget(m_contentContainerView);
    auto* loginRow = new QHBoxLayout(m_loginContainerView);
    loginRow->setContentsMargins(0, 0, 0, 0);
    m_loginLabelTextField = new QLabel(m_loginContainerView);
    m_loginLabelTextField->setFixedWidth(110);
    m_loginTextField = new QLineEdit(m_loginContainerView);
    m_loginTextField->setObjectName(VQX3XSDConfigurationItem::LoginTextFieldIdentifier);
    loginRow->addWidget(m_loginLabelTextField);
    loginRow->addWidget(m_loginTextField, 1);
    content->addWidget(m_loginContainerView);

    m_passwordContainerView = new QWidget(m_contentContainerView);
    auto* passwordRow = new QHBoxLayout(m_passwordContainerView);
    passwordRow->setContentsMargins(0, 0, 0, 0);
    m_passwordLabelTextField = new QLabel(m_passwordContainerView);
    m_passwordLabelTextField->setFixedWidth(110);
    m_passwordTextField = new QLineEdit(m_passwordContainerView);
    m_passwordTextField->setObjectName(VQX3XSDConfigurationItem::PasswordTextFieldIdentifier);
    m_passwordTextField->setEchoMode(QLineEdit::Password);
    passwordRow->addWidget(m_passwordLabelTextField);
    passwordRow->addWidget(m_passwordTextField, 1);
    content->addWidget(m_passwordContainerView);

    m_errorContainerView = new QWidget(m_contentContainerView);
    auto* errorRow = new QHBoxLayout(m_errorContainerView);
    errorRow->setContentsMargins(0, 0, 0, 0);
    m_errorMessage = new QLabel(m_errorContainerView);
    m_errorMessage->setObjectName(VQX3AutomationConfigurationCredentialErrorTextFieldIdentifier);
    m_errorMessage->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    setTextColor(m_errorMessage, QStringLiteral("VQX3PresenceRed"));
    errorRow->addWidget(m_errorMessage, 1);
    content->addWidget(m_errorContainerView);
}

void VQX3CellWithCredentials::makeConnectButton(QVBoxLayout* content) {
    m_connectButton = new VQX3HoverButton(m_contentContainerView);
    m_connectButton->setObjectName(VQX3AutomationConfigurationCredentialSignInButtonIdentifier);
    m_connectButton->setFocusPolicy(Qt::StrongFocus);
    m_connectButton->setFixedHeight(24);
    m_connectButton->setButtonTitle(
        VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.settingsConnect", "CONNECT"));
    m_connectButton->setLayerCornerRadius(12.5);
    m_connectButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                            QStringLiteral("VQX3DefaultFontSize")));
    const QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    QColor faded = orange;
    faded.setAlphaF(0.4);
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    m_connectButton->setNormalBackgroundColor(orange);
    m_connectButton->setHoverBackgroundColor(orange);
    m_connectButton->setDisabledBackgroundColor(faded);
    m_connectButton->setNormalTitleColor(white);
    m_connectButton->setHoverTitleColor(white);
    m_connectButton->setDisabledTitleColor(white);
    m_connectButton->setTitleBaselineOffset(1.0);
    m_connectButton->setAlternateDisabledMode(false);
    m_connectButton->setMinimumWidth(100);
    m_connectButtonRow = new QWidget(m_contentContainerView);
    auto* buttonRow = new QHBoxLayout(m_connectButtonRow);
    buttonRow->setContentsMargins(0, 8, 0, 0);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_connectButton);
    content->addWidget(m_connectButtonRow);
}

void VQX3CellWithCredentials::makeConnectingOverlay() {
    m_connectingPopupView = new QWidget(this);
    m_connectingPopupView->setObjectName(VQX3AutomationCellWithCredentialsConnectingIdentifier);
    m_connectingPopupView->setAttribute(Qt::WA_StyledBackground);
    QColor shade = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    shade.setAlphaF(0.7);
    // The shade is the overlay's own: its spinner and text sit on it without one of their own.
    m_connectingPopupView->setStyleSheet(QStringLiteral("#%1 { background-color: rgba(%2,%3,%4,%5); }")
                                             .arg(VQX3AutomationCellWithCredentialsConnectingIdentifier)
                                             .arg(shade.red())
                                             .arg(shade.green())
                                             .arg(shade.blue())
                                             .arg(shade.alphaF()));
    auto* overlay = new QHBoxLayout(m_connectingPopupView);
    m_connectingImageView = new QLabel(m_connectingPopupView);
    m_connectingLabel =
        new QLabel(VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.settingsConnecting", "Connecting..."),
                   m_connectingPopupView);
    m_connectingLabel->setObjectName(VQX3AutomationConfigurationCredentialConnectingTextFieldIdentifier);
    setTextColor(m_connectingLabel, QStringLiteral("VQX3White"));
    overlay->addStretch(1);
    overlay->addWidget(m_connectingImageView);
    overlay->addWidget(m_connectingLabel);
    overlay->addStretch(1);
    m_connectingPopupView->hide();
}

void VQX3CellWithCredentials::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_connectingPopupView->setGeometry(rect());
}

void VQX3CellWithCredentials::configureWithState(VQX3CredentialState state,
                                                 VQX3XSDConfigurationCredentialsType credentialsType,
                                                 bool emptyPasswordAllowed, CompletionHandler handler) {
    m_credentialState = state;
    m_credentialsType = credentialsType;
    m_emptyPasswordAllowed = emptyPasswordAllowed;
    m_completionHandler = std::move(handler);
    displayConnectingPopup(false);
    const bool oauth = credentialsType == VQX3XSDConfigurationCredentialsType::OAuth;
    switch (state) {
    case VQX3CredentialState::Connected:
        displayConnectedState(true);
        displayInvalidCredentialError(false);
        displaySignInButton(false);
        break;
    case VQX3CredentialState::CredentialsRequired:
    case VQX3CredentialState::Rejected:
        displayConnectedState(false);
        displayInvalidCredentialError(true);
        displaySignInButton(oauth);
        break;
    case VQX3CredentialState::ReadyToConnect:
        displayConnectedState(false);
        displayInvalidCredentialError(false);
        displaySignInButton(true);
        break;
    case VQX3CredentialState::Idle:
        displayConnectedState(oauth);
        displayInvalidCredentialError(false);
        displaySignInButton(false);
        break;
    }
}

void VQX3CellWithCredentials::displayConnectedState(bool connected) {
    const bool oauth = m_credentialsType == VQX3XSDConfigurationCredentialsType::OAuth;
    if (connected) {
        m_loginLabelTextField->setText(VQX3LocalizedString("VQX3ConfigurationUtils.connectedAs", "Connected as"));
    } else if (m_credentialsType == VQX3XSDConfigurationCredentialsType::Sip) {
        m_loginLabelTextField->setText(VQX3LocalizedString("VQX3ConfigurationUtils.extensionTitleKey", "Extension"));
    } else {
        m_loginLabelTextField->setText(VQX3LocalizedString("VQX3ConfigurationUtils.usernameTitleKey", "Username"));
    }
    m_loginTextField->setReadOnly(connected);
    m_loginContainerView->setVisible(!(!connected && oauth));
    m_passwordContainerView->setVisible(!(connected || oauth));
    m_passwordContainerView->setFixedHeight(connected ? 0 : 40);
}

void VQX3CellWithCredentials::displayInvalidCredentialError(bool show) {
    if (show) {
        if (m_credentialsType == VQX3XSDConfigurationCredentialsType::OAuth) {
            m_errorMessage->setText(VQX3LocalizedString("VQX3ErrorNotificationView.CredentialsOAuthError",
                                                        "You have been Signed Out. Please Sign In again."));
        } else if (m_credentialState == VQX3CredentialState::CredentialsRequired) {
            m_errorMessage->setText(
                m_emptyPasswordAllowed
                    ? VQX3LocalizedString("VQX3ErrorNotificationView.UsernameRequiredError", "Username is required")
                    : VQX3LocalizedString("VQX3ErrorNotificationView.CredentialsRequiredError",
                                          "Username and password are required"));
        } else {
            m_errorMessage->setText(VQX3LocalizedString("VQX3ErrorNotificationView.InvalidUsernameOrPasswordError",
                                                        "Invalid username or password"));
        }
    }
    m_errorBorderWidth = show ? 2 : 0;
    if (show) {
        const QColor border = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3CredentialsErrorRed"));
        const QColor fill = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3CredentialsErrorYellow"));
        m_contentContainerView->setStyleSheet(
            QStringLiteral("#%1 { border: 2px solid %2; background-color: %3; }")
                .arg(VQX3AutomationCellWithCredentialsContentIdentifier, border.name(), fill.name()));
    } else {
        m_contentContainerView->setStyleSheet(QString());
    }
    m_errorContainerView->setVisible(show);
}

void VQX3CellWithCredentials::displaySignInButton(bool show) {
    m_connectButton->setButtonTitle(
        m_credentialsType == VQX3XSDConfigurationCredentialsType::OAuth
            ? VQX3LocalizedString("VQX3SignIn", "Sign in").toUpper()
            : VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.settingsConnect", "CONNECT"));
    m_connectButton->setVisible(show);
    m_connectButtonRow->setVisible(show);
}

void VQX3CellWithCredentials::displayConnectingPopup(bool show) {
    if (show) {
        startConnectingSpinnerTimer();
        m_connectingPopupView->setGeometry(rect());
        m_connectingPopupView->raise();
    } else {
        m_rotationTimer.reset();
    }
    m_connectingPopupView->setVisible(show);
    setEnabled(!show);
}

QStringList VQX3CellWithCredentials::progressAnimationImageNames() {
    QStringList names{QStringLiteral("login-spin")};
    for (int frame = 1; frame < 8; ++frame) {
        names << QStringLiteral("login-spin%1").arg(frame);
    }
    return names;
}

void VQX3CellWithCredentials::showSpinnerFrame(int frame) {
    m_spinnerFrame = frame % int(m_progressAnimationImages.size());
    m_connectingImageView->setPixmap(m_progressAnimationImages.value(m_spinnerFrame));
}

void VQX3CellWithCredentials::startConnectingSpinnerTimer() {
    showSpinnerFrame(0);
    if (!m_rotationTimer || !m_rotationTimer->isValid()) {
        QPointer<VQX3CellWithCredentials> cell = this;
        m_rotationTimer = VQX3Timer::scheduledTimerWithTimeInterval(0.18, true, [cell] {
            if (cell) {
                cell->showSpinnerFrame(cell->m_spinnerFrame + 1);
            }
        });
    }
}

void VQX3CellWithCredentials::setEnabled(bool enabled) {
    m_loginTextField->setEnabled(enabled);
    m_passwordTextField->setEnabled(enabled);
    m_connectButton->setEnabled(enabled);
    for (QWidget* label : {static_cast<QWidget*>(m_loginLabelTextField),
                           static_cast<QWidget*>(m_passwordLabelTextField), static_cast<QWidget*>(m_labelTextField)}) {
        setTextColor(label, QStringLiteral("VQX3BlueGray"), enabled ? 1.0 : 0.4);
    }
    QWidget::setTabOrder(m_loginTextField, m_passwordTextField);
}

void VQX3CellWithCredentials::setNextKeyNavigatableObject(VQX3TabKeyNavigatable* next) {
    m_next = next;
    m_forwarder->setNext(next, dynamic_cast<QWidget*>(next));
}

void VQX3CellWithCredentials::answerCredentialChallenge() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("answerCredentialChallenge:"));
    auto delegate = m_delegate.lock();
    if (m_completionHandler) {
        VQX3Log::debug("[%@] answering challenge in credential item with type '%lu'.", ClassName,
                       static_cast<qulonglong>(m_credentialsType));
        displayConnectingPopup(true);
        // The handler may rebuild the table, which releases this cell: keep what it needs.
        const CompletionHandler handler = m_completionHandler;
        handler(0, m_loginTextField->text(), m_passwordTextField->text());
        if (delegate) {
            delegate->cellDidAnswerCredentialChallenge();
        }
    }
    if (delegate) {
        delegate->cellDidClickConnectButton();
    }
}
