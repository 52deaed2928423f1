#include "VQX3CredentialAlertCustomView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

VQX3CredentialAlertCustomView::VQX3CredentialAlertCustomView(QWidget* parent)
    : VQX3CredentialAlertCustomView(QStringLiteral(""), QStringLiteral(""), parent) {}

VQX3CredentialAlertCustomView::VQX3CredentialAlertCustomView(const QString& username, const QString& password,
                                                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RowSpacing);
    if (!username.isNull()) {
        m_usernameContainerView = containerView(username, false, &m_usernameTextField, &m_clearUsernameButton);
        column->addWidget(m_usernameContainerView);
    }
    if (!password.isNull()) {
        m_passwordContainerView = containerView(password, true, &m_passwordTextField, &m_clearPasswordButton);
        column->addWidget(m_passwordContainerView);
    }
}

QWidget* VQX3CredentialAlertCustomView::containerView(const QString& text, bool secure, QLineEdit** field,
                                                      QToolButton** clearButton) {
    auto* container = new QWidget(this);
    container->setAutoFillBackground(true);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    palette.setColor(QPalette::Base, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    container->setPalette(palette);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QString placeholder = secure ? VQX3LocalizedString("VQX3CredentialAlertCustomViewPasswordText", "Password")
                                       : VQX3LocalizedString("VQX3CredentialAlertCustomViewUsernameText", "Username");
    auto* textField = new QLineEdit(text, container);
    textField->setObjectName(secure ? VQX3AutomationCredentialAlertCustomViewPasswordTextFieldIdentifier
                                    : VQX3AutomationCredentialAlertCustomViewUsernameTextFieldIdentifier);
    textField->setFrame(false);
    textField->setAttribute(Qt::WA_MacShowFocusRect, false);
    textField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    textField->setPlaceholderText(placeholder);
    textField->setAccessibleName(placeholder);
    textField->setMinimumWidth(static_cast<int>(std::ceil(m_textFieldMinWidth)));
    textField->setFixedHeight(RowHeight);
    if (secure) {
        textField->setEchoMode(QLineEdit::Password);
    }
    connect(textField, &QLineEdit::textChanged, this, &VQX3CredentialAlertCustomView::controlTextDidChange);

    auto* clear = new QToolButton(container);
    clear->setObjectName(textField->objectName() + QStringLiteral("ClearButton"));
    const QImage image = VQX3ToolkitImages::imageNamed(QStringLiteral("login-x"));
    clear->setIcon(QPixmap::fromImage(image));
    clear->setIconSize(image.size());
    clear->setAutoRaise(true);
    clear->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    clear->setFixedHeight(RowHeight);
    clear->setToolTip(
        secure ? VQX3LocalizedString("VQX3CredentialAlertCustomViewClearPasswordButtonTooltip", "Clear password")
               : VQX3LocalizedString("VQX3CredentialAlertCustomViewClearUsernameButtonTooltip", "Clear username"));
    clear->setAccessibleName(clear->toolTip());
    clear->setVisible(!text.isEmpty());
    connect(clear, &QToolButton::clicked, this,
            secure ? &VQX3CredentialAlertCustomView::clearPassword : &VQX3CredentialAlertCustomView::clearUsername);
    row->addWidget(textField, 1);
    row->addWidget(clear);
    *field = textField;
    *clearButton = clear;
    return container;
}

bool VQX3CredentialAlertCustomView::isFilled() const {
    return (!m_usernameTextField || !m_usernameTextField->text().isEmpty()) &&
           (!m_passwordTextField || !m_passwordTextField->text().isEmpty());
}

void VQX3CredentialAlertCustomView::updateTextFieldMinWidth(double width) {
    m_textFieldMinWidth = width;
    for (QLineEdit* field : {m_usernameTextField, m_passwordTextField}) {
        if (field) {
            field->setMinimumWidth(static_cast<int>(std::ceil(width)));
        }
    }
}

void VQX3CredentialAlertCustomView::clearUsername() {
    if (!m_usernameTextField) {
        return;
    }
    {
        const QSignalBlocker quiet(m_usernameTextField);
        m_usernameTextField->setText(QStringLiteral(""));
    }
    m_clearUsernameButton->setVisible(false);
    valueChanged();
}

void VQX3CredentialAlertCustomView::clearPassword() {
    if (!m_passwordTextField) {
        return;
    }
    {
        const QSignalBlocker quiet(m_passwordTextField);
        m_passwordTextField->setText(QStringLiteral(""));
    }
    m_clearPasswordButton->setVisible(false);
    valueChanged();
}

void VQX3CredentialAlertCustomView::controlTextDidChange() {
    if (m_usernameTextField) {
        m_clearUsernameButton->setVisible(!m_usernameTextField->text().isEmpty());
    }
    if (m_passwordTextField) {
        m_clearPasswordButton->setVisible(!m_passwordTextField->text().isEmpty());
    }
    valueChanged();
}

void VQX3CredentialAlertCustomView::valueChanged() {
    if (m_valueChangeHandler) {
        m_valueChangeHandler();
    }
}

void VQX3CredentialAlertCustomView::setShowsError(bool error) {
    const QString style = error ? QStringLiteral("QLineEdit { color: %1; }")
                                      .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")).name())
                                : QString();
    for (QLineEdit* field : {m_usernameTextField, m_passwordTextField}) {
        if (field) {
            field->setStyleSheet(style);
        }
    }
}
