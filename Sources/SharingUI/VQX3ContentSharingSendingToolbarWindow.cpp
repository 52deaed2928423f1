#include "VQX3ContentSharingSendingToolbarWindow.h"

#include "Sources/CollaborationUI/VQX3RemoteControlBarView.h"
#include "Sources/SharingUI/VQX3RemoteControlPresenterView.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegion>

#include <algorithm>

namespace {
QString toolbarColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(QColor::HexArgb); }
} // namespace

VQX3ContentSharingSendingToolbarWindow::VQX3ContentSharingSendingToolbarWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationContentSharingToolbarIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.title", "Sharing toolbar"));
    // Borderless, clear, without a shadow.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Shown in front without taking the keyboard; when it does take it, the window
    // itself holds the focus until Tab moves it onto a button.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(VQX3SharingGeometry::ToolbarWidth,
                 VQX3SharingGeometry::ToolbarStripHeight + VQX3SharingGeometry::RemoteControlBarHeight);
    // The strip and the bar under it are placed by hand (layoutStrip), so that they can
    // slide out of the window.
    m_mainView = new VQX3RoundCornersView(this);
    m_mainView->setFixedHeight(VQX3SharingGeometry::ToolbarStripHeight);
    // The swatch of the pen's colour, added before any button so that it lies under
    // the colour button.
    m_colorPalletBackgroundView = new QWidget(m_mainView);
    m_colorPalletBackgroundView->setAttribute(Qt::WA_StyledBackground);
    m_colorPalletBackgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_colorPalletBackgroundView->setFixedSize(18, 18);
    m_drawingButton = setupToolbarButtonWithNormalImage(
        VQX3AutomationContentSharingDrawingButtonIdentifier, QStringLiteral("collaboration-dsktpShr-pencil"),
        VQX3LocalizedString("VQX3ContentSharing.showDrawingButton.tooltip", "Pen tool for making notes and drawings"));
    m_markerButton = setupToolbarButtonWithNormalImage(
        VQX3AutomationContentSharingMarkerButtonIdentifier, QStringLiteral("collaboration-dsktpShr-stamp"),
        VQX3LocalizedString("VQX3ContentSharing.showPointerButton.tooltip", "Show pointer tool"));
    m_colorPalletteButton = setupToolbarButtonWithNormalImage(
        VQX3AutomationContentSharingColorPaletteButtonIdentifier, QStringLiteral("collaboration-dsktpShr-colorPicker"),
        VQX3LocalizedString("VQX3ContentSharing.changeColorButton.tooltip", "Choose pen tool color"));
    m_separatorView1 = setupSeparatorView();
    m_changeScreenButton = setupToolbarButtonWithNormalImage(
        VQX3AutomationContentSharingChangeScreenButtonIdentifier, QStringLiteral("collaboration-dsktpShr-screenNumber"),
        VQX3LocalizedString("VQX3ContentSharing.sharingControlButton.tooltip", "Sharing control"));
    m_remoteControlButton = setupToolbarButtonWithNormalImage(
        VQX3AutomationContentSharingPointerButtonIdentifier, QStringLiteral("collaboration-dsktpShr-grantCtrl"),
        VQX3LocalizedString("VQX3ContentSharing.grantControlButton.tooltip",
                            "Grant control of my desktop inside the shared region"));
    m_separatorView2 = setupSeparatorView();
    m_pauseButton = setupToolbarButtonWithNormalImage(
        VQX3AutomationContentSharingPauseButtonIdentifier, QStringLiteral("collaboration-dsktpShr-pause"),
        VQX3LocalizedString("VQX3ContentSharing.pauseButton.tooltip", "Pause screen sharing"));
    m_stopSharingButton = setupToolbarButtonWithNormalImage(
        VQX3AutomationContentSharingStopSharingButtonIdentifier, QStringLiteral("collaboration-appShr-NEWstop"),
        VQX3LocalizedString("VQX3ContentSharing.stopButton.tooltip", "Stop sharing"));
    m_stopSharingButton->setFixedSize(45, 30);
    m_colorPalletteButton->installEventFilter(this);
    setupRemoteControlPresenterView();
    setupConstraints();
    disableUnusedButtons();
    installEventFilter(this);
    setFocus();
}

VQX3HoverButton* VQX3ContentSharingSendingToolbarWindow::setupToolbarButtonWithNormalImage(const QString& identifier,
                                                                                           const QString& pictures,
                                                                                           const QString& tooltip) {
    // A borderless toggle on a clear ground: each click flips it, and it shows its "-a"
    // picture while on.
    auto* button = new VQX3HoverButton(m_mainView);
    button->setObjectName(identifier);
    button->setButtonType(VQX3HoverButton::Toggle);
    button->setCheckable(true);
    // A screen reader's press or toggle clicks the button, as the pointer does: the
    // on/off ones (pause, stop, the popovers' buttons) act on their click.
    button->setProperty("vqx3PressedAsClicked", true);
    button->setNormalBackgroundColor(Qt::transparent);
    button->setHoverBackgroundColor(Qt::transparent);
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
    button->setFixedSize(30, 30);
    setPictures(button, pictures);
    setToggleTooltip(button, tooltip);
    return button;
}

QWidget* VQX3ContentSharingSendingToolbarWindow::setupSeparatorView() {
    auto* line = new QWidget(m_mainView);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedSize(1, 25);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(toolbarColour(QStringLiteral("VQX3DarkGray"))));
    return line;
}

// The bar under the strip that shows who controls the shared desktop.
void VQX3ContentSharingSendingToolbarWindow::setupRemoteControlPresenterView() {
    m_remoteControlBarView = new VQX3RemoteControlBarView(this);
    m_remoteControlPresenterView = new VQX3RemoteControlPresenterView(m_remoteControlBarView);
    m_remoteControlBarView->setContentView(m_remoteControlPresenterView);
    m_remoteControlLabel = m_remoteControlPresenterView->labelTextField();
    m_endRemoteControl = m_remoteControlPresenterView->closeButton();
    m_remoteControlBarView->setVisible(false);
    connect(m_endRemoteControl, &QPushButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindow::endRemoteControlRequested);
}

void VQX3ContentSharingSendingToolbarWindow::setupConstraints() {
    // From the left: 10, pen, pointer, colour, separator, change of screen, grant
    // control, separator, pause, stop, 10, with 6 between neighbours; every item centred
    // on the strip's height.
    auto* row = new QHBoxLayout(m_mainView);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addWidget(m_drawingButton);
    row->addWidget(m_markerButton);
    row->addWidget(m_colorPalletteButton);
    row->addWidget(m_separatorView1);
    row->addWidget(m_changeScreenButton);
    row->addWidget(m_remoteControlButton);
    row->addWidget(m_separatorView2);
    row->addWidget(m_pauseButton);
    // Stop sits 2 above the strip's middle: the top of a 34-high holder centred on it.
    auto* stopHolder = new QWidget(m_mainView);
    stopHolder->setFixedSize(m_stopSharingButton->width(), m_stopSharingButton->height() + 4);
    m_stopSharingButton->setParent(stopHolder);
    m_stopSharingButton->move(0, 0);
    row->addWidget(stopHolder);
    // The bar hangs under the strip, centred on it.
    layoutStrip();
}

void VQX3ContentSharingSendingToolbarWindow::disableUnusedButtons() { m_remoteControlButton->setEnabled(true); }

void VQX3ContentSharingSendingToolbarWindow::setPictures(VQX3HoverButton* button, const QString& stem) {
    // Normal "-n", under the pointer "-h", on "-a": the program's own pictures.
    const auto picture = [&stem](const char* state) {
        return VQX3ToolkitImages::imageNamed(stem + QLatin1String(state));
    };
    button->setNormalImage(picture("-n"));
    button->setHoverImage(picture("-h"));
    button->setAlternateImage(picture("-a"));
    button->updateTitleAndImage();
    button->setProperty("pictures", stem);
}

void VQX3ContentSharingSendingToolbarWindow::setToggleTooltip(VQX3HoverButton* button, const QString& tooltip) {
    button->setCustomToolTip(tooltip);
}

void VQX3ContentSharingSendingToolbarWindow::updatePauseButtonsForPausedSharing(bool paused) {
    m_pauseButton->setChecked(paused);
    setToggleTooltip(m_pauseButton,
                     paused ? VQX3LocalizedString("VQX3ContentSharing.resumeButton.tooltip", "Resume screen sharing")
                            : VQX3LocalizedString("VQX3ContentSharing.pauseButton.tooltip", "Pause screen sharing"));
}

void VQX3ContentSharingSendingToolbarWindow::setRemoteControlBar(bool shown, const QString& controllerName) {
    if (shown) {
        m_remoteControlPresenterView->setParticipantName(controllerName);
    }
    m_remoteControlBarView->setVisible(shown);
    layoutStrip();
    m_endRemoteControl->setEnabled(shown);
}

void VQX3ContentSharingSendingToolbarWindow::setColor(const QColor& colour) {
    m_pickedColor = colour;
    m_colorPalletBackgroundView->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
}

void VQX3ContentSharingSendingToolbarWindow::mousePressEvent(QMouseEvent* event) {
    if (m_movable && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = event->globalPosition().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        const QPoint now = event->globalPosition().toPoint();
        emit dragged(now - m_dragStart);
        m_dragStart = now;
    }
    QWidget::mouseMoveEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging) {
        m_dragging = false;
        emit dragFinished();
    }
    QWidget::mouseReleaseEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::layoutStrip() {
    m_mainView->setGeometry(0, m_stripOffset, width(), VQX3SharingGeometry::ToolbarStripHeight);
    // The bar as wide as what it holds, centred under the strip.
    const int barWidth = std::min(m_remoteControlBarView->sizeHint().width(), width());
    m_remoteControlBarView->setGeometry((width() - barWidth) / 2,
                                        m_stripOffset + VQX3SharingGeometry::ToolbarStripHeight, barWidth,
                                        VQX3SharingGeometry::RemoteControlBarHeight);
    placeColorSwatch();
    updateShape();
}

void VQX3ContentSharingSendingToolbarWindow::placeColorSwatch() {
    // 18 x 18, centred on the colour button, 2 above its middle.
    if (m_colorPalletteButton && m_colorPalletBackgroundView) {
        m_colorPalletBackgroundView->move(m_colorPalletteButton->geometry().center() - QPoint(9, 9 + 2));
    }
}

bool VQX3ContentSharingSendingToolbarWindow::eventFilter(QObject* watched, QEvent* event) {
    // A button takes the keyboard's focus, and shows it, only when the Tab key moves it
    // there; otherwise (the window taking the keyboard) the window keeps it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        m_tabPressed = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }
    if (event->type() == QEvent::FocusIn && qobject_cast<VQX3HoverButton*>(watched) &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (!std::exchange(m_tabPressed, false)) {
            setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // The swatch follows the colour button wherever the strip's layout puts it.
    if (watched == m_colorPalletteButton && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeColorSwatch();
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3ContentSharingSendingToolbarWindow::setToolbarInTopPosition(bool top) {
    m_mainView->setToolbarInTopPosition(top);
    updateShape();
}

void VQX3ContentSharingSendingToolbarWindow::setShaped(bool shaped) {
    m_shaped = shaped;
    updateShape();
}

void VQX3ContentSharingSendingToolbarWindow::updateShape() {
    if (!m_shaped) {
        clearMask();
        return;
    }
    // The rounded strip and, while shown, the bar under it; nothing of the window's
    // clear remainder, which a desktop without compositing would paint black.
    QPainterPath strip;
    strip.addRoundedRect(VQX3RoundCornersView::roundedRect(m_mainView->size(), m_mainView->toolbarInTopPosition())
                             .translated(m_mainView->pos()),
                         6, 6);
    QRegion shape(strip.toFillPolygon().toPolygon());
    shape &= m_mainView->geometry();
    if (m_remoteControlBarView->isVisibleTo(this)) {
        shape += m_remoteControlBarView->geometry();
    }
    shape &= rect();
    // An empty mask would mean no mask at all: keep one point of the strip's edge.
    setMask(shape.isEmpty() ? QRegion(width() / 2, 0, 1, 1) : shape);
}

void VQX3ContentSharingSendingToolbarWindow::setStripOffset(int offset) {
    m_stripOffset = offset;
    layoutStrip();
}

void VQX3ContentSharingSendingToolbarWindow::slideStripTo(int offset, int durationMs,
                                                          std::function<void()> completion) {
    if (m_slide) {
        m_slide->disconnect(this);
        m_slide->stop();
        m_slide->deleteLater();
    }
    auto* slide = new QPropertyAnimation(this, "stripOffset", this);
    slide->setDuration(durationMs);
    slide->setStartValue(m_stripOffset);
    slide->setEndValue(offset);
    connect(slide, &QPropertyAnimation::finished, this, [this, slide, completion = std::move(completion)] {
        slide->deleteLater();
        if (m_slide == slide) {
            m_slide = nullptr;
        }
        if (completion) {
            completion();
        }
    });
    m_slide = slide;
    slide->start();
}

void VQX3ContentSharingSendingToolbarWindow::enterEvent(QEnterEvent* event) {
    m_mouseEntered = true;
    QWidget::enterEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::leaveEvent(QEvent* event) {
    m_mouseEntered = false;
    if (auto delegate = m_toolbarWindowDelegate.lock()) {
        delegate->mouseExited();
    }
    QWidget::leaveEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStrip();
}
