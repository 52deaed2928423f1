#pragma once

#include "Sources/Contacts/Model/VQX3Contact.h"

#include <memory>

class KXEditableContact;

// What one contacts tab of the main window remembers of its details pane while the
// user is elsewhere: what it showed (the tab mode), the contact shown last and the
// editable copy behind an unfinished form.
class VQX3ContactDetailsControllerSource {
public:
    // Tab modes; the contact details toolbar chooses its buttons by the same numbers.
    enum Mode : int {
        ViewContact = 0,
        EditContact = 1,
        SavableSearchResult = 2,
        NewContact = 3,
        AddableDirectoryContact = 4,
        NoDetails = 5
    };

    // A tab that never showed details shows its list.
    int contactTabMode() const { return m_contactTabMode; }
    void setContactTabMode(int mode) { m_contactTabMode = mode; }
    VQX3ContactPtr currentlyOpenedContact() const { return m_currentlyOpenedContact; }
    void setCurrentlyOpenedContact(const VQX3ContactPtr& contact) { m_currentlyOpenedContact = contact; }
    std::shared_ptr<KXEditableContact> currentlyEditedContact() const { return m_currentlyEditedContact; }
    void setCurrentlyEditedContact(const std::shared_ptr<KXEditableContact>& contact) {
        m_currentlyEditedContact = contact;
    }

private:
    int m_contactTabMode = NoDetails;
    VQX3ContactPtr m_currentlyOpenedContact;
    std::shared_ptr<KXEditableContact> m_currentlyEditedContact;
};
