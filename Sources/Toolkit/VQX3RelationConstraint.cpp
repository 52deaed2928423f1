#include "VQX3RelationConstraint.h"

#include <QEvent>

#include <cmath>

namespace {
const char* const LeadingHeldKey = "VQX3LeadingHeld";
} // namespace

// Re-applies one rule when either view moves or resizes; lives as the view's child.
class VQX3RelationTracker : public QObject {
public:
    VQX3RelationTracker(const VQX3RelationConstraint& rule) : QObject(rule.view()), m_rule(rule) {
        rule.view()->installEventFilter(this);
        if (rule.otherView() && rule.otherView() != rule.view()) {
            rule.otherView()->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) {
            if (!m_applying) {
                m_applying = true;
                m_rule.apply();
                m_applying = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    VQX3RelationConstraint m_rule;
    bool m_applying = false;
};

VQX3RelationConstraint::VQX3RelationConstraint(QWidget* view, VQX3RelationAttribute attribute, QWidget* other,
                                               VQX3RelationAttribute otherAttribute, double multiplier)
    : m_view(view), m_other(other), m_attribute(attribute), m_otherAttribute(otherAttribute), m_multiplier(multiplier) {
}

bool VQX3RelationConstraint::isActive() const { return !m_tracker.isNull(); }

int VQX3RelationConstraint::relatedValue(VQX3RelationAttribute otherAttribute, const QRect& otherFrame,
                                         double multiplier) {
    switch (otherAttribute) {
    case VQX3RelationAttribute::Width:
        return int(std::lround(otherFrame.width() * multiplier));
    case VQX3RelationAttribute::Height:
        return int(std::lround(otherFrame.height() * multiplier));
    case VQX3RelationAttribute::Leading:
        return otherFrame.x();
    case VQX3RelationAttribute::Trailing:
        return otherFrame.x() + otherFrame.width();
    case VQX3RelationAttribute::Bottom:
        return otherFrame.y() + otherFrame.height();
    }
    return 0;
}

QRect VQX3RelationConstraint::frameWithEdge(const QRect& frame, VQX3RelationAttribute attribute, int value,
                                            bool stretch) {
    QRect result = frame;
    switch (attribute) {
    case VQX3RelationAttribute::Leading:
        result.moveLeft(value);
        break;
    case VQX3RelationAttribute::Trailing:
        if (stretch) {
            result.setWidth(qMax(0, value - frame.x()));
        } else {
            result.moveLeft(value - frame.width());
        }
        break;
    case VQX3RelationAttribute::Bottom:
        result.moveTop(value - frame.height());
        break;
    default:
        break;
    }
    return result;
}

void VQX3RelationConstraint::apply() const {
    if (!m_view || !m_other) {
        return;
    }
    QRect otherFrame;
    if (m_other == m_view) {
        otherFrame = m_view->geometry();
    } else if (m_other == m_view->parentWidget()) {
        otherFrame = m_other->rect();
    } else if (QWidget* parent = m_view->parentWidget()) {
        otherFrame = QRect(parent->mapFromGlobal(m_other->mapToGlobal(QPoint(0, 0))), m_other->size());
    } else {
        otherFrame = m_other->geometry();
    }
    const int value = relatedValue(m_otherAttribute, otherFrame, m_multiplier);
    switch (m_attribute) {
    case VQX3RelationAttribute::Width:
        m_view->setMinimumWidth(value);
        m_view->setMaximumWidth(value);
        break;
    case VQX3RelationAttribute::Height:
        m_view->setMinimumHeight(value);
        m_view->setMaximumHeight(value);
        break;
    default: {
        const bool stretch =
            m_attribute == VQX3RelationAttribute::Trailing && m_view->property(LeadingHeldKey).toBool();
        const QRect frame = frameWithEdge(m_view->geometry(), m_attribute, value, stretch);
        if (frame != m_view->geometry()) {
            m_view->setGeometry(frame);
        }
    }
    }
}

void VQX3RelationConstraint::setActive(bool active) {
    if (active == isActive() || !m_view) {
        return;
    }
    if (active) {
        if (m_attribute == VQX3RelationAttribute::Leading) {
            m_view->setProperty(LeadingHeldKey, true);
        }
        m_tracker = new VQX3RelationTracker(*this);
        apply();
        return;
    }
    delete m_tracker.data();
    if (m_attribute == VQX3RelationAttribute::Leading) {
        m_view->setProperty(LeadingHeldKey, QVariant());
    } else if (m_attribute == VQX3RelationAttribute::Width) {
        m_view->setMinimumWidth(0);
        m_view->setMaximumWidth(QWIDGETSIZE_MAX);
    } else if (m_attribute == VQX3RelationAttribute::Height) {
        m_view->setMinimumHeight(0);
        m_view->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}
