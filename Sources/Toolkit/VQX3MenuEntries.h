#pragma once

class QMenu;

// Keeps a menu's hidden entries out of the menu. Qt keeps a hidden action among a menu's
// entries, and a screen reader, which lists every entry a menu holds, reads it as a
// disabled one. Once kept, a menu (and every submenu it holds or is given later) takes an
// entry out when it is hidden and puts it back in its place when it is shown again; the
// hidden entry stays the caller's, and keeps its connections and shortcuts.
namespace VQX3MenuEntries {

// Idempotent: a menu kept already is left as it is.
void keepHiddenEntriesOut(QMenu* menu);

} // namespace VQX3MenuEntries
