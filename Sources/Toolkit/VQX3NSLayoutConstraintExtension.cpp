/*
 * Expresses layout rules for widgets in two forms. A size constraint holds a constant and turns it
 * into a widget's minimum and maximum on one axis, written when it is switched on or off or its
 * constant changes while active. Relation constraints are only assembled here, from two views and
 * the attributes to be tied together.
 */
#include "VQX3NSLayoutConstraintExtension.h"

VQX3SizeConstraint::VQX3SizeConstraint(QWidget* view, VQX3LayoutAttribute attribute, VQX3LayoutRelation relation,
                                       int constant)
    : m_view(view), m_attribute(attribute), m_relation(relation), m_constant(constant) {}

void VQX3SizeConstraint::apply() const {
    if (!m_view) {
        return;
    }
    const bool width = m_attribute == VQX3LayoutAttribute::Width;
    // With a constant of 100, Equal gives 100 to 100, GreaterThanOrEqual gives 100 to
    // QWIDGETSIZE_MAX and LessThanOrEqual gives 0 to 100. Inactive gives 0 to QWIDGETSIZE_MAX,
    // Qt's unlimited range. Both limits are written each time, replacing what that axis had.
    const int minimum = m_active && m_relation != VQX3LayoutRelation::LessThanOrEqual ? m_constant : 0;
    const int maximum = m_active && m_relation != VQX3LayoutRelation::GreaterThanOrEqual ? m_constant : QWIDGETSIZE_MAX;
    if (width) {
        m_view->setMinimumWidth(minimum);
        m_view->setMaximumWidth(maximum);
    } else {
        m_view->setMinimumHeight(minimum);
        m_view->setMaximumHeight(maximum);
    }
}

void VQX3SizeConstraint::setConstant(int constant) {
    m_constant = constant;
    // An inactive constraint only remembers the constant; setActive writes it later.
    if (m_active) {
        apply();
    }
}

void VQX3SizeConstraint::setActive(bool active) {
    if (m_active == active) {
        return;
    }
    // Set before apply, which reads the flag to choose between the limits and the open range.
    m_active = active;
    apply();
}

// The active state is left out, so a constraint equals its switched-off twin.
bool VQX3SizeConstraint::operator==(const VQX3SizeConstraint& other) const {
    return m_view == other.m_view && m_attribute == other.m_attribute && m_relation == other.m_relation &&
           m_constant == other.m_constant;
}

namespace VQX3NSLayoutConstraintExtension {

VQX3SizeConstraint constraintForWidth(int width, QWidget* view, VQX3LayoutRelation relation) {
    return VQX3SizeConstraint(view, VQX3LayoutAttribute::Width, relation, width);
}

VQX3SizeConstraint constraintForHeight(int height, QWidget* view, VQX3LayoutRelation relation) {
    return VQX3SizeConstraint(view, VQX3LayoutAttribute::Height, relation, height);
}

VQX3SizeConstraint constraintForConstantWidth(int width, QWidget* view) {
    return constraintForWidth(width, view, VQX3LayoutRelation::Equal);
}

VQX3SizeConstraint constraintForConstantHeight(int height, QWidget* view) {
    return constraintForHeight(height, view, VQX3LayoutRelation::Equal);
}

using Attribute = VQX3RelationAttribute;

// The same view stands on both sides, tying its width to its own height.
VQX3RelationConstraint constraintForEqualWidthToHeightOfView(QWidget* view, double multiplier) {
    return VQX3RelationConstraint(view, Attribute::Width, view, Attribute::Height, multiplier);
}

VQX3RelationConstraint constraintForEqualHeightToWidthOfView(QWidget* view, double multiplier) {
    return VQX3RelationConstraint(view, Attribute::Height, view, Attribute::Width, multiplier);
}

VQX3RelationConstraint constraintForEqualWidthOfView(QWidget* view, QWidget* other, double multiplier) {
    return VQX3RelationConstraint(view, Attribute::Width, other, Attribute::Width, multiplier);
}

VQX3RelationConstraint constraintForEqualHeightOfView(QWidget* view, QWidget* other, double multiplier) {
    return VQX3RelationConstraint(view, Attribute::Height, other, Attribute::Height, multiplier);
}

// The edge constraints pass no multiplier, leaving that to the constructor's default.
VQX3RelationConstraint constraintForEqualLeadingEdgeOfView(QWidget* view, QWidget* other) {
    return VQX3RelationConstraint(view, Attribute::Leading, other, Attribute::Leading);
}

VQX3RelationConstraint constraintForEqualTrailingEdgeOfView(QWidget* view, QWidget* other) {
    return VQX3RelationConstraint(view, Attribute::Trailing, other, Attribute::Trailing);
}

VQX3RelationConstraint constraintForEqualBottomEdgeOfView(QWidget* view, QWidget* other) {
    return VQX3RelationConstraint(view, Attribute::Bottom, other, Attribute::Bottom);
}

} // namespace VQX3NSLayoutConstraintExtension
