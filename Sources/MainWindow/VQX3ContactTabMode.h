#pragma once

// What a contacts tab of the main window shows; the contact details toolbar chooses
// its buttons by the same values.
enum class VQX3ContactTabMode : int {
    ViewContact = 0,
    EditContact = 1,
    SavableSearchResult = 2,
    NewContact = 3,
    AddableDirectoryContact = 4,
    NoDetails = 5
};
