#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

inline const QString VQX3AutomationSwitchIdentifier = QStringLiteral("VQX3AutomationSwitchIdentifier");

class QVariantAnimation;

// The on/off switch: a coloured track with a white knob left (off) or right (on), a
// bar shown while on and a ring while off. A click toggles, a drag follows the side
// the pointer is on; every change animates over 0.4 s. The action runs only when the
// value really changed by the pointer; the "checked" binding hears every new value.
class VQX3Switch : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3Switch");
    inline static const int AnimationMilliseconds = 400;

    explicit VQX3Switch(QWidget* parent = nullptr);

    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    bool active() const { return m_active; }
    bool hasDragged() const { return m_dragged; }
    bool isDraggingTowardsOn() const { return m_draggingTowardsOn; }
    float fontSize() const { return m_fontSize; }
    void setFontSize(float size) { m_fontSize = size; }
    QColor backgroundOffColor() const { return m_backgroundOffColor; }
    // The colour setters only store: the next reload uses the track colours, and the
    // border colour is taken once, when the switch is set up.
    void setBackgroundOffColor(const QColor& color) { m_backgroundOffColor = color; }
    QColor backgroundOnColor() const { return m_backgroundOnColor; }
    void setBackgroundOnColor(const QColor& color) { m_backgroundOnColor = color; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color) { m_borderColor = color; }
    void setEnabled(bool enabled);

    // The user's toggle without the pointer (Space, a screen reader's toggle action): the
    // value flips and the action runs, as a click does.
    void toggleByUser();

    // Target and action in one: run with the switch when the pointer changed the value.
    void setAction(std::function<void(VQX3Switch*)> action) { m_action = std::move(action); }
    // The "checked" binding: told every value set by setChecked that differs.
    void setCheckedBinding(std::function<void(bool)> binding) { m_binding = std::move(binding); }

    // Whether the on side shows: (not dragged and checked) or (dragged and towards on).
    bool showsOnSide() const;

    // What the last reload asked for; every change of it animates over 0.4 s.
    struct Look {
        QColor trackColor;
        double trackOpacity = 1.0;
        double barOpacity = 0.0;
        double ringOpacity = 1.0;
        QRectF knobFrame;
        bool operator==(const Look&) const = default;
    };
    double trackOpacity() const { return m_target.trackOpacity; }
    QColor trackColor() const { return m_target.trackColor; }
    QRectF targetKnobFrame() const { return m_target.knobFrame; }
    // The look drawn now, on its way to the target while the animation runs.
    const Look& shownLook() const { return m_shown; }
    QRectF knobFrame() const { return m_shown.knobFrame; }

    // Geometry in the switch's own top-left coordinates.
    static QRectF knobRect(const QSizeF& size, bool on);
    static QRectF barRect(const QSizeF& size);
    static QRectF ringRect(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reloadLayer();
    Look lookForCurrentState() const;
    void invokeTargetAction();
    bool m_checked = false;
    bool m_active = false;
    bool m_dragged = false;
    bool m_draggingTowardsOn = false;
    float m_fontSize = 0;
    QColor m_backgroundOffColor;
    QColor m_backgroundOnColor;
    QColor m_borderColor;
    QColor m_layerBorderColor; // the border colour when the layers were set up
    Look m_from;
    Look m_target;
    Look m_shown;
    QPointer<QVariantAnimation> m_animation;
    std::function<void(VQX3Switch*)> m_action;
    std::function<void(bool)> m_binding;
};
