#include "VQX3ContentSharingWindowController.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindow.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace Geometry = VQX3SharingGeometry;

// --- Canvas -----------------------------------------------------------------------------------

VQX3ScreenSharingDrawingCanvasView::VQX3ScreenSharingDrawingCanvasView(const QColor& colour, QWidget* parent)
    : QWidget(parent), m_pathColor(colour) {
    setObjectName(VQX3AutomationContentSharingCanvasIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.canvas", "Drawing"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void VQX3ScreenSharingDrawingCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Nearly clear, so that the window takes the pen's presses.
    painter.fillRect(rect(), QColor(0, 0, 0, 3));
    for (int i = 0; i < m_paths.size(); ++i) {
        painter.setPen(QPen(m_colors.at(i), 2));
        painter.drawPath(m_paths.at(i));
    }
}

void VQX3ScreenSharingDrawingCanvasView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (!rect().contains(p.toPoint())) {
        return;
    }
    QPainterPath path;
    path.moveTo(p);
    m_paths.append(path);
    m_colors.append(m_pathColor);
    update();
    emit drawingDidStart();
}

void VQX3ScreenSharingDrawingCanvasView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (m_paths.isEmpty() || !rect().contains(p.toPoint())) {
        return;
    }
    m_paths.last().lineTo(p);
    update();
}

// --- Frame window -----------------------------------------------------------------------------

VQX3ContentSharingWindow::VQX3ContentSharingWindow() {
    setObjectName(VQX3AutomationContentSharingWindowIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.window", "Shared area"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setBorderColorKey(QStringLiteral("VQX3MidOrange"));
}

void VQX3ContentSharingWindow::setBorderColorKey(const QString& key) {
    m_borderKey = key;
    m_border = VQX3ColorExtension::colorForKeyPath(key);
    update();
}

void VQX3ContentSharingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = m_region ? QRectF(rect()).adjusted(5, 5, -5, -5) : QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(m_border, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    if (m_region) {
        // The corner markers of a region.
        for (const QPointF corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_border);
            painter.drawEllipse(corner, 6, 6);
            painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
            painter.drawEllipse(corner, 3, 3);
        }
    }
    if (!m_indicatorHidden && !m_labelSlidOut && !m_state.isEmpty()) {
        const int width = painter.fontMetrics().horizontalAdvance(m_state) + 28;
        const QRect label(rect().center().x() - width / 2, 4, width, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_border);
        painter.drawRoundedRect(label, 10, 10);
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        painter.drawText(label, Qt::AlignCenter, m_state);
    }
}

// --- Controller ---------------------------------------------------------------------------------

VQX3ContentSharingWindowController::VQX3ContentSharingWindowController(std::shared_ptr<VQX3Collaboration> collaboration)
    : m_collaboration(std::move(collaboration)) {}

std::shared_ptr<VQX3ContentSharingWindowController>
VQX3ContentSharingWindowController::initWithCollaboration(std::shared_ptr<VQX3Collaboration> collaboration) {
    std::shared_ptr<VQX3ContentSharingWindowController> controller(
        new VQX3ContentSharingWindowController(std::move(collaboration)));
    controller->setUp();
    return controller;
}

std::shared_ptr<VQX3ContentSharing> VQX3ContentSharingWindowController::contentSharing() const {
    return m_collaboration->contentSharing();
}

void VQX3ContentSharingWindowController::setUp() {
    auto sharing = contentSharing();
    sharing->setContentSharingWindowDelegate(std::weak_ptr<VQX3ContentSharingWindowDelegate>(shared_from_this()));
    m_sharingWindow = new VQX3ContentSharingWindow;
    m_sharingWindow->setPortionOfScreenActive(sharing->isSharingPortionOfScreen());
    m_toolbar = new VQX3ContentSharingSendingToolbarWindow(m_collaboration);
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::penToggled, this,
            &VQX3ContentSharingWindowController::selectDrawingTool);
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::pointerToggled, this,
            &VQX3ContentSharingWindowController::selectMarkerTool);
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::colorChosen, this, [this](const QColor& colour) {
        m_drawingColor = colour;
        if (m_canvas) {
            m_canvas->setPathColor(colour);
        }
    });
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::pauseRequested, this, [this] {
        contentSharing()->pauseSharing();
        m_sharingPaused = true;
    });
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::resumeRequested, this, [this] {
        contentSharing()->resumeSharing();
        if (contentSharing()->isSharingPortionOfScreen()) {
            refreshSharingFrame();
        }
        m_sharingPaused = false;
    });
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::stopRequested, this,
            [this] { contentSharing()->endSharingWithCompletionHandler(); });
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::endRemoteControlRequested, this,
            [this] { contentSharing()->endRemoteControl(); });
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::dragged, this,
            &VQX3ContentSharingWindowController::moveRegionBy);
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::dragFinished, this,
            &VQX3ContentSharingWindowController::updateWindowLocation);
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::pointerEntered, this, [this] {
        if (m_sharingToolbarHidden) {
            showSharingToolbarAndHideSharingIndicator();
        }
        setupSharingToolbarTimer();
    });
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::pointerExited, this,
            &VQX3ContentSharingWindowController::setupSharingToolbarTimer);
    std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
    auto refresh = guardedObserver(weak, &VQX3ContentSharingWindowController::updateSharingState);
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name :
         {VQX3RemoteControlDidStartNotification, VQX3RemoteControlDidEndNotification,
          VQX3ContentSharingDidChangeCapabilitiesNotification, VQX3CollaborationServiceDidBecomeAvailableNotification,
          VQX3CollaborationServiceDidBecomeUnavailableNotification}) {
        m_observers.push_back(center.addObserver(name, refresh));
    }
    // Escape ends a remote participant's control at once.
    qApp->installEventFilter(this);
    updateSharingState();
    setWindowFrame(sharing->sharingFrame());
}

VQX3ContentSharingWindowController::~VQX3ContentSharingWindowController() {
    if (qApp) {
        qApp->removeEventFilter(this);
    }
    if (auto sharing = m_collaboration->contentSharing()) {
        sharing->stopScrapingAllWindows();
    }
    close();
}

void VQX3ContentSharingWindowController::showWindow() {
    auto sharing = contentSharing();
    m_sharingWindow->show();
    m_toolbar->show();
    // The application's own windows are never offered for sharing.
    sharing->unshareableWindowsIDs().insert(quint32(m_sharingWindow->winId()));
    sharing->unshareableWindowsIDs().insert(quint32(m_toolbar->winId()));
    sharing->startScrapingWindow(quint32(m_sharingWindow->winId()), 1);
    m_toolbar->setMovable(sharing->isSharingPortionOfScreen() && !m_canvas);
    updateToolbarFrame();
}

void VQX3ContentSharingWindowController::close() {
    if (m_pointerWindow) {
        m_pointerWindow->deleteLater();
    }
    if (m_toolbar) {
        m_toolbar->deleteLater();
    }
    if (m_sharingWindow) {
        m_sharingWindow->deleteLater();
    }
}

QList<QRect> VQX3ContentSharingWindowController::screens() const {
    if (m_screens) {
        return m_screens();
    }
    QList<QRect> frames;
    for (const auto& display : contentSharing()->sortedAvailableDisplays()) {
        frames << display->frame();
    }
    if (frames.isEmpty()) {
        for (QScreen* screen : QGuiApplication::screens()) {
            frames << screen->geometry();
        }
    }
    return frames;
}

QRect VQX3ContentSharingWindowController::screenFor(const QRect& frame) const {
    const auto all = screens();
    const int index = Geometry::displayIndexForFrame(frame, all);
    return index >= 0 ? all.at(index) : QRect();
}

void VQX3ContentSharingWindowController::setWindowFrame(const QRect& frame) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("setWindowFrame:"),
                   ClassName);
    if (!m_sharingWindow) {
        VQX3Log::error("[%@] There is no sharing window - frame cannot be update. { Called from: %@ }", ClassName,
                       ClassName);
        return;
    }
    auto sharing = contentSharing();
    const bool region = sharing->isSharingPortionOfScreen();
    if (!region || sharing->portionSharingStartedFromMenuNode()) {
        if (!sharing->isSharingApplicationWindow() && m_canvas) {
            m_toolbar->penButton()->setChecked(false);
        }
        // The frame lies around the shared area; a region's frame keeps 10 around it.
        m_sharingWindow->setGeometry(region ? frame.adjusted(-Geometry::RegionInset, -Geometry::RegionInset,
                                                             Geometry::RegionInset, Geometry::RegionInset)
                                            : frame);
        sharing->setPortionSharingStartedFromMenuNode(false);
    }
    m_sharingWindow->setMinimumSize(region ? Geometry::MinimumRegion : QSize(0, 0));
    m_sharingWindow->setPortionOfScreenActive(region);
    if (m_canvas) {
        m_canvas->setGeometry(m_sharingWindow->rect().adjusted(4, 4, -6, -6));
    }
    updateToolbarFrame();
}

void VQX3ContentSharingWindowController::updateToolbarFrame() {
    if (!m_sharingWindow || !m_toolbar) {
        return;
    }
    const QRect frame = m_sharingWindow->geometry();
    const auto placement =
        Geometry::toolbarPlacement(frame, screenFor(frame), contentSharing()->isSharingPortionOfScreen());
    m_upToolbarPosition = placement.up;
    if (m_upToolbarPosition) {
        showSharingToolbarAndHideSharingIndicator();
    }
    m_toolbar->setGeometry(placement.window);
    m_toolbar->raise();
    // The label shows beside a toolbar above the frame, and only once a toolbar inside
    // it has slid away.
    m_sharingWindow->setStateLabelSlidOut(!m_upToolbarPosition && !m_sharingToolbarHidden);
    m_sharingWindow->setSharingIndicatorHidden((contentSharing()->isSharingFullScreen() && m_upToolbarPosition) ||
                                               contentSharing()->isRemoteControlActive());
    setupSharingToolbarTimer();
}

void VQX3ContentSharingWindowController::setupSharingToolbarTimer() {
    if (m_hideBottomBarTimer) {
        m_hideBottomBarTimer->stopTimer();
        m_hideBottomBarTimer.reset();
    }
    if (m_upToolbarPosition) {
        return;
    }
    std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
    m_hideBottomBarTimer = VQX3Timer::scheduledTimerWithTimeInterval(ToolbarHideDelay, false, [weak] {
        if (auto self = weak.lock()) {
            self->hideSharingToolbar();
        }
    });
}

void VQX3ContentSharingWindowController::hideSharingToolbar() {
    // Armed again when the pointer leaves it.
    if (!m_toolbar || m_toolbar->isPointerInside()) {
        return;
    }
    m_sharingToolbarHidden = true;
    std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
    const int out =
        m_upToolbarPosition ? VQX3SharingGeometry::ToolbarStripHeight : -VQX3SharingGeometry::ToolbarStripHeight;
    m_toolbar->slideStripTo(out, SlideDurationMs, [weak] {
        if (auto self = weak.lock(); self && !self->m_upToolbarPosition) {
            self->showSharingActiveIndicator();
        }
    });
}

void VQX3ContentSharingWindowController::showSharingActiveIndicator() {
    if (m_sharingWindow) {
        m_sharingWindow->setStateLabelSlidOut(false);
    }
}

void VQX3ContentSharingWindowController::showSharingToolbar() {
    m_sharingToolbarHidden = false;
    if (m_toolbar && m_toolbar->stripOffset() != 0) {
        m_toolbar->slideStripTo(0, SlideDurationMs);
    }
}

void VQX3ContentSharingWindowController::showSharingToolbarAndHideSharingIndicator() {
    if (!m_upToolbarPosition && m_sharingWindow) {
        m_sharingWindow->setStateLabelSlidOut(true);
    }
    showSharingToolbar();
}

void VQX3ContentSharingWindowController::updateSharingState() {
    if (!m_sharingWindow || !m_toolbar) {
        return;
    }
    auto sharing = contentSharing();
    m_sharingActive = sharing->isContentSharingActive();
    const bool region = sharing->isSharingPortionOfScreen();
    const bool labelHidden = !region && m_upToolbarPosition;
    bool barShown = false;
    if (!m_collaboration->isServiceAvailable()) {
        m_sharingWindow->setBorderColorKey(QStringLiteral("VQX3MidBlue"));
        m_sharingWindow->setStateText(
            VQX3LocalizedString("VQX3CollaborationUnavailableError.MessageShort", "Reconnecting…"));
        m_sharingWindow->setSharingIndicatorHidden(false);
    } else if (sharing->isRemoteControlActive()) {
        m_sharingWindow->setBorderColorKey(QStringLiteral("VQX3PresenceRed"));
        m_sharingWindow->setSharingIndicatorHidden(true);
        barShown = true;
    } else if (sharing->isContentSharingActive()) {
        m_sharingWindow->setBorderColorKey(QStringLiteral("VQX3MidOrange"));
        m_sharingWindow->setStateText(VQX3LocalizedString("VQX3ContentSharing.state.active", "ACTIVE SHARING"));
        m_sharingWindow->setSharingIndicatorHidden(labelHidden);
        if (m_sharingPaused) {
            m_toolbar->updatePauseButtonsForPausedSharing(false);
            m_sharingPaused = false;
        }
    } else {
        m_sharingWindow->setBorderColorKey(QStringLiteral("VQX3MidBlue"));
        m_sharingWindow->setStateText(VQX3LocalizedString("VQX3ContentSharing.state.paused", "SHARING IS PAUSED"));
        m_sharingWindow->setSharingIndicatorHidden(labelHidden);
    }
    m_toolbar->setRemoteControlBar(barShown, sharing->remoteControllerDisplayName());
    const bool allowed = KXCapability::isAllowed(m_collaboration->contentSharingCapability());
    m_toolbar->changeScreenButton()->setEnabled(allowed);
    m_toolbar->pauseButton()->setEnabled(allowed);
    m_toolbar->remoteControlButton()->setEnabled(allowed && sharing->isOfferRemoteControlAllowed());
    // The pause button follows what the sharing is, not what was clicked.
    m_toolbar->updatePauseButtonsForPausedSharing(!sharing->isContentSharingActive() && sharing->isPresenting());
}

void VQX3ContentSharingWindowController::contentSharingDidPause(bool paused) {
    VQX3Log::debug("[%@] Content Sharing Did Pause: %hhd. { Called from: %@ }", ClassName, paused, ClassName);
    m_sharingPaused = paused;
    if (m_toolbar) {
        m_toolbar->updatePauseButtonsForPausedSharing(paused);
    }
    updateSharingState();
}

void VQX3ContentSharingWindowController::didHideWindow() {
    m_sharingActive = false;
    if (m_toolbar) {
        m_toolbar->hide();
    }
    if (m_sharingWindow) {
        m_sharingWindow->hide();
    }
}

void VQX3ContentSharingWindowController::didShowWindow() {
    m_sharingActive = true;
    if (m_toolbar) {
        m_toolbar->show();
    }
    if (m_sharingWindow) {
        m_sharingWindow->show();
    }
}

void VQX3ContentSharingWindowController::willStartSharingAppWindow() {
    if (m_canvas && m_toolbar) {
        m_toolbar->penButton()->setChecked(false);
    }
}

void VQX3ContentSharingWindowController::moveRegionBy(const QPoint& delta) {
    if (!m_sharingWindow || !contentSharing()->isSharingPortionOfScreen()) {
        return;
    }
    m_sharingWindow->move(m_sharingWindow->pos() + delta);
    updateToolbarFrame();
    refreshSharingFrame();
}

void VQX3ContentSharingWindowController::updateWindowLocation() {
    if (!m_sharingWindow || !contentSharing()->isSharingPortionOfScreen()) {
        return;
    }
    const QRect frame = m_sharingWindow->geometry();
    const QRect screen = screenFor(frame);
    if (!screen.isEmpty()) {
        const QRect clamped = Geometry::clampRegion(frame, screen);
        if (clamped != frame) {
            m_sharingWindow->setGeometry(clamped);
        }
    }
    refreshSharingFrame();
}

void VQX3ContentSharingWindowController::refreshSharingFrame() {
    if (!m_sharingWindow) {
        return;
    }
    const QRect frame = m_sharingWindow->geometry();
    auto sharing = contentSharing();
    // The display the frame lies on, with the region relative to it.
    const auto displays = sharing->sortedAvailableDisplays();
    QList<QRect> frames;
    for (const auto& display : displays) {
        frames << display->frame();
    }
    const int index = Geometry::displayIndexForFrame(frame, frames);
    if (index < 0) {
        VQX3Log::warn("[%@] Sharing frame cannot be update because it's outside the screen. { Called from: %@ }",
                      ClassName, ClassName);
        return;
    }
    if (!m_sharingPaused) {
        sharing->startSharingRegionWithDisplayId(displays.at(index)->displayId(),
                                                 QRectF(Geometry::regionToSend(frame, frames.at(index))));
    }
    updateToolbarFrame();
}

void VQX3ContentSharingWindowController::selectDrawingTool(bool on) {
    auto sharing = contentSharing();
    if (!on) {
        if (m_canvas) {
            m_canvas->deleteLater();
            m_canvas = nullptr;
        }
        // The frame lets the pointer through again.
        m_sharingWindow->setWindowFlag(Qt::WindowTransparentForInput, true);
        m_sharingWindow->show();
        sharing->startScrapingWindow(quint32(m_sharingWindow->winId()), 1);
    } else {
        if (!m_drawingColor.isValid()) {
            m_drawingColor = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ColorPickerColor9"));
            m_toolbar->setColor(m_drawingColor);
        }
        m_sharingWindow->setWindowFlag(Qt::WindowTransparentForInput, false);
        m_sharingWindow->show();
        m_canvas = new VQX3ScreenSharingDrawingCanvasView(m_drawingColor, m_sharingWindow);
        const QRect content = m_sharingWindow->rect();
        m_canvas->setGeometry(sharing->isSharingPortionOfScreen() ? content.adjusted(4, 4, -6, -6) : content);
        m_canvas->show();
        sharing->startScrapingWindow(quint32(m_sharingWindow->winId()), 2);
    }
    m_toolbar->setMovable(sharing->isSharingPortionOfScreen() && !m_canvas);
    updateToolbarFrame();
}

void VQX3ContentSharingWindowController::selectMarkerTool(bool on) {
    auto sharing = contentSharing();
    if (!on) {
        if (m_pointerWindow) {
            sharing->stopScrapingWindow(quint32(m_pointerWindow->winId()));
            m_pointerWindow->deleteLater();
            m_pointerWindow = nullptr;
        }
        return;
    }
    auto* pointer = new QLabel;
    pointer->setObjectName(VQX3AutomationContentSharingPointerIdentifier);
    pointer->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.pointer", "Pointer"));
    pointer->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    pointer->setAttribute(Qt::WA_TranslucentBackground);
    pointer->setText(QStringLiteral("➤"));
    pointer->setStyleSheet(QStringLiteral("color: %1; font-size: 28px;")
                               .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")).name()));
    pointer->setGeometry(Geometry::pointerWindowFrame(m_sharingWindow->geometry()));
    pointer->show();
    m_pointerWindow = pointer;
    sharing->unshareableWindowsIDs().insert(quint32(pointer->winId()));
    sharing->startScrapingWindow(quint32(pointer->winId()), 2);
}

bool VQX3ContentSharingWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto sharing = m_collaboration->contentSharing();
        if (sharing && sharing->isRemoteControlActive() &&
            sharing->remoteControlState() == VQX3ContentSharing::RemoteControlState::Established) {
            sharing->endRemoteControl();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
