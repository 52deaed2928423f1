#include "VQX3HoverTracking.h"

#include "VQX3TooltipPresenter.h"

#include <QTimer>

#include <optional>

QPoint VQX3HoverPointer::globalPosition() {
    static std::optional<QPoint> held;
    if (!held) {
        held = QCursor::pos();
        QTimer::singleShot(0, [] { held.reset(); });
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
