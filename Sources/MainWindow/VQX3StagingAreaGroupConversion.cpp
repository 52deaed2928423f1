// The staging area turning staged address-book contacts and directory results into
// enterprise contacts before they join a server-side contact group.
#include "VQX3StagingAreaViewController.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3LocalContactConverter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace {

// The entry whose contact has this key (its unique address, or its id without one).
int contactIndexInGroup(const QList<VQX3StagedContactPtr>& entries, const QString& key) {
    // An empty key would match the first contact that has no key either, so it finds nothing.
    if (key.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const auto contact = entries.at(i)->contact();
        // Entries without a contact, such as bare numbers, are passed over. The first match wins.
        if (contact && VQX3LocalContactConverter::keyForContact(contact) == key) {
            return i;
        }
    }
    return -1;
}

} // namespace

void VQX3StagingAreaViewController::setupContactConversion() {
    // The contacts manager tells when an edit form has ended (after that form's own
    // answer); the next contact's form opens then.
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactGroupContactEditionFinishedNotification,
        [guard = QPointer<VQX3StagingAreaViewController>(this)](const Notification&) {
            // The flag is set when this strip's own form has answered, so notices about forms
            // opened elsewhere are ignored. Exchanging it for false uses it up, and one ended form
            // opens one next form.
            if (guard && std::exchange(guard->m_editFormEnded, false)) {
                guard->processAddedContactsWithEdition();
            }
        }));
}

void VQX3StagingAreaViewController::showPeopleCountOnEdition() {
    updateContactGroupNumberLabelWithNumber(m_peopleCountOnEdition);
}

// Sorts the contacts into those that can be converted at once and those whose required fields must
// first be filled in by the user. It also changes the staging area: a contact that already has an
// enterprise twin is settled here and appears in no list. Contacts that are neither local nor
// directory results need nothing and are skipped.
QHash<QString, QList<VQX3ContactPtr>>
VQX3StagingAreaViewController::segmentContacts(const QList<VQX3ContactPtr>& contacts) {
    QList<VQX3ContactPtr> direct;
    QList<VQX3ContactPtr> edition;
    const auto manager = contactsManager();
    for (const VQX3ContactPtr& contact : contacts) {
        if (!contact || (!contact->isLocalContact() && !contact->isEnterpriseSearchResult())) {
            continue;
        }
        if (const auto twin = manager ? manager->lorimelContactMatchingContact(contact) : nullptr) {
            VQX3Log::debug("[%@] There's already an Lorimel contact for %@, will replace", ClassName,
                           contact->displayName());
            // If the twin is not staged yet, it takes the contact's entry. If it is, the contact's
            // entry is removed, since replacing it would stage the same person twice.
            if (contactIndexInGroup(m_stagedContacts, VQX3LocalContactConverter::keyForContact(twin)) < 0) {
                replaceContactsIfNeeded({{VQX3LocalContactConverter::keyForContact(contact), twin}});
            } else {
                removeContactsNotNeeded({contact});
            }
            continue;
        }
        (VQX3ContactsManager::contactHasRequiredFields(contact) ? direct : edition) << contact;
    }
    // The full list is the other two joined, the direct ones first. Of 5 contacts with 2
    // enterprise ones, 1 with a twin, 1 complete and 1 incomplete, it holds 2.
    return {{ContactsNeedingConversionKey, direct},
            {ContactsNeedingConversionAndEditionKey, edition},
            {AllContactsForConversionKey, direct + edition}};
}

// Starts the conversion of a batch just staged: sort, ask the user, convert directly, then open
// the edit forms one after another. The later steps run in completions, so this returns before the
// conversion is done.
void VQX3StagingAreaViewController::processAddedContactsForGroup(const QList<VQX3ContactPtr>& contacts) {
    VQX3Log::debug("[%@] Processing %lu contacts for group", ClassName, qulonglong(contacts.size()));
    const auto segments = segmentContacts(QList<VQX3ContactPtr>(contacts));
    const QList<VQX3ContactPtr> direct = segments.value(ContactsNeedingConversionKey);
    const QList<VQX3ContactPtr> edition = segments.value(ContactsNeedingConversionAndEditionKey);
    const QList<VQX3ContactPtr> all = segments.value(AllContactsForConversionKey);
    if (!all.isEmpty()) {
        // Raised only if there is something to convert, because with an empty list the completion
        // below is not called and nothing would lower it again. It is lowered once per batch, on
        // refusal or when the direct conversion has answered.
        ++m_conversionsUnderWay;
    }
    // Shows the people who are ready and leaves out those still to be converted; each replacement
    // adds one. With 5 staged, 2 direct and 1 to be edited it starts at 2 and reaches 5. It has to
    // be set after the sorting, since replacing twins there raises the same counter.
    m_peopleCountOnEdition = int(m_stagedContacts.size() - direct.size() - edition.size());
    showPeopleCountOnEdition();
    const QPointer<VQX3StagingAreaViewController> guard(this);
    showMessagesToMakeContactsLocal(all, int(contacts.size()), [guard, direct, edition](bool agreed) {
        if (!guard) {
            return;
        }
        if (agreed) {
            guard->convertContactsForGroup(direct, edition);
            return;
        }
        // The refused contacts have already been taken out by showMessagesToMakeContactsLocal()
        // before this runs.
        --guard->m_conversionsUnderWay;
        guard->reloadItems();
    });
}

// Asks whether the contacts may be converted and passes the answer on. With nothing to convert it
// just refreshes the count and does not call the completion, so callers must not rely on it for
// cleaning up.
void VQX3StagingAreaViewController::showMessagesToMakeContactsLocal(const QList<VQX3ContactPtr>& contacts,
                                                                    int batchSize,
                                                                    std::function<void(bool agreed)> completion) {
    if (!completion || contacts.isEmpty()) {
        updateContactGroupNumberLabelWithNumber(int(m_stagedContacts.size()));
        return;
    }
    const QPointer<VQX3StagingAreaViewController> guard(this);
    // Index 0 is the agreeing button; any other answer removes the contacts before the completion
    // learns of the refusal. Both alerts and the path without an alert end here.
    const auto answer = [guard, contacts, completion](qint64 index) {
        if (!guard) {
            return;
        }
        if (index != 0) {
            VQX3Log::warn("[%@] Contacts were not converted because the user canceled the process.", ClassName);
            guard->removeContactsNotNeeded(contacts);
        }
        completion(index == 0);
    };
    // A user who chose not to be asked again is taken to have agreed. The answer still goes
    // through dispatchMain, like the alerts.
    if (VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(
            VQX3UserDefaultsUtil::DontShowAddLocalContactToGroupAlertKey)) {
        dispatchMain(this, [answer] { answer(0); });
        return;
    }
    const auto manager = contactsManager();
    const bool firstNameFirst = !manager || manager->contactDisplayOrder() == 0;
    dispatchMain(this, [answer, contacts, batchSize, firstNameFirst, session = m_session] {
        auto& alerts = session->alertHandler();
        // The size of the whole batch decides, not the number to convert: a drop of 3 people with
        // one local contact gets the alert with the list, holding a single name.
        if (batchSize > 1) {
            QList<VQX3ReadyMadeAlerts::ContactName> names;
            for (const auto& contact : contacts) {
                names << VQX3ReadyMadeAlerts::ContactName{contact->displayName(), contact->firstName(),
                                                          contact->lastName()};
            }
            alerts.showAlertForConvertingUsers(
                names,
                VQX3LocalizedString("VQX3AddContactsNamedToGroupConfirmationMessage",
                                    "To add these contacts to the group and have them available on your other Vornu "
                                    "apps, we'll need to make them Lorimel Contacts:"),
                firstNameFirst, answer);
            return;
        }
        alerts.showAlertWithTitle(
            VQX3LocalizedString("VQX3AddContactToFavoritesConfirmationTitle", "Lorimel Contact"),
            VQX3LocalizedString("VQX3AddContactToGroupConfirmationMessage",
                                "To add this contact to the group and have it available on your other Vornu apps, "
                                "we\u2019ll need to make it an Lorimel Contact."),
            QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK"),
                        VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
            VQX3MainWindowIdentifier, QString(),
            [](qint64 index, bool dontShowAgain) {
                // The choice is stored only together with OK. As a stored choice later counts as
                // consent, keeping it after Cancel would convert contacts the user had just
                // refused.
                if (index == 0 && dontShowAgain) {
                    VQX3UserDefaultsUtil::disableShowingAlertForKey(
                        VQX3UserDefaultsUtil::DontShowAddLocalContactToGroupAlertKey);
                }
            },
            answer);
    });
}

// Converts the complete contacts in one go and then queues the others for their edit forms. The
// converter is called even when there are no direct ones, because its answer is what queues the
// forms and lowers the count of conversions under way.
void VQX3StagingAreaViewController::convertContactsForGroup(const QList<VQX3ContactPtr>& direct,
                                                            const QList<VQX3ContactPtr>& edition) {
    std::shared_ptr<VQX3ProgressAlertHandle> progress;
    if (!direct.isEmpty()) {
        progress = m_session->alertHandler().showProgressAlertWithTitle(
            QString(),
            direct.size() == 1 ? VQX3LocalizedString("VQX3CreatingContactMessage", "Creating Contact...")
                               : VQX3LocalizedString("VQX3CreatingContactsMessage", "Creating Contacts..."),
            false, VQX3MainWindowIdentifier);
    }
    const QPointer<VQX3StagingAreaViewController> guard(this);
    VQX3LocalContactConverter::convertDirectLocalToLorimelContacts(
        direct,
        [guard, progress, edition](const VQX3LocalContactConverter::Converted& converted,
                                   const QList<VQX3ContactPtr>& notConverted) {
            // Closed before the guard is checked, so the progress alert goes away even if the
            // strip no longer exists.
            if (progress) {
                progress->closeAlert();
            }
            if (!guard) {
                return;
            }
            guard->replaceContactsIfNeeded(converted);
            guard->removeContactsNotAdded(notConverted, true);
            // A batch that reaches the edit forms while others are being edited joins
            // the list being edited, so that one form is open at a time.
            const bool editing = guard->m_editFormOpen || !guard->m_localContactsNeedingEdition.isEmpty();
            // Whether editing is going on was read before this line on purpose. Read afterwards,
            // the contacts just added would look like a running edit and the first form would not
            // open.
            guard->m_localContactsNeedingEdition << edition;
            --guard->m_conversionsUnderWay;
            if (!editing) {
                // Also called when no contact needs editing; with an empty list it enables the
                // strip and reloads the items.
                guard->processAddedContactsWithEdition();
            } else {
                guard->reloadItems();
            }
        },
        contactsManager());
}

// Opens the form for the next waiting contact, or finishes when none is left. The position rests
// at -1. With two contacts the first call opens form 0 and the second form 1, which also resets
// position and list; the third finds the list empty and enables the strip again.
void VQX3StagingAreaViewController::processAddedContactsWithEdition() {
    if (!m_localContactsNeedingEdition.isEmpty()) {
        ++m_editPosition;
        if (m_editPosition == 0) {
            setViewEnabled(false);
        }
        // Held as a copy, because for the last contact the list is emptied below while its form
        // may still be open.
        const VQX3ContactPtr contact = m_localContactsNeedingEdition.at(m_editPosition);
        // Needed beside the list, which is already empty while the last form is open. Without this
        // flag, a batch arriving then would open a second form.
        m_editFormOpen = true;
        // Shared with the answer so that the code after the call can tell whether the answer came
        // during the call. It is shared rather than local because a form normally answers long
        // after this method has returned.
        const auto answered = std::make_shared<bool>(false);
        const QPointer<VQX3StagingAreaViewController> guard(this);
        VQX3LocalContactConverter::convertLocalToLorimelContactsWithEdition(
            contact,
            [guard, answered](const VQX3LocalContactConverter::Converted& converted,
                              const QList<VQX3ContactPtr>& notConverted, bool userCanceled) {
                *answered = true;
                if (!guard) {
                    return;
                }
                guard->m_editFormOpen = false;
                // Set for the observer from setupContactConversion(), which waits for the form's
                // end before the next one opens.
                guard->m_editFormEnded = true;
                guard->replaceContactsIfNeeded(converted);
                // A user who canceled knows that the contact was not created, so it is removed
                // without an alert.
                guard->removeContactsNotAdded(notConverted, !userCanceled);
            },
            contactsManager());
        if (*answered && m_editFormEnded) {
            // No form could be opened (no editable copy): no end of a form will be
            // told, so the next contact comes on the next turn.
            dispatchMain(this, [this] {
                // The flag is tested again because a notification may have come in the meantime
                // and opened the next form already; going on regardless would skip a contact.
                if (std::exchange(m_editFormEnded, false)) {
                    processAddedContactsWithEdition();
                }
            });
        }
    } else {
        setViewEnabled(true);
        reloadItems();
    }
    // Runs as soon as the last form has been started, not when it ends. A batch that arrives while
    // that form is open therefore begins a fresh list at position 0.
    if (m_editPosition + 1 >= m_localContactsNeedingEdition.size()) {
        m_editPosition = -1;
        m_localContactsNeedingEdition.clear();
    }
}

// Puts converted contacts in place of the staged ones, found by the key of the old contact. Keys
// no longer staged, for instance because the user removed the entry, are skipped and not counted.
void VQX3StagingAreaViewController::replaceContactsIfNeeded(const QHash<QString, VQX3ContactPtr>& replacements) {
    bool found = false;
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it) {
        const int index = contactIndexInGroup(m_stagedContacts, it.key());
        if (index < 0) {
            continue;
        }
        found = true;
        if (it.value()) {
            const auto& entry = m_stagedContacts.at(index);
            entry->setContact(it.value());
            // The number is taken over with the contact, or the entry would go on using the old
            // contact's address. Validation follows because it has to judge the new values.
            entry->setNumber(it.value()->phoneAddress());
            validateContact(entry);
        }
        ++m_peopleCountOnEdition;
    }
    // Reloads once for the whole set, and not at all if nothing was found.
    if (found) {
        reloadItems();
        showPeopleCountOnEdition();
    }
}

// Takes the given contacts out of the staging area and refreshes list, buttons and count. The
// count itself is not lowered, since contacts awaiting conversion were left out of it from the
// start.
void VQX3StagingAreaViewController::removeContactsNotNeeded(const QList<VQX3ContactPtr>& contacts) {
    for (const VQX3ContactPtr& contact : contacts) {
        if (!contact) {
            continue;
        }
        const int index = contactIndexInGroup(m_stagedContacts, VQX3LocalContactConverter::keyForContact(contact));
        if (index >= 0) {
            // A copy of the pointer, not a reference into the list: removeIf moves and destroys
            // the list's elements while the comparison still needs this entry.
            const auto entry = m_stagedContacts.at(index);
            m_stagedContacts.removeIf([&entry](const VQX3StagedContactPtr& each) { return each->isEqual(*entry); });
        }
    }
    reloadItems();
    refreshButtons();
    showPeopleCountOnEdition();
}

// Removes contacts that could not be converted, at once or after the user has dismissed an alert
// naming them. Until then they stay staged, so the guard is needed in the completions. An empty
// list does nothing, not even a reload.
void VQX3StagingAreaViewController::removeContactsNotAdded(const QList<VQX3ContactPtr>& contacts, bool showAlert) {
    if (contacts.isEmpty()) {
        return;
    }
    const QPointer<VQX3StagingAreaViewController> guard(this);
    if (!showAlert) {
        removeContactsNotNeeded(contacts);
        return;
    }
    if (contacts.size() == 1) {
        showContactNotAddedAlert(contacts.first(), [guard, contacts] {
            if (guard) {
                guard->removeContactsNotNeeded(contacts);
            }
        });
        return;
    }
    QList<VQX3ReadyMadeAlerts::ContactName> names;
    for (const auto& contact : contacts) {
        names << VQX3ReadyMadeAlerts::ContactName{contact->displayName(), contact->firstName(), contact->lastName()};
    }
    const auto manager = contactsManager();
    // The answer's index is not looked at: there is nothing to choose here, and closing the alert
    // in any way removes the contacts.
    m_session->alertHandler().showAlertForConvertingUsers(
        names, VQX3LocalizedString("VQX3FailedToCreateLorimelContactsError", "Could not create Lorimel Contacts:"),
        !manager || manager->contactDisplayOrder() == 0, [guard, contacts](qint64) {
            if (guard) {
                guard->removeContactsNotNeeded(contacts);
            }
        });
}

// Names the contact that could not be created and calls the completion once the alert is answered.
// If the display name is empty, first and last name are used in the user's display order; with no
// contact the name stays empty.
void VQX3StagingAreaViewController::showContactNotAddedAlert(const VQX3ContactPtr& contact,
                                                             std::function<void()> completion) {
    const auto manager = contactsManager();
    QString name = contact ? contact->displayName() : QString();
    if (name.isEmpty() && contact) {
        name = contact->contactFirsLastNameInOrder(manager ? manager->contactDisplayOrder() : 0);
    }
    dispatchMain(this, [name, completion, session = m_session] {
        session->alertHandler().showAlertWithMessage(
            VQX3LocalizedString("VQX3FailedToCreateLorimelContactError", "Could not create Lorimel Contact: %@.")
                .replace(QStringLiteral("%@"), name),
            VQX3AlertImageType::Error, QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK")},
            VQX3MainWindowIdentifier, [completion](qint64) {
                // The completion may be empty, and calling an empty std::function would throw.
                if (completion) {
                    completion();
                }
            });
    });
}
