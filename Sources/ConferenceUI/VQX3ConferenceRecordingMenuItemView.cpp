#include "VQX3ConferenceRecordingMenuItemView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallUI/VQX3CallMenuRecordingState.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Sources/Toolkit/VQX3TextFields.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;
using VQX3ToolkitImages::imageNamed;

VQX3ConferenceRecordingMenuItemView::VQX3ConferenceRecordingMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    m_conferenceCallSession = VQX3CallMenuRecordingState::sessionOf(*m_menuItem);
    // The title is a clickable text field: a click on it starts or stops the recording.
    auto* title = new ClickableTextField(m_titleTextField->text(), this);
    title->setObjectName(m_titleTextField->objectName());
    title->setAction([this](ClickableTextField*) { startRecordingAction(); });
    delete m_titleTextField;
    m_titleTextField = title;
    m_titleTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                             QStringLiteral("VQX3MenuItemFontSize")));
    describeTitle();
    addTick();
    addIcon(QStringLiteral("ConferenceRosterToolbarRecordingStatus.off-n"), QStringLiteral("dd_rec_disabled"),
            QStringLiteral("ConferenceRosterToolbarRecordingStatus.off-h"));
    m_iconView->setObjectName(VQX3AutomationConferenceRecordingMenuItemViewCapabilityIconIdentifier);

    m_pauseButton = new VQX3RoundedButton(this);
    m_pauseButton->setObjectName(VQX3AutomationConferenceMenuRecordingPauseButtonIdentifier);
    m_pauseButton->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_pauseButton->setNormalTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_pauseButton->setHoverTitleColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_pauseButton->setNormalBorderColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_pauseButton->setHoverBorderColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_pauseButton->setButtonTitle(VQX3LocalizedString("VQX3ConferenceMenuRecordingPauseTitle", "Pause"));
    m_pauseButton->setFixedSize(65, 20);
    connect(m_pauseButton, &QAbstractButton::clicked, this, [this] { pauseRecordingAction(); });

    m_pauseIndicator =
        new VQX3TextLabel(VQX3LocalizedString("VQX3ConferenceMenuRecordingPausedLabel", "Recording is paused"), this);
    m_pauseIndicator->setObjectName(VQX3AutomationConferenceMenuRecordingPausedLabelIdentifier);
    m_pauseIndicator->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3MenuItemFontSize")));
    m_pauseIndicator->setTextColor(colorForKeyPath(QStringLiteral("VQX3LightBlue")));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 6, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(m_tickView);
    top->addWidget(m_iconView);
    top->addWidget(m_titleTextField, 1);
    addArrow(top, 20);
    column->addLayout(top);
    // The second line starts under the title, 2 points right of its left edge.
    auto* pauseColumn = new QVBoxLayout;
    pauseColumn->setContentsMargins(42, 3, 0, 0);
    pauseColumn->setSpacing(3);
    pauseColumn->addWidget(m_pauseIndicator);
    pauseColumn->addWidget(m_pauseButton, 0, Qt::AlignLeft);
    column->addLayout(pauseColumn);
    column->addStretch(1);

    auto session = m_conferenceCallSession.lock();
    const qint64 callId = session ? session->callId() : -1;
    m_recordingToken = NotificationCenter::defaultCenter().addObserver(
        VQX3NotificationConferenceDidChangeRecordingStatus, [this, callId](const Notification& notification) {
            if (notification.object.toLongLong() == callId) {
                setupForConferenceRecording();
            }
        });
    setupForConferenceRecording();
    finishRow(nullptr);
}

bool VQX3ConferenceRecordingMenuItemView::isPauseResumeRecordingCapablityAllowed() const {
    auto session = conferenceCallSession();
    return session && (session->moderation().pauseRecordingCapabilityAllowed() ||
                       session->moderation().resumeRecordingCapabilityAllowed());
}

void VQX3ConferenceRecordingMenuItemView::setupForConferenceRecording() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("setupForConferenceRecording"));
    auto session = conferenceCallSession();
    m_titleTextField->setEnabled(session && session->moderation().recordingCapabilityAllowed());
    const bool lineShown = isPauseResumeRecordingCapablityAllowed();
    m_pauseButton->setVisible(lineShown);
    m_pauseIndicator->setVisible(lineShown);
    if (lineShown) {
        const bool pause = session->moderation().pauseRecordingCapabilityAllowed();
        m_pauseButton->setButtonTitle(pause ? VQX3LocalizedString("VQX3ConferenceMenuRecordingPauseTitle", "Pause")
                                            : VQX3LocalizedString("VQX3ConferenceMenuRecordingResumeTitle", "Resume"));
        m_pauseIndicator->setFixedHeight(session->moderation().isConferenceRecordingPaused() ? 20 : 0);
    }
    m_menuItem->updateMenuItemHeight();
    // A change of the recording keeps the row as highlighted as it is: the pointer may
    // be over it.
    updateStateWithHighlightedState(m_highlighted);
}

void VQX3ConferenceRecordingMenuItemView::updateStateWithHighlightedState(bool highlighted) {
    m_highlighted = highlighted;
    VQX3CommonMenuItemView::updateStateWithHighlightedState(highlighted);
    auto session = conferenceCallSession();
    const bool recording = session && session->moderation().isConferenceRecordingActiveOrPaused();
    m_tickView->setOpacity(recording ? 1 : 0);
    if (!m_menuItem->enabled()) {
        return;
    }
    if (recording) {
        m_iconView->setImage(imageNamed(QStringLiteral("ConferenceRosterToolbarRecordingStatus.on")));
    }
}

void VQX3ConferenceRecordingMenuItemView::startRecordingAction() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startRecordingAction"));
    // The node's handler opens the naming dialog or starts and stops the recording.
    if (const auto handler = m_menuItem->onClickHandler(); handler && m_menuItem->enabled()) {
        handler(m_menuItem);
    }
    closeMenu();
}

void VQX3ConferenceRecordingMenuItemView::pauseRecordingAction() {
    if (auto session = conferenceCallSession()) {
        session->moderation().togglePauseConferenceRecording();
    }
    closeMenu();
}

void VQX3ConferenceRecordingMenuItemView::closeMenu() {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* menu = qobject_cast<VQX3MenuWindow*>(up)) {
            menu->closeMenuWindow();
            return;
        }
    }
}

void VQX3ConferenceRecordingMenuItemView::registerWithMenuItemViewFactory() {
    VQX3MenuItemViewFactory::registerViewMaker(MenuNodeType, [](const std::shared_ptr<VQX3MenuNode>& node) {
        return new VQX3ConferenceRecordingMenuItemView(node);
    });
}
