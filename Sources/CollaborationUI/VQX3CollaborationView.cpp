#include "VQX3CollaborationView.h"

#include "VQX3InitialCollaborationView.h"
#include "VQX3RemoteControlBarView.h"
#include "VQX3ScreenSharingDocumentView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QLabel>
#include <QVariantAnimation>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
// The dark cover over the content while the presenter pauses.
class PauseOverlay : public QWidget {
public:
    explicit PauseOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(VQX3AutomationCollaborationViewPauseOverlayViewIdentifier);
        auto* column = new QVBoxLayout(this);
        column->addStretch(1);
        auto* label = new QLabel(
            VQX3LocalizedString("VQX3ContentSharing.pauseOverlay.label", "DESKTOP SHARING WAS PAUSED BY THE PRESENTER"),
            this);
        label->setObjectName(VQX3AutomationCollaborationViewPauseLabelIdentifier);
        label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                      QStringLiteral("VQX3DefaultButtonFontSize")));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        label->setPalette(palette);
        label->setAlignment(Qt::AlignCenter);
        auto* icon = new QLabel(this);
        icon->setObjectName(VQX3AutomationCollaborationViewHoldIconIdentifier);
        icon->setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("Hold_white_icon"))));
        column->addWidget(label, 0, Qt::AlignHCenter);
        column->addSpacing(25);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addStretch(1);
        setAccessibleName(label->text());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor cover = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
        cover.setAlphaF(0.85);
        painter.fillRect(rect(), cover);
    }
};
} // namespace

VQX3CollaborationView::VQX3CollaborationView(QWidget* toolbarView, VQX3ScreenSharingDocumentView* sharingView,
                                             VQX3SharingViewDelegate* delegate, QWidget* parent)
    : VQX3SharingView(delegate, toolbarView, parent), m_sharingView(sharingView) {
    setObjectName(VQX3AutomationCollaborationViewIdentifier);
    m_sharingView->setParent(this);
    auto* scroll = contentScrollView();
    QPalette palette = scroll->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    scroll->setPalette(palette);
    scroll->viewport()->setPalette(palette);
    scroll->viewport()->setAutoFillBackground(true);
    m_remoteControlBar = new VQX3RemoteControlBarView(this);
    m_remoteControlBar->hide();
    m_initialView = new VQX3InitialCollaborationView(this);
    setupSubviews();
    setupConstraints();
    // The toolbar lies above the bar; the cover above everything.
    if (toolbarView) {
        toolbarView->raise();
    }
    m_initialView->raise();
    placeOverlays();
}

VQX3MagnifiedDocumentView* VQX3CollaborationView::sharingModeContentSubview() const { return m_sharingView; }

void VQX3CollaborationView::removeInitializationCollaborationView() {
    if (m_initialView) {
        m_initialView->hide();
        m_initialView->deleteLater();
        m_initialView = nullptr;
    }
}

QRect VQX3CollaborationView::remoteControlBarFrame(const QRect& toolbar, const QSize& bar, int offset) {
    const int x = toolbar.x() + (toolbar.width() - bar.width()) / 2;
    return QRect(QPoint(x, toolbar.y() + toolbar.height() + offset), bar);
}

QRect VQX3CollaborationView::pauseOverlayFrame(const QRect& view, int sliderRowBottom) {
    return QRect(QPoint(view.left(), sliderRowBottom), QPoint(view.right(), view.bottom()));
}

void VQX3CollaborationView::showRemoteControlBarView() {
    m_remoteControlBarShown = true;
    m_remoteControlBar->show();
    // It slides out from behind the toolbar.
    slideRemoteControlBarTo(0);
}

void VQX3CollaborationView::hideRemoteControlBarView() {
    m_remoteControlBarShown = false;
    slideRemoteControlBarTo(RemoteControlHiddenOffset);
}

void VQX3CollaborationView::slideRemoteControlBarTo(int offset) {
    if (m_remoteControlSlide) {
        m_remoteControlSlide->stop();
        m_remoteControlSlide->deleteLater();
    }
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(RemoteControlSlideMs);
    slide->setStartValue(m_remoteControlTopOffset);
    slide->setEndValue(offset);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_remoteControlTopOffset = value.toInt();
        placeOverlays();
    });
    connect(slide, &QVariantAnimation::finished, this, [this, slide] {
        // Once back behind the toolbar it goes.
        if (!m_remoteControlBarShown) {
            m_remoteControlBar->hide();
        }
        slide->deleteLater();
    });
    m_remoteControlSlide = slide;
    slide->start();
}

void VQX3CollaborationView::setPauseOverlayViewHidden(bool hidden) {
    if (hidden == m_pauseOverlayHidden) {
        return;
    }
    m_pauseOverlayHidden = hidden;
    if (hidden) {
        if (m_pauseOverlay) {
            m_pauseOverlay->hide();
            m_pauseOverlay->deleteLater();
            m_pauseOverlay = nullptr;
        }
        return;
    }
    // Rebuilt each time it is shown.
    m_pauseOverlay = new PauseOverlay(this);
    m_pauseOverlay->show();
    m_pauseOverlay->raise();
    if (m_initialView) {
        m_initialView->raise();
    }
    placeOverlays();
}

void VQX3CollaborationView::resizeEvent(QResizeEvent* event) {
    VQX3SharingView::resizeEvent(event);
    placeOverlays();
}

void VQX3CollaborationView::sliderRowDidChange() { placeOverlays(); }

void VQX3CollaborationView::placeOverlays() {
    if (layout()) {
        layout()->activate();
    }
    if (m_initialView) {
        m_initialView->setGeometry(rect());
    }
    if (m_pauseOverlay) {
        m_pauseOverlay->setGeometry(
            pauseOverlayFrame(rect(), sliderToolbarContainerView()->y() + sliderToolbarContainerView()->height()));
    }
    if (QWidget* toolbar = toolbarView()) {
        m_remoteControlBar->adjustSize();
        m_remoteControlBar->setGeometry(remoteControlBarFrame(
            toolbar->geometry(), m_remoteControlBar->sizeHint().expandedTo({120, VQX3RemoteControlBarView::BarHeight}),
            m_remoteControlTopOffset));
    }
}
