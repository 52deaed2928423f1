#include "VQX3ContentSharingSendingToolbarWindow.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/CollaborationUI/VQX3RemoteControlBarView.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListMenuWindow.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListViewController.h"
#include "Sources/SharingUI/VQX3RemoteControlPresenterView.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Foundation/Localization.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QWindow>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString toolbarColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(QColor::HexArgb); }

} // namespace

VQX3ContentSharingSendingToolbarWindow::VQX3ContentSharingSendingToolbarWindow(
    std::shared_ptr<VQX3Collaboration> collaboration, QWidget* parent)
    : QWidget(parent), m_collaboration(std::move(collaboration)) {
    setObjectName(VQX3AutomationContentSharingToolbarIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.title", "Sharing toolbar"));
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
    m_strip = new VQX3RoundCornersView(this);
    m_strip->setFixedHeight(VQX3SharingGeometry::ToolbarStripHeight);
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(2);
    makeButtons();
    layOutStripButtons(row);
    createColorPickerPopover();
    makeRemoteControlBar();
    layoutStrip();
    connectButtons();
    setupNotifications();
    installEventFilter(this);
    setFocus();
}

VQX3ContentSharingSendingToolbarWindow::~VQX3ContentSharingSendingToolbarWindow() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("dealloc"));
    // The popovers are windows of their own.
    delete m_colorPickerPopover;
    delete m_collaborationMenuWindow;
    delete m_remoteControlMenuWindow;
}

void VQX3ContentSharingSendingToolbarWindow::makeButtons() {
    m_pen = addButton(
        VQX3AutomationContentSharingDrawingButtonIdentifier,
        VQX3LocalizedString("VQX3ContentSharing.showDrawingButton.tooltip", "Pen tool for making notes and drawings"),
        QStringLiteral("collaboration-dsktpShr-pencil"));
    m_pointer = addButton(VQX3AutomationContentSharingMarkerButtonIdentifier,
                          VQX3LocalizedString("VQX3ContentSharing.showPointerButton.tooltip", "Show pointer tool"),
                          QStringLiteral("collaboration-dsktpShr-stamp"));
    m_color = addButton(VQX3AutomationContentSharingColorPaletteButtonIdentifier,
                        VQX3LocalizedString("VQX3ContentSharing.changeColorButton.tooltip", "Choose pen tool color"),
                        QStringLiteral("collaboration-dsktpShr-colorPicker"));
    m_changeScreen =
        addButton(VQX3AutomationContentSharingChangeScreenButtonIdentifier,
                  VQX3LocalizedString("VQX3ContentSharing.sharingControlButton.tooltip", "Sharing control"),
                  QStringLiteral("collaboration-dsktpShr-screenNumber"));
    m_remoteControl = addButton(VQX3AutomationContentSharingPointerButtonIdentifier,
                                VQX3LocalizedString("VQX3ContentSharing.grantControlButton.tooltip",
                                                    "Grant control of my desktop inside the shared region"),
                                QStringLiteral("collaboration-dsktpShr-grantCtrl"));
    m_pause = addButton(VQX3AutomationContentSharingPauseButtonIdentifier,
                        VQX3LocalizedString("VQX3ContentSharing.pauseButton.tooltip", "Pause screen sharing"),
                        QStringLiteral("collaboration-dsktpShr-pause"));
    m_stop = addButton(VQX3AutomationContentSharingStopSharingButtonIdentifier,
                       VQX3LocalizedString("VQX3ContentSharing.stopButton.tooltip", "Stop sharing"),
                       QStringLiteral("collaboration-appShr-NEWstop"));
    m_pen->setCheckable(true);
    m_pointer->setCheckable(true);
    m_pause->setCheckable(true);
    // Colour, change of screen and grant control are on while their popover is open.
    for (VQX3HoverButton* button : {m_color, m_changeScreen, m_remoteControl}) {
        button->setCheckable(true);
    }
    m_stop->setFixedSize(45, 30);
    // Stop flips like the others; the toolbar goes when the end is reported.
    m_stop->setCheckable(true);
    // The swatch of the pen's colour lies under the colour button.
    m_colorPalletBackgroundView = new QWidget(m_strip);
    m_colorPalletBackgroundView->setAttribute(Qt::WA_StyledBackground);
    m_colorPalletBackgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_colorPalletBackgroundView->setFixedSize(18, 18);
    m_colorPalletBackgroundView->lower();
    m_color->installEventFilter(this);
}

void VQX3ContentSharingSendingToolbarWindow::layOutStripButtons(QHBoxLayout* row) {
    const auto separator = [this] {
        auto* line = new QWidget(m_strip);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setFixedSize(1, 25);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(toolbarColour(QStringLiteral("VQX3DarkGray"))));
        return line;
    };
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addWidget(m_pen);
    row->addWidget(m_pointer);
    row->addWidget(m_color);
    row->addWidget(separator());
    row->addWidget(m_changeScreen);
    row->addWidget(m_remoteControl);
    row->addWidget(separator());
    row->addWidget(m_pause);
    // Stop sits 2 above the strip's middle: the top of a 34-high holder centred on it.
    auto* stopHolder = new QWidget(m_strip);
    stopHolder->setFixedSize(m_stop->width(), m_stop->height() + 4);
    m_stop->setParent(stopHolder);
    m_stop->move(0, 0);
    row->addWidget(stopHolder);
}

// The bar under the strip that shows who controls the shared desktop.
void VQX3ContentSharingSendingToolbarWindow::makeRemoteControlBar() {
    auto* bar = new VQX3RemoteControlBarView(this);
    m_remoteControlBar = bar;
    m_remoteControlPresenterView = new VQX3RemoteControlPresenterView(bar);
    bar->setContentView(m_remoteControlPresenterView);
    m_remoteControlLabel = m_remoteControlPresenterView->labelTextField();
    m_endRemoteControl = m_remoteControlPresenterView->closeButton();
    m_remoteControlBar->setVisible(false);
}

void VQX3ContentSharingSendingToolbarWindow::connectButtons() {
    connect(m_pen, &QAbstractButton::toggled, this, [this](bool on) {
        setToggleTooltip(m_pen, on ? VQX3LocalizedString("VQX3ContentSharing.hideDrawingButton.tooltip",
                                                         "Clear drawings, notes and de-activate the pen tool")
                                   : VQX3LocalizedString("VQX3ContentSharing.showDrawingButton.tooltip",
                                                         "Pen tool for making notes and drawings"));
        emit penToggled(on);
    });
    connect(m_pointer, &QAbstractButton::toggled, this, [this](bool on) {
        setToggleTooltip(m_pointer,
                         on ? VQX3LocalizedString("VQX3ContentSharing.hidePointerButton.tooltip", "Hide pointer tool")
                            : VQX3LocalizedString("VQX3ContentSharing.showPointerButton.tooltip", "Show pointer tool"));
    });
    connect(m_pointer, &QAbstractButton::toggled, this, &VQX3ContentSharingSendingToolbarWindow::pointerToggled);
    connect(m_color, &QAbstractButton::clicked, this, &VQX3ContentSharingSendingToolbarWindow::colorSelected);
    connect(m_changeScreen, &QAbstractButton::clicked, this, &VQX3ContentSharingSendingToolbarWindow::changeScreen);
    connect(m_remoteControl, &QAbstractButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindow::remoteControlAction);
    connect(m_stop, &QAbstractButton::clicked, this, &VQX3ContentSharingSendingToolbarWindow::stopRequested);
    connect(m_endRemoteControl, &QPushButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindow::endRemoteControlRequested);
    // The button keeps its look until the sharing reports the pause or the resume: a
    // failed pause must not show a paused screen that is still being sent.
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        const bool wasPaused = !m_pause->isChecked();
        m_pause->setChecked(wasPaused);
        if (wasPaused) {
            emit resumeRequested();
        } else {
            emit pauseRequested();
        }
    });
}

VQX3HoverButton* VQX3ContentSharingSendingToolbarWindow::addButton(const QString& identifier, const QString& tooltip,
                                                                   const QString& pictures) {
    // A borderless toggle on a clear ground: each click flips it, and it shows its "-a"
    // picture while on.
    auto* button = new VQX3HoverButton(m_strip);
    button->setObjectName(identifier);
    button->setButtonType(VQX3HoverButton::Toggle);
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
    m_pause->setChecked(paused);
    setToggleTooltip(m_pause,
                     paused ? VQX3LocalizedString("VQX3ContentSharing.resumeButton.tooltip", "Resume screen sharing")
                            : VQX3LocalizedString("VQX3ContentSharing.pauseButton.tooltip", "Pause screen sharing"));
}

void VQX3ContentSharingSendingToolbarWindow::setRemoteControlBar(bool shown, const QString& controllerName) {
    if (shown) {
        m_remoteControlPresenterView->setParticipantName(controllerName);
    }
    m_remoteControlBar->setVisible(shown);
    layoutStrip();
    m_endRemoteControl->setEnabled(shown);
}

void VQX3ContentSharingSendingToolbarWindow::setColor(const QColor& colour) {
    m_pickedColor = colour;
    m_colorPalletBackgroundView->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
}

void VQX3ContentSharingSendingToolbarWindow::closeColorPickerPopover() {
    if (m_colorPickerPopover->isVisible()) {
        m_colorPickerPopover->close();
    }
}

void VQX3ContentSharingSendingToolbarWindow::changeScreen() {
    if (m_collaborationMenuWindow && m_collaborationMenuWindow->isVisible()) {
        m_collaborationMenuWindow->close();
        return;
    }
    // A new popover at each opening: clear, below or above the button, closing when it
    // loses the focus or another window takes it, released once closed.
    auto* popover = new VQX3Popover();
    m_collaborationMenuWindowMade = true;
    popover->setObjectName(VQX3AutomationContentSharingChangeScreenPopoverIdentifier);
    popover->setPopoverBackgroundColor(Qt::transparent);
    popover->setArrowBackgroundColor(Qt::transparent);
    popover->setClosesWhenResignsKey(true);
    popover->setClosesWhenOtherWindowsAcceptKey(true);
    popover->setPreferredArrowPosition(0.5);
    popover->setEdgeMask(5);
    popover->setFloatingLevel(true);
    auto* menu = new VQX3SharingTypeSelectionViewController(m_collaboration);
    menu->setFromView(m_changeScreen);
    QPointer<VQX3Popover> guard(popover);
    menu->setCloseHandler([guard] {
        if (guard) {
            guard->closePopover();
        }
    });
    popover->setSubViewController(menu);
    m_collaborationMenuWindow = popover;
    m_changeScreen->setChecked(true);
    popover->installEventFilter(this);
    popover->showRelativeToRect(QRectF(m_changeScreen->rect()), m_changeScreen);
    if (auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr) {
        sharing->unshareableWindowsIDs().insert(quint32(popover->winId()));
    }
}

void VQX3ContentSharingSendingToolbarWindow::remoteControlAction() {
    // The click has flipped the button: off closes the list, on opens a new one.
    if (!m_remoteControl->isChecked()) {
        closeAndReleaseParticipantListMenuWindow();
        return;
    }
    delete m_remoteControlMenuWindow;
    auto* list = new VQX3RemoteControlParticipantListViewController(m_collaboration);
    connect(list, &VQX3RemoteControlParticipantListViewController::granted, this,
            &VQX3ContentSharingSendingToolbarWindow::closeAndReleaseParticipantListMenuWindow);
    auto* window = new VQX3RemoteControlParticipantListMenuWindow;
    window->setContentView(list);
    m_remoteControlMenuViewController = list;
    m_remoteControlMenuWindow = window;
    // Centred under the toolbar, in front, just above the toolbar window.
    window->setGeometry(VQX3SharingGeometry::grantListFrame(geometry()));
    window->show();
    window->raise();
    if (auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr) {
        sharing->unshareableWindowsIDs().insert(quint32(window->winId()));
    }
}

void VQX3ContentSharingSendingToolbarWindow::closeAndReleaseParticipantListMenuWindow() {
    if (!m_remoteControlMenuWindow) {
        return;
    }
    m_remoteControlMenuWindow->hide();
    m_remoteControl->setChecked(false);
}

void VQX3ContentSharingSendingToolbarWindow::setupNotifications() {
    m_keyWindow = QGuiApplication::focusWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        QWindow* resigned = std::exchange(m_keyWindow, now);
        if (resigned && resigned != now) {
            didResignKey(resigned);
        }
        if (now) {
            windowDidBecomeKeyNotification(now);
        }
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            applicationDidResignActiveNotification();
        }
    });
}

void VQX3ContentSharingSendingToolbarWindow::didResignKey(QWindow* window) {
    if (m_remoteControlMenuWindow && window == m_remoteControlMenuWindow->windowHandle()) {
        closeAndReleaseParticipantListMenuWindow();
    }
}

void VQX3ContentSharingSendingToolbarWindow::applicationDidResignActiveNotification() {
    closeAndReleaseParticipantListMenuWindow();
}

void VQX3ContentSharingSendingToolbarWindow::windowDidBecomeKeyNotification(QWindow* window) {
    if (m_remoteControlMenuWindow && m_remoteControlMenuWindow->isVisible() &&
        window != m_remoteControlMenuWindow->windowHandle()) {
        closeAndReleaseParticipantListMenuWindow();
    }
}

void VQX3ContentSharingSendingToolbarWindow::createColorPickerPopover() {
    // Made once: navy, always below its anchor, with a small arrow, closing when it loses
    // the focus or another window takes it.
    auto* popover = new VQX3Popover();
    popover->setObjectName(VQX3AutomationContentSharingColorPickerIdentifier);
    popover->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.color", "Pen colour"));
    popover->setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    popover->setArrowBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    popover->setChosenEdge(1);
    popover->setDefaultEdge(1);
    popover->setEdgeMask(1);
    popover->setClosesWhenResignsKey(true);
    popover->setClosesWhenOtherWindowsAcceptKey(true);
    popover->setArrowHeight(5);
    popover->setArrowWidth(15);
    popover->setFloatingLevel(true);
    popover->installEventFilter(this);
    auto* picker = new QWidget;
    picker->setFixedSize(111, 111);
    auto* indicator = new QLabel(picker);
    indicator->setPixmap(
        QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-wb-toolb-selected"))));
    indicator->setFixedSize(12, 12);
    indicator->setScaledContents(true);
    indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator->setStyleSheet(QStringLiteral("background: transparent;"));
    m_colorIndicator = indicator;
    m_colorPickerPopover = popover;
    VQX3WhiteboardToolsColorView* first = nullptr;
    for (int n = 1; n <= 16; ++n) {
        const QColor colour = VQX3ColorExtension::colorForKeyPath(
            QString(VQX3ColorExtension::ColorPickerKeyFormat).replace(QStringLiteral("%d"), QString::number(n)));
        // The colours run down the columns; the picker stays open while picking and the
        // first stroke closes it.
        auto* swatch = new VQX3WhiteboardToolsColorView(colour, this, indicator, picker);
        swatch->setObjectName(VQX3AutomationContentSharingColorIdentifier + QString::number(n));
        swatch->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.colorNumber", "Colour %@")
                                      .replace(QStringLiteral("%@"), QString::number(n)));
        swatch->move(3 + 27 * ((n - 1) / 4), 3 + 27 * ((n - 1) % 4));
        if (n == 9) {
            first = swatch;
        }
    }
    popover->setSubViewController(picker);
    // The first pick is colour 9, shown behind the colour button before anything is picked.
    first->addSelectedIndicator();
}

void VQX3ContentSharingSendingToolbarWindow::setPickedColor(const QColor& color) {
    setColor(color);
    emit colorChosen(color);
}

QRectF VQX3ContentSharingSendingToolbarWindow::colorPickerAnchor() const {
    // The button's place in the strip, 118.5 to the left and 5 up (measured from the
    // strip's bottom), as large as the button, taken in the button's own coordinates.
    const double fromBottom = m_strip->height() - m_color->y() - m_color->height();
    return QRectF(m_color->x() - 118.5, -(fromBottom + 5), m_color->width(), m_color->height());
}

void VQX3ContentSharingSendingToolbarWindow::colorSelected() {
    if (m_colorPickerPopover->isVisible()) {
        m_colorPickerPopover->close();
        return;
    }
    m_color->setChecked(true);
    m_colorPickerPopover->showRelativeToRect(colorPickerAnchor(), m_color);
    m_colorPickerPopover->raise();
    if (auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr) {
        sharing->unshareableWindowsIDs().insert(quint32(m_colorPickerPopover->winId()));
    }
}

void VQX3ContentSharingSendingToolbarWindow::mousePressEvent(QMouseEvent* event) {
    // A click that no button took: the change-screen popover goes once one was made,
    // else the grant list.
    if (m_collaborationMenuWindowMade) {
        if (m_collaborationMenuWindow) {
            m_collaborationMenuWindow->close();
        }
        m_changeScreen->setChecked(false);
    } else {
        closeAndReleaseParticipantListMenuWindow();
    }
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
    m_strip->setGeometry(0, m_stripOffset, width(), VQX3SharingGeometry::ToolbarStripHeight);
    // The bar as wide as what it holds, centred under the strip.
    const int barWidth = std::min(m_remoteControlBar->sizeHint().width(), width());
    m_remoteControlBar->setGeometry((width() - barWidth) / 2, m_stripOffset + VQX3SharingGeometry::ToolbarStripHeight,
                                    barWidth, VQX3SharingGeometry::RemoteControlBarHeight);
    placeColorSwatch();
    updateShape();
}

void VQX3ContentSharingSendingToolbarWindow::placeColorSwatch() {
    if (m_color && m_colorPalletBackgroundView) {
        m_colorPalletBackgroundView->move(m_color->geometry().center() - QPoint(9, 9 + 2));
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
    if (watched == m_color && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeColorSwatch();
    }
    // However the colour popover closes (a second click, a click elsewhere, the first
    // stroke), its button goes off.
    if (watched == m_colorPickerPopover && event->type() == QEvent::Hide) {
        m_color->setChecked(false);
    }
    // The change-screen popover: its button goes off and the popover goes once closed.
    if (m_collaborationMenuWindow && watched == m_collaborationMenuWindow && event->type() == QEvent::Hide) {
        m_changeScreen->setChecked(false);
        m_collaborationMenuWindow->deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3ContentSharingSendingToolbarWindow::setToolbarInTopPosition(bool top) {
    m_strip->setToolbarInTopPosition(top);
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
    strip.addRoundedRect(
        VQX3RoundCornersView::roundedRect(m_strip->size(), m_strip->toolbarInTopPosition()).translated(m_strip->pos()),
        6, 6);
    QRegion shape(strip.toFillPolygon().toPolygon());
    shape &= m_strip->geometry();
    if (m_remoteControlBar->isVisibleTo(this)) {
        shape += m_remoteControlBar->geometry();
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
    m_pointerInside = true;
    emit pointerEntered();
    QWidget::enterEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::leaveEvent(QEvent* event) {
    m_pointerInside = false;
    emit pointerExited();
    QWidget::leaveEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStrip();
}
