#include "VQX3ConferenceStartRecordingDialogWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

VQX3ConferenceStartRecordingDialogWindow::VQX3ConferenceStartRecordingDialogWindow(
    const std::shared_ptr<VQX3CallSession>& callSession, QWidget* window)
    : VQX3ConferenceDialogWindow(window, 190, VQX3AutomationConferenceStartRecordingDialogViewIdentifier),
      m_callSession(callSession) {
    setAccessibleName(
        VQX3LocalizedString("VQX3ConferenceStartRecordingDialogStartRecordingButtonTitle", "Start Recording"));
    auto* title = makeTitle(VQX3LocalizedString("VQX3ConferenceStartRecordingDialogTitle", "Add name and description:"),
                            "VQX3DefaultFontSize", VQX3AutomationConferenceStartRecordingDialogTitleIdentifier);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(18, 0, 18, 10);
    titleRow->addWidget(title);
    m_column->addLayout(titleRow);
    m_name =
        makeInput(VQX3LocalizedString("VQX3ConferenceStartRecordingDialogConferenceNamePlaceholder", "Conference Name"),
                  VQX3AutomationConferenceStartRecordingDialogConferenceNameIdentifier);
    m_description = makeInput(
        VQX3LocalizedString("VQX3ConferenceStartRecordingDialogRecordingDescriptionPlaceholder", "Description"),
        VQX3AutomationConferenceStartRecordingDialogRecordingDescriptionIdentifier);
    for (QLineEdit* input : {m_name, m_description}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(18, 0, 18, 0);
        row->addWidget(input);
        m_column->addLayout(row);
        connect(input, &QLineEdit::returnPressed, this, [this] { startRecordingButtonClicked(); });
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
    m_name->setText(QStringLiteral("%1_%2").arg(session ? session->identity().remoteDisplayName() : QString(),
                                                VQX3NSDate::formattedDateTimeStringForRecording()));
    const bool editable = conference && KXCapability::isAllowed(conference->assignRecordingNameCapability());
    m_name->setReadOnly(!editable);
    m_description->setReadOnly(!editable);
    const QString description = conference ? conference->recordingDescription() : QString();
    m_description->setText(description);
    m_name->setFocus();
    m_name->selectAll();
}

void VQX3ConferenceStartRecordingDialogWindow::startRecordingButtonClicked() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startRecordingButtonClicked:"));
    auto session = m_callSession.lock();
    if (!session || !session->moderation().assignRecordingNameCapabilityAllowed()) {
        return; // naming is no longer allowed: the dialog stays
    }
    // Two empty texts still go to the named start.
    session->moderation().startRecordingWithName(m_name->text().isNull() ? QStringLiteral("") : m_name->text(),
                                                 m_description->text().isNull() ? QStringLiteral("")
                                                                                : m_description->text());
    hide();
}
