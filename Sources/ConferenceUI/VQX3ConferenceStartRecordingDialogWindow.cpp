#include "VQX3ConferenceStartRecordingDialogWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

VQX3ConferenceStartRecordingDialogWindow::VQX3ConferenceStartRecordingDialogWindow(
    const std::shared_ptr<VQX3CallSession>& callSession, QWidget* window)
    : VQX3ConferenceDialogWindow(window, 190, VQX3AutomationConferenceStartRecordingDialogViewIdentifier, 1.0, true),
      m_callSession(callSession) {
    setAccessibleName(
        VQX3LocalizedString("VQX3ConferenceStartRecordingDialogStartRecordingButtonTitle", "Start Recording"));
    auto* title = makeTitle(VQX3LocalizedString("VQX3ConferenceStartRecordingDialogTitle", "Add name and description:"),
                            "VQX3DefaultFontSize", VQX3AutomationConferenceStartRecordingDialogTitleIdentifier);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(18, 0, 18, 10);
    titleRow->addWidget(title);
    m_column->addLayout(titleRow);
    auto textView = [this](const QString& placeholder, const QString& name) {
        auto* view = new VQX3InputChatTextView(placeholder, this);
        view->setObjectName(name);
        view->setAccessibleName(placeholder);
        view->setFrameShape(QFrame::NoFrame);
        // Grows downwards without limit at its width: long texts wrap and scroll.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->viewport()->setAutoFillBackground(false);
        connect(view, &QTextEdit::textChanged, this, [this] { textDidChange(); });
        return view;
    };
    m_name =
        textView(VQX3LocalizedString("VQX3ConferenceStartRecordingDialogConferenceNamePlaceholder", "Conference Name"),
                 VQX3AutomationConferenceStartRecordingDialogConferenceNameIdentifier);
    m_description = textView(
        VQX3LocalizedString("VQX3ConferenceStartRecordingDialogRecordingDescriptionPlaceholder", "Description"),
        VQX3AutomationConferenceStartRecordingDialogRecordingDescriptionIdentifier);
    QWidget* nameInput = makeInputView(m_name, &m_nameClear,
                                       VQX3AutomationConferenceStartRecordingDialogConferenceNameClearButtonIdentifier);
    QWidget* descriptionInput =
        makeInputView(m_description, &m_descriptionClear,
                      VQX3AutomationConferenceStartRecordingDialogRecordingDescriptionClearButtonIdentifier);
    connect(m_nameClear, &QToolButton::clicked, this, [this] { clearConferenceNameField(); });
    connect(m_descriptionClear, &QToolButton::clicked, this, [this] { clearConferenceDescriptionField(); });
    for (QWidget* input : {nameInput, descriptionInput}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(18, 0, 18, 0);
        row->addWidget(input);
        m_column->addLayout(row);
    }
    m_start = makeButton(
        VQX3LocalizedString("VQX3ConferenceStartRecordingDialogStartRecordingButtonTitle", "Start Recording"),
        VQX3AutomationConferenceStartRecordingDialogStartRecordingButtonIdentifier);
    m_cancel = makeButton(VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel"),
                          VQX3AutomationConferenceStartRecordingDialogCancelButtonIdentifier);
    m_column->addWidget(m_start);
    m_column->addWidget(m_cancel);
    connect(m_start, &QAbstractButton::clicked, this, [this] { startRecordingButtonClicked(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { cancelButtonClicked(); });
}

QString VQX3ConferenceStartRecordingDialogWindow::defaultRecordingName(const QString& callName, const QDate& date) {
    return QStringLiteral("%1_%2").arg(callName, date.toString(QStringLiteral("MMddyyyy")));
}

void VQX3ConferenceStartRecordingDialogWindow::setupWindow() {
    auto session = m_callSession.lock();
    auto conference = session ? session->conference() : nullptr;
    m_name->setPlainText(QStringLiteral("%1_%2").arg(session ? session->identity().remoteDisplayName() : QString(),
                                                     VQX3NSDate::formattedDateTimeStringForRecording()));
    const bool editable = conference && KXCapability::isAllowed(conference->assignRecordingNameCapability());
    m_name->setReadOnly(!editable);
    m_description->setReadOnly(!editable);
    const QString description = conference ? conference->recordingDescription() : QString();
    m_description->setPlainText(description);
    textDidChange();
    // The name takes the keys with the insertion point after the default name, so
    // typing adds to it rather than replacing it.
    m_name->setFocus();
    m_name->moveCursor(QTextCursor::End);
}

void VQX3ConferenceStartRecordingDialogWindow::textDidChange() {
    m_nameClear->setVisible(!m_name->toPlainText().isEmpty());
    m_descriptionClear->setVisible(!m_description->toPlainText().isEmpty());
}

void VQX3ConferenceStartRecordingDialogWindow::clearConferenceNameField() {
    m_name->clear();
    m_nameClear->hide();
}

void VQX3ConferenceStartRecordingDialogWindow::clearConferenceDescriptionField() {
    m_description->clear();
    m_descriptionClear->hide();
}

void VQX3ConferenceStartRecordingDialogWindow::startRecordingButtonClicked() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startRecordingButtonClicked:"));
    auto session = m_callSession.lock();
    if (!session || !session->moderation().assignRecordingNameCapabilityAllowed()) {
        return; // naming is no longer allowed: the dialog stays
    }
    // Two empty texts still go to the named start.
    const QString name = m_name->toPlainText();
    const QString description = m_description->toPlainText();
    session->moderation().startRecordingWithName(name.isNull() ? QStringLiteral("") : name,
                                                 description.isNull() ? QStringLiteral("") : description);
    hide();
}
