// The contacts manager's editing: what may be added, changed or removed, the editable
// form of a contact, and saving, updating and deleting through the contact service.

#include "VQX3ContactsEditing.h"

#include "VQX3ContactsManager.h"

#include "VQX3ContactLogger.h"
#include "VQX3KXDescriptions.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3NSString.h"

#include <algorithm>

namespace {

// An editable contact as the contact dumps of the log show it (names only encoded).
void managerLogEditableContact(const KXEditableContact& contact, const QString& message) {
    VQX3ContactLogger::logString(
        cocoaFormat(QStringLiteral("%@ (CONTACT DUMP) %@: %@=%p { FirstName: %@, LastName: %@ }"),
                    VQX3ContactsManager::ClassName, message, QStringLiteral("KXEditableContact"),
                    static_cast<const void*>(&contact), VQX3ContactLogger::encoded(contact.firstName()),
                    VQX3ContactLogger::encoded(contact.lastName())),
        3);
}

} // namespace

// --- Editing -------------------------------------------------------------------------------------

bool VQX3ContactsEditing::canAddContact(const VQX3ContactPtr& contact) const {
    // The service is tested first because its capability is read next. Only a contact that came
    // from an enterprise search can be added; one already in the list gives false unless it is
    // marked as such a result.
    return manager().contactService() && KXCapability::isAllowed(manager().contactService()->addContactCapability()) &&
           contact && contact->isEnterpriseContact() && contact->isEnterpriseSearchResult();
}

bool VQX3ContactsEditing::canUpdateContact(const VQX3ContactPtr& contact) const {
    // Two permissions are needed: the service must allow updates in general, and the contact
    // itself must allow its own.
    return manager().contactService() &&
           KXCapability::isAllowed(manager().contactService()->updateContactCapability()) && contact &&
           contact->capabilities().isUpdateAllowed();
}

bool VQX3ContactsEditing::canRemoveContact(const VQX3ContactPtr& contact) const {
    // While search results are shown, only the local results may go.
    return manager().contactService() &&
           KXCapability::isAllowed(manager().contactService()->deleteContactCapability()) && contact &&
           contact->capabilities().isDeleteAllowed() &&
           (manager().contactDisplaySource() != 1 || manager().sortedLocalSearchedContacts().contains(contact));
}

// Checks the content only, not whether the service permits saving. A contact needs a last name, a
// first or display name, and at least one phone number or e-mail address; further limits depend on
// whether extended details are available.
bool VQX3ContactsEditing::isContactSavable(const KXEditableContact& contact) {
    const auto& d = contact.data();
    if (d.lastName.isEmpty() || (d.firstName.isEmpty() && d.displayName.isEmpty())) {
        return false;
    }
    if (d.phoneNumbers.isEmpty() && d.emailAddresses.isEmpty()) {
        return false;
    }
    // With extended details the only further limit is one work e-mail address at most; the phone
    // count and the IM addresses are not looked at.
    if (d.extendedContactDetailsAvailable) {
        return std::count_if(d.emailAddresses.begin(), d.emailAddresses.end(),
                             [](const auto& e) { return e.type == KXContactEmailAddressType::Work; }) <= 1;
    }
    // Without extended details six numbers pass and seven do not, and at most one IM address may
    // be writable.
    if (d.phoneNumbers.size() > 6) {
        return false;
    }
    return std::count_if(d.IMAddresses.begin(), d.IMAddresses.end(), [](const auto& im) { return im.writable; }) <= 1;
}

// Rewrites the writable numbers in place and removes those with nothing left after normalization.
// It changes the caller's object, so the list may be shorter afterwards.
void VQX3ContactsEditing::normalizePhoneNumbersForContact(KXEditableContact& contact) {
    auto& phones = contact.phoneNumbers();
    for (auto it = phones.begin(); it != phones.end();) {
        // A read-only number is kept exactly as it is, even if it would normalize to nothing.
        if (!it->writable) {
            VQX3Log::warn(
                QStringLiteral("[%@] Cannot normalize phone number '%@': Write capability is denied - %@.. { "
                               "Called from: %@ }"),
                VQX3ContactsManager::ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(it->phoneNumber),
                VQX3ValueToString::stringWithKXCapabilityDenialReason(int(it->writeCapability()->denialReason())),
                VQX3ContactsManager::ClassName);
            ++it;
            continue;
        }
        // The domain part is set aside so that only the number itself is normalized, and it is
        // joined again with "@" below: base "123" with domains "host" becomes "123@host".
        const QString domains = VQX3ContactAddresses::domainsFromAddress(it->phoneNumber);
        const QString base =
            domains.isEmpty() ? it->phoneNumber : VQX3ContactAddresses::removeDomainsFromAddress(it->phoneNumber);
        const QString normalized = VQX3ContactAddresses::normalizePhoneNumber(base);
        // A lone "+" has size 1 and counts as empty, while "+1" has size 2 and is kept.
        const bool empty = normalized.startsWith(QLatin1Char('+')) ? normalized.size() < 2 : normalized.isEmpty();
        if (empty) {
            VQX3Log::warn(QStringLiteral("[%@] Phone number '%@' is considered as empty and will be removed!. { Called "
                                         "from: %@ }"),
                          VQX3ContactsManager::ClassName,
                          VQX3NSString::encodeConfidentialDataWithDefaultMethod(it->phoneNumber),
                          VQX3ContactsManager::ClassName);
            // erase returns the position of the next number, so the iterator must not be advanced
            // again here.
            it = phones.erase(it);
            continue;
        }
        it->phoneNumber = domains.isEmpty() ? normalized : normalized + QLatin1Char('@') + domains;
        ++it;
    }
}

// Makes one number the default: the preferred one if it is writable, otherwise the preferred one
// among the writable numbers. Nothing changes if the preferred number is already the default or no
// candidate is found.
void VQX3ContactsEditing::specifyDefaultPhoneNumber(KXEditableContact& contact) {
    auto& phones = contact.phoneNumbers();
    const int prefered = VQX3ContactAddresses::findPreferedPhoneField(phones);
    // A negative position means no preferred number, as with findPreferedPhoneField below; it must
    // be ruled out before at() is called.
    if (prefered < 0 || phones.at(prefered).isDefaultPhoneNumber) {
        return;
    }
    int chosen = phones.at(prefered).writable ? prefered : -1;
    if (chosen < 0) {
        // The second search runs on a filtered copy, so positions keeps the way back to the full
        // list. If only entries 1 and 3 are writable, positions is {1, 3}, and a hit at 1 in the
        // copy means entry 3.
        QList<KXContactPhoneField> writable;
        QList<int> positions;
        for (int i = 0; i < phones.size(); ++i) {
            if (phones.at(i).writable) {
                writable.append(phones.at(i));
                positions.append(i);
            }
        }
        const int found = VQX3ContactAddresses::findPreferedPhoneField(writable);
        chosen = found >= 0 ? positions.at(found) : -1;
    }
    if (chosen < 0) {
        VQX3Log::warn(QStringLiteral("[%@] Failed to set prefered phone number!. { Called from: %@ }"),
                      VQX3ContactsManager::ClassName, VQX3ContactsManager::ClassName);
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Setting prefered phone number: '%@' as default.. { Called from: %@ }"),
                  VQX3ContactsManager::ClassName,
                  VQX3NSString::encodeConfidentialDataWithDefaultMethod(phones.at(chosen).phoneNumber),
                  VQX3ContactsManager::ClassName);
    // The flag is written on every number, so the former default loses it and exactly one remains.
    for (int i = 0; i < phones.size(); ++i) {
        phones[i].isDefaultPhoneNumber = i == chosen;
    }
}

// Builds the form from the service's own contact when there is one, and a blank form otherwise,
// including for a null contact. The result is null without a service or when the service gives
// none, so callers must check it.
std::shared_ptr<KXEditableContact> VQX3ContactsEditing::createEditableContact(const VQX3ContactPtr& contact) const {
    std::shared_ptr<KXEditableContact> editable;
    if (manager().contactService()) {
        editable = contact && contact->hasKXContact()
                       ? manager().contactService()->createEditableContactFromContact(contact->kxContact())
                       : manager().contactService()->createEditableContact();
    }
    if (!editable) {
        VQX3Log::error(QStringLiteral("[%@] Failed to create an empty editable contact or from contact: %@. { Called "
                                      "from: %@ }"),
                       VQX3ContactsManager::ClassName, contact ? contact->description() : QStringLiteral("(null)"),
                       manager().description());
    }
    return editable;
}

std::shared_ptr<KXEditableContact> VQX3ContactsEditing::editableContactForContact(const VQX3ContactPtr& contact) const {
    // An editable form the contact already has is returned as it is, ahead of any new one.
    if (manager().contactService() && contact && contact->hasEditableContact()) {
        return contact->editableContact();
    }
    const auto editable = createEditableContact(contact);
    if (!editable) {
        return nullptr;
    }
    if (contact && !contact->hasKXContact()) {
        // A number known only as an address (a call-history entry): a new contact with it.
        const QString number = contact->phoneAddress();
        // Without an address the form stays blank; otherwise the number is entered as a Work
        // number, so the user starts from a filled form.
        if (!number.isEmpty()) {
            editable->phoneNumbers().append({number, KXContactPhoneNumberType::Work, true, true});
        }
    }
    return editable;
}

// Reports the outcome of a save or an update to the save delegate. The manager is passed in
// because the callbacks hold it weakly, and it may be null by then; a missing manager or delegate
// is simply passed over.
void VQX3ContactsEditing::tellSaveDelegate(const std::shared_ptr<VQX3ContactsManager>& self,
                                           const std::shared_ptr<KXContact>& saved, const std::optional<Error>& error) {
    const auto saveDelegate = self ? self->m_saveDelegate.lock() : nullptr;
    if (!saveDelegate) {
        return;
    }
    if (error) {
        saveDelegate->didFailSavingContact();
    } else {
        saveDelegate->didProperSaveContact(saved);
    }
}

void VQX3ContactsEditing::saveContact(const std::shared_ptr<KXEditableContact>& contact, unsigned options,
                                      SaveHandler handler) {
    // Forwards to the overload that also reports merging and drops that flag. The wrapper is never
    // empty, so the other overload's test cannot tell whether the caller gave a handler, and the
    // test has to be repeated inside.
    saveContact(
        contact, options,
        MergingSaveHandler([handler](const std::shared_ptr<KXContact>& saved, bool, const std::optional<Error>& error) {
            if (handler) {
                handler(saved, error);
            }
        }));
}

// Prepares the contact, hands it to the service and reports the outcome first to the handler, then
// to the save delegate. isContactSavable is not consulted here, so callers have to ask it
// beforehand.
void VQX3ContactsEditing::saveContact(const std::shared_ptr<KXEditableContact>& contact, unsigned options,
                                      MergingSaveHandler handler) {
    // A null contact is reported with the same NotConnected error as a missing service. In both
    // cases only the handler hears of it, through dispatchMain; the save delegate is not told.
    if (!manager().contactService() || !contact) {
        if (handler) {
            dispatchMain([handler] {
                handler(nullptr, false,
                        VQX3ContactsManager::makeError(VQX3ContactsManager::NotConnected,
                                                       QStringLiteral("No contact service")));
            });
        }
        return;
    }
    // Only the lowest bit is read: options 1 or 3 choose a default number, 0 or 2 leave the
    // defaults alone. The choice is made on the numbers as entered, before normalization.
    if (options & 1) {
        specifyDefaultPhoneNumber(*contact);
    }
    normalizePhoneNumbersForContact(*contact);
    managerLogEditableContact(*contact, QStringLiteral("Saving contact"));
    // A weak reference, so a pending save does not keep the manager alive. If the manager is gone,
    // the handler still runs and the outcome is still logged, but no delegate is told. The contact
    // is held strongly because the log describes it.
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    manager().contactService()->addContact(contact, [weak, handler, contact](const std::shared_ptr<KXContact>& saved,
                                                                             bool merged,
                                                                             const std::optional<Error>& error) {
        if (handler) {
            handler(saved, merged, error);
        }
        const auto self = weak.lock();
        const QString calledFrom = self ? self->description() : VQX3ContactsManager::ClassName;
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Failed to save editable contact %@: %@. { Called from: %@ }"),
                           VQX3ContactsManager::ClassName, VQX3KXDescriptions::description(contact),
                           error->description(), calledFrom);
        } else {
            VQX3Log::info(QStringLiteral("[%@] Editable contact %@ has been successfully saved as %@. Contact %@ "
                                         "merged. { Called from: %@ }"),
                          VQX3ContactsManager::ClassName, VQX3KXDescriptions::description(contact),
                          VQX3KXDescriptions::description(saved),
                          merged ? QStringLiteral("was") : QStringLiteral("wasn't"), calledFrom);
        }
        tellSaveDelegate(self, saved, error);
    });
}

// Follows the path of saveContact, but chooses no default number and reports no merging.
void VQX3ContactsEditing::updateContact(const std::shared_ptr<KXEditableContact>& contact, SaveHandler handler) {
    if (!manager().contactService() || !contact) {
        if (handler) {
            dispatchMain([handler] {
                handler(nullptr, VQX3ContactsManager::makeError(VQX3ContactsManager::NotConnected,
                                                                QStringLiteral("No contact service")));
            });
        }
        return;
    }
    // Changes the caller's object before the service sees it, and the change remains even if the
    // update fails.
    normalizePhoneNumbersForContact(*contact);
    managerLogEditableContact(*contact, QStringLiteral("Updating contact"));
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    manager().contactService()->updateContact(
        contact, [weak, handler, contact](const std::shared_ptr<KXContact>& saved, const std::optional<Error>& error) {
            if (handler) {
                handler(saved, error);
            }
            // The manager is looked up only after the handler has run, so the handler may release
            // it; the log then falls back to the class name.
            const auto self = weak.lock();
            const QString calledFrom = self ? self->description() : VQX3ContactsManager::ClassName;
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Update of contact: %@ failed with error: %@. { Called from: %@ }"),
                               VQX3ContactsManager::ClassName, VQX3KXDescriptions::description(contact),
                               error->description(), calledFrom);
            } else {
                VQX3Log::info(QStringLiteral("[%@] Editable contact %@ has been successfully updated as %@.. { Called "
                                             "from: %@ }"),
                              VQX3ContactsManager::ClassName, VQX3KXDescriptions::description(contact),
                              VQX3KXDescriptions::description(saved), calledFrom);
            }
            tellSaveDelegate(self, saved, error);
        });
}

void VQX3ContactsEditing::deleteContact(const VQX3ContactPtr& contact, DeleteHandler handler) {
    // Local and enterprise contacts alike are deleted by their source; the list
    // follows when the data set reports the deletion, never before.
    if (!canRemoveContact(contact)) {
        if (handler) {
            dispatchMain([handler] {
                handler(VQX3ContactsManager::makeError(VQX3ContactsManager::NotAllowed,
                                                       QStringLiteral("The contact cannot be removed")));
            });
        }
        return;
    }
    manager().contactService()->deleteContact(
        contact->kxContact(), [handler, contact](const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Failed to remove contact %@: %@ . { Called from: %@ }"),
                               VQX3ContactsManager::ClassName, contact->description(), error->description(),
                               VQX3ContactsManager::ClassName);
            }
            if (handler) {
                handler(error);
            }
        });
}

std::shared_ptr<KXCapability> VQX3ContactsEditing::addContactCapability() const {
    // Null without a service, so the caller must test the result before reading it.
    return manager().contactService() ? manager().contactService()->addContactCapability() : nullptr;
}

// The static cast relies on the manager deriving from this class, so an object of this type must
// always be part of a manager.
VQX3ContactsManager& VQX3ContactsEditing::manager() { return static_cast<VQX3ContactsManager&>(*this); }

const VQX3ContactsManager& VQX3ContactsEditing::manager() const {
    return static_cast<const VQX3ContactsManager&>(*this);
}
