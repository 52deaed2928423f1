#pragma once

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/MainWindow/VQX3ContactTabMode.h"

#include <memory>

class KXEditableContact;

// What one contacts tab of the main window remembers of its details pane while the
// user is elsewhere: what it showed (the tab mode), the contact shown last and the
// editable copy behind an unfinished form.
class VQX3ContactDetailsControllerSource {
public:
    using Mode = VQX3ContactTabMode;

    // A tab that never showed details shows its list.
    Mode contactTabMode() const { return m_contactTabMode; }
    void setContactTabMode(Mode mode) { m_contactTabMode = mode; }
    VQX3ContactPtr currentlyOpenedContact() const { return m_currentlyOpenedContact; }
    void setCurrentlyOpenedContact(const VQX3ContactPtr& contact) { m_currentlyOpenedContact = contact; }
    std::shared_ptr<KXEditableContact> currentlyEditedContact() const { return m_currentlyEditedContact; }
    void setCurrentlyEditedContact(const std::shared_ptr<KXEditableContact>& contact) {
        m_currentlyEditedContact = contact;
    }

private:
    Mode m_contactTabMode = Mode::NoDetails;
    VQX3ContactPtr m_currentlyOpenedContact;
    std::shared_ptr<KXEditableContact> m_currentlyEditedContact;
};
