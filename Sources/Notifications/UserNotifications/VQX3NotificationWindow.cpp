#include "VQX3NotificationWindow.h"

#include <QWidget>

namespace VQX3NotificationWindow {

std::unique_ptr<QWidget> makeNotificationWindow(const QString& identifier) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                         Qt::WindowDoesNotAcceptFocus);
    window->setObjectName(identifier);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->resize(0, 0);
    return window;
}

void showIfFilled(QWidget& window) {
    if (window.height() > 0 && window.width() > 0) {
        window.show();
    }
}

} // namespace VQX3NotificationWindow
