#include "VQX3ConferenceRosterVideoCallingFlyout.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QGraphicsDropShadowEffect>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

VQX3ConferenceRosterVideoCallingFlyout::VQX3ConferenceRosterVideoCallingFlyout(Mode mode, QWidget* parent)
    : QWidget(parent), m_mode(mode) {
    setObjectName(VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier);
    setAttribute(Qt::WA_TranslucentBackground);
    m_frameView = new VQX3PopoverView(QRectF(0, 0, MinimumWidth, ArrowHeight), ArrowWidth, ArrowHeight,
                                      PreferredArrowPosition, VQX3PopoverPlacement::Below, this);
    m_frameView->setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PopupYellowColor")));
    m_frameView->setCornerRadius(CornerRadius);
    auto* shadow = new QGraphicsDropShadowEffect(m_frameView);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    m_frameView->setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(this);
    // The content lies in the bubble's body, under the arrow.
    layout->setContentsMargins(0, int(ArrowHeight), 0, 0);
    m_flyoutView = new VQX3ConferenceRosterVideoCallingFlyoutView(int(mode), this);
    layout->addWidget(m_flyoutView);
    m_frameView->lower();
    connect(cancelButton(), &QAbstractButton::clicked, this,
            &VQX3ConferenceRosterVideoCallingFlyout::cancelButtonClicked);
    connect(showAgainCheckBox(), &QAbstractButton::clicked, this,
            &VQX3ConferenceRosterVideoCallingFlyout::showAgainCheckBoxClicked);
    connect(changeBehaviourButton(), &QAbstractButton::clicked, this,
            &VQX3ConferenceRosterVideoCallingFlyout::changeBehaviourButtonClicked);
}

void VQX3ConferenceRosterVideoCallingFlyout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_frameView->setGeometry(rect());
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

void VQX3ConferenceRosterVideoCallingFlyout::showRelativeToRect(const QRectF& rect, QWidget* view) {
    QWidget* host = parentWidget();
    if (!view || !host) {
        show();
        return;
    }
    adjustSize();
    namespace P = VQX3PopoverPlacement;
    P::Input input;
    input.anchor = P::flipped(QRectF(view->mapTo(host, rect.topLeft().toPoint()), rect.size()));
    input.limit = P::flipped(QRectF(host->rect()));
    input.content = QSizeF(width(), height() - ArrowHeight);
    input.preferredPosition = PreferredArrowPosition;
    input.arrowHeight = ArrowHeight;
    input.arrowWidth = ArrowWidth;
    input.edgeMask = P::Below;
    input.defaultEdge = P::Below;
    input.verticalOffset = VerticalOffset;
    const P::Result placed = P::place(input);
    QRect frame = P::flipped(placed.frame).toRect();
    // Kept across the host: the bubble never leaves the window it sits in.
    frame.moveLeft(std::clamp(frame.left(), 0, std::max(0, host->width() - frame.width())));
    setGeometry(frame);
    // The arrow points at the anchor's centre wherever the body had to go.
    const double anchorCentre = view->mapTo(host, QPointF(rect.center()).toPoint()).x();
    m_frameView->setArrowPosition(frame.width() > 0 ? (anchorCentre - frame.left()) / frame.width()
                                                    : PreferredArrowPosition);
    show();
    raise();
}
