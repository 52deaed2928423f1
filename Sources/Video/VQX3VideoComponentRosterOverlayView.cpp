#include "VQX3VideoComponentRosterOverlayView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Video/VQX3VideoButtons.h"
#include "Sources/Video/VQX3VideoComponentDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>

namespace {

VQX3VideoButtons::Images rosterImages(const QString& name) {
    const QString base = QStringLiteral("conference_video_roster_") + name;
    return {base + QStringLiteral("_normal"), base + QStringLiteral("_hover"), base + QStringLiteral("_disabled")};
}

} // namespace

VQX3VideoComponentRosterOverlayView::VQX3VideoComponentRosterOverlayView(VQX3VideoComponentDelegate* delegate,
                                                                         QObject* delegateGuard, QWidget* parent)
    : VQX3VideoComponentOverlayView(delegate, delegateGuard, parent) {
    setObjectName(VQX3AutomationVideoComponentRosterOverlayViewIdentifier);
    m_bar = new QWidget(this);
    m_bar->setObjectName(VQX3AutomationVideoComponentRosterOverlayBarIdentifier);
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_bar->setPalette(palette);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(10);
    m_detach = VQX3VideoButtons::hoverButton(
        m_bar, VQX3AutomationVideoComponentRosterOverlayDetachButtonIdentifier, rosterImages(QStringLiteral("detach")),
        VQX3LocalizedString("VQX3ContentSharing.detachButton.tooltip", "Open in a separate window"));
    m_detach->setCheckable(true);
    m_swap = VQX3VideoButtons::hoverButton(
        m_bar, VQX3AutomationVideoComponentRosterOverlaySwapButtonIdentifier, rosterImages(QStringLiteral("swap")),
        VQX3LocalizedString("VQX3ContentSharing.swapButton.tooltip", "Swap windows"));
    m_quality = new QLabel(m_bar);
    m_quality->setObjectName(VQX3AutomationVideoComponentRosterOverlayNetworkIndicatorIdentifier);
    m_quality->setFixedSize(16, 16);
    m_quality->setScaledContents(true);
    // No tooltip of its own; named for screen readers.
    m_layout =
        VQX3VideoButtons::hoverButton(m_bar, VQX3AutomationVideoComponentRosterOverlayLayoutsControlButtonIdentifier,
                                      rosterImages(QStringLiteral("layout")), QString());
    m_layout->setAccessibleName(
        VQX3LocalizedString("VQX3VideoComponentOverlay.layout.accessibleName", "Layout controls"));
    row->addWidget(m_detach, 0, Qt::AlignVCenter);
    row->addWidget(m_swap, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_quality, 0, Qt::AlignVCenter);
    row->addWidget(m_layout, 0, Qt::AlignVCenter);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(500);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placeBar(value.toDouble()); });
    connect(m_slide, &QVariantAnimation::finished, this, [this] { m_animating = false; });

    // The checked state follows the component, not the click.
    reportClicks(m_detach, &VQX3VideoComponentDelegate::detachButtonClicked,
                 [this] { m_detach->setChecked(!m_detach->isChecked()); });
    reportClicks(m_swap, &VQX3VideoComponentDelegate::swapButtonClicked);
    reportClicks(m_layout, &VQX3VideoComponentDelegate::layoutButtonClicked);
    placeBar(m_offset);
}

VQX3VideoComponentRosterOverlayView::~VQX3VideoComponentRosterOverlayView() {
    if (m_hideTimer) {
        m_hideTimer->stopTimer();
    }
}

void VQX3VideoComponentRosterOverlayView::setLayoutButtonEnabled(bool enabled) { m_layout->setEnabled(enabled); }

void VQX3VideoComponentRosterOverlayView::setSwapButtonEnabled(bool enabled) {
    m_swap->setEnabled(enabled);
    m_swap->setVisible(enabled);
}

void VQX3VideoComponentRosterOverlayView::setDetachButtonEnabled(bool enabled) { m_detach->setEnabled(enabled); }

void VQX3VideoComponentRosterOverlayView::setDetachButtonState(bool detached) { m_detach->setChecked(detached); }

void VQX3VideoComponentRosterOverlayView::showButtons() {
    if (m_animating) {
        return;
    }
    m_animating = true;
    slideTo(0);
}

void VQX3VideoComponentRosterOverlayView::hideButtons() { slideTo(BarHeight); }

void VQX3VideoComponentRosterOverlayView::pointerMoved() {
    showButtons();
    if (m_hideTimer) {
        m_hideTimer->stopTimer();
    }
    QPointer<VQX3VideoComponentRosterOverlayView> guard(this);
    m_hideTimer = VQX3Timer::scheduledTimerWithTimeInterval(HideAfterSeconds, false, [guard] {
        if (guard) {
            guard->hideButtons();
        }
    });
}

void VQX3VideoComponentRosterOverlayView::slideTo(int offset) {
    m_targetOffset = offset;
    m_slide->stop();
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(double(offset));
    m_slide->start();
}

void VQX3VideoComponentRosterOverlayView::placeBar(double offset) {
    m_offset = offset;
    m_bar->setGeometry(0, -int(offset), width(), BarHeight);
    updateMask();
}

void VQX3VideoComponentRosterOverlayView::resizeEvent(QResizeEvent* event) {
    VQX3VideoComponentOverlayView::resizeEvent(event);
    placeBar(m_offset);
}
