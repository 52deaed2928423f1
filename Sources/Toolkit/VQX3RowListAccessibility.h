#pragma once

#include <QAccessible>

// How screen readers see a VQX3RowListView: a list whose children are its rows (list
// items read by the model's accessible text, else its display text, selectable,
// focused while the list has the keyboard focus on them, pressed to open them as a
// double click or Return does), and the row the hover view sits on (the row under the
// pointer, or the current row while the list has the focus) holds that view, so its
// buttons are read and pressed as children of that row. A row's painted elements
// (VQX3RowDelegate::rowParts) follow among its children, each answering its identifier
// as IdentifierText. The list is also a table of one column (its rows the cells), so
// that the desktop's bridge marks it as managing its descendants: a screen reader then
// asks for the rows it shows or focuses, not for every row of a long list. Installed
// once, by the first list made.
namespace VQX3RowListAccessibility {

inline constexpr QAccessible::Text IdentifierText = QAccessible::UserText;

void install();

} // namespace VQX3RowListAccessibility
