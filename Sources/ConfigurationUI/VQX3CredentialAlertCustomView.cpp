#include "VQX3CredentialAlertCustomView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

VQX3CredentialAlertCustomView::VQX3CredentialAlertCustomView(const QString& username, const QString& password,
                                                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!username.isNull()) {
        m_username =
            addField(username, VQX3LocalizedString("VQX3CredentialAlertCustomViewUsernameText", "Username"), false);
    }
    if (!password.isNull()) {
        m_password =
            addField(password, VQX3LocalizedString("VQX3CredentialAlertCustomViewPasswordText", "Password"), true);
    }
}

QLineEdit* VQX3CredentialAlertCustomView::addField(const QString& text, const QString& placeholder, bool secure) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* field = new QLineEdit(text, this);
    field->setObjectName(secure ? VQX3AutomationCredentialAlertCustomViewPasswordTextFieldIdentifier
                                : VQX3AutomationCredentialAlertCustomViewUsernameTextFieldIdentifier);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setMinimumWidth(MinimumFieldWidth);
    if (secure) {
        field->setEchoMode(QLineEdit::Password);
    }
    auto* clear = new QToolButton(this);
    clear->setObjectName(field->objectName() + QStringLiteral("ClearButton"));
    clear->setText(QStringLiteral("×"));
    // The sign is no word: the button is named by its tooltip.
    clear->setToolTip(VQX3LocalizedString("VQX3CredentialAlertCustomView.clearButton.tooltip", "Clear"));
    clear->setAccessibleName(clear->toolTip());
    clear->setAutoRaise(true);
    clear->setVisible(!text.isEmpty());
    connect(field, &QLineEdit::textChanged, this, [this, clear](const QString& value) {
        clear->setVisible(!value.isEmpty());
        valueChanged();
    });
    connect(clear, &QToolButton::clicked, field, [field] { field->clear(); });
    row->addWidget(field, 1);
    row->addWidget(clear);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return field;
}

bool VQX3CredentialAlertCustomView::isFilled() const {
    return (!m_username || !m_username->text().isEmpty()) && (!m_password || !m_password->text().isEmpty());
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
    for (QLineEdit* field : {m_username, m_password}) {
        if (field) {
            field->setStyleSheet(style);
        }
    }
}
