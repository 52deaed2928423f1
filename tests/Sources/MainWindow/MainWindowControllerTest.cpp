#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/CallFeatures/VQX3CallFeaturesManagerViewController.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainMenuController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarViewController.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Windows/VQX3SheetPositioning.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"
#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Foundation/Bundle.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fixed local start of the manual clock; the ages given to dispatch() are counted back from the
// clock's current time, so results do not depend on when the tests run.
const QDateTime Start(QDate(2026, 3, 10), QTime(9, 0), Qt::LocalTime);

// The numbers the staging area holds, in the order they were staged.
QStringList stagedNumbers(VQX3FullModeMainWindowController& full) {
    // The view controller may be absent while the staging area is closed. Returning an empty list
    // then lets a polling loop call this before the area has opened.
    auto* staging = full.stagingArea().stagingAreaViewController();
    return staging ? staging->numbers() : QStringList{};
}

// A composed full-form main window over a manual clock, with the hosted subsystems'
// answers recorded.
class MainWindowControllerTest : public ::testing::Test {
protected:
    // The order matters: the clock and the recording hosts are in place before the controller is
    // made, so whatever it looks up or schedules while being built already meets them. The
    // services are reset before the new ones are installed, which keeps one test's hosts out of
    // the next.
    void SetUp() override {
        clock = std::make_shared<ManualClock>(Start);
        Clock::setCurrent(clock);
        VQX3MainWindowHosts::resetServices();
        VQX3MainWindowHosts::install(std::make_shared<Links>(*this));
        VQX3ConfigurationUtils::installClient(std::make_shared<Configuring>(*this));
        controller = VQX3MainWindowController::initWithWindowNibName(VQX3MainWindowController::WindowNibName,
                                                                     TestSupport::defaultContainerMainWindowSession());
    }

    // Alerts are closed and the controller is released first, then the events they leave behind
    // are processed while the manual clock is still current. Only after that is the clock taken
    // away.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        controller.reset();
        TestSupport::processEvents();
        Clock::setCurrent(nullptr);
    }

    // Sends a link as if it had been received ageSeconds ago: an age of 121 gives a received date
    // 121000 ms before the clock's present. Events are processed before returning, so queued work
    // has had a turn when the caller checks the lists.
    void dispatch(const QString& url, double ageSeconds = 0) {
        controller->urlDispatch().dispatchURL(QUrl(url),
                                              clock->now().addMSecs(static_cast<qint64>(-ageSeconds * 1000)));
        TestSupport::processEvents();
    }

    // The subsystems that take the links: a messaging link is one of the "im" scheme, a
    // portal link one the test lists.
    class Links final : public VQX3MainWindowHosts::Links {
    public:
        // Keeps a reference to the running fixture, so what is recorded here lands in the lists
        // the test reads.
        explicit Links(MainWindowControllerTest& test) : t(test) {}
        // The question is recorded before the answer is decided. A refused link therefore shows in
        // asked but not in handled, which is how the tests tell the order of handlers from the one
        // that took the link.
        bool openMessagingLink(const QUrl& url) override {
            t.asked << QStringLiteral("messaging");
            if (url.scheme() != QLatin1String("im")) {
                return false;
            }
            t.handled << QStringLiteral("messaging");
            return true;
        }
        // Matches on the whole URL string, so a link counts as a portal link only when the test
        // inserted exactly that address. Any other address gives nullopt and counts as not taken.
        std::optional<VQX3PortalURLData> portalLink(const QUrl& url) override {
            t.asked << QStringLiteral("portal");
            const auto link = t.portalLinks.constFind(url.toString());
            return link == t.portalLinks.cend() ? std::nullopt : std::optional(*link);
        }
        // Leaves a mark in handled, so an empty handled list after a device management link shows
        // that no client information was sent.
        void sendClientInfo(const VQX3PortalURLData&) override { t.handled << QStringLiteral("client info"); }
        // The returned id is what the dispatcher ties the callback address to; a test sets
        // joinedCallId to 0 to play a join that started no call.
        qint64 joinMeeting(const VQX3PortalURLData&) override {
            t.handled << QStringLiteral("portal");
            return t.joinedCallId;
        }
        void openURL(const QUrl& url) override { t.opened << url; }
        // The completion is stored rather than called, so the test decides when the branding
        // arrives, with what content, or whether the window is gone by then. A later request
        // replaces the stored one.
        void retrieveLinkBranding(const QUrl& url, std::function<void(const QVariant&)> completion) override {
            t.handled << QStringLiteral("branding ") + url.toString();
            t.brandingArrives = std::move(completion);
        }
        // Writes the logo name into the record. An invalid QVariant converts to an empty map, so a
        // join without branding is recorded as "portal with branding " with nothing after the last
        // space.
        qint64 joinMeetingWithBrandingData(const VQX3PortalURLData& link, const QVariant& branding) override {
            t.handled << QStringLiteral("portal with branding ") +
                             branding.toMap().value(QStringLiteral("logo")).toString();
            t.joinedWith = link;
            return t.joinedCallId;
        }

    private:
        MainWindowControllerTest& t;
    };

    // A client that is not configured yet; a configuration link starts its configuration.
    class Configuring final : public VQX3ConfigurationUtils::Client {
    public:
        explicit Configuring(MainWindowControllerTest& test) : t(test) {}
        // Reporting the initial state lets a configuration link go on to start the configuration,
        // which is what the recorded "configuration" entry proves.
        VQXLClientState clientState() override { return VQXLClientState::Initial; }
        void resetBufferURL() override {}
        // The arguments are ignored: the tests check only that the configuration was started, not
        // what it was started with.
        void startInteractiveReconfiguration(int, const QVariantMap&) override {
            t.handled << QStringLiteral("configuration");
        }

    private:
        MainWindowControllerTest& t;
    };

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<VQX3MainWindowController> controller;
    QHash<QString, VQX3PortalURLData> portalLinks;
    // Id given to each joined call. The notifications posted by the tests must carry the same
    // number to be taken as being about the linked call.
    qint64 joinedCallId = 42;
    // Empty until a branding retrieval has been asked for; a test checks it before calling, since
    // calling an empty std::function throws.
    std::function<void(const QVariant&)> brandingArrives;
    VQX3PortalURLData joinedWith;
    // Subsystems that were consulted, in order, whether or not they took the link. The
    // configuration client does not write here, so a configuration link leaves this list empty.
    QStringList asked;
    // Subsystems that acted on a link, in order. Tests clear it between links to look at one
    // dispatch at a time.
    QStringList handled;
    // Addresses handed over for opening; here they are only collected, so no browser starts during
    // a test.
    QList<QUrl> opened;
};

const QString PortalLink = QStringLiteral("https://portal.example.test/join?id=1");

// Sets the action alone. Tests add the fields they are about, and the rest keep their defaults.
VQX3PortalURLData portalLink(VQX3PortalURLAction action) {
    VQX3PortalURLData link;
    link.action = action;
    return link;
}

// A joinable meeting whose callback address is on the same host as its portal, the condition under
// which the callback may be opened after the call rings.
VQX3PortalURLData portalMeeting(const QString& callback = QStringLiteral("https://portal.example.test/called")) {
    VQX3PortalURLData link = portalLink(VQX3PortalURLAction::Call);
    link.portalURL = QUrl(QStringLiteral("https://portal.example.test"));
    link.meetingID = QStringLiteral("777");
    link.callbackURL = QUrl(callback);
    return link;
}

} // namespace

// The asked column carries the order. The configuration link has it empty, so it was taken before
// messaging was consulted; the "im" link stops at messaging; the portal link is refused by
// messaging first; the "tel" link is refused by both and falls through to staging.
TEST_F(MainWindowControllerTest, EachLinkReachesTheFirstHandlerThatTakesItInTheOrderConfigurationMessagingPortal) {
    portalLinks.insert(PortalLink, portalMeeting());
    struct Case {
        const char* url;
        QStringList asked;
        QStringList handled;
    };
    const Case cases[] = {
        {"vornu://config?https://settings.example.test/c.xml", {}, {"configuration"}},
        {"im:alice@example.test", {"messaging"}, {"messaging"}},
        {"https://portal.example.test/join?id=1", {"messaging", "portal"}, {"portal"}},
        {"tel:5000", {"messaging", "portal"}, {}},
    };
    for (const Case& c : cases) {
        // Both lists are emptied for each case, otherwise the entries of the link before would be
        // compared as well.
        asked.clear();
        handled.clear();
        dispatch(QString::fromLatin1(c.url));
        EXPECT_EQ(asked, c.asked) << c.url;
        EXPECT_EQ(handled, c.handled) << c.url;
    }
    // The staging area belongs to the full-mode controller, so the cast also asserts that the
    // session composed that form of the window.
    auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(controller);
    ASSERT_TRUE(full);
    // The number is staged some time after the dispatch returns, so the list is polled instead of
    // being read once.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !stagedNumbers(*full).isEmpty(); }));
    EXPECT_EQ(stagedNumbers(*full), QStringList{QStringLiteral("5000")}) << "call links go to staging";

    // The same dispatch runs from the protocol handler's notification.
    handled.clear();
    // Posted directly, without dispatch() and without processing events afterwards, so the link
    // has to be handled while the notification is being delivered. The date key carries the
    // present time, which keeps the link from counting as old.
    NotificationCenter::defaultCenter().post(
        VQX3ProtocolHandlerDidReceiveURLNotification, QVariant(),
        {{VQX3ProtocolHandlerDidReceiveURLNotificationURLKey, QUrl(QStringLiteral("im:bob@example.test"))},
         {VQX3ProtocolHandlerDidReceiveURLNotificationDateKey, clock->now()}});
    EXPECT_EQ(handled, QStringList({QStringLiteral("messaging")}));
}

// Ages of 121 and 119 seconds sit on either side of the two-minute limit of 120. The same link is
// used for both, so age alone decides between dropped and joined.
TEST_F(MainWindowControllerTest, PortalLinksOlderThanTwoMinutesAreDroppedButDeviceManagementAlwaysOpens) {
    portalLinks.insert(PortalLink, portalMeeting());
    dispatch(PortalLink, 121);
    EXPECT_TRUE(handled.isEmpty()) << "121 seconds old";
    dispatch(PortalLink, 119);
    EXPECT_EQ(handled, QStringList({QStringLiteral("portal")}));

    handled.clear();
    const QString devices = QStringLiteral("https://portal.example.test/devices");
    VQX3PortalURLData deviceManagement = portalLink(VQX3PortalURLAction::DeviceManagement);
    deviceManagement.sessionID = QStringLiteral("s-1");
    portalLinks.insert(devices, deviceManagement);
    // At 500 seconds a meeting link would be dropped. Here the request for the device settings is
    // still counted once, while the empty handled list shows that no client information went out.
    dispatch(devices, 500);
    EXPECT_TRUE(handled.isEmpty()) << "a portal that is not the configured one hears nothing";
    EXPECT_EQ(controller->deviceSettingsRequests(), 1) << "the device popover opens whatever the age";
}

// Three outcomes follow from one stored completion: called with a logo, called with nothing, and
// called after the controller is gone. In the first two the join must happen, in the last it must
// not.
TEST_F(MainWindowControllerTest, ALinkNamingItsBrandingJoinsOnceTheBrandingIsHereOrCouldNotBeHad) {
    const QString branded = QStringLiteral("https://portal.example.test/join?id=2");
    VQX3PortalURLData link = portalMeeting();
    link.ACBrandingURL = QUrl(QStringLiteral("https://portal.example.test/branding.zip"));
    portalLinks.insert(branded, link);
    // Only a bridge number beside the branding: joined through the portal all the same.
    const QString bridgeOnly = QStringLiteral("https://portal.example.test/join?id=3");
    // Has a bridge number and a branding address but no meeting id. The branding address is what
    // leads it through the retrieval and the portal join, in place of the confirmation that a bare
    // bridge number gets.
    VQX3PortalURLData bridge = portalLink(VQX3PortalURLAction::Call);
    bridge.ACBrandingURL = link.ACBrandingURL;
    bridge.bridgeNumber = QStringLiteral("5551234");
    portalLinks.insert(bridgeOnly, bridge);

    dispatch(branded);
    EXPECT_EQ(handled, QStringList({QStringLiteral("branding https://portal.example.test/branding.zip")}))
        << "nothing joined before the branding";
    // Stops the test here if no retrieval was requested, since the next line would otherwise call
    // an empty function.
    ASSERT_TRUE(brandingArrives);
    brandingArrives(QVariantMap{{QStringLiteral("logo"), QStringLiteral("logo.png")}});
    EXPECT_EQ(handled.last(), QStringLiteral("portal with branding logo.png"));
    EXPECT_EQ(controller->urlDispatch().callbackCallId(), 42) << "the callback waits for the call";

    handled.clear();
    dispatch(bridgeOnly);
    // An invalid QVariant stands for branding that could not be had. The test delivers it by hand,
    // so no time has to pass on the clock.
    brandingArrives(QVariant()); // none within 3 s
    EXPECT_EQ(handled.last(), QStringLiteral("portal with branding ")) << "joined without branding";
    // The link that reaches the join is still the one dispatched, with its number intact after the
    // detour through the retrieval.
    EXPECT_EQ(joinedWith.bridgeNumber, QStringLiteral("5551234"));

    // The window gone before the branding came: nothing is joined.
    handled.clear();
    dispatch(branded);
    // Holds its own copy of the completion, to be called once the controller is destroyed. The
    // callback must notice that its owner is gone instead of reaching into it.
    auto late = brandingArrives;
    controller.reset();
    late(QVariant());
    // The one entry is the branding request itself; a second would mean that a meeting was joined
    // for a window that no longer exists.
    EXPECT_EQ(handled.size(), 1);
}

// Follows the address kept for the linked call through each way it can end: opened on ringing,
// dropped on refusal, on hang-up, on timeout, or never kept because no call began. Each dispatch
// of the link arms it afresh.
TEST_F(MainWindowControllerTest, TheCallbackURLOpensOnlyWhenTheLinkedCallRingsAndIsDroppedOtherwise) {
    portalLinks.insert(PortalLink, portalMeeting());
    auto& center = NotificationCenter::defaultCenter();
    // A failure is announced in two posts: the first names the call, the second gives the error
    // code without a call id. They must come in this order for the code to be matched with the
    // call just named.
    const auto failWith = [&](qint64 callId, qint64 code) {
        center.post(VQX3NotificationCallDidFail, callId);
        center.post(VQX3NotificationCallDidFailWithReason, QVariant(),
                    {{VQX3CallFailedReasonKey, QVariant::fromValue(Error(QStringLiteral("call"), code))}});
    };

    dispatch(PortalLink);
    EXPECT_EQ(controller->urlDispatch().callbackCallId(), 42);
    // Call 7 is not the linked call 42, so its ringing must leave the address waiting.
    center.post(VQX3CallDidBeginRemoteAlertingNotification, qint64(7));
    EXPECT_TRUE(opened.isEmpty()) << "another call ringing does not open it";
    // Code 320 is the exception among the failures tried here: the address stays tied to call 42,
    // and a later ringing of that call still opens it. Code 486 further down drops it.
    failWith(42, 320);
    EXPECT_EQ(controller->urlDispatch().callbackCallId(), 42) << "320 keeps it";
    center.post(VQX3CallDidBeginRemoteAlertingNotification, qint64(42));
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://portal.example.test/called"))}));
    // A repeated ringing notification for the same call must not open the address again, so it has
    // to be forgotten once used.
    center.post(VQX3CallDidBeginRemoteAlertingNotification, qint64(42));
    EXPECT_EQ(opened.size(), 1) << "opened once";

    dispatch(PortalLink);
    failWith(42, 486);
    EXPECT_TRUE(controller->urlDispatch().urlToOpenIfDialSucceeds().isEmpty()) << "a refused call drops it";
    dispatch(PortalLink);
    center.post(VQX3CallDidEndNotification, qint64(42));
    EXPECT_TRUE(controller->urlDispatch().urlToOpenIfDialSucceeds().isEmpty()) << "an ended call drops it";
    dispatch(PortalLink);
    // One second past the timeout makes the limit pass without a ringing or an end for the call.
    clock->advance(VQX3MainWindowURLDispatch::CallbackURLTimeout + 1);
    EXPECT_TRUE(controller->urlDispatch().urlToOpenIfDialSucceeds().isEmpty()) << "a call that never rings drops it";
    // An id of 0 means that no call was started, so the address must not be kept; there would be
    // no ringing to wait for.
    joinedCallId = 0;
    dispatch(PortalLink);
    EXPECT_TRUE(controller->urlDispatch().urlToOpenIfDialSucceeds().isEmpty())
        << "no call started, nothing to call back for";
    // The count is still the one from the first round, which shows that none of the dropped
    // addresses was opened by a late ringing.
    center.post(VQX3CallDidBeginRemoteAlertingNotification, qint64(42));
    EXPECT_EQ(opened.size(), 1);
}

TEST(MainWindowCallbackURL, OnlyWebAddressesOnThePortalsOwnHostAreOpened) {
    const QUrl portal(QStringLiteral("https://portal.example.test/x"));
    struct Case {
        const char* callback;
        bool withPortal;
        bool accepted;
    };
    // With a portal given, the address needs a web scheme and the portal's host, compared without
    // regard to case; plain http passes even though the portal uses https. Without a portal the
    // host is free and only the scheme decides, so "javascript:" is refused and an https address
    // on another host is accepted. An empty address is refused.
    const Case cases[] = {
        {"https://portal.example.test/done", true, true},
        {"https://PORTAL.example.test/done", true, true},
        {"http://portal.example.test/done", true, true},
        {"https://elsewhere.example.test/done", true, false},
        {"file:///etc/passwd", true, false},
        {"vornu://config?https://evil.test/c.xml", true, false},
        {"javascript:alert(1)", false, false},
        {"https://any.example.test/done", false, true},
        {"", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQX3MainWindowURLDispatch::isAcceptableCallbackURL(QUrl(QString::fromLatin1(c.callback)),
                                                                     c.withPortal ? portal : QUrl()),
                  c.accepted)
            << c.callback;
    }
}

// The link has a bridge number but neither a meeting id nor a branding address, so it leads to a
// question in which the number itself is the message. The user can then see what would be dialled
// before agreeing.
TEST_F(MainWindowControllerTest, ABridgeNumberFromALinkIsDialledOnlyAfterTheUserConfirms) {
    const QString bridge = QStringLiteral("https://portal.example.test/bridge");
    VQX3PortalURLData bridgeCall = portalLink(VQX3PortalURLAction::Call);
    bridgeCall.bridgeNumber = QStringLiteral("+1900555");
    portalLinks.insert(bridge, bridgeCall);
    VQX3BaseWindow* window = controller->mainWindow();
    window->show();
    dispatch(bridge);
    const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(), QStringLiteral("+1900555"));
    ASSERT_EQ(alerts.first()->buttonModels().size(), 2);
    EXPECT_EQ(alerts.first()->buttonModels().at(0).title, QStringLiteral("Call"));
    // Index 1 is the second of the two buttons, the one beside "Call" at index 0, so this answers
    // the question without agreeing to the call.
    alerts.first()->close(1);
    TestSupport::processEvents();
    EXPECT_EQ(controller->urlDispatch().callbackCallId(), 0) << "cancelled: nothing dialled";
}

TEST_F(MainWindowControllerTest, TheSidePanelAttachesWidensTheWindowAndFloatsWhereItWasLeft) {
    VQX3MainWindow* window = controller->mainWindow();
    // Lifts the window's upper size bound so that the widths compared below come from the panel
    // alone.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(500, 640);
    window->show();
    TestSupport::processEvents();
    auto* main = controller->clientMainViewController();
    auto* panel = controller->featuresPanel().featuresManagerViewController();
    ASSERT_TRUE(controller->featuresPanel().isFeaturesPanelCollapsed()) << "collapsed at start";
    // Taken after the resize has settled and used as the base for the width with the panel open
    // and closed.
    const int width = window->width();

    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerNotification);
    TestSupport::processEvents();
    EXPECT_FALSE(controller->featuresPanel().isFeaturesPanelCollapsed());
    EXPECT_EQ(window->width(), width + panel->viewWidth());
    // The counter is 1 while the panel is open and back at 0 once it has closed. Locks and unlocks
    // have to balance, or the data area would stay fixed after the panel is gone.
    EXPECT_EQ(main->widthLockCounter(), 1u) << "the data area keeps its width";
    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerNotification);
    TestSupport::processEvents();
    EXPECT_TRUE(controller->featuresPanel().isFeaturesPanelCollapsed());
    EXPECT_EQ(window->width(), width);
    EXPECT_EQ(main->widthLockCounter(), 0u);

    // Detach: the panel floats beside the main view.
    panel->toggleAttachedStateAction();
    // Moves the manual clock on by 0.2 s so that steps delayed by less than that have run before
    // the detached state is examined.
    clock->advance(0.2);
    EXPECT_FALSE(panel->attached());
    // A detached panel must no longer be an item of the split view; its widget lives in the
    // floating window instead.
    EXPECT_FALSE(
        controller->featuresPanel().splitViewItemWithType(VQX3MainWindowController::SplitViewItemType::FeaturesPanel));
    QWidget* floating = controller->featuresPanel().existingFeaturesManagerPanel();
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->isVisible());
    // The floating window starts where the attached panel would begin, at the right edge of the
    // main view: with a window at x 100 and a main view 500 wide, that is x 600.
    EXPECT_EQ(floating->geometry().x(), window->geometry().x() + main->width());
    // The floating panel's sheets would start 100 higher; they still hang from its top.
    EXPECT_EQ(
        VQX3SheetPositioning::placeSheet(floating, VQX3FeaturesManagerAlertIdentifier, QSize(200, 100)),
        QRect(QPoint(floating->geometry().x() + (floating->geometry().width() - 200) / 2, floating->geometry().y()),
              QSize(200, 100)));
    // Moved, closed with its close button, opened again: where it was.
    floating->setGeometry(QRect(40, 60, panel->viewWidth(), 400));
    // Read back after being set, so the later comparisons use the geometry the floating window
    // really took, not the one asked for.
    const QRect moved = floating->geometry();
    // Closing removes the floating window but leaves the panel detached, and the rectangle is kept
    // in detachedViewRect(). That is why the toggle after it makes a floating window at the same
    // place and not an attached panel.
    panel->closeAction();
    EXPECT_FALSE(controller->featuresPanel().existingFeaturesManagerPanel());
    EXPECT_EQ(panel->detachedViewRect(), moved);
    controller->featuresPanel().toggleFeaturesManager();
    ASSERT_TRUE(controller->featuresPanel().existingFeaturesManagerPanel());
    EXPECT_EQ(controller->featuresPanel().existingFeaturesManagerPanel()->geometry(), moved);

    // Attach again: back in the split view, open.
    panel->toggleAttachedStateAction();
    EXPECT_TRUE(panel->attached());
    EXPECT_FALSE(controller->featuresPanel().existingFeaturesManagerPanel());
    EXPECT_EQ(
        controller->featuresPanel().splitViewItemWithType(VQX3MainWindowController::SplitViewItemType::FeaturesPanel),
        panel);
    EXPECT_FALSE(controller->featuresPanel().isFeaturesPanelCollapsed());
    // The sheets of the attached panel stand over it, 100 below the window's top; others
    // only 100 below the top, centred on the window.
    TestSupport::processEvents();
    const QRect frame = window->geometry();
    // The alert identifier selects the placement: this one belongs to the features panel, so the
    // sheet is centred on the panel inside the window and not on the window as a whole.
    const QRect sheet = VQX3SheetPositioning::placeSheet(window, VQX3FeaturesManagerAlertIdentifier, QSize(200, 100));
    // Halving whole pixel widths can round either way, so a difference of one pixel is accepted.
    EXPECT_NEAR(sheet.center().x(), frame.x() + main->width() + panel->width() / 2, 1);
    EXPECT_EQ(sheet.y(), frame.y() + 100);
    // An alert with another identifier is centred on the full window width and starts at the
    // window's top edge: in a window 800 wide at x 0, a 200 wide sheet begins at x 300.
    EXPECT_EQ(VQX3SheetPositioning::placeSheet(window, QStringLiteral("VQX3AlertWindowIdentifier"), QSize(200, 100)),
              QRect(QPoint(frame.x() + (frame.width() - 200) / 2, frame.y()), QSize(200, 100)));

    // The bridged-line request opens a closed panel first.
    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerNotification);
    NotificationCenter::defaultCenter().post(VQX3OpenFeatureManagerLineAppearancePopupButtonNotification);
    EXPECT_FALSE(controller->featuresPanel().isFeaturesPanelCollapsed());
    EXPECT_EQ(panel->bridgedLineMenuRequests(), 0) << "shown once the panel has opened";
    // The menu is asked for only after a delay on the clock. Counting 0 before the advance and 1
    // after it proves that the request waited and was not repeated.
    clock->advance(0.2);
    EXPECT_EQ(panel->bridgedLineMenuRequests(), 1);
}

// The window is never wider than the tab bar beside the data area at its widest (450), so
// the bars above and below span exactly what the data area does; the open panel widens it
// by its own width, and closing the panel gives the window that bound back.
TEST_F(MainWindowControllerTest, TheWindowIsNoWiderThanTheTabBarBesideTheWidestDataArea) {
    VQX3MainWindow* window = controller->mainWindow();
    window->show();
    TestSupport::processEvents();
    auto* main = controller->clientMainViewController();
    const QWidget* tabs = main->tabBarContainer();
    const QWidget* data = main->dataContainer();
    // The bound is derived from the tab bar's real width. If that were 70, the widest window
    // without the panel would be 70 + 450 = 520.
    const int widest = tabs->width() + VQX3ClientMainViewController::DataMaximumWidth;
    ASSERT_GT(tabs->width(), 0);
    // Checks that the parts touch without gap or overlap. QRect::right() is the last column inside
    // the rectangle, x + width - 1, so the neighbour begins at right() + 1.
    const auto laidOut = [&](const char* what) {
        EXPECT_EQ(main->width(), window->width()) << what;
        EXPECT_EQ(data->geometry().left(), tabs->geometry().right() + 1) << what << ": beside the tab bar";
        EXPECT_EQ(data->geometry().right(), main->width() - 1) << what << ": to the view's right edge";
        EXPECT_EQ(main->titleBarView()->width(), main->width()) << what;
        EXPECT_EQ(main->bottomBarContainer()->width(), main->width()) << what;
    };
    // Covers one width below the bound, one far above it, the bound itself and one pixel less.
    // With a tab bar of 70, asking for 1000 gives a window of 520 and a data area of 450, while
    // asking for 420 gives 420 and 350.
    for (const int asked : {420, 1000, widest, widest - 1}) {
        window->resize(asked, 600);
        TestSupport::processEvents();
        EXPECT_EQ(window->width(), std::min(asked, widest)) << asked;
        EXPECT_EQ(data->width(), std::min(asked, widest) - tabs->width()) << asked;
        laidOut("resized");
    }

    // Starts from the widest window, where the panel can only fit if the bound grows by its width
    // when it opens.
    window->resize(widest, 600);
    auto* panel = controller->featuresPanel().featuresManagerViewController();
    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerNotification);
    TestSupport::processEvents();
    EXPECT_EQ(window->width(), widest + panel->viewWidth()) << "the panel beside the widest client view";
    EXPECT_EQ(main->width(), widest);
    EXPECT_EQ(panel->geometry().left(), main->geometry().right() + 1);
    // Closing has to take the panel's width off the window before the smaller bound applies again.
    // In the other order the window would first be cut to the bound and then lose the panel's
    // width a second time.
    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerNotification);
    TestSupport::processEvents();
    EXPECT_EQ(window->width(), widest) << "narrowed by the panel, not cut to a bound first";
    window->resize(1000, 600);
    TestSupport::processEvents();
    EXPECT_EQ(window->width(), widest) << "the bound holds again";
    laidOut("after the panel");
}

// The arguments are the panel's left edge, its width, the sheet's width and the window's width.
// The result is how far the sheet moves from the window's centre to the panel's: 400 + 140 - 340 =
// 200 in the first case and 350 + 150 - 325 = 175 in the second. The sheet's own width cancels
// out.
TEST(MainWindowSheets, SheetsOfThePanelAreCentredOverItOthersMoveDown) {
    // A 200-wide sheet centred on a 680-wide window starts at 240; over the panel
    // (400 to 680) it starts at 440.
    EXPECT_DOUBLE_EQ(VQX3MainWindowFeaturesPanel::horizontalOffsetToFeatureManager(400, 280, 200, 680), 200);
    EXPECT_DOUBLE_EQ(VQX3MainWindowFeaturesPanel::horizontalOffsetToFeatureManager(350, 300, 300, 650), 175);
}

// Walks through the tabs as a user would and checks after each step that content, toolbar and
// navigation stack agree. Entering details must put the list beneath them, and going back must
// clear the remembered call log.
TEST_F(MainWindowControllerTest, ContentSwitchingKeepsTabDashboardAndNavigationInStep) {
    auto* navigation = controller->contentNavigationController();
    ASSERT_TRUE(navigation);
    controller->callLogs().switchToCallLogDetails(QStringLiteral("Call with Bob"));
    EXPECT_EQ(navigation->viewControllerStack().size(), 2) << "the list below the details";
    EXPECT_EQ(controller->clientMainViewController()->contentToolbarView(), navigation);
    EXPECT_EQ(navigation->titleTextField()->text(), QStringLiteral("Call with Bob"));
    // Leaves the history and returns, to show that the opened details belong to the history tab
    // and outlast a visit to another one.
    controller->homeTabClicked();
    controller->historyTabClicked();
    EXPECT_EQ(controller->callLogs().currentlyOpenedCallLog(), QStringLiteral("Call with Bob"))
        << "the details come back";
    EXPECT_EQ(navigation->viewControllerStack().size(), 2);
    // Going back pops the details: the opened log is forgotten, the list is the content again, and
    // the toolbar changes from the navigation view to the dial bar.
    QTest::mouseClick(navigation->backButton(), Qt::LeftButton);
    EXPECT_TRUE(controller->callLogs().currentlyOpenedCallLog().isEmpty());
    EXPECT_EQ(controller->currentContentViewController(), controller->callLogs().callLogsListViewController());
    EXPECT_EQ(controller->clientMainViewController()->contentToolbarView(), controller->dialBarViewController());

    // Starts at -1 because 0 is the value expected later; a count that was never set can thus be
    // told from one that was cleared.
    int cleared = -1;
    struct History : VQX3MainWindowHosts::NeutralCallHistory {
        // Holds the test's variable by reference, so a count set through the service can be read
        // directly.
        explicit History(int& cleared) : cleared(cleared) {}
        void setMissedCallLogs(int count) override { cleared = count; }
        int& cleared;
    };
    VQX3MainWindowHosts::install(std::make_shared<History>(cleared));
    controller->historyTabClicked();
    EXPECT_EQ(cleared, -1) << "entering the history keeps the badge";
    controller->calendarTabClicked();
    EXPECT_EQ(cleared, 0) << "moving on clears it";

    // Repeats the switch so that screens left behind would pile up and be counted below.
    for (int i = 0; i < 5; ++i) {
        controller->homeTabClicked();
        controller->calendarTabClicked();
    }
    TestSupport::processEvents();
    // Objects released with deleteLater() are not removed by plain event processing at this level,
    // so their deferred deletions are delivered explicitly before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto* data = controller->clientMainViewController()->dataContainer();
    EXPECT_EQ(data->findChildren<VQX3NexboardViewController*>().size(), 0) << "screens made per switch go";
    // One meetings view may remain, since the calendar is the tab shown last; more than one would
    // mean that each switch leaves its view behind.
    EXPECT_LE(data->findChildren<QWidget*>(
                      VQX3MainWindowHosts::hostedViewIdentifier(QStringLiteral("VQX3MeetingsViewController")),
                      Qt::FindDirectChildrenOnly)
                  .size(),
              1);

    // A click reported by the status bar ends as one popup request on the dashboard, which shows
    // that the controller passes it on.
    controller->didClickStatusBarChangeButton();
    EXPECT_EQ(controller->userDashboardViewController()->userPopupRequests(), 1);
}

TEST_F(MainWindowControllerTest, TheDashboardsPopUpsDimTheMainContentWhileOpen) {
    auto* dashboard = controller->userDashboardViewController();
    // Delivers pending deletions before searching, because a shade on its way out would otherwise
    // still be found as a child. The search covers only the main view of this controller.
    const auto shade = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller->clientMainViewController()->findChild<QWidget*>(
            VQX3AutomationClientMainContentShadeViewIdentifier);
    };
    ASSERT_EQ(dashboard->window(), controller->mainWindow());
    EXPECT_FALSE(shade());
    dashboard->showNexboardSettingsPopup();
    ASSERT_TRUE(shade());
    // The window is not shown in this test, so isVisible() would be false for any child.
    // isVisibleTo() asks whether the shade would show along with its ancestor.
    EXPECT_TRUE(shade()->isVisibleTo(controller->clientMainViewController()));
    dashboard->settingsPopupDidClose();
    EXPECT_FALSE(shade());

    // Another window of the same kind that no controller shades does nothing.
    VQX3MainWindow plain;
    plain.requestContentShadeView();
    EXPECT_FALSE(shade());
}

namespace {

// The status bar's delegate, recording what it is told.
struct StatusBarDelegate : VQX3MainWindowStatusBarViewControllerDelegate {
    // Each call is appended with its value, so the tests can see a needless repeat as well as the
    // latest state.
    QList<bool> shown;
    int changes = 0;
    void shouldShowStatusBar(bool show) override { shown << show; }
    void didClickStatusBarChangeButton() override { ++changes; }
};

// A screen-state source the test drives.
struct TestScreenSource : ScreenStateSource {};

} // namespace

TEST(MainWindowStatusBar, TheDailyReminderIsSetForTheNextOneOClock) {
    struct Case {
        QTime now;
        int daysAhead;
    };
    // The boundary is one o'clock itself. At 00:59:59 the reminder is still due on the same day,
    // while at exactly 01:00:00 it moves to the next day, so a reminder that has just fired is
    // never set for the present moment again.
    const Case cases[] = {{QTime(0, 30), 0}, {QTime(0, 59, 59), 0}, {QTime(1, 0, 0), 1},
                          {QTime(1, 30), 1}, {QTime(2, 0), 1},      {QTime(23, 59), 1}};
    const QDate day(2026, 3, 10);
    for (const Case& c : cases) {
        const QDateTime expected(day.addDays(c.daysAhead), QTime(1, 0), Qt::LocalTime);
        EXPECT_EQ(VQX3MainWindowStatusBarViewController::firstReminderDate(QDateTime(day, c.now, Qt::LocalTime)),
                  expected)
            << c.now.toString().toStdString();
    }
}

// The strip has to remember that the user closed it, and only two things bring it back: the
// reminder at one o'clock or a wake of the screens on another calendar day. The clock starts at
// 22:00 on 10 March so that both can be reached by short advances.
TEST(MainWindowStatusBar, AClosedBarComesBackWithTheOneOClockReminderAndOnAWakeOnAnotherDay) {
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(22, 0), Qt::LocalTime));
    Clock::setCurrent(clock);
    auto screens = std::make_shared<TestScreenSource>();
    ScreenStateSource::setCurrent(screens);
    VQX3MainWindowHosts::resetServices();
    // Declared outside the inner block and read by reference through the service, so clearing it
    // later changes what the status bar reads next.
    QString note = QStringLiteral("In the lab");
    struct Noted : VQX3MainWindowHosts::NeutralOwnUser {
        explicit Noted(const QString& note) : note(note) {}
        QString presenceNote() override { return note; }
        const QString& note;
    };
    VQX3MainWindowHosts::install(std::make_shared<Noted>(note));
    {
        // The delegate is declared before the bar that points to it and so is destroyed after it.
        // Both go at the end of the block, before the screen source, the services and the clock
        // are taken away.
        StatusBarDelegate delegate;
        VQX3MainWindowStatusBarViewController bar(&delegate);
        auto& center = NotificationCenter::defaultCenter();
        center.post(VQX3PresenceManager::DidBecomeAvailableNotification);
        center.post(VQX3PresenceManager::DidBecomeAvailableNotification);
        EXPECT_EQ(delegate.shown, QList<bool>({true})) << "the second available notification changes nothing";
        // The note is shown in quotation marks that are added for display and are not part of the
        // user's own text.
        EXPECT_EQ(bar.statusBarView()->statusNote()->stringValue(), QStringLiteral("\"In the lab\""));
        // Makes a picture only when the environment variable names a folder; in an ordinary run it
        // is skipped and checks nothing.
        if (const QString shots = qEnvironmentVariable("LORIMEL_SHOTS_DIR"); !shots.isEmpty()) {
            // A note too long for the strip: cut at its end, the buttons in their places.
            bar.statusBarView()->setStringNote(QStringLiteral("In the lab until four, then at the harbour office"));
            bar.statusBarView()->resize(260, 24);
            bar.statusBarView()->grab().save(shots + QStringLiteral("/status-strip-long-note.png"));
            // Puts the original note back so that the rest of the test continues with the text it
            // began with.
            bar.statusBarView()->setStringNote(note);
        }

        QTest::mouseClick(bar.statusBarView()->closeButton(), Qt::LeftButton);
        EXPECT_TRUE(bar.statusBarClosedByUser());
        // The two mode changes add a single report between them, and it is false: the bar is told
        // about its state again but stays hidden, because the user's closing outweighs the change
        // of mode.
        center.post(VQX3MainWindowDidEnterCompactModeNotification);
        center.post(VQX3MainWindowDidEnterFullModeNotification);
        EXPECT_EQ(delegate.shown, QList<bool>({true, false, false})) << "closed stays closed";
        screens->deliver(ScreenStateEvent::ScreensWoke);
        EXPECT_EQ(delegate.shown.size(), 3) << "a wake on the same day changes nothing";

        // 22:00 plus three hours less one second is 00:59:59 on 11 March, the last second before
        // the reminder. The next second sets it off, which pins the time exactly.
        clock->advance(3 * 3600 - 1); // 00:59:59
        EXPECT_EQ(delegate.shown.size(), 3);
        clock->advance(1); // 01:00:00
        EXPECT_EQ(delegate.shown.size(), 4);
        EXPECT_TRUE(delegate.shown.last()) << "the reminder shows it again";
        // The reminder fired on 11 March, so the following one is due at 01:00 on 12 March.
        EXPECT_EQ(bar.scheduledReminderDate(), QDateTime(QDate(2026, 3, 12), QTime(1, 0), Qt::LocalTime))
            << "and repeats the next day";

        QTest::mouseClick(bar.statusBarView()->closeButton(), Qt::LeftButton);
        // The clock stands at 01:00 on 11 March, and 23 hours later it is 00:00 on 12 March. That
        // is an hour before the next reminder, so the bar can only have come back because of the
        // wake.
        clock->advance(24 * 3600 - 3600); // the next day, 00:00
        screens->deliver(ScreenStateEvent::ScreensWoke);
        EXPECT_TRUE(delegate.shown.last()) << "a wake on another calendar day shows it";

        // The point lies in the corner of the strip, away from its buttons, so the press counts as
        // one on the bar itself.
        QTest::mouseClick(bar.statusBarView(), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(delegate.changes, 1) << "a press on the bar asks for the presence popup";
        note.clear();
        center.post(VQX3PresenceManager::DidReceiveSelfPresenceNotification);
        EXPECT_FALSE(delegate.shown.last()) << "an empty note hides it";
        // Posts the reminder's own notification while the note is empty: with no text to show,
        // even that must not bring the strip back.
        center.post(VQX3StatusBarDidReciveScheduledNotification);
        EXPECT_FALSE(delegate.shown.last()) << "and nothing shows it";
    }
    // The sources are global to the process, so they are put back here for the tests that run
    // afterwards; no fixture does it for this test.
    ScreenStateSource::setCurrent(nullptr);
    VQX3MainWindowHosts::resetServices();
    Clock::setCurrent(nullptr);
}

// The window is never shown, so this also proves that the menu is complete, validates its items
// and acts on them without a visible window.
TEST_F(MainWindowControllerTest, TheMenuHasItsTitlesAndNavigationClosesTheDialPadEvenWithoutAWindow) {
    auto* menu = controller->mainMenuController();
    ASSERT_TRUE(menu);
    struct Case {
        const char* field;
        const char* title;
    };
    const Case cases[] = {{"preferencesMenuItem", "Preferences\u2026"}, {"aboutMenuItem", "About Vornu Lorimel"},
                          {"quitAppMenuItem", "Quit Vornu Lorimel"},    {"joinMeetingMenuItem", "Join Lorimel Meeting"},
                          {"fullScreenMenuItem", "Enter Full Screen"},  {"appHelpMenuItem", "Vornu Lorimel Help"},
                          {"favouritesMenuItem", "Favourites"}};
    for (const Case& c : cases) {
        // Asserted, not merely expected, because the next line uses the item and a missing one
        // would be a null pointer.
        ASSERT_TRUE(menu->itemNamed(QString::fromLatin1(c.field))) << c.field;
        EXPECT_EQ(menu->itemNamed(QString::fromLatin1(c.field))->text(), QString::fromUtf8(c.title)) << c.field;
    }
    // Each menu opens with Alt and its own letter.
    QStringList menuTitles;
    // The text keeps its "&" marks, so the comparison covers both the titles and the letters
    // chosen. Window gets its "i" because W is reserved, and "&&" is a plain ampersand in the
    // title.
    for (QAction* action : menu->menuBar()->actions()) {
        menuTitles << action->text();
    }
    EXPECT_EQ(menuTitles,
              QStringList({"&Vornu Lorimel", "&Edit", "&Call", "&Features", "&Audio && Video", "W&indow", "&Help"}))
        << "Alt+W stays the clipboard's dialling";
    // Traced in order: "Call" takes C; "Contacts" finds it used and takes the free letter o; "Chat
    // & Call" finds C used for both words and takes h, with its own ampersand doubled; each single
    // "C" has no letter left and gets none; "Window" may not use the reserved W and takes i.
    EXPECT_EQ(VQX3MainMenuController::titlesWithMnemonics({"Call", "Contacts", "Chat & Call", "C", "C", "Window"},
                                                          QStringLiteral("W")),
              QStringList({"&Call", "C&ontacts", "C&hat && Call", "C", "C", "W&indow"}))
        << "a word's first letter, else a free letter, else none; never a reserved one";
    for (const char* other : {"servicesMenuItem", "hideOthersMenuItem", "hideAppMenuItem", "showAllMenuItem"}) {
        EXPECT_FALSE(menu->itemNamed(QString::fromLatin1(other))) << other << ": not this desktop's";
    }
    EXPECT_EQ(menu->itemNamed(QStringLiteral("bringAllToFrontMenuItem"))->text(), QStringLiteral("Raise All Windows"));
    // The full client offers no Join Meeting entry: it is no entry of the Window menu (a
    // screen reader would list it as a disabled one), and comes back with a mode that
    // offers it.
    QAction* join = menu->itemNamed(QStringLiteral("joinMeetingMenuItem"));
    EXPECT_FALSE(menu->windowMainMenuItem()->actions().contains(join));
    EXPECT_TRUE(menu->windowMainMenuItem()->actions().contains(menu->itemNamed(QStringLiteral("meetingsMenuItem"))));
    // Making the item visible must also put it back into the menu, directly after the history item
    // and not at the end, so its place has to be remembered while it is out.
    join->setVisible(true);
    const QList<QAction*> window = menu->windowMainMenuItem()->actions();
    EXPECT_EQ(window.indexOf(join), window.indexOf(menu->itemNamed(QStringLiteral("historyMenuItem"))) + 1);
    // Validation decides whether the entry can be used: it is refused here for the preferences,
    // while the about entry needs nothing further and passes.
    EXPECT_FALSE(menu->validateUserInterfaceItem(menu->preferencesMenuItem()))
        << "no window manager allows the settings window yet";
    EXPECT_TRUE(menu->validateUserInterfaceItem(menu->itemNamed(QStringLiteral("aboutMenuItem"))));
    // Triggering a navigation entry also asks for the dial pad to be hidden, and the count of 1
    // shows that the request was made once.
    menu->itemNamed(QStringLiteral("historyMenuItem"))->trigger();
    EXPECT_EQ(menu->dialPadHideRequests(), 1);
}

// Alt pressed and let go alone in the window takes the menu bar to its first menu for the
// keyboard, with the window's paint passes going by the bar meanwhile.
TEST_F(MainWindowControllerTest, AltAloneInTheWindowTakesTheMenuBarToItsFirstMenu) {
    QMenuBar* bar = controller->mainMenuController()->menuBar();
    QWidget* window = bar->window();
    // Guards the rest of the test: if the bar were a window of its own, the keys sent to the
    // window would go straight to the bar and prove nothing about the window.
    ASSERT_NE(window, bar);
    window->show();
    // Key handling depends on the window being on screen, so the test waits for it to be exposed
    // and stops if that does not happen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->update(); // a paint pass and its paint go by the bar's filter meanwhile
    TestSupport::processEvents();
    ASSERT_FALSE(bar->actions().isEmpty());
    // The press and the release are sent with no other key between them, which is what makes it
    // Alt alone. The first menu must become the active one after the release.
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window, Qt::Key_Alt);
    EXPECT_EQ(bar->activeAction(), bar->actions().first());
}

TEST(MainWindowPortal, OnlyTheConfiguredPortalOverHttpsHearsTheClientInformation) {
    const QUrl configured(QStringLiteral("https://portal.example.test/portal"));
    struct Case {
        const char* link;
        bool accepted;
    };
    // Scheme and host both have to match the configured portal; the path is ignored and the host's
    // case does not matter. The same host over http is refused, and so is another host over https.
    const Case cases[] = {
        {"https://portal.example.test/other", true},
        {"https://Portal.Example.Test", true},
        {"http://portal.example.test/other", false},
        {"https://attacker.example.test/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQX3MainWindowURLDispatch::isConfiguredPortal(QUrl(QString::fromLatin1(c.link)), configured),
                  c.accepted)
            << c.link;
    }
    // With no portal configured there is nothing to match, so even a proper https address is
    // refused.
    EXPECT_FALSE(VQX3MainWindowURLDispatch::isConfiguredPortal(configured, QUrl())) << "no portal configured";
}

// Closes one window and builds a second from a fresh session; the size can only come back through
// the stored settings. The position is not compared.
TEST_F(MainWindowControllerTest, TheWindowFrameIsRememberedInTheUserSettings) {
    VQX3MainWindow* window = controller->mainWindow();
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setGeometry(QRect(120, 90, 490, 610));
    window->show();
    TestSupport::processEvents();
    // Read after the window is shown and events are processed, so the comparison uses the size it
    // settled at and not the one requested.
    const QSize size = window->size();
    controller->close();
    controller.reset();
    controller = VQX3MainWindowController::initWithWindowNibName(VQX3MainWindowController::WindowNibName,
                                                                 TestSupport::defaultContainerMainWindowSession());
    EXPECT_EQ(controller->mainWindow()->size(), size);
}

TEST_F(MainWindowControllerTest, ACallLinkWithoutAUsableNumberStagesNothingAndSaysSo) {
    auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(controller);
    ASSERT_TRUE(full);
    controller->mainWindow()->show();
    // "%0A" decodes to a line break, so the address holds two numbers in one. It must be refused
    // as a whole; staging the first part would call something the link did not plainly say.
    dispatch(QStringLiteral("tel:5000%0A5001"));
    // The closed staging area opens for the link and then refuses it; it stays open.
    ASSERT_TRUE(TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    EXPECT_TRUE(full->stagingArea().isConferenceStagingAreaVisible());
    EXPECT_TRUE(full->stagingArea().stagingAreaViewController()->stagedContacts().isEmpty());
    const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(),
              QStringLiteral("Could not add number to staging area, because URL is invalid."));

    // Dismissed before the second link, so that the closing check for open alerts speaks about
    // that link only.
    alerts.first()->close(0);
    // The parameter after the semicolon is not part of the number: only 5551234 may be staged.
    dispatch(QStringLiteral("callto:5551234;phone-context=example.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !stagedNumbers(*full).isEmpty(); }));
    EXPECT_EQ(stagedNumbers(*full), QStringList{QStringLiteral("5551234")});
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
}

// Ties the schemes announced to the desktop to the dispatcher. A scheme added to the desktop entry
// without a row in the table below fails here, before a user can click a link that leads nowhere.
TEST_F(MainWindowControllerTest, EveryLinkSchemeTheDesktopEntryClaimsHasItsRoute) {
    DesktopEntry::KeyFile entry;
    QString error;
    // The entry is looked up among the bundle's resources under the bundle identifier in lower
    // case. The test stops if it cannot be read, because its schemes drive everything that
    // follows.
    ASSERT_TRUE(
        DesktopEntry::readFile(Bundle::mainBundle().pathForResource(Bundle::mainBundle().bundleIdentifier().toLower(),
                                                                    QStringLiteral("desktop")),
                               &entry, &error))
        << error.toStdString();
    QStringList schemes;
    for (const QString& type : entry.stringList(QStringLiteral("MimeType"))) {
        // Other MIME types may stand in the same list; only those with this prefix name a link
        // scheme, which is the text after the slash.
        if (type.startsWith(QLatin1String("x-scheme-handler/"))) {
            schemes << type.mid(int(std::strlen("x-scheme-handler/")));
        }
    }
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(schemes.isEmpty());
    struct Route {
        const char* link;
        const char* handled; // nullptr: staged as a call, or only logged
        const char* staged;  // nullptr with no handler: only logged
    };
    // SIP links are declared with the telephone schemes, but only "tel" and "callto"
    // links stage a call: the others are logged as incorrect and nothing more.
    const QHash<QString, Route> routes{
        {QStringLiteral("vornu"), {"vornu://config?https://settings.example.test/c.xml", "configuration", nullptr}},
        {QStringLiteral("tel"), {"tel:5000", nullptr, "5000"}},
        {QStringLiteral("callto"), {"callto:5001", nullptr, "5001"}},
        {QStringLiteral("sip"), {"sip:1002@demo.lorimel.test", nullptr, nullptr}},
        {QStringLiteral("sips"), {"sips:1003@demo.lorimel.test;transport=tls", nullptr, nullptr}},
    };
    auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(controller);
    ASSERT_TRUE(full);
    for (const QString& scheme : schemes) {
        SCOPED_TRACE(scheme.toStdString());
        ASSERT_TRUE(routes.contains(scheme)) << "the desktop entry claims a scheme with no route";
        const Route route = routes.value(scheme);
        handled.clear();
        // Numbers stay staged from one pass to the next, so each pass compares with what was there
        // before its own link.
        const QStringList before = stagedNumbers(*full);
        // Hidden before each link, so that a visible window afterwards can only be the link's
        // doing.
        controller->mainWindow()->hide();
        // Created anew for each pass and before the dispatch, so the line it looks for belongs to
        // the link being tried.
        TestSupport::LogCapture log;
        dispatch(QString::fromLatin1(route.link));
        if (route.handled) {
            EXPECT_EQ(handled, QStringList{QString::fromLatin1(route.handled)});
            EXPECT_EQ(stagedNumbers(*full), before);
        } else if (!route.staged) {
            EXPECT_TRUE(handled.isEmpty());
            EXPECT_EQ(stagedNumbers(*full), before);
            EXPECT_TRUE(log.contains(QStringLiteral("Incorrect url received")));
            EXPECT_FALSE(controller->mainWindow()->isVisible()) << "an ignored link brings nothing forward";
        } else {
            EXPECT_TRUE(handled.isEmpty());
            // Staging finishes later than the dispatch, so the loop waits until the list has grown
            // before comparing its contents.
            ASSERT_TRUE(TestSupport::runUntil([&] { return stagedNumbers(*full).size() > before.size(); }));
            EXPECT_EQ(stagedNumbers(*full), before + QStringList{QString::fromLatin1(route.staged)});
            EXPECT_TRUE(controller->mainWindow()->isVisible()) << "the staging area is in the main window";
        }
    }
    // None of the links may raise an alert, including the ones that are merely logged.
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
}
