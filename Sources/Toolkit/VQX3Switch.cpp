#include "VQX3Switch.h"

#include "VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QVariantAnimation>

using VQX3ColorExtension::colorForKeyPath;

namespace {
const float KnobFactor = 0.35f;
const float BarFactor = 0.3f;
const float RingFactor = 0.7f;
} // namespace

VQX3Switch::VQX3Switch(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationSwitchIdentifier);
    VQX3Accessibility::installButtonActions();
    VQX3Accessibility::nameAfterToolTip(this);
    m_backgroundOffColor = colorForKeyPath(QStringLiteral("VQX3LightGray"));
    m_borderColor = colorForKeyPath(QStringLiteral("VQX3Black"));
    m_backgroundOnColor = colorForKeyPath(QStringLiteral("VQX3Green"));
    // Skipped in the focus chain unless the user tabs through every control.
    setFocusPolicy(QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls ? Qt::TabFocus
                                                                                                : Qt::NoFocus);
    setEnabled(true);
    m_knobFrame = targetKnobFrame();
}

QRectF VQX3Switch::knobRect(const QSizeF& size, bool on) {
    const double w = size.width() * double(KnobFactor);
    return QRectF(on ? size.width() - w : 0, 0, w, size.height());
}

QRectF VQX3Switch::barRect(const QSizeF& size) {
    return QRectF(size.width() * double(BarFactor), (size.height() - 10) / 2, 2, 10);
}

QRectF VQX3Switch::ringRect(const QSizeF& size) {
    return QRectF(size.width() * double(RingFactor) - 8, (size.height() - 10) / 2, 10, 10);
}

bool VQX3Switch::showsOnSide() const { return (!m_dragged && m_checked) || (m_dragged && m_draggingTowardsOn); }

void VQX3Switch::setChecked(bool checked) {
    if (checked != m_checked) {
        m_checked = checked;
        if (m_binding) {
            m_binding(checked);
        }
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    reloadLayer();
}

void VQX3Switch::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    reloadLayer();
}

void VQX3Switch::reloadLayer() {
    const QRectF target = targetKnobFrame();
    if (m_knobFrame == target || !isVisible()) {
        delete m_animation.data();
        m_knobFrame = target;
        update();
        return;
    }
    delete m_animation.data();
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(AnimationMilliseconds);
    m_animation->setStartValue(m_knobFrame);
    m_animation->setEndValue(target);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_knobFrame = value.toRectF();
        update();
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void VQX3Switch::invokeTargetAction() {
    if (m_action) {
        m_action(this);
    }
}

void VQX3Switch::toggleByUser() {
    if (!isEnabled()) {
        return;
    }
    setChecked(!m_checked);
    invokeTargetAction();
}

void VQX3Switch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        toggleByUser();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQX3Switch::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        return;
    }
    m_active = true;
    reloadLayer();
}

void VQX3Switch::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled() || !m_active) {
        return;
    }
    m_dragged = true;
    m_draggingTowardsOn = event->position().x() >= width() / 2.0;
    reloadLayer();
}

void VQX3Switch::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton || !m_active) {
        return;
    }
    m_active = false;
    const bool old = m_checked;
    const bool value = m_dragged ? m_draggingTowardsOn : !m_checked;
    m_dragged = false;
    setChecked(value);
    if (value != old) {
        invokeTargetAction();
    }
    reloadLayer();
}

void VQX3Switch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    delete m_animation.data();
    m_knobFrame = targetKnobFrame();
}

void VQX3Switch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void VQX3Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(trackOpacity());
    const QSizeF size = this->size();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = size.height() / 2;
    painter.setPen(QPen(m_borderColor, 1.0));
    painter.setBrush(trackColor());
    painter.drawRoundedRect(track, radius, radius);
    const bool on = showsOnSide();
    painter.setPen(Qt::NoPen);
    if (on) {
        painter.setBrush(colorForKeyPath(QStringLiteral("VQX3White")));
        painter.drawRect(barRect(size));
    } else {
        painter.setPen(QPen(colorForKeyPath(QStringLiteral("VQX3DarkGray")), 2.0));
        painter.setBrush(colorForKeyPath(QStringLiteral("VQX3LightGray")));
        painter.drawRoundedRect(ringRect(size).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.setPen(QPen(m_borderColor, 1.0));
    painter.setBrush(colorForKeyPath(QStringLiteral("VQX3White")));
    painter.drawRoundedRect(m_knobFrame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
