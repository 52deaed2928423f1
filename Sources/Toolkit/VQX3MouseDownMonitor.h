#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

// Watches left and right mouse presses anywhere in this application, for closing
// menus and popovers on a press outside them. Presses pass on unchanged. Presses in
// other applications cannot be seen on this platform; losing the activation stands in
// for them and is reported through the second callback. Either callback may destroy
// the monitor.
class VQX3MouseDownMonitor : public QObject {
    Q_OBJECT
public:
    VQX3MouseDownMonitor(std::function<void(const QPoint& globalPosition)> onPress,
                         std::function<void()> onApplicationDeactivated);
    ~VQX3MouseDownMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QPoint&)> m_onPress;
    std::function<void()> m_onDeactivated;
    const QEvent* m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
};
