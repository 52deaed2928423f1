/*
 * Exercises the contact service through its public calls: local contacts kept in an SQLite file,
 * vCard export and import, number lookup, change events and directory searches. The
 * ContactServiceTest fixture starts a service on a fixed path and turns each callback-based call
 * into a blocking helper, so a test reads as a sequence of steps. A restart is played by letting
 * one service go out of scope and starting another on the same file. DirectoryTest builds on that
 * fixture and runs each of its cases against the simulated directory and against a real slapd
 * holding the same people. A recorder collects what the service and its data sets report.
 */
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/Internal/KXLdapDirectorySource.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Internal/KXSQLiteFile.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "ContactWatcherSupport.h"
#include "support/SlapdServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The data set test stores a personal contact under this same user, which is how that contact
// reaches the started service.
const QString contactServiceTestUser = QStringLiteral("alice@demo.lorimel.test");

// Acts as delegate of both the service and a data set, so one object holds everything a test later
// compares. startService makes a new one each time, so nothing recorded before a restart carries
// over.
class ContactServiceRecorder : public KXContactServiceDelegate, public KXContactDataSetDelegate {
public:
    bool doneLoading = false;
    QList<Error> enterpriseFailures;
    QStringList dataSetEvents;

    // The flag is latched: once a callback has reported done, a later one with false cannot clear
    // it.
    void contactServiceLoadContactsCompleteForSource(const std::shared_ptr<KXContactService>&, KXContactSourceType,
                                                     bool done) override {
        doneLoading = doneLoading || done;
    }
    // A failed load also ends the waiting. Without this, startService would run into its time
    // limit whenever the last source to finish had failed.
    void contactServiceLoadContactsFailedWithErrorForSource(const std::shared_ptr<KXContactService>&, const Error&,
                                                            KXContactSourceType, bool done) override {
        doneLoading = doneLoading || done;
    }
    // Failures of other sources are dropped, so the directory tests can count enterprise failures
    // exactly.
    void contactServiceProviderForSourceTypeDidFailWithError(const std::shared_ptr<KXContactService>&,
                                                             KXContactSourceType source, const Error& error) override {
        if (source == KXContactSourceType::Enterprise) {
            enterpriseFailures.append(error);
        }
    }
    // Writes one string per index in the form type@index:lastName, for example "0@1:Cole" for an
    // insertion at index 1. A deletion is not looked up, because the index no longer points at the
    // removed contact, so its name stays empty, as in "1@0:".
    void dataSetDidChange(const std::shared_ptr<KXContactDataSet>& dataSet, KXDataSetChangeType type,
                          const QList<int>& indexes) override {
        for (int index : indexes) {
            const auto contact = type == KXDataSetChangeType::Deleted ? nullptr : dataSet->objectAtIndex(index);
            dataSetEvents
                << QStringLiteral("%1@%2:%3").arg(int(type)).arg(index).arg(contact ? contact->lastName() : QString());
        }
    }
};

// Leaves displayName, company and the email addresses unset; a test that needs them fills them in
// afterwards. The number is of type Mobile, which the export test relies on when it looks for
// TYPE=CELL.
KXContactData contactServiceTestPerson(const QString& first, const QString& last, const QString& phone) {
    KXContactData data;
    data.firstName = first;
    data.lastName = last;
    data.phoneNumbers.append({phone, KXContactPhoneNumberType::Mobile, true, true});
    return data;
}

class ContactServiceTest : public testing::Test {
protected:
    // The delegate is set before start() so that no load callback can be missed. Returning only
    // after loading is done lets callers read allContacts() at once. The fixture's recorder is
    // replaced here, so after a restart it holds only the new service's reports.
    std::shared_ptr<KXContactService> startService() {
        auto service = KXContactService::create(contactServiceTestUser, path());
        recorder = std::make_shared<ContactServiceRecorder>();
        service->setDelegate(recorder);
        service->start();
        // An EXPECT, because the ASSERT macros of GoogleTest can only be used in functions that
        // return void.
        EXPECT_TRUE(TestSupport::runUntil([&] { return recorder->doneLoading; }));
        return service;
    }
    // The path stays the same between calls within a test, which is what makes a second
    // startService() a restart. The "book" folder is not created here, so tests that plant a file
    // first have to make it themselves.
    QString path() const { return TestSupport::homeDirectory() + QStringLiteral("/book/AddressBook.sqlite"); }

    // Returns the stored contact, or null when the service refused it; the reason goes to failure
    // if the caller passed one. The callback writes into locals of this function, so the wait has
    // to come before the return.
    std::shared_ptr<KXContact> add(KXContactService& service, const KXContactData& data,
                                   KXContactSourceType target = KXContactSourceType::Local,
                                   std::optional<Error>* failure = nullptr) {
        auto editable = std::make_shared<KXEditableContact>(data);
        editable->setTargetSource(target);
        bool answered = false;
        std::shared_ptr<KXContact> added;
        service.addContact(editable,
                           [&](const std::shared_ptr<KXContact>& contact, bool, const std::optional<Error>& error) {
                               answered = true;
                               added = contact;
                               if (failure) {
                                   *failure = error;
                               }
                           });
        EXPECT_TRUE(TestSupport::runUntil([&] { return answered; }));
        return added;
    }
    // Returns the error, or nothing on success, so EXPECT_FALSE(update(...)) reads as "the update
    // worked". The same holds for remove.
    std::optional<Error> update(KXContactService& service, const std::shared_ptr<KXEditableContact>& editable) {
        bool answered = false;
        std::optional<Error> failure;
        service.updateContact(editable, [&](const std::shared_ptr<KXContact>&, const std::optional<Error>& error) {
            answered = true;
            failure = error;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return answered; }));
        return failure;
    }
    // Waits for the answer as update does, so the contact list can be checked directly afterwards.
    std::optional<Error> remove(KXContactService& service, const std::shared_ptr<KXContact>& contact) {
        bool answered = false;
        std::optional<Error> failure;
        service.deleteContact(contact, [&](const std::optional<Error>& error) {
            answered = true;
            failure = error;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return answered; }));
        return failure;
    }
    // Keeps the service's own order. Tests that compare several names either mean that order or
    // sort the result first.
    static QStringList lastNames(const KXContactService& service) {
        QStringList names;
        for (const auto& contact : service.allContacts()) {
            names << contact->lastName();
        }
        return names;
    }

    // The display names a watcher collected, or its error.
    static QStringList collect(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                               std::optional<Error>* failure) {
        // Waits before reading the snapshot, which would otherwise hold only what had arrived so
        // far. On an error the caller gets it through failure, together with whatever names the
        // snapshot has.
        EXPECT_TRUE(waitForContactWatcher(watcher, failure));
        QStringList names;
        for (const auto& contact : watcher->snapshot()) {
            names << contact->displayName();
        }
        names.sort(); // a directory server keeps no order
        return names;
    }
    // The last names of the local contacts a number resolves to.
    static QStringList resolveLocally(KXContactService& service, const QString& number) {
        // The request carries a pair of number and watcher, and the results arrive in the watcher
        // rather than as a return value. LocalCache keeps the directory out of the lookup.
        auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
        auto pair = std::make_shared<KXContactSearchQueryWatcherPair>();
        pair->setQueryString(number);
        pair->setDataRetrievalWatcher(watcher);
        service.resolveContacts(std::make_shared<KXContactResolveContactsRequest>(
            QList{pair}, KXContactResolveContactsScope::Number, KXContactSearchLocation::LocalCache));
        // Called only for its waiting. It returns display names, while the callers compare last
        // names, so the snapshot is read again below.
        collect(watcher, nullptr);
        QStringList names;
        for (const auto& contact : watcher->snapshot()) {
            names << contact->lastName();
        }
        return names;
    }

    std::shared_ptr<ContactServiceRecorder> recorder;
};

// The inner scope ends the first service before the second opens the file, so the values checked
// afterwards can only have come from disk.
TEST_F(ContactServiceTest, LocalContactsAreCreatedEditedAndDeletedAndReadBackAfterARestart) {
    {
        auto service = startService();
        const auto kept = add(*service, contactServiceTestPerson(QStringLiteral("Nora"), QStringLiteral("Nilsen"),
                                                                 QStringLiteral("+47 912 34 567")));
        const auto gone = add(*service, contactServiceTestPerson(QStringLiteral("Otto"), QStringLiteral("Olsen"),
                                                                 QStringLiteral("555 1234")));
        ASSERT_TRUE(kept && gone);
        // Changes go to an editable copy and take effect only through updateContact; the contact
        // itself cannot be changed directly.
        auto editable = service->createEditableContactFromContact(kept);
        editable->setFirstName(QStringLiteral("Norah"));
        editable->setFavorite(true);
        editable->setRank(9990);
        EXPECT_FALSE(update(*service, editable));
        EXPECT_FALSE(remove(*service, gone));
        EXPECT_EQ(lastNames(*service), QStringList{QStringLiteral("Nilsen")});
    }
    auto restarted = startService();
    // Fatal, because first() on an empty list is undefined.
    ASSERT_EQ(restarted->allContacts().size(), 1);
    const auto contact = restarted->allContacts().first();
    EXPECT_EQ(contact->firstName(), QStringLiteral("Norah"));
    EXPECT_TRUE(contact->favorite());
    EXPECT_EQ(contact->rank(), std::optional<double>(9990));
    EXPECT_EQ(contact->phoneNumbers().first().phoneNumber, QStringLiteral("+47 912 34 567"));
    EXPECT_TRUE(contact->hasContactSourceType(KXContactSourceType::Local));
}

// In Germany the leading 0 of "030 1234567" is a trunk prefix that the international form drops,
// so the stored number equals "+49 30 1234567". The lookup must therefore depend on the region in
// force when it is made, not on the one at the time of storing.
TEST_F(ContactServiceTest, ANumberFindsItsContactInEveryFormAsTheNumbersAndTheRegionStand) {
    auto service = startService();
    service->setNumberRegion(QStringLiteral("DE"));
    const auto dora = add(*service, contactServiceTestPerson(QStringLiteral("Dora"), QStringLiteral("Demir"),
                                                             QStringLiteral("030 1234567")));
    ASSERT_TRUE(dora);
    const QStringList found{QStringLiteral("Demir")};
    // The international form of the stored national one, asked twice.
    EXPECT_EQ(resolveLocally(*service, QStringLiteral("+49 30 1234567")), found);
    // Repeating the question checks that whatever the first lookup leaves behind does not change
    // the answer.
    EXPECT_EQ(resolveLocally(*service, QStringLiteral("+49 30 1234567")), found);
    EXPECT_TRUE(resolveLocally(*service, QStringLiteral("+49 30 7654321")).isEmpty());
    // Read in another region the stored number is no German one.
    service->setNumberRegion(QStringLiteral("US"));
    EXPECT_TRUE(resolveLocally(*service, QStringLiteral("+49 30 1234567")).isEmpty());
    // Going back must find the contact again, so changing the region may alter how the stored
    // number is read but not the number itself.
    service->setNumberRegion(QStringLiteral("DE"));
    EXPECT_EQ(resolveLocally(*service, QStringLiteral("+49 30 1234567")), found);
    // A changed number is found by its new forms only.
    auto editable = service->createEditableContactFromContact(dora);
    // Assigns through the list the editable contact holds, so the new number is part of what
    // update() sends.
    editable->phoneNumbers().first().phoneNumber = QStringLiteral("030 7654321");
    EXPECT_FALSE(update(*service, editable));
    EXPECT_TRUE(resolveLocally(*service, QStringLiteral("+49 30 1234567")).isEmpty());
    EXPECT_EQ(resolveLocally(*service, QStringLiteral("+49 30 7654321")), found);
}

// Comma and semicolon separate values in a vCard, so "Nilsen, Jr." and "Fjord; AS" survive the
// round trip only if the export escapes them and the import undoes it.
TEST_F(ContactServiceTest, ExportedContactsComeBackThroughAnImportAndStayAfterARestart) {
    {
        auto service = startService();
        KXContactData nora = contactServiceTestPerson(QStringLiteral("Nora"), QStringLiteral("Nilsen, Jr."),
                                                      QStringLiteral("+47 912 34 567"));
        nora.displayName = QStringLiteral("Nora Nilsen");
        nora.company = QStringLiteral("Fjord; AS");
        nora.emailAddresses.append({QStringLiteral("nora@fjord.test"), KXContactEmailAddressType::Work, true});
        nora.phoneNumbers.append({QStringLiteral("1002"), KXContactPhoneNumberType::Work, false, true});
        const auto added = add(*service, nora);
        ASSERT_TRUE(added);
        const QString text = KXContactService::vCardsForContacts({added});
        EXPECT_TRUE(text.contains(QStringLiteral("TEL;TYPE=CELL:+47 912 34 567"))) << text.toStdString();

        // The outer optional tells "not answered yet" apart from an answer with an empty list; the
        // inner one is the error.
        std::optional<std::pair<QList<std::shared_ptr<KXContact>>, std::optional<Error>>> imported;
        service->importContactsFromVCards(text, [&](const auto& contacts, const auto& error) {
            imported = {contacts, error};
        });
        EXPECT_FALSE(imported) << "the answer comes later";
        ASSERT_TRUE(TestSupport::runUntil([&] { return imported.has_value(); }));
        ASSERT_FALSE(imported->second);
        ASSERT_EQ(imported->first.size(), 1);
        const auto copy = imported->first.first();
        // An import makes a new contact even when an equal one exists, hence the two identical
        // last names after the restart.
        EXPECT_NE(copy->contactId(), added->contactId());
        EXPECT_EQ(copy->lastName(), QStringLiteral("Nilsen, Jr."));
        EXPECT_EQ(copy->company(), QStringLiteral("Fjord; AS"));
        EXPECT_EQ(copy->emailAddresses().first().address, QStringLiteral("nora@fjord.test"));
        QStringList numbers;
        for (const auto& phone : copy->phoneNumbers()) {
            numbers << phone.phoneNumber;
        }
        // Both numbers must come back in their original order, which the check of the first
        // number's type below depends on.
        EXPECT_EQ(numbers, (QStringList{QStringLiteral("+47 912 34 567"), QStringLiteral("1002")}));
        EXPECT_EQ(copy->phoneNumbers().first().type, KXContactPhoneNumberType::Mobile);
        EXPECT_TRUE(KXCapability::isAllowed(copy->updateCapability()));

        // A text without a card writes nothing and says so.
        std::optional<Error> failure;
        // The card is never closed by END:VCARD, so it does not count as one.
        service->importContactsFromVCards(QStringLiteral("BEGIN:VCARD\r\nFN:Cut\r\n"),
                                          [&](const auto&, const auto& error) { failure = error; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return failure.has_value(); }));
        EXPECT_EQ(failure->code(), KXErrorInvalidParameter);
        // The original and its imported copy; the failed import added nothing.
        EXPECT_EQ(service->allContacts().size(), 2);
    }
    EXPECT_EQ(lastNames(*startService()), (QStringList{QStringLiteral("Nilsen, Jr."), QStringLiteral("Nilsen, Jr.")}));
}

// Update, add and remove must each report an error and leave both the list in memory and the file
// as they were.
TEST_F(ContactServiceTest, AWriteToAReadOnlyAddressBookIsReportedAndLosesNothing) {
    {
        auto service = startService();
        const auto contact = add(*service, contactServiceTestPerson(QStringLiteral("Pia"), QStringLiteral("Persson"),
                                                                    QStringLiteral("0701234567")));
        ASSERT_TRUE(contact);
        // Comes after the first add, because the file has to exist and hold a contact before
        // losing one can be tested.
        ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        auto editable = service->createEditableContactFromContact(contact);
        editable->setLastName(QStringLiteral("Changed"));
        const auto updateError = update(*service, editable);
        ASSERT_TRUE(updateError);
        EXPECT_EQ(updateError->domain(), KXErrorDomain);
        std::optional<Error> addError;
        // A refused add yields no contact, and the error is passed out separately.
        EXPECT_FALSE(add(*service,
                         contactServiceTestPerson(QStringLiteral("Q"), QStringLiteral("Quist"), QStringLiteral("1")),
                         KXContactSourceType::Local, &addError));
        EXPECT_TRUE(addError);
        // True here means that remove returned an error.
        EXPECT_TRUE(remove(*service, contact));
        // The list still holds the contact as it was.
        EXPECT_EQ(lastNames(*service), QStringList{QStringLiteral("Persson")});
        // The contact handed out earlier must not have picked up "Changed" from the failed edit.
        EXPECT_EQ(contact->lastName(), QStringLiteral("Persson"));
    }
    // The file is still read-only at this point, so loading must also work without write access.
    auto restarted = startService();
    EXPECT_EQ(lastNames(*restarted), QStringList{QStringLiteral("Persson")});
}

TEST_F(ContactServiceTest, ADamagedAddressBookIsReplacedAndReportedAndAVanishedOneIsWrittenBack) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // An SQLite database starts with a fixed header text, so a file made up of the letter x cannot
    // be one.
    const QByteArray damaged(3000, 'x');
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    QList<QVariantMap> replaced;
    // Registered before the service starts, so that a replacement made during loading is seen as
    // well.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        KXSQLiteFile::DidReplaceDamagedStoreNotification,
        [&](const Notification& notification) { replaced.append(notification.userInfo); });
    {
        auto service = startService();
        EXPECT_TRUE(lastNames(*service).isEmpty());
        ASSERT_TRUE(add(*service,
                        contactServiceTestPerson(QStringLiteral("Rut"), QStringLiteral("Rask"), QStringLiteral("1"))));
        // One damaged file gives one notification, not one for each later access.
        ASSERT_EQ(replaced.size(), 1);
        QFile copy(replaced.first().value(KXSQLiteFile::DamagedCopyPathKey).toString());
        EXPECT_TRUE(QFileInfo(copy.fileName()).fileName().startsWith(QStringLiteral("AddressBook.damaged-")));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The damaged content is kept byte for byte, so it could still be recovered by hand.
        EXPECT_EQ(copy.readAll(), damaged);

        // The book deleted while the program runs: the next write puts it back whole.
        ASSERT_TRUE(QFile::remove(path()));
        // Sund is the only contact written by this call, yet Rask must be back too, so the write
        // has to store everything held in memory.
        ASSERT_TRUE(add(*service,
                        contactServiceTestPerson(QStringLiteral("Sam"), QStringLiteral("Sund"), QStringLiteral("2"))));
    }
    auto restarted = startService();
    QStringList names = lastNames(*restarted);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Rask"), QStringLiteral("Sund")}));
    // Still one: a book that has vanished is written anew without being reported as damaged.
    EXPECT_EQ(replaced.size(), 1);
}

// SQLite opens a zero-length file as a new, empty database without an error, so an emptied book
// has to be recognised separately from one that fails to open.
TEST_F(ContactServiceTest, AnEmptyBookOrAFolderInItsPlaceIsHandledAsADamagedOne) {
    QList<QVariantMap> replaced;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        KXSQLiteFile::DidReplaceDamagedStoreNotification,
        [&](const Notification& notification) { replaced.append(notification.userInfo); });
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "an empty file");
        replaced.clear();
        // The first round leaves an address book file behind. Clearing both kinds of entry lets
        // each round start from nothing, whatever the order of the rounds.
        QDir(path()).removeRecursively();
        QFile::remove(path());
        if (folder) {
            // The subfolder makes the folder non-empty, so a plain rmdir could not clear it away.
            ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral("/inside")));
        } else {
            QDir().mkpath(QFileInfo(path()).absolutePath());
            QFile empty(path());
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        {
            auto service = startService();
            ASSERT_TRUE(add(*service, contactServiceTestPerson(QStringLiteral("Tove"), QStringLiteral("Tang"),
                                                               QStringLiteral("3"))));
            // Waits for the notification instead of assuming that it has arrived by the time add()
            // returns.
            ASSERT_TRUE(TestSupport::runUntil([&] { return replaced.size() == 1; }));
            const QString copy = replaced.first().value(KXSQLiteFile::DamagedCopyPathKey).toString();
            EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("AddressBook.damaged-")));
            // What stood at the path is kept as it was: a folder stays a folder, an empty file
            // stays a file.
            EXPECT_EQ(QFileInfo(copy).isDir(), folder);
        }
        EXPECT_EQ(lastNames(*startService()), QStringList{QStringLiteral("Tang")});
        // The restart above found a sound book and must not have replaced it again.
        EXPECT_EQ(replaced.size(), 1);
    }
}

// The list starts as Alder, Brennan. Cole goes in at index 1, behind the local Alder and ahead of
// Bob from the personal contacts, giving "0@1:Cole". Marking Cole as favorite gives "2@1:Cole",
// and removing index 0, Alder, gives "1@0:". Cole, Brennan remain.
TEST_F(ContactServiceTest, DataSetsReportANewLocalContactAtItsPositionAndEveryChangeByIndex) {
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    SimulatedPersonalContact bob;
    bob.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
    // Stored before startService() so that Bob is already there when the contacts are loaded.
    directory.storePersonalContact(contactServiceTestUser, bob);
    auto service = startService();
    add(*service, contactServiceTestPerson(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("111")));

    const auto retrieval = service->contactsForSource(KXContactSourceType::All);
    ASSERT_TRUE(TestSupport::runUntil([&] { return retrieval->isCompleted(); }));
    // Attached only after the retrieval has completed, so the initial two contacts do not show up
    // as insertions.
    retrieval->dataSet()->addDelegate(recorder);
    ASSERT_EQ(retrieval->dataSet()->count(), 2);

    const auto added =
        add(*service, contactServiceTestPerson(QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("222")));
    auto editable = service->createEditableContactFromContact(added);
    editable->setFavorite(true);
    EXPECT_FALSE(update(*service, editable));
    EXPECT_FALSE(remove(*service, retrieval->dataSet()->objectAtIndex(0)));
    EXPECT_EQ(recorder->dataSetEvents,
              (QStringList{QStringLiteral("0@1:Cole"), QStringLiteral("2@1:Cole"), QStringLiteral("1@0:")}));
    EXPECT_EQ(lastNames(*service), (QStringList{QStringLiteral("Cole"), QStringLiteral("Brennan")}));
}

TEST(LdapFilterTest, UserTextIsEscapedInEveryFilter) {
    struct Case {
        QString value;
        QString escaped;
    };
    // LDAP filters write a special character as a backslash and two hex digits: * is \2a, ( is
    // \28, ) is \29, the backslash \5c and NUL \00. The doubled backslashes are C++ notation. The
    // equals sign and letters outside ASCII, as in Zoë, pass unchanged.
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a*b"), QStringLiteral("a\\2ab")},
        {QStringLiteral("*)(uid=*"), QStringLiteral("\\2a\\29\\28uid=\\2a")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\5cslash")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("\\00x")},
        {QStringLiteral("Zoë"), QStringLiteral("Zoë")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXLdapDirectorySource::escapeFilterValue(c.value), c.escaped) << c.value.toStdString();
    }
    // Checks that the filter builder really applies the escaping: the parenthesis in the text must
    // not open a condition of its own.
    KXDirectoryQuery query;
    query.kind = KXDirectoryQuery::Kind::Handle;
    query.text = QStringLiteral("*)(objectClass=*");
    EXPECT_FALSE(KXLdapDirectorySource::filterForQuery(query).contains(QStringLiteral("(objectClass=*")));
}

// The same directory behaviour from the deployment's own directory and from a
// private slapd filled with the same people.
class DirectoryTest : public ContactServiceTest, public testing::WithParamInterface<KXDirectoryType> {
protected:
    // The simulated directory needs no configuration. For LDAP, slapd is filled from the same
    // people the simulation holds, which is why the tests can expect identical results from both.
    void SetUp() override {
        service = startService();
        if (GetParam() == KXDirectoryType::LDAP) {
            // A fatal failure in SetUp keeps the test body from running, so a missing slapd shows
            // up as this message and not as a chain of failed searches.
            ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
                << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
            ASSERT_TRUE(slapd.start(SimulatedDeployment::shared().store<SimulatedDirectory>().people()))
                << slapd.error().toStdString();
            service->setDirectoryConfiguration(configuration(TestSupport::SlapdServer::readerPassword()));
        }
    }
    KXDirectoryConfiguration configuration(const QString& password) const {
        KXDirectoryConfiguration c;
        c.type = KXDirectoryType::LDAP;
        c.serverAddress = slapd.address();
        c.requiresTls = false; // this slapd offers no TLS
        c.searchBase = slapd.searchBase();
        c.bindDn = TestSupport::SlapdServer::readerDn();
        c.password = password;
        c.timeoutSeconds = 5;
        return c;
    }
    // Reaches the same outcome by two routes: slapd turns down a wrong password, while the
    // simulation is told to refuse.
    void refuseBind() {
        if (GetParam() == KXDirectoryType::LDAP) {
            service->setDirectoryConfiguration(configuration(QStringLiteral("wrong")));
        } else {
            SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesBind(true);
        }
    }
    // The display names found, or the error.
    QStringList search(const QString& text, KXContactSearchScope scope, std::optional<Error>* failure = nullptr) {
        auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
        // Network leaves the local address book out, so every name found comes from the directory.
        service->searchContacts(text, scope, KXContactSearchLocation::Network, 51, 5, watcher);
        return collect(watcher, failure);
    }

    // Members are destroyed in reverse order, so the service goes before the server it talks to.
    TestSupport::SlapdServer slapd;
    std::shared_ptr<KXContactService> service;
};

TEST_P(DirectoryTest, FindsPeopleByNameAndByNumber) {
    EXPECT_EQ(search(QStringLiteral("Carol"), KXContactSearchScope::Name),
              QStringList{QStringLiteral("Carol Castillo")});
    // Part of a last name is enough and case does not matter. The expected names are in
    // alphabetical order because collect() sorts them.
    EXPECT_EQ(search(QStringLiteral("bren"), KXContactSearchScope::Name),
              (QStringList{QStringLiteral("Ben Brennan"), QStringLiteral("Bob Brennan")}));
    // The punctuation in the number must not prevent the match.
    EXPECT_EQ(search(QStringLiteral("+1 (555) 020-1002"), KXContactSearchScope::All),
              QStringList{QStringLiteral("Bob Brennan")});
    // The star is searched for as a character. Taken as a wildcard it would match everyone.
    EXPECT_TRUE(search(QStringLiteral("*"), KXContactSearchScope::Name).isEmpty());
    EXPECT_TRUE(search(QStringLiteral("*)(uid=*"), KXContactSearchScope::Handle).isEmpty());
}

TEST_P(DirectoryTest, ResolvesANumberToAnEnterpriseContact) {
    auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
    auto pair = std::make_shared<KXContactSearchQueryWatcherPair>();
    pair->setQueryString(QStringLiteral("+15550101003"));
    pair->setDataRetrievalWatcher(watcher);
    service->resolveContacts(std::make_shared<KXContactResolveContactsRequest>(
        QList{pair}, KXContactResolveContactsScope::Number, KXContactSearchLocation::Network));
    // Waits for the watcher, which makes the snapshot on the next line complete.
    EXPECT_EQ(collect(watcher, nullptr), QStringList{QStringLiteral("Carol Castillo")});
    const auto carol = watcher->snapshot().value(0);
    ASSERT_TRUE(carol);
    EXPECT_TRUE(carol->hasContactSourceType(KXContactSourceType::Enterprise));
    EXPECT_EQ(carol->uniqueAddressForMatching(), QStringLiteral("carol@demo.lorimel.test"));
    // Directory entries cannot be edited, unlike the local contact in the import test.
    EXPECT_FALSE(KXCapability::isAllowed(carol->updateCapability()));
}

TEST_P(DirectoryTest, ARefusedBindFailsTheSearchAndIsReportedAsAnEnterpriseProviderFailure) {
    refuseBind();
    std::optional<Error> failure;
    EXPECT_TRUE(search(QStringLiteral("Carol"), KXContactSearchScope::Name, &failure).isEmpty());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), KXErrorAuthenticationFailure);
    // 49 is the LDAP result code for invalid credentials. The simulation has to report the same
    // number as slapd.
    EXPECT_EQ(failure->userInfo().value(KXProtocolErrorCode).toInt(), 49);
    // One failed search is reported to the delegate exactly once, in addition to the error its
    // watcher gets.
    ASSERT_EQ(recorder->enterpriseFailures.size(), 1);
    EXPECT_EQ(recorder->enterpriseFailures.first().code(), KXErrorAuthenticationFailure);
}

TEST_P(DirectoryTest, ThePictureADirectoryKeepsIsTheContactsPicture) {
    // Makes sure each handle finds exactly one person, so that taking the first match in retrieve
    // below is unambiguous.
    ASSERT_EQ(search(QStringLiteral("alice"), KXContactSearchScope::Handle),
              QStringList{QStringLiteral("Alice Archer")});
    ASSERT_EQ(search(QStringLiteral("bob"), KXContactSearchScope::Handle), QStringList{QStringLiteral("Bob Brennan")});
    const auto retrieve = [&](const QString& handle) {
        auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
        service->searchContacts(handle, KXContactSearchScope::Handle, KXContactSearchLocation::Network, 51, 5, watcher);
        collect(watcher, nullptr);
        const auto contact = watcher->snapshot().value(0);
        // Holds hasPicture() first, then the answer to the retrieval. The second part stays empty
        // if no contact was found, which the ASSERT_TRUE checks on it catch.
        std::pair<bool, std::optional<std::pair<QByteArray, std::optional<Error>>>> result;
        if (!contact) {
            return result;
        }
        result.first = contact->hasPicture();
        // Asked even when hasPicture() is false, because Bob's case needs the failing answer.
        contact->retrievePictureWithCompletionHandler([&](const QByteArray& data, const std::optional<Error>& error) {
            result.second = {data, error};
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.second.has_value(); }));
        return result;
    };
    // Alice's entry holds a picture (jpegPhoto in slapd): exactly those bytes come back.
    const auto alice = retrieve(QStringLiteral("alice"));
    EXPECT_TRUE(alice.first);
    ASSERT_TRUE(alice.second);
    EXPECT_FALSE(alice.second->second);
    EXPECT_EQ(alice.second->first, SimulatedDirectory::pictureForUid(QStringLiteral("alice")));
    // Bob's holds none: no picture, and asking for one fails.
    const auto bob = retrieve(QStringLiteral("bob"));
    EXPECT_FALSE(bob.first);
    ASSERT_TRUE(bob.second);
    EXPECT_TRUE(bob.second->second);
    EXPECT_TRUE(bob.second->first.isEmpty());
}

// The last argument names the variants, so a failure reads as Ldap or Simulated instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Directories, DirectoryTest, testing::Values(KXDirectoryType::Simulated, KXDirectoryType::LDAP),
                         [](const auto& info) { return info.param == KXDirectoryType::LDAP ? "Ldap" : "Simulated"; });

} // namespace
