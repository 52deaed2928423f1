#pragma once

#include "VQX3RelationConstraint.h"

#include <QPointer>
#include <QWidget>

// Size rules of one view, the counterpart of constant width and height constraints.
// Everything else (pinning, stacking, centring) is a Qt layout; see README.md.
enum class VQX3LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };
enum class VQX3LayoutAttribute { Width = 7, Height = 8 };

class VQX3SizeConstraint {
public:
    VQX3SizeConstraint() = default;
    VQX3SizeConstraint(QWidget* view, VQX3LayoutAttribute attribute, VQX3LayoutRelation relation, int constant);

    QWidget* view() const { return m_view; }
    VQX3LayoutAttribute attribute() const { return m_attribute; }
    VQX3LayoutRelation relation() const { return m_relation; }
    int constant() const { return m_constant; }
    void setConstant(int constant);
    bool isActive() const { return m_active; }
    // Applies the rule to the view's minimum and maximum size, or takes it off again.
    void setActive(bool active);

    bool operator==(const VQX3SizeConstraint& other) const;

private:
    void apply() const;
    QPointer<QWidget> m_view;
    VQX3LayoutAttribute m_attribute = VQX3LayoutAttribute::Width;
    VQX3LayoutRelation m_relation = VQX3LayoutRelation::Equal;
    int m_constant = 0;
    bool m_active = false;
};

namespace VQX3NSLayoutConstraintExtension {

// New, inactive rules; the caller activates them.
VQX3SizeConstraint constraintForWidth(int width, QWidget* view, VQX3LayoutRelation relation);
VQX3SizeConstraint constraintForHeight(int height, QWidget* view, VQX3LayoutRelation relation);
VQX3SizeConstraint constraintForConstantWidth(int width, QWidget* view);
VQX3SizeConstraint constraintForConstantHeight(int height, QWidget* view);

// Sizes tied to sizes: view.width = view.height x multiplier, and so on.
VQX3RelationConstraint constraintForEqualWidthToHeightOfView(QWidget* view, double multiplier);
VQX3RelationConstraint constraintForEqualHeightToWidthOfView(QWidget* view, double multiplier);
VQX3RelationConstraint constraintForEqualWidthOfView(QWidget* view, QWidget* other, double multiplier);
VQX3RelationConstraint constraintForEqualHeightOfView(QWidget* view, QWidget* other, double multiplier);
// Edges tied to edges, for views placed by explicit geometry.
VQX3RelationConstraint constraintForEqualLeadingEdgeOfView(QWidget* view, QWidget* other);
VQX3RelationConstraint constraintForEqualTrailingEdgeOfView(QWidget* view, QWidget* other);
VQX3RelationConstraint constraintForEqualBottomEdgeOfView(QWidget* view, QWidget* other);

} // namespace VQX3NSLayoutConstraintExtension
