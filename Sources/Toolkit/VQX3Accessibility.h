#pragma once

#include <QString>

class QWidget;

// The names screen readers read. A control's accessible name is what the user sees on
// it: its title, or, for a control that shows none (an icon-only button), its tooltip.
// Automation identifiers are object names and never go into the accessible name.
namespace VQX3Accessibility {

// The title as plain text (markup dropped, white space folded), else the tooltip so.
QString nameForControl(const QString& title, const QString& tooltip);
// Gives the control that name; an empty name lets Qt fall back to its own.
void setNameOfControl(QWidget* control, const QString& title, const QString& tooltip = QString());
// For a control that shows no title of its own (a switch, a slider): its accessible
// name follows its tooltip from now on.
void nameAfterToolTip(QWidget* control);

} // namespace VQX3Accessibility
