#include "VQX3HoverTracking.h"

#include "VQX3TooltipPresenter.h"

#include "Sources/Support/VQX3ApplicationEvents.h"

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

// Handed only the events that come when the pointer may have moved (see globalPosition).
class PointerEventWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent*) override {
        heldReading().reset();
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
        VQX3ApplicationEvents::watch(watcher,
                                     {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                      QEvent::MouseButtonDblClick, QEvent::NonClientAreaMouseMove, QEvent::Enter,
                                      QEvent::Leave, QEvent::DragEnter, QEvent::DragMove, QEvent::DragLeave,
                                      QEvent::Drop, QEvent::TabletMove, QEvent::TouchBegin, QEvent::TouchUpdate});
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
