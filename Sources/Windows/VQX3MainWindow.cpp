/*
 * Keeps the main window's size, lock and focus in step with its screen and with alerts.
 * Construction sets a first frame and bound from the primary screen; awakeFromNib() and later
 * moves recompute the bound from the screen the frame lies on. The screen's size and the content's
 * width limit are stored separately, so either can change and the smaller width still wins. Lock
 * notifications set a flag that mouse presses consult before a drag starts, and activation passes
 * focus to a glued alert.
 */
#include "VQX3MainWindow.h"

#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

VQX3MainWindow::VQX3MainWindow(QWidget* parent) : VQX3BaseWindow(parent) {
    setObjectName(VQX3MainWindowIdentifier);
    setWindowFlag(Qt::NoDropShadowWindowHint);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF();
    // Points with the origin at the bottom left become Qt's top-left pixels here.
    const QRectF frame = screen ? VQX3NSScreen::frameInReverseOriginSystemOfFrame(InitialFrame) : InitialFrame;
    setGeometry(frame.toRect());
    setMinimumSize(MinimumSize.toSize());
    // Without a screen the rectangle is empty: the bound then stays an invalid QSize and no
    // maximum is set, since a zero maximum would squash the window.
    if (!visible.isEmpty()) {
        m_screenBound = visible.size().toSize();
        setMaximumSize(m_screenBound);
    }
    VQX3Log::info("[%@] screen height: %f", ClassName, visible.height());
    VQX3Log::info("[%@] screen width: %f", ClassName, visible.width());
    // The callback holds a weak pointer, so a notification that arrives after the window is
    // destroyed does nothing.
    QPointer<VQX3MainWindow> weak(this);
    m_lockObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3WindowChangedLockedByAlertStatus, [weak](const Notification& notification) {
            if (weak) {
                weak->onWindowLockedByAlertChange(notification.userInfo);
            }
        }));
}

// Defined here, where ObserverToken is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
VQX3MainWindow::~VQX3MainWindow() = default;

void VQX3MainWindow::awakeFromNib() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);
    setAutoFillBackground(true);
    setWindowMaxSize();
}

std::optional<qsizetype> VQX3MainWindow::screenContainingFrame(const QList<QRectF>& visibleFrames,
                                                               const QRectF& frame) {
    return VQX3NSScreen::screenContainingFrame(visibleFrames, frame);
}

QScreen* VQX3MainWindow::screenContainingFrame(const QRectF& frame) {
    QList<QRectF> visible;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        visible.append(QRectF(screen->availableGeometry()));
    }
    // The rectangles were appended in the order of the screens list, so the index found in one is
    // valid in the other.
    const auto index = screenContainingFrame(visible, frame);
    return index ? screens[*index] : nullptr;
}

void VQX3MainWindow::setWindowMaxSize() {
    QScreen* screen = screenContainingFrame(QRectF(frameGeometry()));
    if (!screen) {
        return;
    }
    m_screen = screen;
    m_screenBound = screen->availableGeometry().size();
    // The narrower limit wins: on a 1920-pixel-wide available area with a content limit of 800,
    // the maximum width is 800; with QWIDGETSIZE_MAX it is 1920.
    setMaximumSize(std::min(m_screenBound.width(), m_contentMaximumWidth), m_screenBound.height());
}

void VQX3MainWindow::setContentMaximumWidth(int width) {
    m_contentMaximumWidth = width;
    // Only the width: the height keeps its bound (the screen's, or none without a screen).
    setMaximumWidth(std::min(m_screenBound.isValid() ? m_screenBound.width() : QWIDGETSIZE_MAX, width));
}

void VQX3MainWindow::onWindowLockedByAlertChange(const QVariantMap& userInfo) {
    const QVariant window = userInfo.value(VQX3WindowChangedLockedByAlertWindowKey);
    const QVariant status = userInfo.value(VQX3WindowChangedLockedByAlertStatusKey);
    // The notification names the window it concerns, so a change meant for another window leaves
    // this one's lock alone.
    if (!window.canConvert<QWidget*>() || window.value<QWidget*>() != this) {
        return;
    }
    // A missing status is an invalid QVariant and lands here too, keeping the current lock;
    // toBool() would have turned it into false and unlocked the window.
    if (status.typeId() != QMetaType::Bool && status.typeId() != QMetaType::Int &&
        status.typeId() != QMetaType::LongLong) {
        return;
    }
    m_locked = status.toBool();
    VQX3NSWindowExtension::setTitleBarButtonsAndMovingEnabled(this, !m_locked);
}

void VQX3MainWindow::becomeKeyWindow() {
    // A glued headset alert keeps the keyboard whenever this window is activated.
    QWidget* glued = windowGluedTo(this);
    if (glued) {
        raise();
        glued->raise();
        glued->activateWindow();
    }
}

void VQX3MainWindow::changeEvent(QEvent* event) {
    VQX3BaseWindow::changeEvent(event);
    // Qt sends ActivationChange on losing activation as well; only the gain may pull the alert
    // forward.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        becomeKeyWindow();
    }
}

void VQX3MainWindow::moveEvent(QMoveEvent* event) {
    VQX3BaseWindow::moveEvent(event);
    // m_screen starts null, so the first move with a known screen also computes the bound.
    if (QScreen* current = screen(); current && current != m_screen) {
        setWindowMaxSize();
    }
}

void VQX3MainWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that a control takes never get here; what reaches the window is one on
    // its background or on a view that does nothing with it.
    if (!m_locked && m_dragger.press(this, event)) {
        event->accept();
        return;
    }
    VQX3BaseWindow::mousePressEvent(event);
}

void VQX3MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragger.move(this, event)) {
        event->accept();
        return;
    }
    VQX3BaseWindow::mouseMoveEvent(event);
}

void VQX3MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragger.release()) {
        event->accept();
        return;
    }
    VQX3BaseWindow::mouseReleaseEvent(event);
}
