#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class VQX3RelationTracker;

// A rule tying one attribute of a view to an attribute of another view (or of itself)
// times a multiplier, the counterpart of equal-size and equal-edge constraints. Sizes
// set the view's minimum and maximum; edges move the view, which is then placed by
// explicit geometry, not by a layout (see README.md). The rule follows the other
// view while active.
enum class VQX3RelationAttribute { Leading = 5, Trailing = 6, Bottom = 4, Width = 7, Height = 8 };

class VQX3RelationConstraint {
public:
    VQX3RelationConstraint() = default;
    VQX3RelationConstraint(QWidget* view, VQX3RelationAttribute attribute, QWidget* other,
                           VQX3RelationAttribute otherAttribute, double multiplier = 1.0);

    QWidget* view() const { return m_view; }
    QWidget* otherView() const { return m_other; }
    VQX3RelationAttribute attribute() const { return m_attribute; }
    VQX3RelationAttribute otherAttribute() const { return m_otherAttribute; }
    double multiplier() const { return m_multiplier; }
    bool isActive() const;
    // Applies the rule now and whenever either view moves or resizes; off takes a
    // size rule's limits off again and leaves the geometry where it is.
    void setActive(bool active);

    // The value the rule gives the view's attribute, from both frames in the view's
    // parent's coordinates: a size times the multiplier, or the other's edge
    // (trailing and bottom are the far edges, x + width and y + height).
    static int relatedValue(VQX3RelationAttribute otherAttribute, const QRect& otherFrame, double multiplier);
    // The view's frame with an edge moved to the value; with `stretch` the trailing
    // edge moves alone (the leading one is held by another rule), else the view keeps
    // its size.
    static QRect frameWithEdge(const QRect& frame, VQX3RelationAttribute attribute, int value, bool stretch);

    void apply() const;

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_other;
    VQX3RelationAttribute m_attribute = VQX3RelationAttribute::Width;
    VQX3RelationAttribute m_otherAttribute = VQX3RelationAttribute::Width;
    double m_multiplier = 1.0;
    QPointer<VQX3RelationTracker> m_tracker;
};
