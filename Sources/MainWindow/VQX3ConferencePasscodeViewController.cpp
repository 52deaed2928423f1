#include "VQX3ConferencePasscodeViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/VQX3NumberFormatter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VQX3ConferencePasscodeViewController::VQX3ConferencePasscodeViewController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(VQX3AutomationConferencePasscodePopoverIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ConferencePasscode.AccessibleName", "Meeting passcode"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    m_messageLabel = new QLabel(VQX3LocalizedString("VQX3PasscodeViewEnterPasscodeTitle", "Enter PIN:"), this);
    m_messageLabel->setObjectName(VQX3AutomationConferencePasscodeMessageIdentifier);
    m_messageLabel->setWordWrap(true);
    column->addWidget(m_messageLabel);
    m_field = new QLineEdit(this);
    m_field->setObjectName(VQX3AutomationConferencePasscodeFieldIdentifier);
    m_field->setAccessibleName(VQX3LocalizedString("VQX3ConferencePasscode.Field", "Passcode"));
    m_field->setPlaceholderText(m_field->accessibleName());
    m_field->setMaxLength(MaximumPasscodeLength);
    column->addWidget(m_field);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(VQX3AutomationConferencePasscodeErrorIdentifier);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    auto* pad = new QGridLayout;
    pad->setSpacing(4);
    for (int type = 0; type < 12; ++type) {
        auto* key = new VQX3DialButton(type, this);
        key->setObjectName(VQX3AutomationConferencePasscodeDialButtonIdentifier + QString::number(type));
        key->setFocusPolicy(Qt::NoFocus); // the PIN field keeps the typing focus
        pad->addWidget(key, type / 3, type % 3);
        connect(key, &QPushButton::clicked, this, [this, key] { dialButtonClicked(key); });
        m_gridButtons << key;
    }
    column->addLayout(pad);
    auto* row = new QHBoxLayout;
    m_exitButton = new QPushButton(VQX3LocalizedString("VQX3ConferencePasscode.Exit", "Exit"), this);
    m_exitButton->setObjectName(VQX3AutomationConferencePasscodeExitButtonIdentifier);
    m_exitButton->setAccessibleName(m_exitButton->text());
    m_enterButton = new QPushButton(VQX3LocalizedString("VQX3PasscodeViewEnterButtonTitle", "ENTER"), this);
    m_enterButton->setObjectName(VQX3AutomationConferencePasscodeEnterButtonIdentifier);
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
    setupTextFieldForCorrectPasscode(true);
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
    const qint64 callId = session ? session->callId() : -1;
    m_callEndToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidEndNotification, [this, callId](const Notification& notification) {
            if (notification.object.toLongLong() == callId) {
                closePasscodePopover();
            }
        });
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
    session->moderation().sendPasscode(passcode, [guard, sent](const std::optional<Error>& error) {
        if (!guard || guard->m_session.lock() != sent.lock()) {
            return; // closed, or showing for another call by now
        }
        guard->m_sending = false;
        guard->m_enterButton->setEnabled(true);
        guard->passcodeAnswered(error);
    });
}

void VQX3ConferencePasscodeViewController::passcodeAnswered(const std::optional<Error>& error) {
    auto session = m_session.lock();
    if (!error) {
        VQX3Log::debug("[%@] Conference passcode is correct. { Called from: %@ }", ClassName, objectName());
        closePasscodePopover();
        return;
    }
    const QString reason = error->localizedDescription();
    switch (error->code()) {
    case KXErrorIncorrectPasscodeTryAgain:
        VQX3Log::error("[%@] Wrong passcode entered: %@. { Called from: %@ }", ClassName, reason, objectName());
        m_field->clear();
        setupTextFieldForCorrectPasscode(false);
        m_field->setFocus();
        break;
    case KXErrorIncorrectPasscodeDisconnecting:
        VQX3Log::error("[%@] Wrong passcode entered 3 times call will be ended: %@. { Called from: %@ }", ClassName,
                       reason, objectName());
        closePasscodePopover();
        if (session) {
            session->endCall();
        }
        break;
    case KXErrorPendingApproval:
        // The meeting is locked: the moderator's answer comes with the admission events.
        VQX3Log::error("[%@] Metting locked pending approval: %@. { Called from: %@ }", ClassName, reason,
                       objectName());
        closePasscodePopover();
        break;
    case KXErrorRejected: {
        VQX3Log::error("[%@] Join meeting rejected %@. { Called from: %@ }", ClassName, reason, objectName());
        const std::weak_ptr<VQX3CallSession> weak = session;
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            QString(),
            VQX3LocalizedString("VQX3ConferenceAdmissionDenied", "Sorry, your request to join was not granted."),
            QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")}, VQX3MainWindowIdentifier,
            QString(), VQX3AlertHandler::ButtonHandler([weak](qint64) {
                if (auto call = weak.lock()) {
                    call->endCall(); // the call's end closes the prompt
                }
            }));
        break;
    }
    default:
        break; // the prompt stays as it is
    }
}

void VQX3ConferencePasscodeViewController::setupTextFieldForCorrectPasscode(bool correct) {
    m_invalid = !correct;
    m_field->setStyleSheet(
        correct ? QString()
                : QStringLiteral("QLineEdit { border: 2px solid %1; color: %1; }")
                      .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")).name()));
    m_errorLabel->setText(
        VQX3LocalizedString("VQX3PasscodeViewInvalidPasscodeTitle", "The PIN is invalid, please try again:"));
    m_errorLabel->setVisible(!correct);
    m_messageLabel->setVisible(correct);
    adjustSize();
}

void VQX3ConferencePasscodeViewController::dialButtonClicked(VQX3DialButton* button) {
    const QString key = VQX3DialPadHelper::stringForDialButtonType(button->type());
    const QDateTime pressed = button->pressedAt();
    button->takePressedAt();
    const bool longZero = key == QStringLiteral("0") && pressed.isValid() &&
                          pressed.msecsTo(QDateTime::currentDateTime()) > 500; // "+", which is no digit
    if (longZero || key.size() != 1 || !key.at(0).isDigit() || m_field->text().size() >= MaximumPasscodeLength) {
        return;
    }
    m_field->insert(key);
    m_field->setFocus();
}

void VQX3ConferencePasscodeViewController::exit() {
    // Leaving the prompt of a meeting leaves the meeting.
    auto session = m_session.lock();
    closePasscodePopover();
    if (session) {
        session->endCall();
    }
}

void VQX3ConferencePasscodeViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        exit();
        return;
    }
    QWidget::keyPressEvent(event);
}
