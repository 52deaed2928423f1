#include "VQX3DetachableViewController.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/KXU/VQX3Log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

constexpr double DefaultDetachedWidth = 760;
constexpr double DefaultDetachedHeight = 580;
constexpr double FullScreenRestoreDelay = 1.0;

} // namespace

VQX3DetachableViewController::VQX3DetachableViewController(QWidget* view) : m_view(view) {}

VQX3DetachableViewController::~VQX3DetachableViewController() {
    if (m_ownsDetachedWindow && m_detachedWindow) {
        delete m_detachedWindow.data();
    }
}

QWidget* VQX3DetachableViewController::detachedWindow() {
    if (!m_detachedWindow) {
        m_detachedContentSize = QSizeF(DefaultDetachedWidth, DefaultDetachedHeight);
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(DetachedWindowObjectName);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (m_view) {
            window->resize(m_view->size());
            if (QWidget* host = m_view->window(); host && host->screen()) {
                window->setScreen(host->screen());
            }
        }
        m_detachedWindow = window;
        m_ownsDetachedWindow = true;
    }
    return m_detachedWindow;
}

void VQX3DetachableViewController::setDetachedWindow(QWidget* window) {
    if (m_ownsDetachedWindow && m_detachedWindow && m_detachedWindow != window) {
        delete m_detachedWindow.data();
    }
    m_detachedWindow = window;
    m_ownsDetachedWindow = false;
}

void VQX3DetachableViewController::setupDetachedWindow() {
    QWidget* window = detachedWindow();
    if (m_view && m_view->window() && m_view->window() != window) {
        window->setWindowTitle(m_view->window()->windowTitle());
    }
    if (auto delegate = detachDelegate()) {
        delegate->willDetachComponentViewController(this);
    }
    window->resize(m_detachedContentSize.toSize());
}

void VQX3DetachableViewController::setDetachedContent() {
    QWidget* window = detachedWindow();
    if (m_view) {
        m_view->setParent(window);
        if (window->layout()) {
            window->layout()->addWidget(m_view);
        }
        m_view->show();
    }
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect visible = screen->availableGeometry();
        window->move(visible.center() - window->rect().center());
    }
    window->show();
    window->raise();
    window->activateWindow();
    setDetached(true);
}

void VQX3DetachableViewController::toggleFullScreen(QWidget* window) {
    if (!window) {
        return;
    }
    if (window->isFullScreen()) {
        window->showNormal();
    } else {
        window->showFullScreen();
    }
}

void VQX3DetachableViewController::detach() {
    if (!m_canDetach) {
        return;
    }
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("detach"));
    setupDetachedWindow();
    // Read after the host was told: a view it took out of its window is not full screen.
    QWidget* current = m_view ? m_view->window() : nullptr;
    const bool fullScreen = current && current != m_view && current->isFullScreen();
    setDetachedContent();
    if (fullScreen) {
        toggleFullScreen(m_detachedWindow);
    }
    if (auto delegate = detachDelegate()) {
        delegate->didDetachComponentViewController(this);
    }
}

void VQX3DetachableViewController::attach() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("attach"));
    const bool fullScreen = m_detachedWindow && m_detachedWindow->isFullScreen();
    if (m_detachedWindow) {
        // A closed window leaves full screen; the view stays in it until the host
        // takes it back.
        m_detachedWindow->setWindowState(m_detachedWindow->windowState() & ~Qt::WindowFullScreen);
        m_detachedWindow->close();
    }
    setDetached(false);
    if (auto delegate = detachDelegate()) {
        delegate->attachComponentViewController(this, fullScreen);
    }
}

void VQX3DetachableViewController::swapWith(VQX3DetachableViewController* other) {
    if (!other || other == this) {
        return;
    }
    setupDetachedWindow();
    QWidget* otherWindow = other->view() ? other->view()->window() : nullptr;
    const bool fullScreen = otherWindow && otherWindow->isFullScreen();
    setDetachedContent();
    if (auto delegate = detachDelegate()) {
        delegate->didDetachComponentViewController(this);
    }
    other->close();
    other->setDetached(false);
    if (auto delegate = other->detachDelegate()) {
        delegate->attachComponentViewController(other, false);
    }
    if (fullScreen) {
        QPointer<QWidget> window = m_detachedWindow;
        Clock::current().schedule(FullScreenRestoreDelay, false, [window] { toggleFullScreen(window); });
    }
}

void VQX3DetachableViewController::close() {
    if (m_detached && m_detachedWindow) {
        m_detachedWindow->close();
    }
}
