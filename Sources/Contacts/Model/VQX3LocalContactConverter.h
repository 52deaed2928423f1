#pragma once

#include "Sources/Contacts/Model/VQX3Contact.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQX3ContactsManager;

// Turns address-book contacts (and directory results) into enterprise contacts, either
// directly or through the contact edit form, and reports which became which: the new
// contacts keyed by the old contact's unique address, and the contacts left as they
// were, in the order their answers came.
class VQX3LocalContactConverter {
public:
    inline static const QString ClassName = QStringLiteral("VQX3LocalContactConverter");
    using Converted = QHash<QString, VQX3ContactPtr>;
    using DirectCompletion = std::function<void(const Converted& converted, const QList<VQX3ContactPtr>& notConverted)>;
    using EditionCompletion =
        std::function<void(const Converted& converted, const QList<VQX3ContactPtr>& notConverted, bool userCanceled)>;

    // Every conversion is asked for before any answers; a failure does not stop the
    // others. Contacts that share a key are converted once, the first of them: the
    // others share its answer. The completion runs once, on the main thread, after the
    // last answer (later, also for an empty list).
    static void convertDirectLocalToLorimelContacts(const QList<VQX3ContactPtr>& contacts, DirectCompletion completion,
                                                    std::shared_ptr<VQX3ContactsManager> manager);
    // The same with the contacts manager of the default container.
    static void convertDirectLocalToLorimelContacts(const QList<VQX3ContactPtr>& contacts, DirectCompletion completion);
    // Opens the edit form for one contact; the completion runs once when the form ends
    // (at once, not converted and not cancelled, when no editable copy can be made).
    static void convertLocalToLorimelContactsWithEdition(const VQX3ContactPtr& contact, EditionCompletion completion,
                                                         std::shared_ptr<VQX3ContactsManager> manager);
    static void convertLocalToLorimelContactsWithEdition(const VQX3ContactPtr& contact, EditionCompletion completion);
    // The default container's contacts manager (none while it gives none: every
    // contact is then reported back as it was).
    static std::shared_ptr<VQX3ContactsManager> contactsManager();
    // The key of a contact in the converted map: its unique address for matching, or,
    // for a contact without one (an address-book contact may have none), its contact
    // id, so that two such contacts never share a key.
    static QString keyForContact(const VQX3ContactPtr& contact);
};
