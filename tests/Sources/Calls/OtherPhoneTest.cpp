/*
 * Exercises moving the user's calls to another phone, and the list of saved phones behind the
 * settings rows. The manager activates a number through the user's service on the simulated
 * server, then records it in the preferences and posts notifications. The provider keeps a working
 * list that the rows edit, and that list reaches the store only on a save. Saving depends on the
 * current user ID, which the tests switch between "alice" and empty to sign the user in and out.
 * Activation finishes later than the call that starts it, so tests wait with runUntil() and then
 * settle() before they compare results.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/GivenCallsSession.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3XSDConfigurationSelectionItem.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "support/TestSupport.h"

// Adds a current user and a session to the call engine. The session is built on the base fixture's
// manager, so it is created after the base is set up and released before the base is torn down.
class OtherPhoneTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
        session = std::make_shared<TestSupport::GivenCallsSession>(manager);
    }
    void TearDown() override {
        session.reset();
        // The provider is set through a static function and would carry over into other tests, so
        // it is reset here.
        VQX3UserDefaultsUtil::setCurrentUserIdProvider({});
        CallEngineTest::TearDown();
    }

    // The user's session, with no one signed in to its client library.
    std::shared_ptr<TestSupport::GivenCallsSession> session;
};

TEST_F(OtherPhoneTest, ActivationAndDeactivationFollowTheServiceAndTheSavedMode) {
    // Created without a session, so there are no saved phones to look a label up in. The last test
    // passes one and gets the label of the entry.
    auto otherPhone = VQX3OtherPhoneManager::create(user->otherPhoneService(), configFactory());
    QStringList posted;
    QStringList labels;
    // An empty name observes notifications of every name, and the filter keeps three of them.
    // Because the whole list is compared later, an unexpected reminder or a notification posted
    // twice also fails the test.
    auto token = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& notification) {
        if (notification.name == VQX3OtherPhoneNumberDidChangeNotification ||
            notification.name == VQX3TelecommuterModeChangeNotification ||
            notification.name == VQX3OtherPhoneManagerShouldShowReminderNotification) {
            posted << notification.name;
        }
        if (notification.name == VQX3TelecommuterModeChangeNotification) {
            labels << notification.userInfo.value(QStringLiteral("itemLabel")).toString();
        }
    });
    EXPECT_FALSE(otherPhone->isOtherPhoneActivated());
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // error. A plain optional could not tell success from no answer yet.
    std::optional<std::optional<Error>> activated;
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+49301234567"),
                                                 [&](const std::optional<Error>& error) { activated = error; });
    // Waits for both the state and the callback, so the test does not depend on which of them
    // comes first.
    ASSERT_TRUE(TestSupport::runUntil([&] { return otherPhone->isOtherPhoneActivated() && activated; }));
    EXPECT_FALSE(*activated);
    settle();
    EXPECT_EQ(otherPhone->currentOtherPhoneNumber(), QStringLiteral("+49301234567"));
    EXPECT_EQ(preferences()->calls().lastOtherPhoneDestination(), QStringLiteral("+49301234567"));
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::OtherPhoneMode);
    EXPECT_EQ(posted, QStringList({VQX3OtherPhoneNumberDidChangeNotification, VQX3TelecommuterModeChangeNotification}));
    EXPECT_EQ(labels, QStringList{QStringLiteral("+49301234567")}) << "no saved entry: the number names it";

    // Starts the record afresh, so the next comparison covers the deactivation alone.
    posted.clear();
    otherPhone->deactivateOtherPhoneMode();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !otherPhone->isOtherPhoneActivated(); }));
    settle();
    EXPECT_TRUE(preferences()->calls().lastOtherPhoneDestination().isEmpty());
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::ComputerMode)
        << "the calls are back on this computer";
    // Unlike activation, which also announces the mode change, deactivation posts just the change
    // of number.
    EXPECT_EQ(posted, QStringList({VQX3OtherPhoneNumberDidChangeNotification}));

    // A number the server refuses gives its error and changes nothing.
    std::optional<std::optional<Error>> refused;
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("not a number"),
                                                 [&](const std::optional<Error>& error) { refused = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return refused.has_value(); }));
    ASSERT_TRUE(*refused);
    EXPECT_EQ((*refused)->code(), 200);
    EXPECT_FALSE(otherPhone->isOtherPhoneActivated());
}

TEST_F(OtherPhoneTest, EditsSavedWithoutAUserAreKeptUntilTheyCanBeStored) {
    auto provider = session->otherPhonesProvider();
    // This is a reference into the provider, so the assignment below edits its working list
    // directly.
    auto& phones = provider->workingList();
    // Two of the four entries have no usable number, one blank and one null. Saving drops them and
    // keeps Home and Bike shed, even when the save itself fails.
    phones = {{QStringLiteral("Home"), QStringLiteral("+49301234567")},
              {QStringLiteral("Other"), QStringLiteral("  ")},
              {QStringLiteral("Mobile"), QString()},
              {QStringLiteral("Bike shed"), QStringLiteral("555")}};
    const QList<VQX3OtherPhone> kept = {{QStringLiteral("Home"), QStringLiteral("+49301234567")},
                                        {QStringLiteral("Bike shed"), QStringLiteral("555")}};
    // An empty user ID stands for nobody signed in, which leaves no user to store the list for.
    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QString(); });
    TestSupport::LogCapture log;
    EXPECT_FALSE(provider->saveCurrentPhones());
    EXPECT_TRUE(log.contains(QStringLiteral("nobody is signed in"), KXULogLevel::Error));
    EXPECT_EQ(provider->workingList(), kept) << "the edits are not lost";

    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    EXPECT_TRUE(provider->saveCurrentPhones());
    // Empties the list in memory first, so that what comes back can only have been read from the
    // store.
    provider->workingList().clear();
    provider->loadSharedInstances();
    EXPECT_EQ(provider->workingList(), kept);
}

namespace {

// Counts how often the provider tells the settings window that its rows have changed.
class RecordingRows : public VQX3ConfigSubitemsProviderDelegate {
public:
    void updatedItems() override { ++updates; }
    int updates = 0;
};

// Picks the phone entries out of the rows. The "Add Phone" row is of another type, so the cast
// gives null and it is skipped: three rows yield two entries.
QList<std::shared_ptr<VQX3ConfigurationItemTelecommuter>> entriesOf(const VQX3OtherPhonesProvider& provider) {
    QList<std::shared_ptr<VQX3ConfigurationItemTelecommuter>> entries;
    for (const auto& row : provider.subitems()) {
        if (auto entry = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(row)) {
            entries << entry;
        }
    }
    return entries;
}

} // namespace

TEST_F(OtherPhoneTest, TheSettingsRowsEditTheListAndTheSettingsSaveIt) {
    VQX3OtherPhoneDefaults::saveOtherPhones({QVariantMap{{QStringLiteral("label"), QStringLiteral("Home")},
                                                         {QStringLiteral("phone"), QStringLiteral("111")}},
                                             QVariantMap{{QStringLiteral("label"), QStringLiteral("Boat")},
                                                         {QStringLiteral("phone"), QStringLiteral("222")}}});
    auto provider = session->otherPhonesProvider();
    // The phones were written straight to the store, so the provider has to read them before its
    // rows show them.
    provider->reloadCurrentPhones();
    auto rows = std::make_shared<RecordingRows>();
    provider->setDelegate(rows);

    // One row per phone and the "Add Phone" row; a saved custom label is offered to all.
    ASSERT_EQ(provider->subitems().size(), 3);
    EXPECT_EQ(provider->subitems().last()->title(), QStringLiteral("Add Phone"));
    auto entries = entriesOf(*provider);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1)->title(), QStringLiteral("Boat"));
    EXPECT_EQ(entries.at(0)->selectionItems().at(3)->titleKey(), QStringLiteral("Boat"));
    // Only the last phone entry draws the bottom line. When a third entry is added further down,
    // the line moves from the second to the third.
    EXPECT_FALSE(entries.at(0)->shouldShowBottomLine());
    EXPECT_TRUE(entries.at(1)->shouldShowBottomLine());
    EXPECT_EQ(provider->menuItems().size(), 2);

    // Edits go into the working list; a refused number changes nothing.
    entries.at(0)->setPhone(QStringLiteral("112"));
    entries.at(0)->setPhone(QStringLiteral("11x"));
    // Picking a label renames the entry and leaves its number alone: Boat with 222 becomes Mobile
    // with 222.
    entries.at(1)->itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("Mobile"), 1.0));
    provider->addNewItem();
    // The rows are fetched again because the list has grown; the new entry comes last.
    entries = entriesOf(*provider);
    ASSERT_EQ(entries.size(), 3);
    // A new entry counts as changed until it has been saved and loaded again, as checked at the
    // end.
    EXPECT_TRUE(entries.at(2)->isDirty());
    EXPECT_TRUE(entries.at(2)->shouldShowBottomLine());
    EXPECT_FALSE(entries.at(1)->shouldShowBottomLine());
    entries.at(2)->setPhone(QStringLiteral("333"));
    // Remembers which entry the next title is meant for, since updateFeatureItemWithTitle() is not
    // given one. The blank title does not use this up, so "Cabin" still reaches the same entry.
    provider->addCustomLabelForTCItem(*entries.at(2));
    provider->updateFeatureItemWithTitle(QStringLiteral("   "), QString());
    EXPECT_EQ(entries.at(2)->title(), QStringLiteral("Other")) << "a blank label is ignored";
    provider->updateFeatureItemWithTitle(QStringLiteral("Cabin"), QString());
    EXPECT_EQ(entries.at(2)->title(), QStringLiteral("Cabin"));
    // The first number is 112 because 11x was refused after it.
    EXPECT_EQ(provider->workingList(), QList<VQX3OtherPhone>({{QStringLiteral("Home"), QStringLiteral("112")},
                                                              {QStringLiteral("Mobile"), QStringLiteral("222")},
                                                              {QStringLiteral("Cabin"), QStringLiteral("333")}}));
    // The label menu also offers removal. Picking it deletes the entry instead of renaming it,
    // which leaves Home and Cabin.
    entries.at(1)->itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("Remove Phone")));
    EXPECT_EQ(entriesOf(*provider).size(), 2);
    // Only a lower bound: adding, renaming and removing must be announced, but further updates do
    // no harm.
    EXPECT_GE(rows->updates, 3);

    // The settings window's Done saves the rows with the preferences.
    auto config = std::make_shared<VQX3Config>();
    // The settings model is given only this config, so the provider has to be registered in it for
    // saveChanges() to reach the phone list.
    config->setSubitemsProvider(VQX3OtherPhonesProvider::ConfigKey, provider);
    VQX3SettingsModel model;
    model.setLocalSettingsModel(config);
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    const QList<VQX3OtherPhone> edited{{QStringLiteral("Home"), QStringLiteral("112")},
                                       {QStringLiteral("Cabin"), QStringLiteral("333")}};

    // Nobody signed in: nothing is stored, the edits stay and the user is told.
    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QString(); });
    model.saveChanges(*client);
    EXPECT_EQ(provider->workingList(), edited);
    EXPECT_EQ(entriesOf(*provider).size(), 2);
    // Exactly one alert is expected, and it has to exist before its message is read.
    ASSERT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    EXPECT_TRUE(
        VQX3AlertHandler::sharedInstance().openAlerts().first()->message().contains(QStringLiteral("not signed in")));
    // Closes the alert so that it does not stay open for whatever runs next.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    model.saveChanges(*client);
    // Cleared before reloading, so that equality with the edited list proves the phones were
    // stored.
    provider->workingList().clear();
    provider->reloadCurrentPhones();
    EXPECT_EQ(provider->workingList(), edited);
    entries = entriesOf(*provider);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries.at(0)->isDirty());
    EXPECT_EQ(entries.at(1)->title(), QStringLiteral("Cabin"));
}

TEST_F(OtherPhoneTest, ANumberTheServerRefusedMarksItsEntries) {
    VQX3OtherPhoneDefaults::saveOtherPhones({QVariantMap{{QStringLiteral("label"), QStringLiteral("Home")},
                                                         {QStringLiteral("phone"), QStringLiteral("111")}},
                                             QVariantMap{{QStringLiteral("label"), QStringLiteral("Mobile")},
                                                         {QStringLiteral("phone"), QStringLiteral("222")}}});
    auto provider = session->otherPhonesProvider();
    provider->reloadCurrentPhones();
    // The entry is found by its number, so only the one holding 222 is marked and Home stays
    // valid.
    provider->markPhoneAsInvalid(QStringLiteral("222"));
    auto entries = entriesOf(*provider);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries.at(0)->isInvalid());
    EXPECT_TRUE(entries.at(1)->isInvalid());
    EXPECT_FALSE(provider->firstActivatedMenuItem()) << "no number is active";
}

TEST_F(OtherPhoneTest, AProvisioningUpdateThatNoLongerAllowsOtherPhonesEndsTheMode) {
    auto otherPhone = VQX3OtherPhoneManager::create(user->otherPhoneService(), configFactory(), session);
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+49301234567"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return otherPhone->isOtherPhoneActivated(); }));
    // Nobody is signed in to the client library here: other phones are not allowed.
    ASSERT_FALSE(VQX3OtherPhonesProvider::allowOtherPhones(*session));
    // The mode is still active at this point although the check above says it is not allowed. The
    // update notification is what makes the manager look again and end it.
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLConfigurationUpdateManagerDidUpdateNotification"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !otherPhone->isOtherPhoneActivated(); }));
    settle();
    EXPECT_EQ(preferences()->calls().sharedControlMode(), 0u);
}

TEST_F(OtherPhoneTest, TheNoticeOfTheModeNamesTheSavedEntryOfTheNumber) {
    // The saved number is written exactly like the one activated below, so the notice can carry
    // "Home" in place of the number.
    VQX3OtherPhoneDefaults::saveOtherPhones({QVariantMap{{QStringLiteral("label"), QStringLiteral("Home")},
                                                         {QStringLiteral("phone"), QStringLiteral("+49301234567")}}});
    auto provider = session->otherPhonesProvider();
    provider->reloadCurrentPhones();
    // The session leads the manager to the saved phones; without it the label would be the number
    // itself, as in the first test.
    auto otherPhone = VQX3OtherPhoneManager::create(user->otherPhoneService(), configFactory(), session);
    QStringList labels;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3TelecommuterModeChangeNotification, [&](const Notification& notification) {
            labels << notification.userInfo.value(QStringLiteral("itemLabel")).toString();
        });
    // No completion is passed, because the test waits for the notification and not for the result
    // of the activation.
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+49301234567"), nullptr);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !labels.isEmpty(); }));
    EXPECT_EQ(labels, QStringList{QStringLiteral("Home")});
    // Ends the mode before the fixture is torn down, so that the service is not left with an
    // active number.
    otherPhone->deactivateOtherPhoneMode();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !otherPhone->isOtherPhoneActivated(); }));
    settle();
}
