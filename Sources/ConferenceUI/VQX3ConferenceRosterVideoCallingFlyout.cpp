#include "VQX3ConferenceRosterVideoCallingFlyout.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "Sources/Toolkit/VQX3HoverButton.h"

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
    layout->setContentsMargins(0, 0, 0, 0);
    m_flyoutView = new VQX3ConferenceRosterVideoCallingFlyoutView(int(mode), this);
    layout->addWidget(m_flyoutView);
    connect(cancelButton(), &QAbstractButton::clicked, this,
            &VQX3ConferenceRosterVideoCallingFlyout::cancelButtonClicked);
    connect(showAgainCheckBox(), &QAbstractButton::clicked, this,
            &VQX3ConferenceRosterVideoCallingFlyout::showAgainCheckBoxClicked);
    connect(changeBehaviourButton(), &QAbstractButton::clicked, this,
            &VQX3ConferenceRosterVideoCallingFlyout::changeBehaviourButtonClicked);
}

void VQX3ConferenceRosterVideoCallingFlyout::cancelButtonClicked() { hide(); }

void VQX3ConferenceRosterVideoCallingFlyout::showAgainCheckBoxClicked() {
    const bool disabled = showAgainCheckBox()->state();
    switch (m_mode) {
    case Mode::MutedOnJoin:
    case Mode::MutedOnJoinProvisioned:
        VQX3DeviceDefaults::setNexboardVideoCallingFlyoutDisabled(disabled);
        break;
    case Mode::UnmutedByModerator:
        VQX3DeviceDefaults::setNexboardVideoCallingModeratorUnmutedFlyoutDisabled(disabled);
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
