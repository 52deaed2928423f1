/*
 * Keeps the user's contacts in one list, local ones first and the others after them, and serves
 * retrievals, searches, edits and vCard exchange from it. start() posts the loads of the two
 * sources, which each end in finishLoading(). An edit goes to its store first and reaches the list
 * only when the store has taken it; then live data sets and the delegate are told. Each change of
 * the list calls listChanged(), which drops the search snapshot and address index made from it.
 * Directory results stay outside the list, in a table of weak pointers.
 */
#include "KXContactService.h"

#include "Platform/Simulation/Directory/SimulatedContactGroups.h"

#include "Internal/KXDirectoryPerson.h"
#include "Internal/KXDirectorySource.h"
#include "Internal/KXLdapDirectorySource.h"
#include "Internal/KXLocalAddressBook.h"
#include "Platform/Desktop/AddressBookStore.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/PhoneNumbers/PhoneNumbers.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

namespace {

// Keeps the digits alone: "+49 30 12-34" gives "49301234". Text without digits gives an empty
// string, by which matchLocal() knows that there is no number to look for.
QString contactServiceDigits(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits.append(c);
        }
    }
    return digits;
}

// Makes a list contact from the server's stored entry. The directory mapping fills the person's
// fields first; what belongs to the user's own list is laid over it afterwards, so the order
// matters for the id, the source and the write marks.
KXContactData contactServicePersonalData(const SimulatedPersonalContact& personal) {
    KXContactData data = KXDirectoryPerson::contactData(personal.person);
    data.contactId = personal.contactId;
    data.favorite = personal.favorite;
    // hasRank tells "no rank" from a rank of 0: a missing one gives false and 0, a stored 0 gives
    // true and 0.
    data.hasRank = personal.rank.has_value();
    data.rank = personal.rank.value_or(0);
    data.contactSources = {KXContactSourceType::Enterprise};
    // The user's own list takes further addresses; a directory entry does not.
    data.canAddEmailAddress = true;
    data.canAddIMAddress = true;
    for (auto& phone : data.phoneNumbers) {
        phone.writable = true;
    }
    for (auto& email : data.emailAddresses) {
        email.writable = true;
    }
    for (auto& im : data.IMAddresses) {
        im.writable = true;
    }
    return data;
}

// The way back to the server's form. It fills one mobile number, one work number and one e-mail
// address; further ones are not carried over, and neither are messaging addresses.
SimulatedPersonalContact contactServicePersonal(const KXContactData& data) {
    SimulatedPersonalContact personal;
    personal.contactId = data.contactId;
    personal.favorite = data.favorite;
    if (data.hasRank) {
        personal.rank = data.rank;
    }
    auto& p = personal.person;
    p.firstName = data.firstName;
    p.lastName = data.lastName;
    p.displayName = data.displayName;
    p.department = data.department;
    p.location = data.location;
    p.title = data.title;
    p.hasPicture = data.hasPicture;
    p.picture = data.picture;
    p.custom1 = data.custom1;
    p.custom2 = data.custom2;
    p.custom3 = data.custom3;
    p.isVIP = data.isVIP;
    p.videoCapable = data.videoCapable;
    // The first mobile number takes the mobile place, and the first number left over takes the
    // work place whatever its type. Mobile A, Mobile B, Home C gives A as mobile and B as work; C
    // finds both places taken.
    for (const auto& phone : data.phoneNumbers) {
        if (phone.type == KXContactPhoneNumberType::Mobile && p.mobilePhone.isEmpty()) {
            p.mobilePhone = phone.phoneNumber;
        } else if (p.workPhone.isEmpty()) {
            p.workPhone = phone.phoneNumber;
        }
    }
    if (!data.emailAddresses.isEmpty()) {
        p.email = data.emailAddresses.first().address;
    }
    const int at = p.email.indexOf(QLatin1Char('@'));
    p.uid = at > 0 ? p.email.left(at) : p.email;
    return personal;
}

// A person of the desktop's address book as a local contact that the program only reads.
KXContactData contactServiceDesktopData(const AddressBookPerson& person) {
    KXContactData data;
    // The prefix keeps these ids apart from the "local-N" ids of the program's own address book,
    // so updateContact() and deleteContact() can tell such a contact by its id and refuse it.
    data.contactId = QStringLiteral("desktop-") + person.uid;
    data.firstName = person.firstName;
    data.lastName = person.lastName;
    data.displayName = person.fullName;
    data.company = person.company;
    data.title = person.title;
    data.notes = person.notes;
    for (const AddressBookPhone& phone : person.phoneNumbers) {
        KXContactPhoneField field;
        field.phoneNumber = phone.number;
        field.type = phone.type == QLatin1String("work")   ? KXContactPhoneNumberType::Work
                     : phone.type == QLatin1String("home") ? KXContactPhoneNumberType::Home
                     : phone.type == QLatin1String("cell") ? KXContactPhoneNumberType::Mobile
                     : phone.type == QLatin1String("fax")  ? KXContactPhoneNumberType::Fax
                                                           : KXContactPhoneNumberType::Other;
        // Tested before the append below, so the first number alone becomes the default.
        field.isDefaultPhoneNumber = data.phoneNumbers.isEmpty();
        field.writable = false;
        data.phoneNumbers.append(field);
    }
    // The source gives plain strings without a type, so each address is entered as Work; the false
    // marks it read-only.
    for (const QString& address : person.emailAddresses) {
        data.emailAddresses.append({address, KXContactEmailAddressType::Work, false});
    }
    for (const QString& address : person.sipAddresses) {
        data.IMAddresses.append({address, QStringLiteral("sip"), false});
    }
    data.contactSources = {KXContactSourceType::Local};
    data.picture = person.photo;
    data.hasPicture = !person.photo.isEmpty();
    return data;
}

// The reverse mapping, used for writing vCards. The contact id becomes the uid as it stands,
// prefix included, and messaging addresses go out as SIP addresses whatever their type says.
AddressBookPerson contactServicePerson(const KXContactData& data) {
    AddressBookPerson person;
    person.uid = data.contactId;
    person.firstName = data.firstName;
    person.lastName = data.lastName;
    person.fullName = data.displayName;
    person.company = data.company;
    person.title = data.title;
    person.notes = data.notes;
    for (const auto& phone : data.phoneNumbers) {
        // A type outside these four gives an empty text, which contactServiceDesktopData() would
        // map to Other again.
        const QString type = phone.type == KXContactPhoneNumberType::Work     ? QStringLiteral("work")
                             : phone.type == KXContactPhoneNumberType::Home   ? QStringLiteral("home")
                             : phone.type == KXContactPhoneNumberType::Mobile ? QStringLiteral("cell")
                             : phone.type == KXContactPhoneNumberType::Fax    ? QStringLiteral("fax")
                                                                              : QString();
        person.phoneNumbers.append({phone.phoneNumber, type});
    }
    for (const auto& mail : data.emailAddresses) {
        person.emailAddresses.append(mail.address);
    }
    for (const auto& im : data.IMAddresses) {
        person.sipAddresses.append(im.value);
    }
    person.photo = data.picture;
    return person;
}

} // namespace

// The service must be owned by a shared_ptr, since its callbacks depend on weak_from_this(). The
// constructor is not public, so make_shared cannot be used.
std::shared_ptr<KXContactService> KXContactService::create(const QString& userAddress, const QString& addressBookPath) {
    return std::shared_ptr<KXContactService>(new KXContactService(userAddress, addressBookPath));
}

// An empty path selects the default address book. The loads wait for start(), and the simulated
// directory serves until setDirectoryConfiguration() chooses another one.
KXContactService::KXContactService(QString userAddress, QString addressBookPath)
    : m_userAddress(std::move(userAddress)),
      m_addressBook(std::make_unique<KXLocalAddressBook>(addressBookPath.isEmpty() ? KXLocalAddressBook::defaultPath()
                                                                                   : addressBookPath)),
      m_desktopAddressBook(std::make_shared<EDSAddressBookStore>()), m_directory(makeSimulatedDirectorySource()) {}

// The listener holds the service weakly and would do nothing from now on, but the server would
// keep calling it.
KXContactService::~KXContactService() {
    if (m_groupListener) {
        SimulatedDeployment::shared().store<SimulatedContactGroups>().removeListener(m_groupListener);
    }
}

// Lists the sources that loaded without error. A failed one is missing here, although
// finishLoading() counts it as done.
QList<KXContactSourceType> KXContactService::availableContactSourceTypes() const {
    QList<KXContactSourceType> sources;
    if (m_localLoaded) {
        sources.append(KXContactSourceType::Local);
    }
    if (m_enterpriseLoaded) {
        sources.append(KXContactSourceType::Enterprise);
    }
    return sources;
}

QSet<KXContactPhoneNumberType> KXContactService::supportedPhoneNumberTypes() const {
    return {KXContactPhoneNumberType::Work, KXContactPhoneNumberType::Mobile, KXContactPhoneNumberType::Home,
            KXContactPhoneNumberType::Fax, KXContactPhoneNumberType::Other};
}

// Takes effect for the next search: the directory source is replaced at once, while contacts
// already handed out stay as they are. LDAP is asked about first, so the type None counts only
// when usesLdap() is false.
void KXContactService::setDirectoryConfiguration(const KXDirectoryConfiguration& configuration) {
    m_directoryConfiguration = configuration;
    if (configuration.usesLdap()) {
        m_directory = std::make_unique<KXLdapDirectorySource>(configuration);
    } else if (configuration.type == KXDirectoryType::None) {
        m_directory = makeEmptyDirectorySource();
    } else {
        m_directory = makeSimulatedDirectorySource();
    }
}

// Posts the start, so a delegate set right after this call still hears of it; a second call does
// nothing. The local and the enterprise load then run independently, and either may finish first.
void KXContactService::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    std::weak_ptr<KXContactService> weak = weak_from_this();
    dispatchMain([weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Set before the delegate is told, because it may use the service from within that
        // callback.
        self->m_available = true;
        if (const auto delegate = self->delegate()) {
            delegate->contactServiceAvailable(self);
            // What was denied while unavailable is allowed now.
            delegate->contactServiceDidChangeCapabilities(self);
        }
        // The desktop's books are fetched only after the own book has loaded, so both arrive as
        // one batch and the local source is reported once. If the own book fails, the source ends
        // with that error and the desktop is not asked.
        self->m_addressBook->load([weak](const QList<KXContactData>& contacts, const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                self->finishLoading(KXContactSourceType::Local, error);
                return;
            }
            // The desktop's address books are local contacts as well.
            self->m_desktopAddressBook->fetch([weak, contacts](const AddressBookSnapshot& snapshot) {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                QList<std::shared_ptr<KXContact>> created;
                created.reserve(contacts.size() + snapshot.persons.size());
                for (const auto& data : contacts) {
                    created.append(KXContact::create(data, weak));
                }
                // When several persons share an id, the first is taken: indexOfContact() and the
                // data sets find a contact by its id and expect it once. The own book's ids need
                // no check, as they lack the prefix.
                QSet<QString> ids;
                for (const auto& person : snapshot.persons) {
                    KXContactData data = contactServiceDesktopData(person);
                    if (!ids.contains(data.contactId)) {
                        ids.insert(data.contactId);
                        created.append(KXContact::create(std::move(data), weak));
                    }
                }
                // The desktop's entry for the user is kept aside and does not join the list.
                if (snapshot.self) {
                    self->m_addressBookSelf = contactServiceDesktopData(*snapshot.self);
                }
                // The contacts are in the list before the source is reported as complete, so the
                // delegate can read them from its callback.
                self->insertContacts(created);
                self->finishLoading(KXContactSourceType::Local, std::nullopt);
            });
        });
        // The user's enterprise list comes from the server.
        dispatchMain([weak] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            const auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
            QList<std::shared_ptr<KXContact>> created;
            // An account without contacts runs through here as well and still counts as loaded.
            for (const auto& personal : directory.personalContacts(self->m_userAddress)) {
                created.append(KXContact::create(contactServicePersonalData(personal), weak));
            }
            self->insertContacts(created);
            self->finishLoading(KXContactSourceType::Enterprise, std::nullopt);
        });
    });
}

// Ends one source's load, whether it succeeded or failed. If Local fails first, the delegate gets
// its error with doneAll false; when Enterprise then loads, its report carries doneAll true.
void KXContactService::finishLoading(KXContactSourceType source, const std::optional<Error>& error) {
    if (source == KXContactSourceType::Local) {
        m_localLoaded = !error;
    } else {
        m_enterpriseLoaded = !error;
    }
    // Being a set, it counts a source once, so the size reaches 2 only when both have ended.
    m_loadedSources.insert(int(source));
    // A refresh made before this load found no contacts for the member ids and left them out.
    if (source == KXContactSourceType::Enterprise && !m_groupWatchers.empty()) {
        contactGroupsChanged(); // the members are known now
    }
    const bool doneAll = m_loadedSources.size() == 2;
    const auto self = shared_from_this();
    if (const auto delegate = this->delegate()) {
        if (error) {
            delegate->contactServiceProviderForSourceTypeDidFailWithError(self, source, *error);
            delegate->contactServiceLoadContactsFailedWithErrorForSource(self, *error, source, doneAll);
        } else {
            delegate->contactServiceLoadContactsCompleteForSource(self, source, doneAll);
        }
    }
}

// A contact in both sources belongs to each of them, and All accepts a contact whatever its
// sources are.
bool KXContactService::inSource(const KXContact& contact, KXContactSourceType source) {
    return source == KXContactSourceType::All || contact.hasContactSourceType(source);
}

// Looks through the list from the start and gives -1 for an unknown id. The index holds only until
// the next change of the list, so callbacks that come later look it up again.
int KXContactService::indexOfContact(const QString& contactId) const {
    for (int i = 0; i < m_contacts.size(); ++i) {
        if (m_contacts.at(i)->contactId() == contactId) {
            return i;
        }
    }
    return -1;
}

template <class Each>
void KXContactService::forEachLiveDataSet(Each each) {
    // Retrievals are held weakly: one that was cancelled or let go by its owner is forgotten here,
    // before the data sets are told.
    std::erase_if(m_retrievals, [](const LiveRetrieval& live) {
        const auto retrieval = live.retrieval.lock();
        return !retrieval || retrieval->isCancelled();
    });
    // The loop walks a copy, because telling a data set may lead to contactsForSource(), which
    // appends to m_retrievals.
    const auto retrievals = m_retrievals;
    for (const auto& live : retrievals) {
        if (const auto retrieval = live.retrieval.lock()) {
            each(*retrieval->dataSet(), live.source);
        }
    }
}

// Puts one contact into the list and into each live data set of its source, without telling the
// delegate; the caller does that with reportContacts(), once for a whole batch.
void KXContactService::insertContact(const std::shared_ptr<KXContact>& contact) {
    const bool local = contact->hasContactSourceType(KXContactSourceType::Local);
    // A local contact goes to the end of the local block, another one to the end of the list: with
    // 3 local and 5 enterprise contacts, the index is 3 or 8. m_localCount grows only after it was
    // used here.
    const int index = local ? m_localCount : int(m_contacts.size());
    m_contacts.insert(index, contact);
    listChanged();
    if (local) {
        ++m_localCount;
    }
    forEachLiveDataSet([&](KXContactDataSet& dataSet, KXContactSourceType source) {
        if (!inSource(*contact, source)) {
            return;
        }
        // Turns the list index into a position of this data set by counting the earlier contacts
        // of its source. In L1 L2 E1 E2, a new enterprise contact at index 4 gets position 2 in an
        // Enterprise set and 4 in an All set. This works because contactsForSource() fills sets in
        // list order.
        int position = 0;
        for (int i = 0; i < index; ++i) {
            if (inSource(*m_contacts.at(i), source)) {
                ++position;
            }
        }
        dataSet.insertValue(contact, position);
    });
}

// An empty batch is not reported, so a load that finds nothing causes no call here. Callers change
// the list first, so the delegate sees the new state.
void KXContactService::reportContacts(bool added, const QList<std::shared_ptr<KXContact>>& contacts) {
    if (contacts.isEmpty()) {
        return;
    }
    if (const auto delegate = this->delegate()) {
        if (added) {
            delegate->contactServiceDidAddContacts(shared_from_this(), contacts);
        } else {
            delegate->contactServiceDidDeleteContacts(shared_from_this(), contacts);
        }
    }
}

void KXContactService::insertContacts(const QList<std::shared_ptr<KXContact>>& contacts) {
    // Cleared before the test below, as a retrieval that nobody holds would otherwise force the
    // slower way of inserting one by one.
    std::erase_if(m_retrievals, [](const LiveRetrieval& live) {
        const auto retrieval = live.retrieval.lock();
        return !retrieval || retrieval->isCancelled();
    });
    if (!m_retrievals.empty()) {
        // Data sets are watching: each contact is reported at its position.
        for (const auto& contact : contacts) {
            // Inserting one at a time keeps each position right for the sets, since every contact
            // shifts those after it; the delegate still gets the whole batch in one call.
            insertContact(contact);
        }
        reportContacts(true, contacts);
        return;
    }
    // Nobody watches (the load at start): the list is made once, local contacts first.
    const int localBefore = m_localCount;
    QList<std::shared_ptr<KXContact>> merged;
    merged.reserve(m_contacts.size() + contacts.size());
    merged.append(m_contacts.mid(0, localBefore));
    QList<std::shared_ptr<KXContact>> enterprise;
    for (const auto& contact : contacts) {
        if (contact->hasContactSourceType(KXContactSourceType::Local)) {
            merged.append(contact);
            ++m_localCount;
        } else {
            enterprise.append(contact);
        }
    }
    // Starts at the old boundary, as m_localCount has grown in the loop. From L1 E1 with L2 and E2
    // added comes L1 L2 E1 E2.
    merged.append(m_contacts.mid(localBefore));
    merged.append(enterprise);
    m_contacts = std::move(merged);
    listChanged();
    reportContacts(true, contacts);
}

// Takes the contact out of the list, the data sets and the local count; an unknown id changes
// nothing. The pointer taken here keeps the contact alive for the delegate's report.
void KXContactService::removeContact(const QString& contactId) {
    const int index = indexOfContact(contactId);
    if (index < 0) {
        return;
    }
    const auto contact = m_contacts.takeAt(index);
    listChanged();
    // Must use the same test as insertContact(), or the boundary between local and other contacts
    // would drift.
    if (contact->hasContactSourceType(KXContactSourceType::Local)) {
        --m_localCount;
    }
    forEachLiveDataSet([&](KXContactDataSet& dataSet, KXContactSourceType) {
        // The position is searched in each set, since a set of another source does not hold the
        // contact and gives a negative index.
        const int position = dataSet.indexWhere([&](const KXContact& c) { return c.contactId() == contactId; });
        if (position >= 0) {
            dataSet.removeValuesAtIndexes({position});
        }
    });
    reportContacts(false, {contact});
}

// The contact object and its place stay, only its data is replaced, so outside references see the
// change. The new data must keep the contact's sources, because its place in the list and
// m_localCount depend on them.
void KXContactService::contactChanged(const QString& contactId, KXContactData data) {
    const int index = indexOfContact(contactId);
    if (index < 0) {
        return;
    }
    m_contacts.at(index)->replaceData(std::move(data));
    // The snapshot still points to the former data, so searches would go on finding the old names
    // and numbers.
    listChanged();
    forEachLiveDataSet([&](KXContactDataSet& dataSet, KXContactSourceType) {
        const int position = dataSet.indexWhere([&](const KXContact& c) { return c.contactId() == contactId; });
        if (position >= 0) {
            dataSet.updateValueAtIndex(position);
        }
    });
}

// The data set is filled before this returns, and completion is posted so that the caller can
// attach a delegate first. Updates last only as long as the caller holds the retrieval.
std::shared_ptr<KXContactDataRetrieval> KXContactService::contactsForSource(KXContactSourceType source) {
    auto retrieval = KXContactDataRetrieval::create(m_nextRequestId++);
    QList<std::shared_ptr<KXContact>> values;
    for (const auto& contact : m_contacts) {
        if (inSource(*contact, source)) {
            values.append(contact);
        }
    }
    retrieval->dataSet()->replaceAll(values);
    m_retrievals.push_back({retrieval, source});
    dispatchMain([weak = std::weak_ptr<KXContactDataRetrieval>(retrieval)] {
        if (const auto retrieval = weak.lock()) {
            // Counted when the callback runs, so contacts that came or went since the call are
            // taken into account.
            const auto count = static_cast<unsigned long>(retrieval->dataSet()->count());
            retrieval->updateProgress(count, count);
            retrieval->complete();
        }
    });
    return retrieval;
}

// Null until start() has made the service available. The result has no id, which marks it as a new
// contact.
std::shared_ptr<KXEditableContact> KXContactService::createEditableContact() const {
    if (!m_available) {
        return nullptr;
    }
    auto editable = std::make_shared<KXEditableContact>();
    editable->data().extendedContactDetailsAvailable = true;
    return editable;
}

// Works on a copy of the data: the contact itself changes only when updateContact() has stored the
// edit.
std::shared_ptr<KXEditableContact>
KXContactService::createEditableContactFromContact(const std::shared_ptr<KXContact>& contact) const {
    if (!m_available || !contact) {
        return nullptr;
    }
    auto editable = std::make_shared<KXEditableContact>(contact->data());
    // Local is the target only for a contact that is in no enterprise list; one in both sources
    // goes to Enterprise.
    editable->setTargetSource(contact->hasContactSourceType(KXContactSourceType::Local) &&
                                      !contact->hasContactSourceType(KXContactSourceType::Enterprise)
                                  ? KXContactSourceType::Local
                                  : KXContactSourceType::Enterprise);
    return editable;
}

// Stores a new contact where its target source says, then lists it, reports it and answers, in
// this order, so that the handler finds it in the list. The store gives it its id.
void KXContactService::addContact(const std::shared_ptr<KXEditableContact>& editable, AddHandler handler) {
    std::weak_ptr<KXContactService> weak = weak_from_this();
    const auto answer = [handler](const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error) {
        if (handler) {
            handler(contact, false, error);
        }
    };
    if (!editable || !m_available) {
        // A missing contact is an invalid parameter even while the service is unavailable; a given
        // one then fails with the invalid state.
        const int code = editable ? KXErrorInvalidState : KXErrorInvalidParameter;
        dispatchMain([answer, code] { answer(nullptr, KXMakeError(code)); });
        return;
    }
    KXContactData data = editable->data();
    // A copy of an existing contact would carry its id; without it, the store makes a new entry
    // and leaves the old one alone.
    data.contactId.clear();
    if (editable->targetSource() == KXContactSourceType::Local) {
        m_addressBook->insert(data, [weak, answer](const KXContactData& saved, const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self || error) {
                answer(nullptr, error ? error : KXMakeError(KXErrorInvalidState));
                return;
            }
            const auto contact = KXContact::create(saved, weak);
            self->insertContact(contact);
            self->reportContacts(true, {contact});
            answer(contact, std::nullopt);
        });
        return;
    }
    // Posted, so that the handler does not run inside this call; the copied data keeps later
    // changes of the editable contact out of what is stored.
    dispatchMain([weak, answer, data]() mutable {
        const auto self = weak.lock();
        if (!self) {
            answer(nullptr, KXMakeError(KXErrorInvalidState));
            return;
        }
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        // Asked before anything is written, so a refusal leaves server and list unchanged.
        if (directory.refusesPersonalContactWrites()) {
            answer(nullptr, KXMakeError(KXErrorRejected));
            return;
        }
        SimulatedPersonalContact personal = contactServicePersonal(data);
        personal.contactId = directory.storePersonalContact(self->m_userAddress, personal);
        // Built from the stored form and not from the edited data, so the list shows what the
        // server keeps: of two e-mail addresses, the contact has the first.
        const auto contact = KXContact::create(contactServicePersonalData(personal), weak);
        self->insertContact(contact);
        self->reportContacts(true, {contact});
        answer(contact, std::nullopt);
    });
}

// Saves an edited contact that is already in the list. The store is written first, and only then
// does contactChanged() touch the shared object.
void KXContactService::updateContact(const std::shared_ptr<KXEditableContact>& editable, UpdateHandler handler) {
    std::weak_ptr<KXContactService> weak = weak_from_this();
    const auto answer = [handler](const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error) {
        if (handler) {
            handler(contact, error);
        }
    };
    // A null contact and an unknown id both give -1 and are answered alike, as an invalid
    // parameter.
    const int index = editable ? indexOfContact(editable->contactId()) : -1;
    if (index < 0 || !m_available) {
        dispatchMain([answer] { answer(nullptr, KXMakeError(KXErrorInvalidParameter)); });
        return;
    }
    // Desktop persons are only read by the program, so no store is asked.
    if (isDesktopContactId(editable->contactId())) {
        dispatchMain([answer] { answer(nullptr, KXMakeError(KXErrorNotSupported)); });
        return;
    }
    KXContactData data = editable->data();
    // The sources come from the listed contact and not from the edited copy; a changed source
    // would leave the contact on the wrong side of the local boundary.
    data.contactSources = m_contacts.at(index)->contactSources();
    // The id picks the store, not the target source of the editable contact.
    if (KXLocalAddressBook::isLocalContactId(data.contactId)) {
        m_addressBook->update(data, [weak, answer](const KXContactData& saved, const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self || error) {
                answer(nullptr, error ? error : KXMakeError(KXErrorInvalidState));
                return;
            }
            self->contactChanged(saved.contactId, saved);
            // Looked up again, because the list may have changed while the address book was
            // saving. If the contact has gone since, contactChanged() did nothing and the answer
            // carries no contact.
            const int index = self->indexOfContact(saved.contactId);
            answer(index >= 0 ? self->m_contacts.at(index) : nullptr, std::nullopt);
        });
        return;
    }
    dispatchMain([weak, answer, data] {
        const auto self = weak.lock();
        if (!self) {
            answer(nullptr, KXMakeError(KXErrorInvalidState));
            return;
        }
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        if (directory.refusesPersonalContactWrites()) {
            answer(nullptr, KXMakeError(KXErrorRejected));
            return;
        }
        directory.storePersonalContact(self->m_userAddress, contactServicePersonal(data));
        self->contactChanged(data.contactId, data);
        const int index = self->indexOfContact(data.contactId);
        answer(index >= 0 ? self->m_contacts.at(index) : nullptr, std::nullopt);
    });
}

// Removes the contact from its store first and from the list afterwards, so a failed removal
// leaves it listed.
void KXContactService::deleteContact(const std::shared_ptr<KXContact>& contact, DeleteHandler handler) {
    std::weak_ptr<KXContactService> weak = weak_from_this();
    const auto answer = [handler](const std::optional<Error>& error) {
        if (handler) {
            handler(error);
        }
    };
    // Only listed contacts can be deleted; a directory result outside the list is refused here
    // like a null contact.
    if (!contact || indexOfContact(contact->contactId()) < 0 || !m_available) {
        dispatchMain([answer] { answer(KXMakeError(KXErrorInvalidParameter)); });
        return;
    }
    const QString contactId = contact->contactId();
    if (isDesktopContactId(contactId)) {
        dispatchMain([answer] { answer(KXMakeError(KXErrorNotSupported)); });
        return;
    }
    if (KXLocalAddressBook::isLocalContactId(contactId)) {
        m_addressBook->remove(contactId, [weak, answer, contactId](const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (self && !error) {
                self->removeContact(contactId);
            }
            answer(error);
        });
        return;
    }
    dispatchMain([weak, answer, contactId] {
        const auto self = weak.lock();
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        if (!self || directory.refusesPersonalContactWrites()) {
            // The state error means that the service is gone, the rejection that the server takes
            // no writes; in both cases nothing was removed.
            answer(KXMakeError(self ? KXErrorRejected : KXErrorInvalidState));
            return;
        }
        directory.removePersonalContact(self->m_userAddress, contactId);
        self->removeContact(contactId);
        answer(std::nullopt);
    });
}

// Has to follow each change of m_contacts or of a contact's data. The index and the snapshot are
// rebuilt only when next needed, so many changes in a row cost little; searches under way keep
// their own reference to the old snapshot.
void KXContactService::listChanged() {
    m_enterpriseByAddressMade = false;
    m_localSearchSnapshot.reset();
}

// Made by the first search after a change and shared by those that follow. contacts and entries
// run in parallel: position i is the same contact in both, which lets a worker answer with bare
// positions.
std::shared_ptr<const KXContactService::LocalSearchSnapshot> KXContactService::localSearchSnapshot() {
    if (!m_localSearchSnapshot) {
        auto snapshot = std::make_shared<LocalSearchSnapshot>();
        snapshot->contacts = m_contacts;
        auto entries = std::make_shared<std::vector<LocalSearchEntry>>();
        entries->reserve(std::size_t(m_contacts.size()));
        for (const auto& contact : std::as_const(m_contacts)) {
            entries->push_back(contact->sharedData());
        }
        snapshot->entries = std::move(entries);
        m_localSearchSnapshot = std::move(snapshot);
    }
    return m_localSearchSnapshot;
}

// Gives the positions of the matching entries in list order. It reads nothing but its arguments,
// so it can run on a worker; forms, the memory of numbers already read, is optional. A blank text
// finds nothing, and a max of 0 or less sets no limit.
std::vector<int> KXContactService::matchLocal(const std::vector<LocalSearchEntry>& entries, const QString& text,
                                              Match match, int max, const QString& region, E164Forms* forms) {
    std::vector<int> found;
    const QString trimmed = text.trimmed();
    const QString digits = contactServiceDigits(trimmed);
    if (trimmed.isEmpty()) {
        return found;
    }
    // Reading a number is the costly part of a search: the list's numbers are read once,
    // and so is a number searched for again (a call's far end is asked for by each view
    // that shows it).
    const auto e164 = [&](QHash<QString, QString>* known, const QString& written) {
        if (!known) {
            return PhoneNumbers::e164(written, region);
        }
        auto form = known->constFind(written);
        // The result is kept whatever it is, so a number that gives an empty form is not read
        // again either.
        if (form == known->cend()) {
            form = known->insert(written, PhoneNumbers::e164(written, region));
        }
        return *form;
    };
    QHash<QString, QString>* queries = forms ? &forms->queries : nullptr;
    // Keeps the memory of searched numbers bounded: when it is full and a new text comes, it is
    // emptied as a whole. A text it already knows leaves it alone.
    if (queries && queries->size() >= E164Forms::QueriesKept && !queries->contains(trimmed)) {
        queries->clear();
    }
    // A whole number is also found in its other forms ("030 1234567" for "+49 30 1234567").
    const QString number = digits.isEmpty() ? QString() : e164(queries, trimmed);
    QHash<QString, QString>* numbers = forms ? &forms->numbers : nullptr;
    const auto numberMatches = [&](const KXContactData& c) {
        // Without this, a text without digits would equal a stored number that has none either.
        if (digits.isEmpty()) {
            return false;
        }
        for (const auto& phone : c.phoneNumbers) {
            // An empty form means that the text could not be read as a number. Comparing it would
            // match every stored number with an empty form.
            if (!number.isEmpty() && e164(numbers, phone.phoneNumber) == number) {
                return true;
            }
            // Searching "4567" finds "030 1234567" by its ending, while "567" is too short for
            // that. In the other direction, a stored extension "4567" is found by "+49 30
            // 1234567".
            const QString own = contactServiceDigits(phone.phoneNumber);
            // The whole number, or its last digits (an extension or a national form).
            if (own == digits || (digits.size() >= 4 && own.endsWith(digits)) ||
                (own.size() >= 4 && digits.endsWith(own))) {
                return true;
            }
        }
        return false;
    };
    const auto handleMatches = [&](const KXContactData& c) {
        for (const auto& email : c.emailAddresses) {
            if (email.address.compare(trimmed, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        for (const auto& im : c.IMAddresses) {
            if (im.value.compare(trimmed, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    };
    // The text may begin the first name, the last name or an e-mail address, or stand anywhere in
    // the display name.
    const auto nameMatches = [&](const KXContactData& c) {
        const auto starts = [&](const QString& field) { return field.startsWith(trimmed, Qt::CaseInsensitive); };
        if (starts(c.firstName) || starts(c.lastName) || c.displayName.contains(trimmed, Qt::CaseInsensitive)) {
            return true;
        }
        // Joined so that a text running over both names is found: "ann le" matches Ann Lee, though
        // neither name alone begins with it.
        const QString full = c.firstName + QLatin1Char(' ') + c.lastName;
        return full.startsWith(trimmed, Qt::CaseInsensitive) ||
               std::any_of(c.emailAddresses.begin(), c.emailAddresses.end(),
                           [&](const KXContactEmailAddressField& e) { return starts(e.address); });
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KXContactData& entry = *entries[i];
        bool matches = false;
        switch (match) {
        case Match::Name:
            matches = nameMatches(entry);
            break;
        case Match::Number:
            matches = numberMatches(entry);
            break;
        case Match::Handle:
            matches = handleMatches(entry);
            break;
        case Match::Any:
            // The number comes last, as reading it costs the most; it is skipped when the name or
            // a handle already matches.
            matches = nameMatches(entry) || handleMatches(entry) || (!digits.isEmpty() && numberMatches(entry));
            break;
        }
        if (matches) {
            found.push_back(int(i));
            // Leaves the loop over the entries, so the limit keeps the first matches in list
            // order, local contacts before the others.
            if (max > 0 && int(found.size()) >= max) {
                break;
            }
        }
    }
    return found;
}

// Hands the matches to done, later on the main thread; when the service has gone by then, done is
// not called.
void KXContactService::searchLocal(const QString& text, Match match, int max, LocalSearchHandler done) {
    // A list of 100,000 contacts takes a good part of a second to look through: never
    // on the main thread, which keeps drawing and taking keys meanwhile.
    const auto snapshot = localSearchSnapshot();
    // Settled here and passed by value, so the worker need not touch the service, and a search
    // under way keeps its region.
    const QString region = m_numberRegion.isEmpty() ? PhoneNumbers::localeRegion() : m_numberRegion;
    std::weak_ptr<KXContactService> weak = weak_from_this();
    // The worker holds the contacts' data only: the contacts (and the service) are let go
    // on the main thread.
    const std::shared_ptr<const std::vector<LocalSearchEntry>> entries = snapshot->entries;
    // The answer is of the list as it was when the search was asked, as when it was
    // looked through at once.
    auto answer = [weak, snapshot, done](const std::vector<int>& positions) {
        if (!weak.lock()) {
            return;
        }
        QList<std::shared_ptr<KXContact>> found;
        found.reserve(qsizetype(positions.size()));
        for (const int position : positions) {
            // Positions belong to the snapshot. m_contacts may have changed since, and the same
            // index could mean another contact there.
            found.append(snapshot->contacts.at(position));
        }
        done(found);
    };
    if (entries->size() <= LocalSearchOnWorkerFrom) {
        // A short list is looked through at once (a millisecond): the answer still comes
        // later, never inside the call that asked.
        if (snapshot->e164Forms.region != region) {
            // Stored forms hold for one region only: "030 1234567" reads differently in another
            // country, so a change of region starts them afresh.
            snapshot->e164Forms = {region, {}, {}};
        }
        // The capture runs matchLocal() right here; only the delivery of its result is posted.
        dispatchMain([answer = std::move(answer), positions = matchLocal(*entries, text, match, max, region,
                                                                         &snapshot->e164Forms)] { answer(positions); });
        return;
    }
    // The worker gets no memory of number forms, since that belongs to the snapshot and is used on
    // the main thread without a lock. The lambda is mutable so that answer is really moved on:
    // moving from a const capture would copy it and leave the worker holding contacts.
    dispatchGlobal([entries, text, match, max, region, answer = std::move(answer)]() mutable {
        std::vector<int> positions = matchLocal(*entries, text, match, max, region);
        dispatchMain([answer = std::move(answer), positions = std::move(positions)] { answer(positions); });
    });
}

// Gives one object per person, so that repeated searches return the same contact: first the listed
// one with the same address, then an earlier result that is still held, and only then a new one.
std::shared_ptr<KXContact> KXContactService::directoryContact(const KXContactData& data) {
    // A person of the user's own enterprise list is that contact, not a second one.
    if (!data.uniqueAddressForMatching.isEmpty()) {
        // The index is built once per state of the list, so a search with many results does not
        // look through the whole list for each.
        if (!m_enterpriseByAddressMade) {
            m_enterpriseByAddress.clear();
            for (const auto& listed : std::as_const(m_contacts)) {
                if (listed->hasContactSourceType(KXContactSourceType::Enterprise) &&
                    !listed->uniqueAddressForMatching().isEmpty()) {
                    const QString key = listed->uniqueAddressForMatching().toCaseFolded();
                    // When two listed contacts share an address, the first in the list is kept.
                    // Keys are case-folded, here and in the lookup below.
                    if (!m_enterpriseByAddress.contains(key)) {
                        m_enterpriseByAddress.insert(key, listed);
                    }
                }
            }
            m_enterpriseByAddressMade = true;
        }
        if (const auto listed = m_enterpriseByAddress.value(data.uniqueAddressForMatching.toCaseFolded())) {
            return listed;
        }
    }
    // The table holds results weakly, so an entry lasts only while someone uses the contact. A
    // contact found here keeps its own data; that of the new answer is not applied.
    if (const auto existing = m_directoryContacts.value(data.contactId).lock()) {
        return existing;
    }
    auto contact = KXContact::create(data, weak_from_this());
    m_directoryContacts.insert(data.contactId, contact);
    return contact;
}

// Each failure is reported to the delegate; the mark makes the next successful search announce the
// recovery.
void KXContactService::reportEnterpriseFailure(const Error& error) {
    m_enterpriseFailed = true;
    if (const auto delegate = this->delegate()) {
        delegate->contactServiceProviderForSourceTypeDidFailWithError(shared_from_this(),
                                                                      KXContactSourceType::Enterprise, error);
    }
}

// Runs a query and turns the people found into shared contact objects. The delegate hears of a
// failure or recovery before done is called, and done is not called once the service is gone.
void KXContactService::searchDirectory(
    const KXDirectoryQuery& query,
    std::function<void(const QList<std::shared_ptr<KXContact>>&, const std::optional<Error>&)> done) {
    std::weak_ptr<KXContactService> weak = weak_from_this();
    m_directory->search(query, [weak, done](const QList<KXContactData>& people, const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Built even when there is an error, as a source may give contacts along with it;
        // deliver() decides what to make of both.
        QList<std::shared_ptr<KXContact>> contacts;
        for (const auto& data : people) {
            contacts.append(self->directoryContact(data));
        }
        if (error) {
            // Two failures and then two successes give two failure reports and one reload: the
            // first success clears the mark, and the second finds nothing to report.
            self->reportEnterpriseFailure(*error);
        } else if (self->m_enterpriseFailed) {
            self->m_enterpriseFailed = false;
            if (const auto delegate = self->delegate()) {
                delegate->contactServiceDidReloadData(self);
            }
        }
        done(contacts, error);
    });
}

void KXContactService::deliver(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                               const QList<std::shared_ptr<KXContact>>& contacts, const std::optional<Error>& error) {
    // A watcher that has already finished takes nothing more, so a late answer cannot complete it
    // twice.
    if (!watcher || watcher->isFinished()) {
        return;
    }
    // Contacts outweigh an error. If two local matches were found and the directory failed, the
    // watcher gets the two and completes; the failure reaches the service's delegate through
    // reportEnterpriseFailure().
    if (error && contacts.isEmpty()) {
        watcher->fail(*error);
        return;
    }
    watcher->add(contacts);
    watcher->complete();
}

// Searches the list, the directory or both, as the location says, and gives the watcher its whole
// result in one delivery.
void KXContactService::searchContacts(const QString& searchString, KXContactSearchScope scope,
                                      KXContactSearchLocation location, int maxNumberOfResults, int,
                                      const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    // A scope other than Name and Handle searches everything, in the list and in the directory
    // alike.
    const Match match = scope == KXContactSearchScope::Name     ? Match::Name
                        : scope == KXContactSearchScope::Handle ? Match::Handle
                                                                : Match::Any;
    KXDirectoryQuery query;
    query.kind = match == Match::Name     ? KXDirectoryQuery::Kind::Name
                 : match == Match::Handle ? KXDirectoryQuery::Kind::Handle
                                          : KXDirectoryQuery::Kind::Any;
    query.text = searchString;
    query.maxResults = maxNumberOfResults;
    std::weak_ptr<KXContactService> weak = weak_from_this();
    if (!m_available) {
        dispatchMain([watcher] { watcher->fail(KXMakeError(KXErrorInvalidState)); });
        return;
    }
    if (location == KXContactSearchLocation::LocalCache) {
        // A watcher given up on (the text changed, the search was cancelled) takes no
        // answer: deliver drops it.
        searchLocal(searchString, match, maxNumberOfResults, [weak, watcher](const auto& found) {
            if (const auto self = weak.lock()) {
                self->deliver(watcher, found, std::nullopt);
            }
        });
        return;
    }
    // Shared by two ways: All comes here with the list's matches, a search of the network alone
    // with an empty list.
    const auto searchNetwork = [weak, watcher, query,
                                maxNumberOfResults](const QList<std::shared_ptr<KXContact>>& local) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->searchDirectory(query,
                              [weak, watcher, local, maxNumberOfResults](const QList<std::shared_ptr<KXContact>>& found,
                                                                         const std::optional<Error>& error) {
                                  const auto self = weak.lock();
                                  if (!self) {
                                      return;
                                  }
                                  auto all = local;
                                  for (const auto& contact : found) {
                                      // The limit covers both parts: with a maximum of 10 and 7
                                      // local matches, only the first 3 from the directory are
                                      // added. A maximum of 0 or less sets no limit.
                                      if (maxNumberOfResults > 0 && all.size() >= maxNumberOfResults) {
                                          break;
                                      }
                                      all.append(contact);
                                  }
                                  self->deliver(watcher, all, error);
                              });
    };
    if (location == KXContactSearchLocation::All) {
        // The list's own matches first, then the directory's.
        searchLocal(searchString, match, maxNumberOfResults, searchNetwork);
        return;
    }
    searchNetwork({});
}

// Asks the directory only, by separate fields; the user's list is not looked through.
void KXContactService::searchContacts(const KXContactSearchRequest& request,
                                      const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    KXDirectoryQuery query;
    query.kind = KXDirectoryQuery::Kind::Fields;
    query.name = request.nameSearchString();
    query.location = request.locationSearchString();
    query.department = request.departmentSearchString();
    query.maxResults = request.maxNumberOfResults();
    std::weak_ptr<KXContactService> weak = weak_from_this();
    searchDirectory(query,
                    [weak, watcher](const QList<std::shared_ptr<KXContact>>& found, const std::optional<Error>& error) {
                        if (const auto self = weak.lock()) {
                            self->deliver(watcher, found, error);
                        }
                    });
}

std::shared_ptr<KXCapability> KXContactService::networkSearchContactCapability() const {
    // The server's permission counts only while the service is available; before that, the denial
    // comes from whileAvailable() and has its own reason.
    if (m_available && SimulatedDeployment::shared().store<SimulatedDirectory>().deniesNetworkSearch()) {
        return KXCapability::when(false, KXCapabilityDenialReason::InsufficientPermission);
    }
    return whileAvailable();
}

// Resolves each pair on its own: every watcher gets its own answer, in no fixed order, and a
// failure of one leaves the others alone. Local matches spare the directory query.
void KXContactService::resolveContacts(const std::shared_ptr<KXContactResolveContactsRequest>& request) {
    if (!request) {
        return;
    }
    const bool number = request->scopeType() == KXContactResolveContactsScope::Number;
    const Match match = number ? Match::Number : Match::Handle;
    const auto location = request->searchLocation();
    std::weak_ptr<KXContactService> weak = weak_from_this();
    for (const auto& pair : request->searches()) {
        const auto watcher = pair ? pair->dataRetrievalWatcher() : nullptr;
        // Without a watcher nobody could take the answer, so the query is not run; the remaining
        // pairs go on.
        if (!watcher) {
            continue;
        }
        const QString query = pair->queryString();
        if (!m_available) {
            dispatchMain([watcher] { watcher->fail(KXMakeError(KXErrorInvalidState)); });
            continue;
        }
        KXDirectoryQuery directoryQuery;
        directoryQuery.kind = number ? KXDirectoryQuery::Kind::Number : KXDirectoryQuery::Kind::Handle;
        directoryQuery.text = query;
        directoryQuery.maxResults = 10;
        const auto searchNetwork = [weak, watcher, directoryQuery] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->searchDirectory(directoryQuery, [weak, watcher](const QList<std::shared_ptr<KXContact>>& found,
                                                                  const std::optional<Error>& error) {
                if (const auto self = weak.lock()) {
                    self->deliver(watcher, found, error);
                }
            });
        };
        if (location == KXContactSearchLocation::Network) {
            searchNetwork();
            continue;
        }
        searchLocal(query, match, 10, [weak, watcher, location, searchNetwork](const auto& local) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // A search of the local list alone ends here even when it found nothing, and its
            // watcher completes empty. For another location, the directory is asked only when the
            // list had no match.
            if (location == KXContactSearchLocation::LocalCache || !local.isEmpty()) {
                self->deliver(watcher, local, std::nullopt);
            } else {
                searchNetwork();
            }
        });
    }
}

// The signed-in user's own entry of the directory.
void KXContactService::retrieveSelfContactWithCompletionHandler(SelfContactHandler handler) {
    if (!handler) {
        return;
    }
    if (!m_available) {
        dispatchMain([handler] { handler(nullptr, KXMakeError(KXErrorInvalidState)); });
        return;
    }
    KXDirectoryQuery query;
    query.kind = KXDirectoryQuery::Kind::Own;
    query.text = m_userAddress;
    query.maxResults = 1;
    searchDirectory(query,
                    [handler](const QList<std::shared_ptr<KXContact>>& found, const std::optional<Error>& error) {
                        // Never inside the call that asked, whatever the directory does.
                        dispatchMain([handler, found, error] {
                            if (error) {
                                handler(nullptr, error);
                            } else if (found.isEmpty()) {
                                // Finding nobody is turned into an error, so the handler gets
                                // either a contact or an error and never neither.
                                handler(nullptr, KXMakeError(KXErrorUserNotFound));
                            } else {
                                handler(found.first(), std::nullopt);
                            }
                        });
                    });
}

// Reads persons from vCard text and stores them as new local contacts, in one batch with one
// answer.
void KXContactService::importContactsFromVCards(const QString& text, ImportHandler handler) {
    const auto answer = [handler](const QList<std::shared_ptr<KXContact>>& contacts,
                                  const std::optional<Error>& error) {
        if (handler) {
            handler(contacts, error);
        }
    };
    QString reason;
    const QList<AddressBookPerson> persons = AddressBookVCard::read(text, &reason);
    if (persons.isEmpty() || !m_available) {
        // Text that yields no person is reported as an invalid parameter even while the service is
        // unavailable. Nothing has been stored at this point.
        const int code = persons.isEmpty() ? KXErrorInvalidParameter : KXErrorInvalidState;
        VQX3Log::error("[%@] Cannot import contacts: %@", QStringLiteral("KXContactService"),
                       persons.isEmpty() ? reason : QStringLiteral("the service is not available"));
        dispatchMain([answer, code] { answer({}, KXMakeError(code)); });
        return;
    }
    QList<KXContactData> contacts;
    for (const AddressBookPerson& person : persons) {
        KXContactData data = contactServiceDesktopData(person);
        // The mapping gave a desktop id and read-only fields. An imported contact belongs to the
        // program's own book, so the store gives it a new id and its fields become writable.
        data.contactId.clear();
        for (auto& phone : data.phoneNumbers) {
            phone.writable = true;
        }
        for (auto& mail : data.emailAddresses) {
            mail.writable = true;
        }
        for (auto& im : data.IMAddresses) {
            im.writable = true;
        }
        contacts.append(std::move(data));
    }
    std::weak_ptr<KXContactService> weak = weak_from_this();
    m_addressBook->insertAll(contacts,
                             [weak, answer](const QList<KXContactData>& saved, const std::optional<Error>& error) {
                                 const auto self = weak.lock();
                                 if (!self || error) {
                                     // When the batch fails, no contact of it enters the list.
                                     answer({}, error ? error : KXMakeError(KXErrorInvalidState));
                                     return;
                                 }
                                 QList<std::shared_ptr<KXContact>> created;
                                 for (const auto& data : saved) {
                                     created.append(KXContact::create(data, weak));
                                     // Each contact enters the list and the live data sets at its
                                     // own position; the delegate hears of all of them once, after
                                     // the loop.
                                     self->insertContact(created.last());
                                 }
                                 self->reportContacts(true, created);
                                 answer(created, std::nullopt);
                             });
}

// Writes the contacts in the order given and skips null entries. It works from their data alone,
// so directory results outside the list can be written as well.
QString KXContactService::vCardsForContacts(const QList<std::shared_ptr<KXContact>>& contacts) {
    QList<AddressBookPerson> persons;
    for (const auto& contact : contacts) {
        if (contact) {
            persons.append(contactServicePerson(contact->data()));
        }
    }
    return AddressBookVCard::write(persons);
}
