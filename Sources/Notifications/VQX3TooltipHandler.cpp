#include "VQX3TooltipHandler.h"

#include "Platform/Foundation/Clock.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3FontExtension.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace {
const int TooltipPadding = 6;
}

VQX3TooltipHandler::VQX3TooltipHandler() : m_alive(std::make_shared<int>(0)) {}

VQX3TooltipHandler::~VQX3TooltipHandler() {
    cancelCurrentTooltip();
    delete m_window.data();
}

void VQX3TooltipHandler::showTooltipForView(QWidget* view, const QString& message) {
    showTooltipForView(view, message, DefaultDelay);
}

void VQX3TooltipHandler::showTooltipForView(QWidget* view, const QString& message, double delay) {
    showTooltipForView(view, QRectF(), message, delay);
}

void VQX3TooltipHandler::showTooltipForView(QWidget* view, const QRectF& rect, const QString& message, double delay) {
    if (m_timer) {
        m_timer->cancel();
    }
    std::weak_ptr<int> alive = m_alive;
    QPointer<QWidget> target = view;
    m_timer = Clock::current().schedule(delay, false, [this, alive, target, rect, message] {
        if (alive.expired()) {
            return;
        }
        m_timer.reset();
        if (target) {
            show(target, rect, message);
        }
    });
}

void VQX3TooltipHandler::cancelCurrentTooltip() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    if (m_window) {
        m_window->hide();
    }
}

bool VQX3TooltipHandler::isTooltipPending() const { return m_timer && m_timer->isActive(); }

bool VQX3TooltipHandler::isTooltipShown() const { return m_window && m_window->isVisible(); }

QString VQX3TooltipHandler::shownMessage() const { return isTooltipShown() ? m_label->text() : QString(); }

QWidget* VQX3TooltipHandler::tooltipWindow() const { return m_window; }

QRectF VQX3TooltipHandler::tooltipFrame(const QRectF& anchor, const QSizeF& size, const QRectF& screenArea) {
    QRectF frame(QPointF(anchor.center().x() - size.width() / 2, anchor.bottom()), size);
    if (!screenArea.isEmpty() && frame.bottom() > screenArea.bottom() &&
        anchor.top() - size.height() >= screenArea.top()) {
        frame.moveBottom(anchor.top());
    }
    return frame;
}

void VQX3TooltipHandler::show(QWidget* view, const QRectF& rect, const QString& message) {
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_window->setObjectName(QStringLiteral("VQX3TooltipWindow"));
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        m_window->setAutoFillBackground(true);
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window,
                         VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3TooltipBackgroundColor")));
        m_window->setPalette(palette);
        m_label = new QLabel(m_window);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setTextInteractionFlags(Qt::NoTextInteraction);
        m_label->setFont(
            VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
        QPalette labelPalette = m_label->palette();
        labelPalette.setColor(QPalette::WindowText,
                              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3TooltipTextColor")));
        m_label->setPalette(labelPalette);
        auto* layout = new QGridLayout(m_window);
        layout->setContentsMargins(TooltipPadding, TooltipPadding / 2, TooltipPadding, TooltipPadding / 2);
        layout->addWidget(m_label);
    }
    m_label->setText(message);
    m_label->setWordWrap(m_maxWidth > 0);
    if (m_maxWidth > 0) {
        m_label->setMaximumWidth(int(m_maxWidth));
    } else {
        m_label->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_window->adjustSize();
    const QRectF local = rect.isNull() ? QRectF(view->rect()) : rect;
    const QRectF anchor(view->mapToGlobal(local.topLeft().toPoint()), local.size());
    QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF();
    m_window->setGeometry(tooltipFrame(anchor, m_window->size(), area).toRect());
    m_window->show();
    m_window->raise();
}
