/*
 * Runs the presence code against a simulated server: publishing the user's own state, following a
 * contact, and answering people who ask to follow the user. A test acts on the manager, a toast or
 * a settings row, lets the event loop carry the exchange, then compares what the server holds with
 * what the client shows. Two kinds of time are involved: server answers arrive through the event
 * loop and are waited for with runUntil, while the deferred subscription and the toast delay move
 * only when the manual clock is advanced. Clock, configuration provider, notification centre and
 * server are shared beyond a single test, so the fixture installs its hooks before the service
 * starts and drops them again afterwards. Plain table tests and a menu test cover the mappings
 * that need no manager.
 */
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/Contacts/Presence/VQX3ConfigurationItemWatcher.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3PresenceTableCellView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3NotificationsInstall.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The client service is created for this address and the server is scripted by the same one, so a
// refusal or an availability change set on the server lands on the manager under test.
const QString presenceUser = QStringLiteral("alice@demo.lorimel.test");

SimulatedPresenceServer& presenceServer() { return SimulatedDeployment::shared().store<SimulatedPresenceServer>(); }

// Writes a grab of the widget into LORIMEL_GRAB_DIR when that is set.
void grabIfAsked(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        // grab() renders the widget into a pixmap without needing it on screen, which is why the
        // menu test can pass a widget it has never shown.
        widget.grab().save(QDir(folder).filePath(name));
    }
}

// Pins the mapping between states, titles, images and menu rows in both directions. It is not a
// clean round trip: Unspecified and NoPresence both give row 0, but row 0 gives back only
// Unspecified, and OnACall has a title and an image but no row.
TEST(PresenceStateTableTest, TitlesImagesAndRows) {
    using S = KXPresenceState;
    struct Case {
        S state;
        QString title;
        QString image;
        int row;
    };
    // The last two entries are values outside the named states, one above and one below. They must
    // give an empty title, an empty image name and row -1 instead of borrowing a neighbour's
    // entry.
    const QList<Case> cases{
        {S::Unspecified, "Automatic", "presence-automatic", 0},
        {S::NoPresence, "No presence", "presence-out-of-office-offline", 0},
        {S::Available, "Available", "presence-available", 1},
        {S::OnACall, "On a call", "presence-on-a-call", -1},
        {S::Busy, "Busy", "presence-busy", 2},
        {S::Away, "Away", "presence-away", 3},
        {S::DoNotDisturb, "Do not disturb", "presence-do-not-disturb", 4},
        {S::OutOfOffice, "Out of office", "presence-out-of-office-offline", 5},
        {S::Offline, "Offline", "presence-out-of-office-offline", 6},
        {S(9), "", "", -1},
        {S(-1), "", "", -1},
    };
    for (const auto& c : cases) {
        // Tags failures with the numeric state, since the four checks below look alike for each
        // entry.
        SCOPED_TRACE(int(c.state));
        EXPECT_EQ(VQX3Presence::presenceTitleForState(c.state), c.title);
        EXPECT_EQ(VQX3Presence::imageNameForPresenceState(c.state), c.image);
        // An image must be null exactly when its name is empty, so this also fails when a name in
        // the table has no loadable image behind it.
        EXPECT_EQ(VQX3Presence::imageForPresenceState(c.state).isNull(), c.image.isEmpty());
        EXPECT_EQ(VQX3Presence::presenceRowForPresenceState(c.state), c.row);
    }
    // Rows just outside the menu, -1 and 7, fall back to Unspecified, so an empty selection reads
    // as automatic. Adding a menu row means moving the upper bound here as well.
    const QList<std::pair<int, S>> rows{{-1, S::Unspecified}, {0, S::Unspecified}, {1, S::Available},
                                        {2, S::Busy},         {3, S::Away},        {4, S::DoNotDisturb},
                                        {5, S::OutOfOffice},  {6, S::Offline},     {7, S::Unspecified}};
    for (const auto& [row, state] : rows) {
        EXPECT_EQ(VQX3Presence::stateForSelectedStateRow(row), state) << row;
    }
}

// Fixes the order in which the shown note is chosen. A note the user wrote wins; otherwise Busy in
// both the overall and the calendar state reads as a meeting, with its end when one is known;
// otherwise the title of the overall state is used, which is empty for an unknown state.
TEST(PresenceStateTableTest, NoteStandsInFromCalendarOrState) {
    // Pinned at 09:00 so that 30 minutes later, 09:30, is surely the same day, and one day later
    // surely is not. With the running time, a test started shortly before midnight would put the
    // first end date on the next day and change the expected text.
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    Clock::setCurrent(clock);
    const QDateTime now = Clock::current().now();
    const QDateTime laterToday = now.addSecs(60 * 30);
    const QDateTime tomorrow = now.addDays(1);
    using S = KXPresenceState;
    struct Case {
        QString note;
        S overall;
        S calendar;
        QDateTime end;
        QString expected;
    };
    // In the second entry the calendar says out of office while the overall state is Available,
    // and the overall state decides. The meeting entries differ only in the end date: none gives
    // no ending, today gives the time alone, another day gives date and time.
    const QList<Case> cases{
        {"At lunch", S::Busy, S::Busy, {}, "At lunch"},
        {"", S::Available, S::OutOfOffice, {}, "Available"},
        {"", S::OutOfOffice, S::OutOfOffice, {}, "Out of office"},
        {"", S::Busy, S::Busy, {}, "In a meeting"},
        {"", S::Busy, S::Busy, laterToday, "In a meeting until " + VQX3NSDate::formattedTimeString(laterToday)},
        {"", S::Busy, S::Busy, tomorrow,
         "In a meeting until " + VQX3NSDate::formattedDateString(tomorrow) + " at " +
             VQX3NSDate::formattedTimeString(tomorrow)},
        {"", S(9), S::Unspecified, {}, ""},
    };
    for (const auto& c : cases) {
        KXPresence presence;
        presence.setNote(c.note);
        presence.setOverallState(c.overall);
        presence.setCalendarState(c.calendar);
        presence.setCalendarEndDate(c.end);
        EXPECT_EQ(VQX3Presence::presenceNoteForPresence(presence), c.expected) << c.expected.toStdString();
    }
    // The current clock is global, so the pinned one must not outlast this test. The checks above
    // are EXPECTs, which do not return early, so this line is reached even after a failed case.
    Clock::setCurrent(nullptr);
}

TEST(PresenceStateTableTest, LogFormShowsOnlyTheNoteDigest) {
    KXPresence presence;
    presence.setNote(QStringLiteral("Dentist at 3"));
    // A note is personal text, so the description must carry its encoded form and not its words.
    // Checking for the encoded form as well keeps the test from passing on a description that just
    // leaves the note out.
    const QString line = VQX3Presence::description(&presence);
    EXPECT_FALSE(line.contains(QStringLiteral("Dentist")));
    EXPECT_TRUE(line.contains(VQX3NSString::encodeConfidentialDataWithDefaultMethod(QStringLiteral("Dentist at 3"))));
}

// Gives each test a running service and a manager that already knows presence is available. With
// SIP enabled, the subscription to the access list is still deferred at that point, so tests about
// followers first read a list to subscribe.
class PresenceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The manager's alerts show through the alert handler, as in the program.
        VQX3NotificationsInstall::install();
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        // The lambda reads the member at each call, so a test can change sipEnabled and build a
        // new manager that sees the new value. Any other key path answers false.
        VQX3PresenceManager::setConfigurationValueProvider([this](const QString& keyPath) -> QVariant {
            if (keyPath == QLatin1String("sipConfiguration.sipEnabled")) {
                return sipEnabled;
            }
            return QVariant(false);
        });
        // Keeps the whole userInfo of each requested toast: its text and the buttonUp and
        // buttonDown maps, each with a text and a handler that press() can run.
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            VQX3PresenceManager::RequestShowNotification,
            [this](const Notification& n) { toasts.append(n.userInfo); }));
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            VQX3PresenceManager::DidReceiveSelfPresenceNotification, [this](const Notification&) { ++selfReports; }));
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            VQX3PresenceManager::DidFailToPublishPresenceNotification, [this](const Notification&) { ++refusals; }));
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            VQX3PresenceManager::FollowersUpdatedNotification, [this](const Notification&) { ++followerUpdates; }));
        service = KXPresenceService::create(presenceUser);
        // Created before the service starts, so the manager is already in place to hear the
        // service become available.
        manager = VQX3PresenceManager::create(service);
        service->start();
        // Availability arrives through the event loop, so it has to be waited for. A failed ASSERT
        // in SetUp makes the framework skip the test body but still run TearDown.
        ASSERT_TRUE(TestSupport::runUntil([&] { return manager->isPresenceAvailable(); }));
    }
    // The observers and the configuration provider capture this fixture, which is destroyed after
    // each test, so both must be released here. Observers go first so that nothing posted while
    // the manager and service are torn down is counted.
    void TearDown() override {
        observers.clear();
        manager.reset();
        service.reset();
        VQX3PresenceManager::setConfigurationValueProvider({});
        Clock::setCurrent(nullptr);
    }
    // A watcher request from the server, delivered to the client.
    void request(const QString& address, const QString& name) {
        const int before = int(manager->pendingWatchersAwaitingNotification().size() + toasts.size());
        presenceServer().requestToFollow(presenceUser, {address, name});
        // Lets the queued request reach the manager before returning, so callers can check its
        // lists straight away. A manager that has not subscribed yet does not list the request
        // until a read subscribes it.
        TestSupport::processEvents();
        (void)before;
    }
    // Runs the handler stored in the toast as a click would. The toast stays in the list
    // afterwards, so a test can press both of its buttons in turn.
    void press(const QVariantMap& toast, const QString& button) {
        toast.value(button).toMap().value(QStringLiteral("handler")).value<VQX3PresenceNotificationHandler>()();
    }

    // Drives the manager's timers. advance() takes seconds, and pendingCount() tells how many
    // timers are still waiting, which is how tests see that a deferral was really dropped.
    std::shared_ptr<ManualClock> clock;
    bool sipEnabled = true;
    std::shared_ptr<KXPresenceService> service;
    std::shared_ptr<VQX3PresenceManager> manager;
    // Holding the tokens keeps the observers registered; clearing the vector ends them.
    std::vector<ObserverToken> observers;
    QList<QVariantMap> toasts;
    // Counts from SetUp onwards and is not reset between steps, so tests wait for totals: the
    // first confirmed publish makes it 1, the second makes it 2.
    int selfReports = 0;
    int refusals = 0;
    int followerUpdates = 0;
};

TEST_F(PresenceManagerTest, PublishedPresenceIsShownOnceTheServerReportsIt) {
    // The last argument is the location mode, which the server is later seen to hold as 3.
    manager->updatePresenceState(KXPresenceState::Busy, QStringLiteral("In a workshop"), 3);
    // Nothing is shown before the server answers.
    EXPECT_FALSE(manager->currentPresence());
    ASSERT_TRUE(TestSupport::runUntil([&] { return selfReports == 1; }));
    ASSERT_TRUE(manager->currentPresence());
    EXPECT_EQ(manager->currentPresence()->overallState(), KXPresenceState::Busy);
    EXPECT_EQ(manager->currentPresence()->note(), QStringLiteral("In a workshop"));
    EXPECT_EQ(presenceServer().presenceOf(presenceUser).locationMode, 3);

    // A note alone keeps the state and location already chosen.
    manager->updatePresenceNote(QStringLiteral("Back at 4"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return selfReports == 2; }));
    // The server stores the state as a number, and Busy is held as 4. Finding it still 4 after a
    // publish that named only a note shows that the manager filled in the earlier state itself.
    EXPECT_EQ(presenceServer().presenceOf(presenceUser).manualState, 4);
    EXPECT_EQ(presenceServer().presenceOf(presenceUser).locationMode, 3);
    EXPECT_EQ(manager->currentPresence()->note(), QStringLiteral("Back at 4"));
}

// A refusal has to undo two things: what is shown, and the outgoing presence from which the next
// publish is built. Undoing only the first would look right until the user next changed a note.
TEST_F(PresenceManagerTest, RefusedPublishIsToldAndTheStateReverts) {
    manager->updatePresenceState(KXPresenceState::Available, QString(), 3);
    ASSERT_TRUE(TestSupport::runUntil([&] { return selfReports == 1; }));
    const auto shown = manager->currentPresence();

    // Only the next publish is refused, so the note sent at the end of the test gets through.
    presenceServer().refuseNextPublishes(presenceUser, 1);
    manager->updatePresenceState(KXPresenceState::DoNotDisturb, QStringLiteral("Focus"), 3);
    ASSERT_TRUE(TestSupport::runUntil([&] { return refusals == 1; }));
    EXPECT_EQ(manager->currentPresence(), shown);
    EXPECT_EQ(manager->currentPresence()->overallState(), KXPresenceState::Available);
    // A note-only update starts from the outgoing presence. Had DoNotDisturb stayed there, the
    // note below would have published the very state the server had just refused.
    EXPECT_EQ(manager->outgoingPresence()->manualState(), KXPresenceState::Available);
    EXPECT_TRUE(manager->outgoingPresence()->note().isEmpty());

    // The next note goes out with the state the server holds, not the refused one.
    manager->updatePresenceNote(QStringLiteral("Later"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return selfReports == 2; }));
    // Available is held on the server as 2, so this value shows the reverted state going out with
    // the new note.
    EXPECT_EQ(presenceServer().presenceOf(presenceUser).manualState, 2);
}

TEST_F(PresenceManagerTest, ContactPresenceChangeReachesTheContactAndItsCell) {
    KXContactData data;
    data.contactId = QStringLiteral("bob");
    data.displayName = QStringLiteral("Bob");
    data.uniqueAddressForMatching = QStringLiteral("bob@demo.lorimel.test");
    // Presence is followed for directory contacts.
    data.contactSources = {KXContactSourceType::Enterprise};
    auto contact = VQX3Contact::create(KXContact::create(data), false);
    VQX3PresenceTableCellView cell;
    // The cell is bound once and not touched again by the test, so the later change of its title
    // shows that it follows the contact by itself.
    cell.bindToContact(contact);
    EXPECT_EQ(cell.presenceTitleTextField()->text(), QStringLiteral("No presence"));
    int loaded = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3Contact::PresenceLoadedNotification,
                                                                 [&](const Notification& n) {
                                                                     // The notification is posted for contacts in
                                                                     // general, so the object is compared to count only
                                                                     // the one under test.
                                                                     if (n.object.value<VQX3ContactPtr>() == contact) {
                                                                         ++loaded;
                                                                     }
                                                                 });
    contact->subscribeForPresence();
    // The started subscription is announced once; then each change is.
    ASSERT_TRUE(TestSupport::runUntil([&] { return loaded == 1; }));
    EXPECT_TRUE(contact->isPresenceSubscriptionStarted());
    // Clears the announcement of the subscription, so that waiting for 1 below means the change to
    // Away and nothing earlier.
    loaded = 0;
    SimulatedPresence away;
    // The server's number 5 must come out on the client as Away.
    away.overallState = 5;
    away.note = QStringLiteral("<b>Gone</b> fishing");
    presenceServer().setPresence(QStringLiteral("bob@demo.lorimel.test"), away);
    ASSERT_TRUE(TestSupport::runUntil([&] { return loaded == 1; }));
    EXPECT_EQ(contact->presenceState(), KXPresenceState::Away);
    EXPECT_EQ(contact->presence()->note(), QStringLiteral("<b>Gone</b> fishing"));
    EXPECT_EQ(cell.presenceTitleTextField()->text(), QStringLiteral("Away"));
    // A QLabel guesses the format by default and would lay out text that looks like HTML. Plain
    // text shows such characters literally.
    EXPECT_EQ(cell.presenceTitleTextField()->textFormat(), Qt::PlainText);
}

// pendingFollowers() is more than a getter: while a deferral waits, reading the list subscribes to
// the access list at once. Code that merely looks at the list therefore changes the state of the
// service.
TEST_F(PresenceManagerTest, SubscriptionIsDeferredUntilAListIsRead) {
    ASSERT_TRUE(manager->isACLSubscriptionDeferred());
    EXPECT_FALSE(service->presenceAccessControlList()->hasDelegates());
    clock->advance(10);
    EXPECT_TRUE(manager->pendingFollowers().isEmpty());
    EXPECT_TRUE(service->presenceAccessControlList()->hasDelegates());
    EXPECT_FALSE(manager->isACLSubscriptionDeferred());
    // The read also cancels the timer of the deferral, so no second subscription can follow when
    // its time would have come.
    EXPECT_EQ(clock->pendingCount(), 0);
}

// A second availability while the first deferral waits reads the pending list, which
// subscribes at once; a new deferral then starts.
TEST_F(PresenceManagerTest, AvailabilityDuringADeferralSubscribesAtOnce) {
    ASSERT_TRUE(manager->isACLSubscriptionDeferred());
    clock->advance(10);
    // Called directly to repeat the report while the service is already available, which the
    // simulated server is not asked to do here.
    manager->presenceServiceAvailable(service);
    EXPECT_TRUE(service->presenceAccessControlList()->hasDelegates());
    EXPECT_TRUE(manager->isACLSubscriptionDeferred());
}

// Unsubscribing takes the same two conditions as subscribing: an unavailability reported
// while the access list is still allowed unsubscribes; one whose list reads as denied
// (as the service reports it once it is down) leaves the subscription as it was.
TEST_F(PresenceManagerTest, UnsubscribingNeedsTheAccessListAllowed) {
    manager->pendingFollowers(); // subscribe now
    request(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    ASSERT_EQ(manager->pendingFollowers().size(), 1);

    presenceServer().setAvailable(presenceUser, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->isPresenceAvailable(); }));
    EXPECT_TRUE(service->presenceAccessControlList()->hasDelegates());
    // Carol's request is kept because the subscription was kept; only a real unsubscribe, below,
    // empties the list.
    EXPECT_EQ(manager->pendingFollowers().size(), 1);

    presenceServer().setAvailable(presenceUser, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->isPresenceAvailable(); }));
    // Reading the list makes sure the manager is subscribed before the direct call, so the missing
    // delegate afterwards is the work of that call.
    manager->pendingFollowers();
    manager->presenceServiceUnavailable(service); // told while the list is still allowed
    EXPECT_FALSE(service->presenceAccessControlList()->hasDelegates());
    EXPECT_TRUE(manager->pendingFollowers().isEmpty());
}

TEST_F(PresenceManagerTest, WithoutSipTheAccessListIsLeftAlone) {
    // SetUp has already built a manager with SIP enabled, so both objects are dropped and built
    // again after the flag changes.
    manager.reset();
    service.reset();
    sipEnabled = false;
    service = KXPresenceService::create(presenceUser);
    manager = VQX3PresenceManager::create(service);
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->isPresenceAvailable(); }));
    EXPECT_FALSE(manager->isACLSubscriptionDeferred());
    // No list is read in this test, so a minute on the clock shows that without SIP no timer
    // subscribes later either.
    clock->advance(60);
    EXPECT_FALSE(service->presenceAccessControlList()->hasDelegates());
}

// The delay runs from the first request and later ones do not restart it. Carol asks at 0 s, Dave
// at 2 s and Erin at 4 s; at 4.9 s nothing has been shown, and at 5.1 s one toast covers all
// three. Restarting on each request would have put it off until 9 s.
TEST_F(PresenceManagerTest, ThreeRequestsWithinFiveSecondsBecomeOneToast) {
    manager->pendingFollowers(); // subscribe now
    request(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    clock->advance(2);
    request(QStringLiteral("dave@demo.lorimel.test"), QStringLiteral("Dave"));
    request(QStringLiteral("dave@demo.lorimel.test"), QStringLiteral("Dave")); // again: one entry
    clock->advance(2);
    request(QStringLiteral("erin@demo.lorimel.test"), QStringLiteral("Erin"));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(manager->pendingFollowers().size(), 3);
    clock->advance(0.9);
    EXPECT_TRUE(toasts.isEmpty());
    clock->advance(0.2); // 5 s after the first request
    ASSERT_EQ(toasts.size(), 1);
    // Several requests are told as a number with View and Not Now, while a single one is told by
    // name and can be answered from the toast. Dave asked twice but counts once, hence 3 and not
    // 4.
    EXPECT_EQ(toasts[0].value("text").toString(),
              QStringLiteral("3 People have added you as a contact and would like to see when you are online"));
    EXPECT_EQ(toasts[0].value("buttonUp").toMap().value("text").toString(), QStringLiteral("View"));
    EXPECT_EQ(toasts[0].value("buttonDown").toMap().value("text").toString(), QStringLiteral("Not Now"));

    // View asks for the settings at the presence followers.
    QList<QVariantMap> opened;
    auto token =
        NotificationCenter::defaultCenter().addObserver(VQX3PresenceManager::ShowConfigurationWindowNotification,
                                                        [&](const Notification& n) { opened.append(n.userInfo); });
    press(toasts[0], QStringLiteral("buttonUp"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value("category").toString(), QStringLiteral("servicesCategoryTitleKey"));
    EXPECT_EQ(opened[0].value("subcategory").toString(), QStringLiteral("presenceCategoryTitleKey"));

    // Not Now: none of the three is counted again; a fourth gets a toast of its own.
    press(toasts[0], QStringLiteral("buttonDown"));
    request(QStringLiteral("frank@demo.lorimel.test"), QStringLiteral("Frank"));
    clock->advance(5);
    // The new toast names Frank alone. Had the dismissed three been counted again, it would have
    // spoken of four people.
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[1].value("text").toString(),
              QStringLiteral("Frank has added you as a contact and would like to see when you are online"));
}

TEST_F(PresenceManagerTest, AllowAndBlockAreAppliedOnceTheServerConfirms) {
    manager->pendingFollowers();
    request(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    request(QStringLiteral("dave@demo.lorimel.test"), QStringLiteral("Dave"));
    ASSERT_EQ(manager->pendingFollowers().size(), 2);

    // Another object for the same address, as the settings list holds after a re-report.
    auto carol =
        std::make_shared<KXPresenceWatcher>(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    bool answered = false;
    // The manager has to find the pending follower by address, because this object is not the one
    // it holds. Comparing pointers would leave Carol in the pending list.
    manager->allowWatcher(carol, [&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        answered = true;
    });
    EXPECT_EQ(manager->pendingFollowers().size(), 2); // nothing moves before the answer
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    EXPECT_EQ(manager->pendingFollowers().size(), 1);
    ASSERT_EQ(manager->allowedFollowers().size(), 1);
    EXPECT_EQ(manager->allowedFollowers()[0]->presenceAddress(), carol->presenceAddress());
    EXPECT_EQ(presenceServer().allowedWatchers(presenceUser).size(), 1);

    // A refused block changes nothing and hands the error on.
    presenceServer().refuseNextWatcherChanges(presenceUser, 1);
    // Starts empty and is filled only by the answer, so the check below proves that the error
    // reached the caller.
    std::optional<Error> refused;
    answered = false;
    manager->blockWatcher(carol, [&](const std::optional<Error>& error) {
        refused = error;
        answered = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    EXPECT_TRUE(refused);
    EXPECT_EQ(manager->allowedFollowers().size(), 1);
    EXPECT_TRUE(manager->blockedFollowers().isEmpty());

    // Blocking an allowed follower moves it across.
    answered = false;
    manager->blockWatcher(carol, [&](const std::optional<Error>&) { answered = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    // Delivers whatever is still queued after the answer, so that the lists are settled before
    // they are read.
    TestSupport::processEvents();
    EXPECT_TRUE(manager->allowedFollowers().isEmpty());
    ASSERT_EQ(manager->blockedFollowers().size(), 1);
    EXPECT_EQ(presenceServer().blockedWatchers(presenceUser).size(), 1);
}

TEST_F(PresenceManagerTest, AnsweredOrWithdrawnRequestsUpdateTheToastAtOnce) {
    manager->pendingFollowers();
    QList<QVariantMap> expiries;
    auto token =
        NotificationCenter::defaultCenter().addObserver(VQX3PresenceManager::ExpireCustomUserNotificationsNotification,
                                                        [&](const Notification& n) { expiries.append(n.userInfo); });
    request(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    clock->advance(5);
    ASSERT_EQ(toasts.size(), 1);

    // Allow from the toast: once the server confirms, nothing is left to show.
    press(toasts[0], QStringLiteral("buttonUp"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !expiries.isEmpty(); }));
    EXPECT_EQ(expiries[0].value("type").toInt(), VQX3PresenceManager::FollowerRequestNotificationType);
    EXPECT_EQ(presenceServer().allowedWatchers(presenceUser).size(), 1);
    // Still the one toast from before: answering the last open request expires it without putting
    // another in its place.
    EXPECT_EQ(toasts.size(), 1);

    // A withdrawn request that was the only one waiting takes the toast away.
    request(QStringLiteral("dave@demo.lorimel.test"), QStringLiteral("Dave"));
    presenceServer().cancelRequestToFollow(presenceUser, QStringLiteral("dave@demo.lorimel.test"));
    // The second expiry comes without moving the clock, so a withdrawal is handled at once and
    // does not wait for the five seconds to end.
    ASSERT_TRUE(TestSupport::runUntil([&] { return expiries.size() == 2; }));
    EXPECT_TRUE(manager->pendingFollowers().isEmpty());
    // Dave's delay would have ended by now. With his request gone there must be no toast for it.
    clock->advance(5);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(PresenceManagerTest, SignOutLeavesNoDelegateBehind) {
    EXPECT_TRUE(service->hasDelegate());
    // A deferral still pending at sign-out must not subscribe a signed-out manager.
    ASSERT_TRUE(manager->isACLSubscriptionDeferred());
    request(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    manager->cleanup();
    EXPECT_FALSE(service->hasDelegate());
    EXPECT_FALSE(service->presenceAccessControlList()->hasDelegates());
    // Cleanup has to cancel the deferral itself and not just drop the delegates. A timer left
    // waiting would subscribe the signed-out manager once the clock moved on, which the next two
    // lines rule out.
    EXPECT_EQ(clock->pendingCount(), 0);
    clock->advance(60);
    EXPECT_FALSE(service->presenceAccessControlList()->hasDelegates());
    EXPECT_FALSE(manager->isPresenceAvailable());
    EXPECT_FALSE(manager->currentPresence());
    manager->updatePresenceState(KXPresenceState::Available, QString(), 3); // does nothing
    EXPECT_EQ(presenceServer().publishCount(presenceUser), 0);

    // A subscribed manager clears the access list's delegates too.
    auto second = VQX3PresenceManager::create(service);
    presenceServer().setAvailable(presenceUser, false);
    TestSupport::processEvents();
    presenceServer().setAvailable(presenceUser, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return second->isPresenceAvailable(); }));
    second->pendingFollowers();
    // Must hold before cleanup, or the final check would pass for a manager that had never
    // subscribed.
    ASSERT_TRUE(service->presenceAccessControlList()->hasDelegates());
    second->cleanup();
    EXPECT_FALSE(service->hasDelegate());
    EXPECT_FALSE(service->presenceAccessControlList()->hasDelegates());
}

TEST_F(PresenceManagerTest, ToastCarriesRemoteNamesAsWrittenAndActs) {
    manager->pendingFollowers();
    request(QStringLiteral("mallory@demo.lorimel.test"), QStringLiteral("<a href=\"x\">Mallory</a>"));
    clock->advance(5);
    ASSERT_EQ(toasts.size(), 1);
    // The name stands in the text as written; the notification window shows it as plain text.
    EXPECT_TRUE(toasts[0]
                    .value(QStringLiteral("text"))
                    .toString()
                    .startsWith(QStringLiteral("<a href=\"x\">Mallory</a> has added")));
    EXPECT_EQ(toasts[0].value(QStringLiteral("buttonUp")).toMap().value(QStringLiteral("text")).toString(),
              QStringLiteral("Allow"));
    // On a toast for a single request the lower button blocks the person, unlike Not Now on a
    // toast for several.
    press(toasts[0], QStringLiteral("buttonDown"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenceServer().blockedWatchers(presenceUser).size() == 1; }));
    EXPECT_TRUE(manager->notifiedPendingWatchers().size() == 0 ||
                manager->notifiedPendingWatchers()[0]->presenceAddress() ==
                    QStringLiteral("mallory@demo.lorimel.test"));
}

TEST_F(PresenceManagerTest, FailuresAreToldAndTryAgainRepeatsTheAnswer) {
    VQX3BaseWindow window;
    // Alerts are shown in the program's windows, so this one takes the identifier of the main
    // window and is on screen before anything fails.
    window.setObjectName(VQX3MainWindowIdentifier);
    window.resize(480, 320);
    window.show();

    // A refused publish is told to the user.
    presenceServer().refuseNextPublishes(presenceUser, 1);
    manager->updatePresenceState(KXPresenceState::DoNotDisturb, QString(), 3);
    ASSERT_TRUE(TestSupport::runUntil([&] { return refusals == 1; }));
    auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->message(), QStringLiteral("Your presence could not be changed at this time."));
    // Clears the first alert, so that waiting for one open alert below can only be met by the new
    // one.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    // A refused allow from a toast offers TRY AGAIN, which repeats it.
    manager->pendingFollowers();
    request(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    clock->advance(5);
    ASSERT_EQ(toasts.size(), 1);
    // One refusal only: the press on the toast fails, and the repeat from the alert succeeds
    // without changing the server again.
    presenceServer().refuseNextWatcherChanges(presenceUser, 1);
    press(toasts[0], QStringLiteral("buttonUp"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return VQX3AlertHandler::sharedInstance().openAlerts().size() == 1; }));
    auto retry = VQX3AlertHandler::sharedInstance().openAlerts().first();
    EXPECT_EQ(retry->message(), QStringLiteral("The following status could not be changed at this time."));
    EXPECT_TRUE(presenceServer().allowedWatchers(presenceUser).isEmpty());
    // A refused allow leaves Carol waiting, which is what gives the retry something to act on.
    EXPECT_EQ(manager->pendingFollowers().size(), 1);
    retry->pressButton(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenceServer().allowedWatchers(presenceUser).size() == 1; }));
    // The server records the change before the client has heard the answer, so the manager's own
    // list needs a wait of its own.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->pendingFollowers().isEmpty(); }));
    // The alert handler is shared, so an alert left open would be counted by a later test.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
}

// Counts the calls a provider makes to its delegate, to show that the list view is told when rows
// change.
class CountingProviderDelegate : public VQX3ConfigSubitemsProviderDelegate {
public:
    int updates = 0;
    void updatedItems() override { ++updates; }
};

TEST_F(PresenceManagerTest, FollowerListsOfTheSettingsFollowTheServer) {
    // The signed-in user's presence manager, as the lists are handed it.
    VQX3PresenceManagerPtr signedIn;
    // Captures the variable by reference, so the providers see the manager as soon as it is
    // assigned below, without being built again. The variable must therefore outlive any call they
    // make.
    const auto current = [&signedIn] { return signedIn; };
    auto allowed = VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Allowed, current);
    auto pending = VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Pending, current);
    auto delegate = std::make_shared<CountingProviderDelegate>();
    pending->setDelegate(delegate);
    EXPECT_TRUE(pending->expanded());
    EXPECT_FALSE(allowed->expanded());

    // Without a presence manager the lists stay loading.
    EXPECT_TRUE(pending->subitems().isEmpty());
    EXPECT_TRUE(pending->isLoading());

    signedIn = manager;
    VQX3ConfigFollowersProvider::refreshSubitems();
    // A request during the deferral reaches the list once reading it subscribes.
    request(QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Carol"));
    EXPECT_TRUE(pending->subitems().isEmpty());
    // The read above has started the subscription, but the rows come through the event loop. Each
    // poll reads the list again until Carol is there.
    ASSERT_TRUE(TestSupport::runUntil([&] { return pending->subitems().size() == 1; }));
    auto row = std::dynamic_pointer_cast<VQX3ConfigurationItemWatcher>(pending->subitems()[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title(), QStringLiteral("Carol"));
    EXPECT_EQ(row->selectedTitleForItem(nullptr, row->selectedIndex()), QStringLiteral("Pending"));
    // Before an answer the row is drawn at full strength, 1.0; once locked it drops to 0.4, as
    // checked further down.
    EXPECT_EQ(VQX3ConfigurationItemWatcher::titleStyle(row->lockedTitle(), row->selectedIndex()),
              (VQX3ConfigurationItemWatcher::TitleStyle{QStringLiteral("VQX3MidOrange"), 1.0, true}));

    // Allow: the row ignores clicks until the server answers, then locks.
    row->choose(true);
    EXPECT_TRUE(row->processing());
    EXPECT_FALSE(*row->shouldHandleMouseDown());
    // Were this second choice not ignored, it would reach the server as a block; the empty blocked
    // list below shows that it did not.
    row->choose(false); // ignored
    ASSERT_TRUE(TestSupport::runUntil([&] { return !row->processing(); }));
    EXPECT_EQ(row->lockedTitle(), QStringLiteral("Moved to Allow List"));
    EXPECT_TRUE(*row->shouldHideArrow());
    // The drop-down is told the locked look: faded, slanted, right-aligned.
    EXPECT_EQ(
        row->selectedTitleStyleForItem(nullptr, row->selectedIndex()),
        (VQX3CustomComboBoxTitleStyle{QStringLiteral("VQX3BlueGray"), 0.4, true, Qt::AlignRight | Qt::AlignVCenter}));
    EXPECT_TRUE(presenceServer().blockedWatchers(presenceUser).isEmpty());
    EXPECT_EQ(pending->subitems().size(), 1); // the answered row stays, locked
    // The row count and the item count part ways here: the locked row remains for the user to see,
    // but nobody is waiting any more.
    EXPECT_EQ(pending->numberOfItems(), 0);

    ASSERT_EQ(allowed->subitems().size(), 1);
    auto allowedRow = std::dynamic_pointer_cast<VQX3ConfigurationItemWatcher>(allowed->subitems()[0]);
    EXPECT_EQ(allowedRow->selectedTitleForItem(nullptr, allowedRow->selectedIndex()), QStringLiteral("Allowed"));
    allowedRow->choose(true); // already allowed: nothing is sent
    EXPECT_FALSE(allowedRow->processing());

    // The service going away drops every list's rows at once.
    const int before = delegate->updates;
    presenceServer().setAvailable(presenceUser, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->isPresenceAvailable(); }));
    EXPECT_FALSE(pending->hasSubitems());
    EXPECT_FALSE(allowed->hasSubitems());
    EXPECT_GT(delegate->updates, before);
}

TEST(PresenceMenuTest, RowsOfTheOwnPresenceMenu) {
    // The rows the own-presence menu shows: automatic, then the service's manual states.
    auto service = KXPresenceService::create(presenceUser);
    QWidget menu;
    menu.setObjectName(QStringLiteral("presenceMenu"));
    auto* layout = new QVBoxLayout(&menu);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    QList<KXPresenceState> states{KXPresenceState::Unspecified};
    states.append(service->manualPresenceStates());
    QList<VQX3PresenceTableCellView*> cells;
    for (KXPresenceState state : states) {
        // The menu is the parent and deletes its cells, so the list of raw pointers beside it owns
        // nothing.
        auto* cell = new VQX3PresenceTableCellView(&menu);
        cell->setPresenceState(state);
        cell->setActivePresenceImageVisible(state == KXPresenceState::Busy);
        layout->addWidget(cell);
        cells.append(cell);
    }
    menu.resize(220, menu.sizeHint().height());
    // Automatic plus six manual states. OnACall cannot be among them, since its row is -1 and the
    // loop below expects each state at its own position.
    ASSERT_EQ(cells.size(), 7);
    for (int row = 1; row < cells.size(); ++row) {
        EXPECT_EQ(VQX3Presence::presenceRowForPresenceState(states[row]), row);
        EXPECT_EQ(cells[row]->presenceTitleTextField()->text(), VQX3Presence::presenceTitleForState(states[row]));
    }
    grabIfAsked(menu, QStringLiteral("presence-menu.png"));

    // Hovering a row lights it; leaving gives the list's background back.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers the event before it returns, so the colour can be checked at once, with
    // no real pointer and no visible window.
    QApplication::sendEvent(cells[2], &enter);
    EXPECT_EQ(cells[2]->highlightedColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cells[2], &leave);
    EXPECT_EQ(cells[2]->highlightedColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ContactListRowBackgroundColor")));
}

} // namespace
