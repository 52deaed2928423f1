#include "VQX3ConferencePasscodeViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3NumberFormatter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VQX3ConferencePasscodeViewController::VQX3ConferencePasscodeViewController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("VQX3ConferencePasscodePopover"));
    setAccessibleName(VQX3LocalizedString("VQX3ConferencePasscode.AccessibleName", "Meeting passcode"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    m_messageLabel =
        new QLabel(VQX3LocalizedString("VQX3ConferencePasscode.Message", "This meeting needs a passcode"), this);
    m_messageLabel->setObjectName(QStringLiteral("VQX3AutomationConferencePasscodeMessageIdentifier"));
    m_messageLabel->setWordWrap(true);
    column->addWidget(m_messageLabel);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("VQX3AutomationConferencePasscodeFieldIdentifier"));
    m_field->setAccessibleName(VQX3LocalizedString("VQX3ConferencePasscode.Field", "Passcode"));
    m_field->setPlaceholderText(m_field->accessibleName());
    column->addWidget(m_field);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("VQX3AutomationConferencePasscodeErrorIdentifier"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    auto* row = new QHBoxLayout;
    m_exitButton = new QPushButton(VQX3LocalizedString("VQX3ConferencePasscode.Exit", "Exit"), this);
    m_exitButton->setObjectName(QStringLiteral("VQX3AutomationConferencePasscodeExitButtonIdentifier"));
    m_exitButton->setAccessibleName(m_exitButton->text());
    m_enterButton = new QPushButton(VQX3LocalizedString("VQX3ConferencePasscode.Enter", "Enter"), this);
    m_enterButton->setObjectName(QStringLiteral("VQX3AutomationConferencePasscodeEnterButtonIdentifier"));
    m_enterButton->setAccessibleName(m_enterButton->text());
    m_enterButton->setDefault(true);
    row->addStretch(1);
    row->addWidget(m_exitButton);
    row->addWidget(m_enterButton);
    column->addLayout(row);
    connect(m_enterButton, &QPushButton::clicked, this, [this] { enter(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { exit(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { enter(); });
}

void VQX3ConferencePasscodeViewController::showIn(const QRect& rect, QWidget* view) {
    QWidget* window = view ? view->window() : nullptr;
    if (window && parentWidget() != window) {
        setParent(window, windowFlags()); // a child window of the view's window
    }
    m_field->clear();
    m_errorLabel->hide();
    m_sending = false;
    m_enterButton->setEnabled(true);
    adjustSize();
    if (view) {
        const QPoint anchor = view->mapToGlobal(rect.isNull() ? QPoint(0, 0) : rect.topLeft());
        // Over the middle of the window's top, below its title.
        const int x = window ? window->mapToGlobal(QPoint((window->width() - width()) / 2, 0)).x() : anchor.x();
        move(x, anchor.y() + 40);
    }
    show();
    raise();
    activateWindow();
    m_field->setFocus();
}

void VQX3ConferencePasscodeViewController::showPasscodePopoverForCallSession(
    const std::shared_ptr<VQX3CallSession>& session, const QRect& rect, QWidget* view) {
    m_session = session;
    m_field->setValidator(nullptr);
    m_field->setEchoMode(QLineEdit::Password); // the passcode never shows
    showIn(rect, view);
}

void VQX3ConferencePasscodeViewController::showPasscodePopoverInRect(const QRect& rect, QWidget* view) {
    m_session.reset();
    m_field->setEchoMode(QLineEdit::Normal);
    if (!m_formatter) {
        m_formatter = new VQX3NumberFormatter(this);
    }
    m_field->setValidator(m_formatter);
    showIn(rect, view);
}

void VQX3ConferencePasscodeViewController::closePasscodePopover() {
    if (!isVisible()) {
        return;
    }
    hide();
    m_field->clear(); // nothing of a passcode stays behind
    m_session.reset();
}

void VQX3ConferencePasscodeViewController::enter() {
    auto session = m_session.lock();
    const QString passcode = m_field->text();
    if (!session || passcode.isEmpty() || m_sending) {
        return;
    }
    m_sending = true;
    m_enterButton->setEnabled(false);
    m_errorLabel->hide();
    const QPointer<VQX3ConferencePasscodeViewController> guard(this);
    const std::weak_ptr<VQX3CallSession> sent = session;
    session->sendPasscode(passcode, [guard, sent](const std::optional<Error>& error) {
        if (!guard || guard->m_session.lock() != sent.lock()) {
            return; // closed, or showing for another call by now
        }
        guard->m_sending = false;
        guard->m_enterButton->setEnabled(true);
        if (!error) {
            guard->closePasscodePopover();
            return;
        }
        VQX3Log::warn("[%@] The meeting refused the passcode: %@", ClassName, error->localizedDescription());
        guard->m_field->clear();
        guard->m_errorLabel->setText(
            VQX3LocalizedString("VQX3ConferencePasscode.Wrong", "The passcode is not right. Try again."));
        guard->m_errorLabel->show();
        guard->adjustSize();
        guard->m_field->setFocus();
    });
}

void VQX3ConferencePasscodeViewController::exit() { closePasscodePopover(); }

void VQX3ConferencePasscodeViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        exit();
        return;
    }
    QWidget::keyPressEvent(event);
}
