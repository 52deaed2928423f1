#pragma once

// What the staging area gathers for: a conversation (the default), a new contact group,
// or additions to the selected contact group. The main window's bottom bar holds it.
enum class VQX3StagingAreaState : unsigned { Default = 0, NewContactGroup = 1, AddToSelectedGroup = 2 };

// The two group states, in which the staging area edits a contact group.
inline bool VQX3StagingAreaStateIsGroup(VQX3StagingAreaState state) {
    return state == VQX3StagingAreaState::NewContactGroup || state == VQX3StagingAreaState::AddToSelectedGroup;
}
