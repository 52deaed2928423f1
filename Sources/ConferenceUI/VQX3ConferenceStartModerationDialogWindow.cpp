#include "VQX3ConferenceStartModerationDialogWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

VQX3ConferenceStartModerationDialogWindow::VQX3ConferenceStartModerationDialogWindow(
    const std::shared_ptr<VQX3CallSession>& callSession, QWidget* window)
    : VQX3ConferenceDialogWindow(window, 200, VQX3AutomationConferenceStartModerationDialogViewIdentifier, 0.7),
      m_callSession(callSession) {
    setAccessibleName(VQX3LocalizedString("VQX3CallMenuBecomeModerator", "Become moderator"));
    auto* title = makeTitle(VQX3LocalizedString("kVQX3ConferenceStartModerationDialogTitle",
                                                "To start moderation please enter the moderator PIN:"),
                            "VQX3Header2FontSize", VQX3AutomationConferenceStartModerationDialogTitleIdentifier);
    title->setMinimumHeight(50);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(15, 0, 15, 10);
    titleRow->addWidget(title);
    m_column->addLayout(titleRow);
    // A password field rather than a masked text view: the PIN is drawn masked and can
    // never be copied out.
    m_pin = new QLineEdit(this);
    m_pin->setObjectName(VQX3AutomationConferenceStartModerationDialogPinIdentifier);
    m_pin->setAccessibleName(VQX3LocalizedString("VQX3ConferenceStartModerationDialogPinPlaceholder", "Moderator PIN"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setFrame(false);
    m_pin->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    QWidget* pinInput =
        makeInputView(m_pin, &m_clear, VQX3AutomationConferenceStartModerationDialogPinClearButtonIdentifier);
    connect(m_clear, &QToolButton::clicked, this, [this] { clearConferenceNameField(); });
    auto* pinRow = new QHBoxLayout;
    pinRow->setContentsMargins(18, 0, 18, 3);
    pinRow->addWidget(pinInput);
    m_column->addLayout(pinRow);
    m_start = makeButton(VQX3LocalizedString("kVQX3ConferenceStartModerationDialogButtonTitle", "Start moderation"),
                         VQX3AutomationConferenceStartModerationDialogStartButtonIdentifier);
    m_cancel = makeButton(VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel"),
                          VQX3AutomationConferenceStartModerationDialogCancelButtonIdentifier);
    m_column->addWidget(m_start);
    m_column->addWidget(m_cancel);
    m_column->addSpacing(6);
    connect(m_pin, &QLineEdit::textChanged, this, [this] { refreshButtonsState(); });
    connect(m_pin, &QLineEdit::returnPressed, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("textDidEndEditing:"));
        // Return sends only what Start would send.
        if (m_start->isEnabled()) {
            startModerating();
        }
    });
    connect(m_start, &QAbstractButton::clicked, this, [this] { startModeratingButtonClicked(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { cancelButtonClicked(); });
    refreshButtonsState();
}

QString VQX3ConferenceStartModerationDialogWindow::pinString() const { return m_pin->text(); }

void VQX3ConferenceStartModerationDialogWindow::setupWindow() {
    refreshButtonsState();
    activateWindow();
    m_pin->setFocus();
}

void VQX3ConferenceStartModerationDialogWindow::refreshButtonsState() {
    const bool typed = !m_pin->text().isEmpty();
    m_clear->setVisible(typed);
    m_start->setEnabled(typed);
}

void VQX3ConferenceStartModerationDialogWindow::clearConferenceNameField() {
    m_pin->clear();
    refreshButtonsState();
}

void VQX3ConferenceStartModerationDialogWindow::startModeratingButtonClicked() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startModeratingButtonClicked"));
    if (m_start->isEnabled()) {
        startModerating();
    }
}

void VQX3ConferenceStartModerationDialogWindow::cancelButtonClicked() {
    m_pin->clear();
    hide();
}

void VQX3ConferenceStartModerationDialogWindow::startModerating() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startModerating"));
    hide();
    const QString pin = m_pin->text();
    m_pin->clear(); // the PIN stays nowhere once it is sent
    auto session = m_callSession.lock();
    auto conference = session ? session->conference() : nullptr;
    if (!session) {
        return;
    }
    if (conference && conference->isPinRequiredToBecomeModerator()) {
        VQX3Log::info("[%@] reqeust to become moderator with passcode. { Called from: %@ }", ClassName, objectName());
        session->moderation().requestToBecomeModeratorWithPasscode(pin);
    } else {
        VQX3Log::info("[%@] reqeust to become moderator without passcode. { Called from: %@ }", ClassName,
                      objectName());
        session->moderation().requestToBecomeModeratorWithPasscode(QStringLiteral(""));
    }
}
