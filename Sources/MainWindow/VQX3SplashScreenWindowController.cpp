#include "VQX3SplashScreenWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

VQX3SplashScreenWindowController::VQX3SplashScreenWindowController() : m_window(std::make_unique<QLabel>()) {
    // The alert handler falls back to the splash screen by this identifier.
    m_window->setObjectName(VQX3SplashScreenWindowIdentifier);
    m_window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Opaque: a desktop without a compositor draws a see-through window black, and this
    // one stays up from the sign-in until the main window comes.
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    m_window->setPalette(palette);
    QFont font = m_window->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    m_window->setFont(font);
    m_window->setFrameShape(QFrame::Box);
    m_window->setText(VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel"));
    m_window->setAccessibleName(m_window->text());
    m_window->setAlignment(Qt::AlignCenter);
    m_window->resize(360, 240);
    // Rounded corners of 6 points: outside them the window is not drawn at all, which
    // needs no compositor.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(m_window->rect()), CornerRadius, CornerRadius);
    m_window->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    }
}

VQX3SplashScreenWindowController::~VQX3SplashScreenWindowController() {
    if (m_fade) {
        m_fade->stop();
    }
}

QWidget* VQX3SplashScreenWindowController::window() const { return m_window.get(); }

void VQX3SplashScreenWindowController::showWindow() {
    const bool shown = m_window->isVisible() && !m_fadingOut;
    m_fadingOut = false;
    if (!shown) {
        if (!m_window->isVisible()) {
            m_window->setWindowOpacity(0.0);
        }
        m_window->show();
        fadeTo(1.0, false);
    }
}

void VQX3SplashScreenWindowController::close() {
    if (!m_window->isVisible() || m_fadingOut) {
        return;
    }
    m_fadingOut = true;
    fadeTo(0.0, true);
}

bool VQX3SplashScreenWindowController::isVisible() const { return m_window->isVisible() && !m_fadingOut; }

void VQX3SplashScreenWindowController::fadeTo(double opacity, bool closeWhenDone) {
    if (m_fade) {
        m_fade->stop();
        m_fade->deleteLater();
    }
    auto* fade = new QPropertyAnimation(m_window.get(), "windowOpacity", this);
    fade->setDuration(FadeDuration);
    fade->setStartValue(m_window->windowOpacity());
    fade->setEndValue(opacity);
    QPointer<VQX3SplashScreenWindowController> self(this);
    connect(fade, &QPropertyAnimation::finished, this, [self, fade, closeWhenDone] {
        if (!self || self->m_fade != fade) {
            return;
        }
        if (closeWhenDone && self->m_fadingOut) {
            self->m_fadingOut = false;
            self->m_window->close();
            // Shown again by its identifier, it is not left see-through.
            self->m_window->setWindowOpacity(1.0);
        }
        self->m_fade = nullptr;
        fade->deleteLater();
    });
    m_fade = fade;
    fade->start();
}
