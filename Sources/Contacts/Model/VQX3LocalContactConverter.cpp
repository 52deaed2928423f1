/*
 * Converts contacts through the contacts manager and sorts the answers into a converted map and a
 * not-converted list. The direct way groups the contacts by key, sends one request per group and
 * counts the answers down in a shared batch, whose completion runs after the last. The edit way
 * handles one contact and reports when the form ends. Overloads without a manager look it up in
 * the default container and then follow the same path.
 */
#include "VQX3LocalContactConverter.h"

#include "Platform/Foundation/Dispatch.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"

// Looked up anew for each conversion, so a manager registered later is found by the next call.
std::shared_ptr<VQX3ContactsManager> VQX3LocalContactConverter::contactsManager() {
    return VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
}

void VQX3LocalContactConverter::convertDirectLocalToLorimelContacts(const QList<VQX3ContactPtr>& contacts,
                                                                    DirectCompletion completion) {
    convertDirectLocalToLorimelContacts(contacts, std::move(completion), contactsManager());
}

void VQX3LocalContactConverter::convertLocalToLorimelContactsWithEdition(const VQX3ContactPtr& contact,
                                                                         EditionCompletion completion) {
    convertLocalToLorimelContactsWithEdition(contact, std::move(completion), contactsManager());
}

// An empty key comes back for a null contact, or when both the address and the identity are empty.
// The grouping treats it as no key at all and does not join such contacts.
QString VQX3LocalContactConverter::keyForContact(const VQX3ContactPtr& contact) {
    if (!contact) {
        return QString();
    }
    const QString address = contact->details().uniqueAddressForMatching();
    return address.isEmpty() ? contact->identity() : address;
}

void VQX3LocalContactConverter::convertDirectLocalToLorimelContacts(const QList<VQX3ContactPtr>& contacts,
                                                                    DirectCompletion completion,
                                                                    std::shared_ptr<VQX3ContactsManager> manager) {
    // Shared by all the requests and kept alive by their callbacks until the last answer. It has
    // no lock, so its fields may be touched on the main thread only.
    struct Batch {
        Converted converted;
        QList<VQX3ContactPtr> notConverted;
        qsizetype waiting = 0;
        DirectCompletion completion;
    };
    auto batch = std::make_shared<Batch>();
    batch->completion = std::move(completion);
    const auto finish = [](const std::shared_ptr<Batch>& done) {
        if (done->completion) {
            done->completion(Converted(done->converted), QList<VQX3ContactPtr>(done->notConverted));
        }
    };
    // Contacts that share a unique address are one person: converting each would make as
    // many enterprise contacts of them, of which the map could keep only one, the others
    // left on the server with nothing pointing at them. The first of them is converted;
    // the others share its answer, under the same key, or are reported with it as not
    // converted.
    QList<QList<VQX3ContactPtr>> people;
    // Maps a key to a position in people rather than to a pointer, since the list may move its
    // elements as it grows. Contacts with keys k1, k2, k1 give two people, the first holding the
    // first and third contact.
    QHash<QString, qsizetype> personOfKey;
    for (const VQX3ContactPtr& contact : contacts) {
        const QString key = keyForContact(contact);
        if (!key.isEmpty() && personOfKey.contains(key)) {
            people[personOfKey.value(key)] << contact;
            continue;
        }
        if (!key.isEmpty()) {
            personOfKey.insert(key, people.size());
        }
        people.append({contact});
    }
    // Counts people, not contacts, and is set in full before any request goes out; otherwise an
    // early answer could bring it to zero while others are still open.
    batch->waiting = people.size();
    if (people.isEmpty()) {
        // Even with nothing to do the completion waits for a later turn, so a caller never has it
        // run inside its own call.
        dispatchMain([batch, finish] { finish(batch); });
        return;
    }
    for (const QList<VQX3ContactPtr>& person : people) {
        // Each request goes out on its own turn of the main queue; the answers are
        // recorded on the main thread only.
        dispatchMain([manager, person, batch, finish] {
            const VQX3ContactPtr& contact = person.first();
            // Must run exactly once per person, whatever the outcome, as the countdown depends on
            // it. A failure puts the whole group into the list, not just the contact that was
            // tried.
            const auto record = [person, batch, finish](const VQX3ContactPtr& made) {
                if (made && person.first()) {
                    batch->converted.insert(keyForContact(person.first()), made);
                } else {
                    batch->notConverted << person;
                }
                if (--batch->waiting == 0) {
                    // Finishing on another turn lets the manager's callback return before the
                    // caller's completion runs.
                    dispatchMain([batch, finish] { finish(batch); });
                }
            };
            // A missing manager or a null contact counts as an answer too, so the batch still
            // reaches its end.
            if (!manager || !contact) {
                record(nullptr);
                return;
            }
            // The text and the error are dropped here: callers learn which contacts failed, but
            // not why.
            manager->tryToMakeLorimelContactFrom(contact, [record](const VQX3ContactPtr& made, const QString&,
                                                                   const std::optional<Error>&) { record(made); });
        });
    }
}

void VQX3LocalContactConverter::convertLocalToLorimelContactsWithEdition(const VQX3ContactPtr& contact,
                                                                         EditionCompletion completion,
                                                                         std::shared_ptr<VQX3ContactsManager> manager) {
    // A null contact cannot be keyed, so it is reported as not converted, as a null entry in the
    // list.
    const auto report = [contact, completion](const VQX3ContactPtr& edited, bool userCanceled) {
        Converted converted;
        QList<VQX3ContactPtr> notConverted;
        if (edited && contact) {
            converted.insert(keyForContact(contact), edited);
        } else {
            notConverted << contact;
        }
        if (completion) {
            completion(converted, notConverted, userCanceled);
        }
    };
    // Here the completion runs before this function returns, unlike in the direct conversion.
    if (!manager) {
        report(nullptr, false);
        return;
    }
    manager->editLocalContact(contact, report);
}
