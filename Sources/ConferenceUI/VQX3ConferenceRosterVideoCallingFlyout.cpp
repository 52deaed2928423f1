#include "VQX3ConferenceRosterVideoCallingFlyout.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VQX3ConferenceRosterVideoCallingFlyout::VQX3ConferenceRosterVideoCallingFlyout(Mode mode, QWidget* parent)
    : QFrame(parent), m_mode(mode) {
    setObjectName(VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PopupYellowColor")));
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black")));
    setPalette(palette);
    setFrameShape(QFrame::Box);
    setMinimumWidth(MinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 6, 25, 13);
    auto* top = new QHBoxLayout();
    m_cancel = new QPushButton(QStringLiteral("\u00d7"), this);
    m_cancel->setObjectName(VQX3AutomationConferenceRosterFlyoutCancelButotonIdentifier);
    m_cancel->setAccessibleName(VQX3LocalizedString("VQX3Common.Close", "Close"));
    m_cancel->setFixedSize(16, 16);
    m_cancel->setFlat(true);
    top->addWidget(m_cancel);
    top->addStretch(1);
    layout->addLayout(top);
    const QString title =
        mode == Mode::UnmutedByModerator
            ? VQX3LocalizedString("VQX3ConferenceRosterToolbarFlyoutMicMutedButUnmutedByModeratorTitle",
                                  "Your microphone is locally muted right now, click this button to speak.")
            : VQX3LocalizedString("VQX3ConferenceRosterToolbarFlyoutMicMutedTitleClickToSpeak",
                                  "You're muted by default when joinning the meeting. Click this button to speak.");
    m_title = new QLabel(title, this);
    m_title->setWordWrap(true);
    m_title->setMinimumHeight(40);
    layout->addWidget(m_title);
    m_changeBehaviour = new QPushButton(VQX3LocalizedString("VQX3ConferenceRosterToolbarPreferUnmutedButtonTitle",
                                                            "Prefer to join unmuted by default?"),
                                        this);
    m_changeBehaviour->setObjectName(VQX3AutomationConferenceRosterFlyoutChangeBehaviourButotonIdentifier);
    m_changeBehaviour->setAccessibleName(m_changeBehaviour->text());
    m_changeBehaviour->setFlat(true);
    m_changeBehaviour->setVisible(mode == Mode::MutedOnJoin);
    layout->addWidget(m_changeBehaviour);
    m_showAgain = new QCheckBox(
        VQX3LocalizedString("VQX3ConferenceRosterToolbarDontShowAgainButtonTitle", "Don't show again"), this);
    m_showAgain->setObjectName(VQX3AutomationConferenceRosterFlyoutShowAgainCheckBoxIdentifier);
    m_showAgain->setAccessibleName(m_showAgain->text());
    layout->addWidget(m_showAgain);

    connect(m_cancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_showAgain, &QCheckBox::clicked, this, [this] { showAgainCheckBoxClicked(); });
    connect(m_changeBehaviour, &QPushButton::clicked, this, [this] { changeBehaviourButtonClicked(); });
}

void VQX3ConferenceRosterVideoCallingFlyout::showAgainCheckBoxClicked() {
    const bool disabled = m_showAgain->isChecked();
    switch (m_mode) {
    case Mode::MutedOnJoin:
    case Mode::MutedOnJoinProvisioned:
        VQX3UserDefaultsUtil::setNexboardVideoCallingFlyoutDisabled(disabled);
        break;
    case Mode::UnmutedByModerator:
        VQX3UserDefaultsUtil::setNexboardVideoCallingModeratorUnmutedFlyoutDisabled(disabled);
        break;
    }
    hide();
}

void VQX3ConferenceRosterVideoCallingFlyout::changeBehaviourButtonClicked() {
    if (m_settingsOpener) {
        m_settingsOpener();
    }
    hide();
}

void VQX3ConferenceRosterVideoCallingFlyout::showRelativeToView(QWidget* anchor) {
    if (!anchor || !parentWidget()) {
        show();
        return;
    }
    adjustSize();
    const QPoint below = anchor->mapTo(parentWidget(), QPoint(anchor->width() / 2, anchor->height()));
    const int x = std::clamp(below.x() - width() / 2, 0, std::max(0, parentWidget()->width() - width()));
    move(x, below.y() + 4);
    show();
    raise();
}
