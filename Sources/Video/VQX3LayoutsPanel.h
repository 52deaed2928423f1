#pragma once

#include <QString>

class QWidget;
class VQX3ToggleButton;

// The shared look of the layouts panels: the translucent navy panel and its check
// toggles (a check mark drawn before the title while on).
namespace VQX3LayoutsPanel {

void applyPanelLook(QWidget* panel, bool bordered);
VQX3ToggleButton* checkToggle(QWidget* parent, const QString& identifier, const QString& title);

} // namespace VQX3LayoutsPanel
