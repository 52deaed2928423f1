#pragma once

// How screen readers see a VQX3RowListView: a list whose children are its rows (list
// items read by the model's accessible text, else its display text, selectable,
// focused while the list has the keyboard focus on them, pressed to open them as a
// double click or Return does), and the row the hover view sits on (the row under the
// pointer, or the current row while the list has the focus) holds that view, so its
// buttons are read and pressed as children of that row. Installed once, by the first
// list made.
namespace VQX3RowListAccessibility {

void install();

} // namespace VQX3RowListAccessibility
