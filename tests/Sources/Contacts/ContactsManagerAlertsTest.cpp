// What the contacts manager asks and tells the user over the main window: removals,
// contact-group operations and failed favorite changes.

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Directory/SimulatedContactGroups.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "ContactsTestSupport.h"
#include "support/TestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Plays the user against a loaded contacts manager: each test starts an operation with a
// completion callback, fetches the alert through openAlert(), presses a button by its index and
// checks what the callback recorded. The alert handler is shared and openAlert() waits for exactly
// one open alert, so an alert that stays open has to be closed before the next one is expected.
// Answers that may arrive later are awaited with runUntil; the others are checked as soon as
// pressButton returns.
const QString alertsTestUser = QStringLiteral("alice@demo.lorimel.test");

class ContactsManagerAlertsTest : public ContactsTestSupport::LoadedManagerWithWindowTest {
protected:
    void SetUp() override { loadWithWindowFor(alertsTestUser, QStringLiteral("ab.sqlite")); }

    // Saves a local contact through the manager and returns the manager's own wrapper for it. No
    // mail address is ever set, so an empty number gives a contact with neither phone nor mail,
    // which is what sends a group operation to the edit form.
    VQX3ContactPtr addLocal(const QString& first, const QString& last, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(last);
        if (!number.isEmpty()) {
            editable->phoneNumbers().append({number, KXContactPhoneNumberType::Mobile, false, true});
        }
        editable->setTargetSource(KXContactSourceType::Local);
        bool done = false;
        std::shared_ptr<KXContact> saved;
        // A separate flag ends the wait even if the save answers with a null contact. The callback
        // writes to locals by reference, so the function has to wait for it before returning.
        manager->saveContact(editable, 0, [&](const std::shared_ptr<KXContact>& contact, const auto&) {
            saved = contact;
            done = true;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return manager->wrappedContactContainingContact(saved);
    }
    VQX3ContactPtr bob() const { return ContactsTestSupport::firstEnterpriseContact(*manager); }
    // The one alert open now (waits for it to be shown).
    std::shared_ptr<VQX3Alert> openAlert() {
        auto& alerts = VQX3AlertHandler::sharedInstance();
        EXPECT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
        // value(0) yields a null pointer when the list is empty, which is why callers assert the
        // alert before using it.
        return alerts.openAlerts().value(0);
    }
    static QStringList buttonTitles(const std::shared_ptr<VQX3Alert>& alert) {
        QStringList titles;
        for (const auto& model : alert->buttonModels()) {
            titles << model.title;
        }
        return titles;
    }
};

TEST_F(ContactsManagerAlertsTest, RemovingAsksForAnEnterpriseContactAndExplainsForALocalOne) {
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    ASSERT_TRUE(ada && bob());
    std::vector<std::optional<Error>> answers;
    // Every completion adds one entry, and an empty optional means success. The size therefore
    // tells how many operations have answered, and back() holds the latest outcome.
    const auto record = [&](const std::optional<Error>& error) { answers.push_back(error); };

    manager->removeContact(ada, record);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              QStringLiteral("To remove Ada Alder you must delete the contact from your local contacts application."));
    EXPECT_EQ(buttonTitles(alert), QStringList{QStringLiteral("OK")});
    // OK only dismisses the explanation: the operation still answers with NotAllowed, and Ada
    // stays in the list.
    alert->pressButton(0);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers.back());
    EXPECT_EQ(answers.back()->code(), VQX3ContactsManager::NotAllowed);
    EXPECT_TRUE(manager->contacts().contains(ada));

    // Cancel keeps the enterprise contact and says so; OK deletes it through the service.
    const auto enterprise = bob();
    // Button 1 is Cancel and button 0 is OK. Cancel has to come first, because the same contact
    // must still exist for the second round; the answers grow from one to two and then to three.
    for (const int button : {1, 0}) {
        manager->removeContact(enterprise, record);
        alert = openAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(),
                  QStringLiteral("Are you sure you want to remove Bob Brennan from your Lorimel Contacts? "));
        EXPECT_EQ(buttonTitles(alert), (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
        // Taken before the press, so an answer given during pressButton counts as well as a later
        // one.
        const size_t before = answers.size();
        alert->pressButton(button);
        ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == before + 1; }));
    }
    ASSERT_EQ(answers.size(), 3u);
    ASSERT_TRUE(answers.at(1));
    EXPECT_EQ(answers.at(1)->code(), VQX3ContactsManager::Cancelled);
    EXPECT_FALSE(answers.at(2));
    EXPECT_FALSE(manager->contacts().contains(enterprise));
    // Lets queued events run, so that a second answer still under way would show in the count.
    TestSupport::processEvents();
    EXPECT_EQ(answers.size(), 3u) << "each removal answers once";
}

TEST_F(ContactsManagerAlertsTest, AddingALocalContactToAGroupAsksOnceAndEveryOutcomeIsReported) {
    // With the key already set no question would appear, and the wait for the first alert would
    // fail.
    ASSERT_FALSE(VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(VQX3DontShowAddLocalContactToGroupAlert));
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    const auto group = std::make_shared<ContactGroup>(QStringLiteral("Team"));
    std::vector<std::optional<Error>> answers;
    const auto record = [&](const std::optional<Error>& error) { answers.push_back(error); };

    manager->addContactToGroup(ada, group, record);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Lorimel Contact"));
    // Declining leaves the key unset: the second call for the same contact asks again.
    alert->pressButton(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.back()->code(), VQX3ContactsManager::Cancelled);
    // Counted after the cancelled attempt, so the later difference of one comes from the second
    // attempt alone.
    const int listed = manager->contactsCount();

    // OK with the box ticked: the key is kept, the contact becomes an enterprise contact,
    // and the group (which keeps no members here) refuses it with its alert.
    manager->addContactToGroup(ada, group, record);
    alert = openAlert();
    ASSERT_TRUE(alert && alert->panel() && alert->panel()->checkboxButton());
    // The box is ticked before OK is pressed, as the key is checked right after the press, without
    // a wait.
    alert->panel()->checkboxButton()->setState(true);
    alert->pressButton(0);
    EXPECT_TRUE(VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(VQX3DontShowAddLocalContactToGroupAlert));
    // The contact is saved before the group refuses it, and the refusal does not undo the save:
    // the operation answers with an error while the count has still grown by one.
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == 2; }));
    EXPECT_TRUE(answers.back());
    EXPECT_EQ(manager->contactsCount(), listed + 1) << "the enterprise twin was saved";
    alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("The contact(s) could not be added to the group at this time."));
    EXPECT_EQ(buttonTitles(alert), QStringList{QStringLiteral("DISMISS")});
    // The refusal alert is still open here; it must go, because the next step expects no alert at
    // all.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    // Without phone and mail the edit form completes the contact first; ending it without
    // one fails the operation, and only a waiting edit is ended.
    const auto bare = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QString());
    int editions = 0;
    int finished = 0;
    // The notification carries the manager as its object and the contact to complete in its user
    // info, so an observer knows both what to edit and whom to tell through
    // localContactEditionDidFinishWith().
    const auto watch = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactGroupRequiresContactEditionNotification, [&](const Notification& notification) {
            EXPECT_EQ(notification.object.value<std::shared_ptr<VQX3ContactsManager>>(), manager);
            EXPECT_TRUE(notification.userInfo.value(VQX3ContactRequiringEditionKey)
                            .value<std::shared_ptr<KXEditableContact>>());
            ++editions;
        });
    const auto watchEnd = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactGroupContactEditionFinishedNotification, [&](const Notification&) { ++finished; });
    manager->addContactToGroup(bare, group, record);
    ASSERT_TRUE(TestSupport::runUntil([&] { return editions == 1; }));
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty()) << "no question once the box was ticked";
    // Ending the edit without a contact gives the waiting operation its error at once: three
    // answers and one finished notification.
    manager->localContactEditionDidFinishWith(nullptr, true);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers.back());
    EXPECT_EQ(finished, 1);
    // No edit is waiting any more, so this second call must change neither count.
    manager->localContactEditionDidFinishWith(nullptr, true);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(ContactsManagerAlertsTest, RemovingFromAGroupAsksAndCreatingAGroupAlwaysClosesItsProgress) {
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    // Ada is put into the group directly, with no call to the service, which is enough for the
    // question to name both of them.
    const auto group = std::make_shared<ContactGroup>(QStringLiteral("Team"), QList<VQX3ContactPtr>{ada});
    std::vector<std::optional<Error>> answers;
    const auto record = [&](const std::optional<Error>& error) { answers.push_back(error); };

    manager->removeContactFromGroup(ada, group, record);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Remove Ada Alder\nfrom Team?"));
    EXPECT_EQ(buttonTitles(alert), (QStringList{QStringLiteral("REMOVE CONTACT"), QStringLiteral("CANCEL")}));
    alert->pressButton(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.back()->code(), VQX3ContactsManager::Cancelled);

    // A creation the server refuses closes its progress alert and shows the failure.
    SimulatedDeployment::shared().store<SimulatedContactGroups>().refuseNextOperations(1);
    manager->createContactGroupWithName(QStringLiteral("Team 2"), {ada}, record);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == 2; }));
    ASSERT_TRUE(answers.back());
    // The answer alone does not show which alert is open. The message proves that it is not the
    // progress alert, and the size of one proves that the progress alert is not left beside the
    // failure.
    alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message(), QStringLiteral("Creating Group..."));
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    // An accepted one closes it too and shows nothing.
    manager->createContactGroupWithName(QStringLiteral("Team 3"), {ada}, record);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == 3; }));
    EXPECT_FALSE(answers.back());
    // Checked without waiting: the progress alert must already be closed when the answer has
    // arrived.
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
}

TEST_F(ContactsManagerAlertsTest, AGroupTakesAListContactsTwinWithoutAskingAndAnyOtherContactAfterAsking) {
    const auto enterprise = bob();
    ASSERT_TRUE(enterprise);
    std::vector<std::optional<Error>> answers;
    const auto record = [&](const std::optional<Error>& error) { answers.push_back(error); };
    // The expanded flag is looked up by group name, so a name made from the current time keeps a
    // flag stored under an earlier name from satisfying the check.
    const QString name = QStringLiteral("Crew %1").arg(QDateTime::currentMSecsSinceEpoch());
    manager->createContactGroupWithName(name, {}, record);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == 1; }));
    EXPECT_FALSE(answers.back());
    EXPECT_TRUE(VQX3ListDefaults::contactGroupExpandedWithIdentifier(name)) << "a new group shows its members";
    std::shared_ptr<ContactGroup> crew;
    // A successful answer does not yet mean that the group is listed, so the list is searched by
    // name until it turns up. The group found there is the manager's own object, which the later
    // steps add to.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (const auto& group : manager->sortedContactGroups()) {
                if (group->name() == name) {
                    crew = group;
                }
            }
            return crew != nullptr;
        },
        5000));

    // The address book's copy of a list person goes in as that person, without a question.
    auto editable = std::make_shared<KXEditableContact>();
    // Name, mail and phone are all taken from Bob, so this local contact can be matched to him.
    editable->setFirstName(enterprise->firstName());
    editable->setLastName(enterprise->lastName());
    editable->emailAddresses().append({enterprise->emailAddress(), KXContactEmailAddressType::Work, true});
    editable->phoneNumbers().append({enterprise->phoneAddress(), KXContactPhoneNumberType::Work, false, true});
    editable->setTargetSource(KXContactSourceType::Local);
    std::shared_ptr<KXContact> saved;
    manager->saveContact(editable, 0, [&](const std::shared_ptr<KXContact>& contact, const auto&) { saved = contact; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return saved != nullptr; }));
    const auto copy = manager->wrappedContactContainingContact(saved);
    ASSERT_TRUE(copy && !copy->isEnterpriseContact());
    // The match has to be the very wrapper that the list holds; the path without a question
    // depends on it.
    ASSERT_EQ(manager->lorimelContactMatchingContact(copy), enterprise);
    // The question is not switched off in this test, as the alert for the next contact shows. Its
    // absence here comes from the match.
    manager->addContactToGroup(copy, crew, record);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == 2; }));
    EXPECT_FALSE(answers.back());
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    ASSERT_TRUE(crew->group());
    const auto members = crew->group()->groupMembers();
    ASSERT_EQ(members.size(), 1);
    // The member carries Bob's enterprise id: the group received the list contact in place of the
    // local copy.
    EXPECT_EQ(members.front()->contactId(), enterprise->kxContact()->contactId());
    // The forced sort has to run before the dirty flag is read on the next line.
    EXPECT_TRUE(manager->sortedContactGroupsForcingSortGroups(true).contains(crew));
    EXPECT_FALSE(manager->contactGroupManager().dirtyGroups()) << "the members were sorted again";

    // A local contact without phone and mail is completed in the edit form first; the
    // contact the form ends with is the one that goes in.
    const auto bare = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QString());
    // Stands for the contact that the edit form would produce. It is saved as an enterprise
    // contact up front, because the test ends the edit itself and needs a finished contact to hand
    // over.
    auto completed = std::make_shared<KXEditableContact>();
    completed->setFirstName(QStringLiteral("Cy"));
    completed->setLastName(QStringLiteral("Cole"));
    completed->phoneNumbers().append({QStringLiteral("+47 222 22 222"), KXContactPhoneNumberType::Work, false, true});
    completed->setTargetSource(KXContactSourceType::Enterprise);
    // Without the reset, the wait below would end at once on the contact saved earlier.
    saved.reset();
    manager->saveContact(completed, 0,
                         [&](const std::shared_ptr<KXContact>& contact, const auto&) { saved = contact; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return saved != nullptr; }));
    const auto cy = manager->wrappedContactContainingContact(saved);
    ASSERT_TRUE(cy && cy->isEnterpriseContact());
    int editions = 0;
    const auto watch = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactGroupRequiresContactEditionNotification, [&](const Notification&) { ++editions; });
    manager->addContactToGroup(bare, crew, record);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    // Two steps follow each other here: OK answers the question, and only then does the missing
    // phone and mail call for the edit form.
    alert->pressButton(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return editions == 1; }));
    // Handing over a contact lets the waiting operation go on, so the third answer is a success,
    // unlike an edit that ends with null.
    manager->localContactEditionDidFinishWith(cy, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers.size() == 3; }));
    EXPECT_FALSE(answers.back());
    QStringList memberIds;
    for (const auto& member : crew->group()->groupMembers()) {
        memberIds << member->contactId();
    }
    // Bob comes first and the completed Cy second, in the order they were added; the id of the
    // bare local contact does not appear.
    EXPECT_EQ(memberIds, (QStringList{enterprise->kxContact()->contactId(), saved->contactId()}));

    // A directory person who is not in the list becomes a list contact first, if the user agrees.
    KXContactData person;
    // Built straight from data and never saved through the manager, so the list does not hold this
    // person. An enterprise source alone does not spare the question.
    person.contactId = QStringLiteral("directory-only");
    person.firstName = QStringLiteral("Dana");
    person.lastName = QStringLiteral("Dunn");
    person.contactSources = {KXContactSourceType::Enterprise};
    const auto result = VQX3Contact::create(KXContact::create(person), true);
    manager->addContactToGroup(result, crew, record);
    alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Lorimel Contact"));
    alert->pressButton(1);
    ASSERT_EQ(answers.size(), 4u);
    ASSERT_TRUE(answers.back());
    EXPECT_EQ(answers.back()->code(), VQX3ContactsManager::Cancelled);
}

TEST_F(ContactsManagerAlertsTest, AFailedFavoriteChangeIsShownBeforeTheCallerHearsOfIt) {
    // Both stay empty until the callback runs, which sets "not called yet" apart from a reported
    // Failed.
    std::optional<VQX3ContactsManager::FavoriteFlagUpdateStatus> status;
    std::optional<Error> failure;
    // The null contact is what makes the change fail, so no refusal has to be arranged in the
    // simulated service.
    manager->setFavoriteFlag(true, nullptr, std::nullopt, [&](auto s, const auto&, const std::optional<Error>& e) {
        status = s;
        failure = e;
    });
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Unexpected error"));
    EXPECT_EQ(alert->message(), QStringLiteral("Failed to update favorite flag for this contact."));
    EXPECT_FALSE(status) << "the caller hears of it when the alert is dismissed";
    // Dismissing the alert runs the callback before pressButton returns, so the status is read
    // without a wait.
    alert->pressButton(0);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, VQX3ContactsManager::Failed);
    EXPECT_TRUE(failure);
}

} // namespace
