/*
 * Drives the contact group manager against a simulated server and a clock moved by hand. A change
 * on the server reaches the manager as a report from the contact service, which starts a debounce;
 * the group list is updated and observers are notified when that runs out. Tests therefore make a
 * change, wait for its answer, let the debounce pass and then look the group up again. The closing
 * tests need no server: they check how a list of groups maps to table rows and when a group can be
 * called.
 */
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Core/VQX3Strings.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Directory/SimulatedContactGroups.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString groupUser = QStringLiteral("alice@demo.lorimel.test");

// Gives direct access to the server's side, so a test can create groups the manager did not ask
// for, make the server refuse an operation, or check what really arrived there.
SimulatedContactGroups& groupServer() { return SimulatedDeployment::shared().store<SimulatedContactGroups>(); }

// Provides a running service for one user with two known contacts, and a manager that has already
// loaded its groups once.
class ContactGroupTest : public testing::Test {
protected:
    void SetUp() override {
        // The manual clock is installed before the service starts and the manager gets its first
        // report, so the debounce runs on time that the test controls.
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        // The contacts are stored before the service is created, so they are there for it to load
        // when it starts.
        for (const auto* uid : {"bob", "carol"}) {
            SimulatedPersonalContact contact;
            contact.person = directory.search(QString::fromLatin1(uid), SimulatedDirectoryMatch::Handle).value(0);
            directory.storePersonalContact(groupUser, contact);
        }
        service = KXContactService::create(groupUser, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return service->allContacts().size() >= 2; }));
        // The contacts are picked by first name, so the test does not depend on the order in which
        // the service lists them.
        for (const auto& contact : service->allContacts()) {
            if (contact->firstName() == QLatin1String("Bob")) {
                bob = VQX3Contact::create(contact, false);
            } else if (contact->firstName() == QLatin1String("Carol")) {
                carol = VQX3Contact::create(contact, false);
            }
        }
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(bob && carol);
        // The observer is registered before the service is set and so may also record updates from
        // the setup itself. Tests that count changes clear the list first.
        observer = NotificationCenter::defaultCenter().addObserver(
            ContactGroupManager::DidChangeNotification, [this](const Notification& n) { changes.append(n.object); });
        groups.setContactService(service);
        groups.refreshGroups();
        settle();
    }
    void TearDown() override { Clock::setCurrent(nullptr); }

    // Lets the service's reports arrive and the debounce run out.
    void settle() {
        // The order matters: the first round delivers the reports that start the debounce, the
        // advance lets it expire, and the second round delivers whatever the update has queued.
        // Advancing first would spend the time before the debounce had begun.
        TestSupport::processEvents();
        clock->advance(ContactGroupManager::DebounceInterval);
        TestSupport::processEvents();
    }
    // Creates a group through the manager and waits for the answer. It does not settle, so the
    // group shows up in the manager's lists only after the caller has let the debounce run out.
    // The callback writes to locals by reference, which is why the wait comes before the return.
    std::shared_ptr<KXContactGroup> create(const QString& name, const QList<std::shared_ptr<KXContact>>& members) {
        std::shared_ptr<KXContactGroup> made;
        bool done = false;
        groups.createGroupWithName(name, members, [&](const auto& group, const auto& error) {
            EXPECT_FALSE(error);
            made = group;
            done = true;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return made;
    }
    // Looks a group up in the manager's current list by exact, case-sensitive name and returns
    // null if there is none. Tests call it again after an update instead of relying on a pointer
    // fetched earlier.
    ContactGroupManager::GroupPtr named(const QString& name) {
        for (const auto& group : groups.sortedContactGroups()) {
            if (group->name() == name) {
                return group;
            }
        }
        return nullptr;
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<KXContactService> service;
    ContactGroupManager groups;
    VQX3ContactPtr bob;
    VQX3ContactPtr carol;
    ObserverToken observer;
    // Holds the object of each DidChangeNotification in order of arrival; the tests read it as the
    // name of the changed group.
    QVariantList changes;
};

TEST_F(ContactGroupTest, CreatedGroupArrivesAfterTheDebounceWithItsName) {
    ASSERT_TRUE(create(QStringLiteral("Team"), {bob->kxContact()}));
    changes.clear();
    TestSupport::processEvents();
    // 0.9 is still short of the debounce and 0.9 + 0.2 = 1.1 is past it, so the one update must
    // come from the second step.
    clock->advance(0.9);
    EXPECT_TRUE(changes.isEmpty());
    clock->advance(0.2);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].toString(), QStringLiteral("Team"));
    auto team = named(QStringLiteral("Team"));
    ASSERT_TRUE(team);
    ASSERT_EQ(team->numberOfMembers(), 1);
    // The underlying contacts are compared, because the member's wrapper need not be the same
    // object as bob.
    EXPECT_EQ(team->members()[0]->kxContact(), bob->kxContact());
    EXPECT_TRUE(groups.groupExistsWithName(QStringLiteral("Team")));
    EXPECT_FALSE(groups.groupExistsWithName(QStringLiteral("team")));

    // Names sort ignoring case; the server's order stays in contactGroups.
    create(QStringLiteral("beta"), {});
    create(QStringLiteral("alpha2"), {});
    settle();
    QStringList sorted;
    for (const auto& group : groups.sortedContactGroups()) {
        sorted << group->name();
    }
    // A case-sensitive sort would put "Team" first, since capitals come before small letters. The
    // unsorted list does start with "Team", which was created first.
    EXPECT_EQ(sorted, (QStringList{"alpha2", "beta", "Team"}));
    EXPECT_EQ(groups.contactGroups().first()->name(), QStringLiteral("Team"));
}

TEST_F(ContactGroupTest, BurstOfReportsGivesOneUpdate) {
    TestSupport::LogCapture log;
    changes.clear();
    groupServer().create(groupUser, QStringLiteral("One"), {});
    TestSupport::processEvents();
    clock->advance(0.5);
    // The second report arrives 0.5 into the first debounce and restarts it. After another 0.9 the
    // first report is 1.4 old but the second only 0.9, so nothing has fired; the last 0.2 brings a
    // single update holding both groups.
    groupServer().create(groupUser, QStringLiteral("Two"), {});
    TestSupport::processEvents();
    clock->advance(0.9);
    EXPECT_TRUE(changes.isEmpty());
    clock->advance(0.2);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(groups.contactGroups().size(), 2);
    // The restart is visible in the log: the second report stopped one running timer, the first
    // had none to stop.
    EXPECT_EQ(log.textsAt(KXULogLevel::Info).filter(QStringLiteral("stopping timer")).size(), 1);
}

TEST_F(ContactGroupTest, RenameRefusesEachInvalidName) {
    create(QStringLiteral("Team"), {});
    create(QStringLiteral("Other"), {});
    // This name goes straight to the server, so that a name exists which is both taken and
    // contains a forbidden character.
    groupServer().create(groupUser, QStringLiteral("A,B"), {});
    settle();
    auto team = named(QStringLiteral("Team"));
    ASSERT_TRUE(team);
    const QString taken = VQX3Strings::contactGroupEditNameAlreadyExisting();
    const QString invalid = VQX3Strings::contactGroupEditNameInvalidCharacters();
    // Blank names and the group's own name, also with surrounding white space, are refused with an
    // empty message. "A,B" is reported as taken although it has a comma, so the check for existing
    // names comes first; "a,b" differs in case, is not taken and gets the message about
    // characters.
    const QList<std::pair<QString, QString>> refused{
        {"", ""},       {" \t ", ""},     {"Team", ""},     {" Team\t", ""},  {"Other", taken},
        {"A,B", taken}, {"a,b", invalid}, {"a<b", invalid}, {"a>b", invalid}, {"say \"hi\"", invalid},
    };
    for (const auto& [typed, message] : refused) {
        // The preset value shows that validateTitle also writes the message when that message is
        // empty.
        QString shown = QStringLiteral("unset");
        EXPECT_FALSE(team->validateTitle(typed, &shown)) << typed.toStdString();
        EXPECT_EQ(shown, message) << typed.toStdString();
    }
    QString shown;
    EXPECT_TRUE(team->validateTitle(QStringLiteral("other team"), &shown));
    EXPECT_TRUE(team->validateTitle(QStringLiteral("team"), &shown)); // the server decides on case
    EXPECT_EQ(team->titleCharactersLimit(), 40);
    EXPECT_EQ(team->titleCharactersLimitMessage(),
              QStringLiteral("Your name exceeds the maximum 40 characters allowed."));

    // A rename goes to the server and keeps the expanded flag under the new name.
    team->setExpanded(true);
    bool done = false;
    // The surrounding spaces are trimmed, so the group arrives as "Core Team".
    team->updateFeatureItemWithTitle(QStringLiteral("  Core Team "), [&](const auto& error) {
        EXPECT_FALSE(error);
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    // Cleared after the answer but before settle(), so the count below covers the update that
    // follows the debounce.
    changes.clear();
    settle();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].toString(), QStringLiteral("Core Team"));
    ASSERT_TRUE(named(QStringLiteral("Core Team")));
    EXPECT_TRUE(named(QStringLiteral("Core Team"))->expanded());

    // A refusal leaves the name and its flag as they were.
    groupServer().refuseNextOperations(1);
    auto core = named(QStringLiteral("Core Team"));
    std::optional<Error> failure;
    done = false;
    core->updateFeatureItemWithTitle(QStringLiteral("Renamed"), [&](const auto& error) {
        failure = error;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    EXPECT_TRUE(failure);
    settle();
    EXPECT_TRUE(named(QStringLiteral("Core Team")));
    // The group was expanded, so a flag moved to the new name before the server's answer, and left
    // there, would show up here.
    EXPECT_FALSE(VQX3ListDefaults::contactGroupExpandedWithIdentifier(QStringLiteral("Renamed")));
}

TEST_F(ContactGroupTest, MembersAreAddedAndRemovedOnTheServer) {
    create(QStringLiteral("Team"), {bob->kxContact()});
    settle();
    auto team = named(QStringLiteral("Team"));
    ASSERT_TRUE(team);
    QList<QVariantMap> memberChanges;
    auto token = NotificationCenter::defaultCenter().addObserver(
        ContactGroup::MembersDidChangeNotification, [&](const Notification& n) { memberChanges.append(n.userInfo); });

    bool done = false;
    team->addContact(carol, [&](const auto& error) {
        EXPECT_FALSE(error);
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    // This notification has already arrived when the completion has run, before settle() moves the
    // clock. Its user info is keyed by the matching address of the contact concerned.
    ASSERT_EQ(memberChanges.size(), 1);
    EXPECT_TRUE(memberChanges[0].contains(carol->kxContact()->uniqueAddressForMatching()));
    settle();
    ASSERT_EQ(named(QStringLiteral("Team"))->numberOfMembers(), 2);
    EXPECT_TRUE(named(QStringLiteral("Team"))->hasMemberSimilarTo(carol));
    EXPECT_EQ(groups.groupsWithContact(carol).size(), 1);

    // Removing a contact that is no member sends nothing and answers with an error.
    auto stranger = VQX3Contact::create(KXContact::create(KXContactData{}), false);
    std::optional<Error> refused;
    done = false;
    named(QStringLiteral("Team"))->deleteContact(stranger, [&](const auto& error) {
        refused = error;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    EXPECT_TRUE(refused);
    EXPECT_EQ(groupServer().groupsOf(groupUser).first().memberIds.size(), 2);

    done = false;
    named(QStringLiteral("Team"))->deleteContact(bob, [&](const auto& error) {
        EXPECT_FALSE(error);
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    settle();
    ASSERT_EQ(named(QStringLiteral("Team"))->numberOfMembers(), 1);
    EXPECT_FALSE(named(QStringLiteral("Team"))->hasMemberSimilarTo(bob));
}

TEST_F(ContactGroupTest, WithoutServiceOrGroupOperationsAnswerAtOnceWithAnError) {
    ContactGroupManager offline;
    // A group built directly, without a manager behind it, has to answer its operations with an
    // error in the same way as a manager without a service.
    ContactGroup detached(QStringLiteral("Loose"), {bob});
    int answers = 0;
    const auto expectError = [&](const std::optional<Error>& error) {
        EXPECT_TRUE(error);
        ++answers;
    };
    offline.createGroupWithName(QStringLiteral("Team"), {}, [&](const auto& group, const auto& error) {
        EXPECT_FALSE(group);
        expectError(error);
    });
    offline.deleteGroup(nullptr, expectError);
    detached.addContact(carol, expectError);
    detached.deleteContact(bob, expectError);
    detached.deleteGroup(expectError);
    detached.updateFeatureItemWithTitle(QStringLiteral("New"), expectError);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers == 6; }));
    // The further round of events gives a second answer to the same call the chance to arrive; the
    // count must stay at six, one for each operation above.
    TestSupport::processEvents();
    EXPECT_EQ(answers, 6);
    EXPECT_TRUE(groupServer().groupsOf(groupUser).isEmpty());
}

TEST_F(ContactGroupTest, DeletingAGroupAndANewServiceEmptyTheList) {
    create(QStringLiteral("Team"), {});
    settle();
    bool done = false;
    named(QStringLiteral("Team"))->deleteGroup([&](const auto& error) {
        EXPECT_FALSE(error);
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    settle();
    EXPECT_TRUE(groups.contactGroups().isEmpty());

    // A report pending when the service changes is not applied to the next user.
    create(QStringLiteral("Again"), {});
    // This delivers the report and starts the debounce without letting it expire. Taking the
    // service away empties the list at once, and the advance by 2, well past the interval, must
    // not bring the group back.
    TestSupport::processEvents();
    groups.setContactService(nullptr);
    EXPECT_TRUE(groups.sortedContactGroups().isEmpty());
    clock->advance(2);
    EXPECT_TRUE(groups.contactGroups().isEmpty());
}

TEST(ContactGroupRowsTest, HeaderMemberAndPlaceholderRows) {
    auto member = [](const QString& name) {
        KXContactData data;
        data.contactId = name;
        data.firstName = name;
        return VQX3Contact::create(KXContact::create(data), false);
    };
    auto a = std::make_shared<ContactGroup>(QStringLiteral("A"));
    auto b = std::make_shared<ContactGroup>(QStringLiteral("B"),
                                            QList<VQX3ContactPtr>{member("b1"), member("b2"), member("b3")});
    auto c1 = member("c1");
    auto c = std::make_shared<ContactGroup>(QStringLiteral("C"), QList<VQX3ContactPtr>{c1, member("c2")});
    a->setExpanded(true);
    c->setExpanded(true);
    // A group takes one header row. When expanded it adds a row for each member, or one
    // placeholder row if it has none. So A covers rows 0 and 1, collapsed B has row 2 despite its
    // three members, and C has header 3 and members 4 and 5, six rows in all.
    const QList<ContactGroupManager::GroupPtr> list{a, b, c};
    using Range = ContactGroupManager::Range;
    EXPECT_EQ(ContactGroupManager::numberOfRowsWithGroups(list), 6);
    EXPECT_EQ(ContactGroupManager::rangeWithGroups(list, b), (Range{2, 1}));
    EXPECT_EQ(ContactGroupManager::rangeWithGroups(list, c), (Range{3, 3}));
    EXPECT_EQ(ContactGroupManager::rangeWithGroups(list, QStringLiteral("C")), (Range{3, 3}));
    EXPECT_EQ(ContactGroupManager::groupWithGroups(list, 2), b);
    // Row 1 is A's placeholder and row 4 a member of C; neither is a header, so no group is
    // returned.
    EXPECT_FALSE(ContactGroupManager::groupWithGroups(list, 1));
    EXPECT_FALSE(ContactGroupManager::groupWithGroups(list, 4));
    EXPECT_FALSE(ContactGroupManager::memberWithGroups(list, 1));
    EXPECT_EQ(ContactGroupManager::memberWithGroups(list, 4), c1);
    // The placeholder stands for no contact and so has no owning group here, while row 5 leads
    // back to C. Row 6 is just past the end and gives null.
    EXPECT_FALSE(ContactGroupManager::groupForContactWithGroups(list, 1));
    EXPECT_EQ(ContactGroupManager::groupForContactWithGroups(list, 5), c);
    EXPECT_FALSE(ContactGroupManager::groupForContactWithGroups(list, 6));
    const QList<ContactGroupManager::GroupPtr> none;
    EXPECT_EQ(ContactGroupManager::numberOfRowsWithGroups(none), 0);
    EXPECT_EQ(ContactGroupManager::rangeWithGroups(none, a), (Range{ContactGroupManager::NotFound, 0}));
    EXPECT_FALSE(ContactGroupManager::memberWithGroups(none, 0));
}

} // namespace

namespace {

TEST(ContactGroupCallingTest, CallableMembersAndConferences) {
    auto person = [](const QString& name, const QString& number) {
        KXContactData data;
        data.contactId = name;
        data.firstName = name;
        // An empty number adds no phone entry at all, which makes the contact one that cannot be
        // called.
        if (!number.isEmpty()) {
            data.phoneNumbers.append({number, KXContactPhoneNumberType::Work, false, true});
        }
        return VQX3Contact::create(KXContact::create(data), false);
    };
    ContactGroup one(QStringLiteral("One"), {person("a", "1001"), person("b", "")});
    EXPECT_EQ(one.callableMembers().size(), 1);
    // One callable member is enough without the argument being true; the member without a number
    // does not count. Two callable members need it to be true, and with no callable member even
    // true does not help.
    EXPECT_TRUE(one.canMakeCallWithParticipants(false));
    ContactGroup two(QStringLiteral("Two"), {person("a", "1001"), person("c", "1003")});
    EXPECT_FALSE(two.canMakeCallWithParticipants(false));
    EXPECT_TRUE(two.canMakeCallWithParticipants(true));
    ContactGroup none(QStringLiteral("None"), {person("b", "")});
    EXPECT_FALSE(none.canMakeCallWithParticipants(true));
}

} // namespace
