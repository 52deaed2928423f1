/*
 * Maps E.164 numbers to the contacts that have them, built on first need and then adjusted contact
 * by contact. Three tables move together: the contact that answers for a number, how many contacts
 * share it, and the numbers recorded for each contact. All numbers are normalised with the region
 * stored at build time, so entries added later stay comparable with the earlier ones.
 */
#include "VQX3ContactsManager.h"

#include "Platform/PhoneNumbers/PhoneNumbers.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

QString VQX3ContactsManager::numberRegion() const { return numberRegionOf(m_session); }

QString VQX3ContactsManager::numberRegionOf(const std::weak_ptr<VQX3ContactsSession>& session) {
    const auto data = configurationDataOf(session);
    const QString countryCode =
        data ? data->valueForKeyPath(QStringLiteral("dialingRulesConfiguration.phncc")).toString() : QString();
    return PhoneNumbers::userRegion(countryCode);
}

void VQX3ContactsManager::buildNumbersIndex() const {
    if (m_numbersIndexValid) {
        return;
    }
    m_numbersIndexRegion = numberRegion();
    m_byNumber.clear();
    m_e164Counts.clear();
    m_e164Keys.clear();
    for (const auto& contact : m_contacts) {
        // Position -1 switches off the takeover check: the walk follows list order, so whoever is
        // indexed first rightly keeps the number.
        indexNumbers(contact, -1);
    }
    m_numbersIndexValid = true;
}

// As the digits index: a number two contacts have stays with the one first in list order.
void VQX3ContactsManager::indexNumbers(const VQX3ContactPtr& contact, int position) const {
    QStringList keys;
    for (const auto& endpoint : contact->editableCallEndpoints()) {
        const QString number = PhoneNumbers::e164(endpoint.address(), m_numbersIndexRegion);
        // A number repeated within one contact counts once, matching the single decrement on
        // removal.
        if (number.isEmpty() || keys.contains(number)) {
            continue;
        }
        keys.append(number);
        const int count = ++m_e164Counts[number];
        // With a position given, an earlier contact takes the number over: a holder at index 5
        // yields to a contact indexed at position 2, but not to one at 7.
        auto found = m_byNumber.find(number);
        if (found == m_byNumber.end()) {
            m_byNumber.insert(number, contact);
        } else if (count > 1 && position >= 0 && m_contacts.indexOf(found.value()) > position) {
            found.value() = contact;
        }
    }
    m_e164Keys.insert(contact.get(), std::move(keys));
}

void VQX3ContactsManager::indexRemoveNumbers(const VQX3ContactPtr& contact) {
    // Works from the recorded numbers, not the current endpoints, which may have changed since. A
    // contact that was never indexed gives an empty list.
    for (const QString& number : m_e164Keys.take(contact.get())) {
        if (--m_e164Counts[number] <= 0) {
            m_e164Counts.remove(number);
            m_byNumber.remove(number);
            continue;
        }
        const auto found = m_byNumber.find(number);
        if (found == m_byNumber.end() || found.value() != contact) {
            continue;
        }
        found.value() = nullptr;
        // Others still share the number, so the next in list order inherits it; the leaving
        // contact is skipped because it may still be in the list.
        for (const auto& other : std::as_const(m_contacts)) {
            if (other != contact && m_e164Keys.value(other.get()).contains(number)) {
                found.value() = other;
                break;
            }
        }
        if (!found.value()) {
            m_byNumber.erase(found);
        }
    }
}
