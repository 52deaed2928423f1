#include "VQX3HoverTracking.h"

#include "VQX3TooltipPresenter.h"

#include <QCoreApplication>
#include <QPointer>

#include <optional>

namespace {

// The pointer's last reading, until the pointer may have moved. A move of the pointer
// over any of the program's windows (or while it holds a button down, or drags) comes
// as an event; one that leaves the windows comes as a leave, after which no hover
// control asks (its window is not under the pointer). So a reading stands until the
// next such event.
std::optional<QPoint>& heldReading() {
    static std::optional<QPoint> held;
    return held;
}

class PointerEventWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::TabletMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            heldReading().reset();
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

QPoint VQX3HoverPointer::globalPosition() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return QCursor::pos();
    }
    static QPointer<PointerEventWatcher> watcher;
    auto& held = heldReading();
    if (!watcher) {
        watcher = new PointerEventWatcher(application);
        application->installEventFilter(watcher);
        held.reset();
    }
    if (!held) {
        held = QCursor::pos();
    }
    return *held;
}

VQX3HoverTooltip::VQX3HoverTooltip() : m_presenter(VQX3TooltipPresenter::make()) {}

VQX3HoverTooltip::~VQX3HoverTooltip() { cancel(); }

QString VQX3HoverTooltip::message() const {
    const bool allowed = m_conditionBlock ? m_conditionBlock() : m_showsWithoutCondition;
    if (!allowed) {
        return QString();
    }
    if (!m_text.isEmpty()) {
        return m_text;
    }
    return m_messageBlock ? m_messageBlock() : QString();
}

void VQX3HoverTooltip::showFor(QWidget* view) const {
    if (!m_presenter) {
        return;
    }
    const QString text = message();
    if (!text.isEmpty()) {
        m_presenter->showTooltipForView(view, text, VQX3TooltipPresenter::DefaultDelay);
    }
}

void VQX3HoverTooltip::cancel() const {
    if (m_presenter) {
        m_presenter->cancelCurrentTooltip();
    }
}
