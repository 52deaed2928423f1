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
    // Skipped in the focus chain unless the user tabs through every control, as the
    // setting stands now and whenever it changes.
    const auto followTabFocus = [this](Qt::TabFocusBehavior behavior) {
        setFocusPolicy(behavior == Qt::TabFocusAllControls ? Qt::TabFocus : Qt::NoFocus);
    };
    followTabFocus(QGuiApplication::styleHints()->tabFocusBehavior());
    connect(QGuiApplication::styleHints(), &QStyleHints::tabFocusBehaviorChanged, this, followTabFocus);
    setEnabled(true);
    // The layers: the track and the knob keep the border colour they are made with.
    m_layerBorderColor = m_borderColor;
    reloadLayer();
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

VQX3Switch::Look VQX3Switch::lookForCurrentState() const {
    Look look;
    const bool on = showsOnSide();
    look.trackColor = on ? m_backgroundOnColor : m_backgroundOffColor;
    look.ringOpacity = on ? 0.0 : 1.0;
    look.barOpacity = on ? 1.0 : 0.0;
    look.trackOpacity = isEnabled() ? 1.0 : 0.5;
    look.knobFrame = knobRect(QSizeF(size()), on);
    return look;
}

namespace {
double between(double from, double to, double progress) { return from + (to - from) * progress; }

QColor between(const QColor& from, const QColor& to, double progress) {
    if (!from.isValid() || !to.isValid()) {
        return to;
    }
    return QColor::fromRgbF(
        float(between(from.redF(), to.redF(), progress)), float(between(from.greenF(), to.greenF(), progress)),
        float(between(from.blueF(), to.blueF(), progress)), float(between(from.alphaF(), to.alphaF(), progress)));
}
} // namespace

// Every change of the look (track colour and opacity, the symbols' opacities, the
// knob's place) moves there together over 0.4 s.
void VQX3Switch::reloadLayer() {
    const Look target = lookForCurrentState();
    if (!isVisible()) {
        delete m_animation.data();
        m_target = m_shown = target;
        update();
        return;
    }
    if (target == m_target && m_animation) {
        return; // already on its way there
    }
    m_target = target;
    delete m_animation.data();
    if (m_shown == target) {
        update();
        return;
    }
    m_from = m_shown;
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(AnimationMilliseconds);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        m_shown.trackColor = between(m_from.trackColor, m_target.trackColor, progress);
        m_shown.trackOpacity = between(m_from.trackOpacity, m_target.trackOpacity, progress);
        m_shown.barOpacity = between(m_from.barOpacity, m_target.barOpacity, progress);
        m_shown.ringOpacity = between(m_from.ringOpacity, m_target.ringOpacity, progress);
        const QRectF from = m_from.knobFrame, to = m_target.knobFrame;
        m_shown.knobFrame =
            QRectF(between(from.x(), to.x(), progress), between(from.y(), to.y(), progress),
                   between(from.width(), to.width(), progress), between(from.height(), to.height(), progress));
        if (progress >= 1.0) {
            m_shown = m_target;
        }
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
    setChecked(value);
    // The action still hears whether the knob was dragged.
    if (value != old) {
        invokeTargetAction();
    }
    m_dragged = false;
    reloadLayer();
}

void VQX3Switch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The knob and the symbols follow the track's size at once.
    delete m_animation.data();
    m_target = m_shown = lookForCurrentState();
}

void VQX3Switch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        reloadLayer(); // also when the window or panel that holds it changes
    }
}

void VQX3Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look& look = m_shown;
    const QSizeF size = this->size();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = size.height() / 2;
    // The track's opacity holds for what it carries as well.
    painter.setOpacity(look.trackOpacity);
    painter.setPen(QPen(m_layerBorderColor, 1.0));
    painter.setBrush(look.trackColor);
    painter.drawRoundedRect(track, radius, radius);
    // The knob lies on the track; the on and off symbols are drawn above it.
    painter.setBrush(colorForKeyPath(QStringLiteral("VQX3White")));
    painter.drawRoundedRect(look.knobFrame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (look.barOpacity > 0) {
        painter.setOpacity(look.trackOpacity * look.barOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorForKeyPath(QStringLiteral("VQX3White")));
        painter.drawRect(barRect(size));
    }
    if (look.ringOpacity > 0) {
        painter.setOpacity(look.trackOpacity * look.ringOpacity);
        // A 2-point border inside the ring's 10 by 10 points.
        painter.setPen(QPen(colorForKeyPath(QStringLiteral("VQX3DarkGray")), 2.0));
        painter.setBrush(colorForKeyPath(QStringLiteral("VQX3LightGray")));
        painter.drawRoundedRect(ringRect(size).adjusted(1, 1, -1, -1), 6, 6);
    }
}
