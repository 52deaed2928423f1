#include "VQX3MouseDownMonitor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

VQX3MouseDownMonitor::VQX3MouseDownMonitor(std::function<void(const QPoint&)> onPress,
                                           std::function<void()> onApplicationDeactivated)
    : m_onPress(std::move(onPress)), m_onDeactivated(std::move(onApplicationDeactivated)) {
    QCoreApplication::instance()->installEventFilter(this);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive && m_onDeactivated) {
                // The handler may end this monitor; copy it first.
                auto onDeactivated = m_onDeactivated;
                onDeactivated();
            }
        });
    }
}

VQX3MouseDownMonitor::~VQX3MouseDownMonitor() {
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool VQX3MouseDownMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that a widget ignores travels on to its parents as the same event.
        const bool repeated = event == m_lastEvent && mouse->timestamp() == m_lastTimestamp;
        m_lastEvent = event;
        m_lastTimestamp = mouse->timestamp();
        if (!repeated && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) && m_onPress) {
            // The handler may end this monitor; copy it first.
            auto onPress = m_onPress;
            onPress(mouse->globalPosition().toPoint());
        }
    }
    return false;
}
