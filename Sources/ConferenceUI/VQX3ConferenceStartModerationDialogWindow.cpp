#include "VQX3ConferenceStartModerationDialogWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

VQX3ConferenceStartModerationDialogWindow::VQX3ConferenceStartModerationDialogWindow(
    const std::shared_ptr<VQX3CallSession>& callSession, QWidget* window)
    : VQX3ConferenceDialogWindow(window, 200, VQX3AutomationConferenceStartModerationDialogViewIdentifier),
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
    m_pin = makeInput(VQX3LocalizedString("VQX3ConferenceStartModerationDialogPinPlaceholder", "Moderator PIN"),
                      VQX3AutomationConferenceStartModerationDialogPinIdentifier);
    m_pin->setEchoMode(QLineEdit::Password); // drawn masked, never copied out
    auto* pinRow = new QHBoxLayout;
    pinRow->setContentsMargins(18, 0, 18, 6);
    pinRow->addWidget(m_pin);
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

void VQX3ConferenceStartModerationDialogWindow::refreshButtonsState() { m_start->setEnabled(!m_pin->text().isEmpty()); }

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
