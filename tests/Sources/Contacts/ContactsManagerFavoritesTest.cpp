// The favorite flag and the ranks as the contacts manager writes them: every outcome
// logged once with its status, failures shown before the caller hears of them.

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "ContactsTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString favoritesTestUser = QStringLiteral("alice@demo.lorimel.test");

// The tests change the flag through setFlag() or the manager directly, then wait for the answer,
// and compare it with the log and with the alerts that are open. The manager comes loaded from the
// base class.
class ContactsManagerFavoritesTest : public ContactsTestSupport::LoadedManagerWithWindowTest {
protected:
    using Status = VQX3ContactsManager::FavoriteFlagUpdateStatus;
    // status stays empty until the manager answers, which lets a test tell "not answered yet" from
    // every real status, Failed included.
    struct Outcome {
        std::optional<Status> status;
        std::shared_ptr<KXContact> contact;
        std::optional<Error> error;
    };

    void SetUp() override { loadWithWindowFor(favoritesTestUser, QStringLiteral("favorites.sqlite")); }
    // Looked up again on each call, so a test that needs the same object throughout keeps the
    // result in a variable.
    VQX3ContactPtr bob() const { return ContactsTestSupport::firstEnterpriseContact(*manager); }
    // Returns before the answer has to be there. The callback shares ownership of the outcome, so
    // it can still write to it after this function has ended. No rank is passed, which leaves the
    // choice of rank to the manager. All fields are filled in one callback, so waiting for status
    // is enough.
    std::shared_ptr<Outcome> setFlag(bool flag, const VQX3ContactPtr& contact) {
        auto outcome = std::make_shared<Outcome>();
        manager->setFavoriteFlag(flag, contact, std::nullopt,
                                 [outcome](Status status, const auto& kx, const std::optional<Error>& error) {
                                     outcome->status = status;
                                     outcome->contact = kx;
                                     outcome->error = error;
                                 });
        return outcome;
    }
    // Head and tail must stand in the same line at the given level. The contact's description lies
    // between them and differs from run to run, so it is not compared.
    static bool logged(const TestSupport::LogCapture& log, KXULogLevel level, const char* flag, const char* status) {
        const QString head = QStringLiteral("Task to change value of favorite flag to '%1' for contact VQX3Contact=")
                                 .arg(QLatin1String(flag));
        const QString tail = QStringLiteral("has been completed with status '%1'.").arg(QLatin1String(status));
        for (const auto& line : log.textsAt(level)) {
            if (line.contains(head) && line.contains(tail)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ContactsManagerFavoritesTest, AnEnterpriseContactIsUpdatedInPlaceAndAnUnchangedFlagWritesNothing) {
    const auto listed = bob();
    ASSERT_TRUE(listed);
    // The next step relies on this: only if the flag is off does setting it to false change
    // nothing.
    ASSERT_FALSE(listed->details().isFavorite());
    TestSupport::LogCapture log;
    const auto same = setFlag(false, listed);
    ASSERT_TRUE(TestSupport::runUntil([&] { return same->status.has_value(); }));
    EXPECT_EQ(*same->status, VQX3ContactsManager::ContactIsUpToDate);
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    EXPECT_TRUE(logged(log, KXULogLevel::Info, "NO", "ContactIsUpToDate"));
    // The status alone would not show that the service was left alone; the missing "Updating
    // contact" line does.
    EXPECT_FALSE(log.contains(QStringLiteral("Updating contact")));

    const auto made = setFlag(true, listed);
    ASSERT_TRUE(TestSupport::runUntil([&] { return made->status.has_value(); }));
    EXPECT_EQ(*made->status, VQX3ContactsManager::ContactUpdated);
    EXPECT_FALSE(made->error);
    ASSERT_TRUE(made->contact);
    EXPECT_TRUE(made->contact->favorite());
    // setFlag() passed no rank, so the rank found here was supplied by the manager.
    EXPECT_TRUE(made->contact->rank().has_value()) << "the server keeps extended details";
    EXPECT_TRUE(logged(log, KXULogLevel::Info, "YES", "ContactUpdated"));
}

TEST_F(ContactsManagerFavoritesTest, AValidRankIsWrittenAsGivenAndAnyOtherAsTheRankOfAnAddedOrRemovedFavorite) {
    const auto listed = bob();
    ASSERT_TRUE(listed);
    auto& favorites = manager->favoriteContacts();
    const struct {
        bool flag;
        std::optional<double> rank;
        // A function rather than a number, because the rank for an added or removed favorite
        // depends on the favorites at that moment. The second row must be asked only after the
        // first has made the contact a favorite.
        std::function<double()> written;
    } cases[] = {
        {true, -5.0, [&] { return favorites.rankForCreatedFavorite(); }},
        {false, std::nullopt, [&] { return favorites.rankForRemovedFavorite(); }},
        {true, 4242.0, [] { return 4242.0; }},
    };
    // The rank -5 is not valid, so the rank for a created favorite is written in its place. No
    // rank together with a false flag gives the rank for a removed favorite, and 4242 is written
    // unchanged.
    for (const auto& c : cases) {
        // Taken before the update, since the update itself changes the favorites from which the
        // rank is worked out.
        const double expected = c.written();
        std::optional<Status> status;
        std::shared_ptr<KXContact> saved;
        manager->setFavoriteFlag(c.flag, listed, c.rank, [&](Status s, const auto& kx, const auto&) {
            status = s;
            saved = kx;
        });
        ASSERT_TRUE(TestSupport::runUntil([&] { return status.has_value(); }));
        EXPECT_EQ(*status, VQX3ContactsManager::ContactUpdated);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->favorite(), c.flag);
        EXPECT_EQ(saved->rank(), std::optional<double>(expected)) << c.flag << " " << c.rank.value_or(-1);
        // The answer and the change of the listed contact are separate events. The next row sets
        // the opposite flag, and if the contact still showed its old one, the manager would find
        // nothing to change and write nothing.
        ASSERT_TRUE(TestSupport::runUntil([&] { return listed->details().isFavorite() == c.flag; }));
    }
}

TEST_F(ContactsManagerFavoritesTest, AFailedUpdateIsShownThenReportedWithTheSdkErrorInTheLogText) {
    const auto listed = bob();
    ASSERT_TRUE(listed);
    // The simulated directory is shared by the whole process, so the refusal is taken back at the
    // end of the test.
    SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesPersonalContactWrites(true);
    TestSupport::LogCapture log;
    const auto outcome = setFlag(true, listed);
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // The wait is for the alert and not for the status, which cannot arrive while the alert is
    // open.
    ASSERT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
    const auto alert = alerts.openAlerts().value(0);
    EXPECT_EQ(alert->title(), QStringLiteral("Unexpected error"));
    // The alert is open and the caller has not heard of the failure yet.
    EXPECT_FALSE(outcome->status);
    alert->pressButton(0);
    // There is no wait here: pressing the button must deliver the answer before pressButton()
    // returns.
    ASSERT_TRUE(outcome->status);
    EXPECT_EQ(*outcome->status, VQX3ContactsManager::Failed);
    EXPECT_FALSE(outcome->contact);
    EXPECT_TRUE(logged(log, KXULogLevel::Error, "YES", "Failed"));
    EXPECT_TRUE(log.contains(QStringLiteral("Error message: Cannot update contact - "), KXULogLevel::Error));
    SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesPersonalContactWrites(false);
}

TEST_F(ContactsManagerFavoritesTest, ALocalContactTheAddressBookWillNotChangeIsMadeAnEnterpriseFavoriteAfterAsking) {
    // With the alert already switched off in the user defaults there would be no question to
    // answer, and the waits below would run out.
    ASSERT_FALSE(VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(VQX3DontShowAddLocalContactToFavoritesAlert));
    KXContactData data;
    data.contactId = QStringLiteral("directory-readonly-1");
    data.firstName = QStringLiteral("Runa");
    data.lastName = QStringLiteral("Østby");
    data.phoneNumbers.append({QStringLiteral("+47 900 00 001"), KXContactPhoneNumberType::Mobile, false, false});
    data.contactSources = {KXContactSourceType::Local};
    // The contact is built by hand around the service and is never saved, so it is not part of the
    // manager's list.
    const auto local = VQX3Contact::create(KXContact::create(data, service), false);
    ASSERT_TRUE(local->isLocalContact());
    // This is the condition that leads to the question: the contact is local and the flag cannot
    // be written to it in place.
    ASSERT_FALSE(local->capabilities().isUpdateAllowed());
    const int listed = manager->contactsCount();
    auto& alerts = VQX3AlertHandler::sharedInstance();

    TestSupport::LogCapture log;
    const auto cancelled = setFlag(true, local);
    ASSERT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
    auto alert = alerts.openAlerts().value(0);
    EXPECT_EQ(alert->title(), QStringLiteral("Lorimel Contact"));
    EXPECT_EQ(alert->message(), QStringLiteral("To make this contact a favorite and have it available on your other "
                                               "Vornu apps, we\u2019ll need to make it a Lorimel Contact."));
    // Button 1 declines and button 0, pressed in the second round, accepts.
    alert->pressButton(1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return cancelled->status.has_value(); }));
    EXPECT_EQ(*cancelled->status, VQX3ContactsManager::CancelledByUser);
    // Declining gives the caller an error with the code Cancelled, although the log line has the
    // level Info and not Error.
    ASSERT_TRUE(cancelled->error);
    EXPECT_EQ(cancelled->error->code(), VQX3ContactsManager::Cancelled);
    EXPECT_TRUE(logged(log, KXULogLevel::Info, "YES", "CancelledByUser"));
    // No enterprise contact may be started before the user has agreed.
    EXPECT_FALSE(log.contains(QStringLiteral("Saving contact")));

    // The same contact is asked about again, as declining neither changed it nor switched the
    // alert off.
    const auto made = setFlag(true, local);
    ASSERT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
    alert = alerts.openAlerts().value(0);
    ASSERT_TRUE(alert->panel() && alert->panel()->checkboxButton());
    // The box is ticked before the button is pressed, because the press ends the alert and stores
    // the choice.
    alert->panel()->checkboxButton()->setState(true);
    alert->pressButton(0);
    EXPECT_TRUE(VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(VQX3DontShowAddLocalContactToFavoritesAlert));
    ASSERT_TRUE(TestSupport::runUntil([&] { return made->status.has_value(); }));
    EXPECT_EQ(*made->status, VQX3ContactsManager::ContactCreated);
    ASSERT_TRUE(made->contact);
    EXPECT_TRUE(made->contact->favorite());
    EXPECT_TRUE(made->contact->hasContactSourceType(KXContactSourceType::Enterprise));
    // The new enterprise contact reaches the list separately from the answer, hence a wait of its
    // own. The count grows by exactly one because the local contact was never in the list.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->contactsCount() == listed + 1; }));
}

TEST_F(ContactsManagerFavoritesTest, ADirectoryResultBecomesAFavoriteEnterpriseContactWithoutAsking) {
    manager->searchPhrase(QStringLiteral("carol"));
    // A phrase is searched locally and in the directory. Both halves must have ended before the
    // results are read, or the list could still be growing.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->isLocalSearching() && !manager->isEnterpriseSearching(); },
                                      10000));
    const auto results = manager->sortedEnterpriseSearchedContacts();
    ASSERT_FALSE(results.isEmpty());
    const auto result = results.first();
    ASSERT_TRUE(result->isEnterpriseSearchResult());
    TestSupport::LogCapture log;
    const auto outcome = setFlag(true, result);
    ASSERT_TRUE(TestSupport::runUntil([&] { return outcome->status.has_value(); }));
    // A local contact in the same position leads to a question; a directory result does not.
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    EXPECT_EQ(*outcome->status, VQX3ContactsManager::ContactCreated);
    ASSERT_TRUE(outcome->contact);
    EXPECT_TRUE(outcome->contact->favorite());
    EXPECT_TRUE(outcome->contact->hasContactSourceType(KXContactSourceType::Enterprise));
    EXPECT_TRUE(logged(log, KXULogLevel::Info, "YES", "ContactCreated"));
    // Together with the status ContactCreated this shows that a new contact was saved and not an
    // existing one updated.
    EXPECT_TRUE(log.contains(QStringLiteral("(CONTACT DUMP) Saving contact"), KXULogLevel::Debug));
}

TEST_F(ContactsManagerFavoritesTest, RanksAreNotWrittenForNothingDraggedOrWithoutUpdateOnTheService) {
    const auto listed = bob();
    ASSERT_TRUE(listed);
    // This manager is never given a service, so it has no right to update contacts.
    const auto unbound = std::make_shared<VQX3ContactsManager>();
    // Each row fails for one reason only: the first has a service but nothing dragged, the second
    // has a contact but no service. The texts are compared letter by letter, so their spelling has
    // to follow the log's.
    const struct {
        std::shared_ptr<VQX3ContactsManager> manager;
        QList<VQX3ContactPtr> dragged;
        QString logged;
    } cases[] = {
        {manager,
         {},
         QStringLiteral("Failed to update ranks of all dragged contacts: Invalid input.. { Called from: ")},
        {unbound,
         {listed},
         QStringLiteral("Failed to update ranks of all dragged contacts: Service update contact copability is denied - "
                        "(null).. { Called from: ")},
    };
    for (const auto& c : cases) {
        TestSupport::LogCapture log;
        // Empty until the callback has run, so an answer of 0 written ranks is not mistaken for no
        // answer.
        std::optional<std::pair<int, std::optional<Error>>> answer;
        c.manager->updateRanksOfDraggedContacts(c.dragged, nullptr, [&](int written, const std::optional<Error>& e) {
            answer = std::pair{written, e};
        });
        ASSERT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->first, 0);
        // Nothing dragged is reported as an error too, not as a success with 0 ranks written.
        EXPECT_TRUE(answer->second);
        EXPECT_TRUE(log.contains(c.logged, KXULogLevel::Error)) << c.logged.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Updating contact")));
    }
}

} // namespace
