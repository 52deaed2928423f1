#pragma once

class QWidget;

namespace VQX3ControlExtension {

// Disconnects every signal of the control from its receivers, so a control that
// outlives its controller sends nothing. Its destruction is still reported.
void releaseActionAndTarget(QWidget* control);

} // namespace VQX3ControlExtension
