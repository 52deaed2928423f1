#include "Sources/Calls/CallEngineFixture.h"

#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLClient.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3StagingAreaViewController.h"
#include "Sources/MainWindow/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The full client's main window over the simulated call server: its staging area
// opened and closed through the bottom bar, and its dial pad.
class FullModeCallsTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        VQX3MainWindowHosts::resetServices();
        // The dial bar lives above the main window; a bar with just its keypad button
        // stands in for it.
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3DialBarViewController"), [](QWidget* parent) {
            auto* bar = new QWidget(parent);
            auto* keypad = new QPushButton(QStringLiteral("Dial Pad"), bar);
            keypad->setObjectName(QStringLiteral("VQX3AutomationDialBarDialPadButton"));
            return bar;
        });
        VQX3ConfigurationUtils::environment().clientState = [] { return VQXLClientState::Initial; };
        VQX3ConfigurationUtils::environment().clientDelegate = [] { return std::shared_ptr<VQX3SignInFlags>(); };
        controller = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(
            VQX3MainWindowController::initWithWindowNibName(VQX3MainWindowController::WindowNibName));
        ASSERT_TRUE(controller);
        controller->setCallSessionManager(manager);
        bar = controller->bottomBarViewController();
        ASSERT_TRUE(bar);
        controller->mainWindow()->resize(420, 640);
        controller->mainWindow()->show();
        TestSupport::processEvents();
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        controller.reset();
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3DialBarViewController"), nullptr);
        VQX3ConfigurationUtils::setEnvironment({});
        VQX3MainWindowHosts::resetServices();
        CallEngineTest::TearDown();
    }
    bool waitForAnimation() {
        return QTest::qWaitFor([this] { return !controller->isStagingAreaAnimating(); }, 3000);
    }
    int containerHeight() const { return bar->stagingArea()->height(); }
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    std::shared_ptr<VQX3FullModeMainWindowController> controller;
    VQX3MainWindowBottomBarViewController* bar = nullptr;
};

} // namespace

TEST_F(FullModeCallsTest, OpensToTheHeightOfTheBarStateAndOnlyTheDefaultStateClosesOnAToggle) {
    struct Case {
        unsigned state;
        int height;
        bool staysOpen;
    };
    for (const Case& c : {Case{0, 140, false}, Case{1, 172, true}, Case{2, 140, true}}) {
        SCOPED_TRACE(c.state);
        bar->setState(c.state);
        controller->toggleConferenceStagingArea();
        ASSERT_TRUE(controller->isStagingAreaAnimating());
        EXPECT_FALSE(controller->isConferenceStagingAreaVisible());
        ASSERT_TRUE(waitForAnimation());
        EXPECT_TRUE(controller->isConferenceStagingAreaVisible());
        EXPECT_EQ(containerHeight(), c.height);
        EXPECT_EQ(bar->startConversationButton()->isEnabled(), c.state == 0);
        EXPECT_TRUE(controller->stagingAreaViewController()->isVisible());
        EXPECT_EQ(controller->stagingAreaViewController()->groupNameField()->isVisible(), c.state == 1);
        if (c.state == 0) {
            grab(controller->mainWindow(), QStringLiteral("staging-area-open"));
            controller->toggleConferenceStagingArea(true, {}, QUrl());
            ASSERT_TRUE(waitForAnimation());
            EXPECT_TRUE(controller->isConferenceStagingAreaVisible()) << "a drag keeps it open";
        }
        const QRect before = controller->mainWindow()->geometry();
        const int viewHeight = controller->stagingAreaViewHeight();
        controller->toggleConferenceStagingArea();
        ASSERT_TRUE(waitForAnimation());
        EXPECT_EQ(controller->isConferenceStagingAreaVisible(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(containerHeight(), c.height);
            controller->hideStagingArea();
            ASSERT_TRUE(waitForAnimation());
            EXPECT_FALSE(controller->isConferenceStagingAreaVisible());
        } else {
            const QRect after = controller->mainWindow()->geometry();
            EXPECT_EQ(after.top(), before.top());
            EXPECT_EQ(after.height(), before.height() - (viewHeight + 1));
        }
        EXPECT_EQ(bar->state(), 0u);
        EXPECT_FALSE(bar->startConversationButton()->state());
        EXPECT_TRUE(bar->startConversationButton()->isEnabled());
        EXPECT_FALSE(bar->stagingArea()->isVisible());
        controller->mainWindow()->resize(420, 640);
    }
}

TEST_F(FullModeCallsTest, TogglesDuringTheOpeningAreDroppedUnlessTheyClear) {
    const QVariant bob = QVariantMap{{QStringLiteral("name"), QStringLiteral("Bob")},
                                     {QStringLiteral("number"), QStringLiteral("5010")}};
    controller->toggleConferenceStagingArea();
    controller->toggleConferenceStagingArea();                      // dropped: the area must still open
    controller->showConferenceStagingAreaWithDrag(false, {}, true); // clearing: honoured
    ASSERT_TRUE(waitForAnimation());
    TestSupport::processEvents();
    EXPECT_TRUE(controller->isConferenceStagingAreaVisible());
    EXPECT_EQ(controller->clientMainViewController()->heightLockCounter(), 0u) << "every opening unpinned";
    controller->stagingAreaViewController()->addParticipantsToStagingArea({QStringLiteral("5020")});

    controller->hideStagingArea();
    controller->showConferenceStagingAreaWithDrag(true, {bob}, true); // clearing: honoured
    ASSERT_TRUE(waitForAnimation());
    TestSupport::processEvents();
    EXPECT_TRUE(controller->isConferenceStagingAreaVisible());
    EXPECT_EQ(controller->stagingAreaViewController()->participants(), QVariantList{bob});
}

TEST_F(FullModeCallsTest, ACallLinkStagesItsNumberOnceTheAreaHasOpened) {
    controller->handleURL(QUrl(QStringLiteral("tel:5551234")), QDateTime());
    ASSERT_TRUE(controller->stagingAreaViewController());
    EXPECT_TRUE(controller->stagingAreaViewController()->participants().isEmpty()) << "not before the animation";
    ASSERT_TRUE(waitForAnimation());
    EXPECT_EQ(controller->stagingAreaViewController()->numbers(), QStringList{QStringLiteral("5551234")});

    // While open, a link replaces the staged people at once; a bad one changes nothing.
    controller->handleURL(QUrl(QStringLiteral("callto:5005;phone-context=example.test")), QDateTime());
    EXPECT_EQ(controller->stagingAreaViewController()->numbers(), QStringList{QStringLiteral("5005")});
    controller->handleURL(QUrl(QStringLiteral("tel:")), QDateTime());
    ASSERT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().first()->message(),
              QStringLiteral("Could not add number to staging area, because URL is invalid."));
    EXPECT_EQ(controller->stagingAreaViewController()->numbers(), QStringList{QStringLiteral("5005")});
    EXPECT_TRUE(controller->isConferenceStagingAreaVisible());
}

TEST_F(FullModeCallsTest, TheAudioCallButtonPlacesACallForOneNumberAndAConferenceForSeveral) {
    controller->toggleConferenceStagingArea(false, {AnswersNumber}, QUrl());
    ASSERT_TRUE(waitForAnimation());
    auto* audio = controller->stagingAreaViewController()->findChild<QPushButton*>(
        QStringLiteral("VQX3AutomationStagingAreaAudioCallButtonIdentifier"));
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->accessibleName().isEmpty());
    QTest::mouseClick(audio, Qt::LeftButton);
    settle();
    auto calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first()->remoteAddress().contains(AnswersNumber)) << calls.first()->remoteAddress().toStdString();
    ASSERT_TRUE(waitForAnimation());
    EXPECT_FALSE(controller->isConferenceStagingAreaVisible()) << "the area closes after the call starts";
    manager->endAllCalls();
    settle();

    server->addConference(QStringLiteral("7000"), QStringLiteral("Staged"));
    configuration.insert(QStringLiteral("conferenceConfiguration.conferenceFactoryUri"), QStringLiteral("7000"));
    const QStringList three{AnswersNumber, QStringLiteral("5006"), QStringLiteral("5007")};
    controller->toggleConferenceStagingArea(false, {three[0], three[1], three[2]}, QUrl());
    ASSERT_TRUE(waitForAnimation());
    controller->startAudioConferenceWithNumbers(controller->stagingAreaViewController()->numbers());
    calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1) << "one conference, not three calls";
    EXPECT_TRUE(calls.first()->isAdHocConference());
    EXPECT_EQ(manager->conferenceParticipantNumbers(), three);
    settle();
    ASSERT_TRUE(waitForAnimation());
    EXPECT_FALSE(controller->isConferenceStagingAreaVisible());
    EXPECT_EQ(bar->state(), 0u);
}

TEST_F(FullModeCallsTest, DialPadKeysSendTheirTonesIntoTheActiveCall) {
    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    const qint64 dialog = server->lastDialogTo(AnswersNumber);

    controller->toggleMainWindowDialPadWithString(QStringLiteral("5"));
    auto* pad = controller->dialPadWindowController();
    ASSERT_TRUE(pad);
    EXPECT_TRUE(controller->isDialPadOpened());
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("5"));
    for (const char* key : {"VQX3AutomationDialPadKey11Identifier", "VQX3AutomationDialPadKey1Identifier"}) {
        auto* button = pad->findChild<QPushButton*>(QString::fromLatin1(key));
        ASSERT_TRUE(button) << key;
        EXPECT_FALSE(button->accessibleName().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::keyClicks(pad, QStringLiteral("x*")); // a letter is neither entered nor sent
    settle();
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("5#1*"));
    EXPECT_EQ(server->receivedDigits(dialog), QStringLiteral("5#1*"));
    grab(pad, QStringLiteral("dial-pad"));

    controller->toggleMainWindowDialPadWithString(QStringLiteral("7"));
    EXPECT_FALSE(controller->isDialPadOpened()) << "a key while open closes the pad";
    EXPECT_FALSE(pad->isVisible());
    controller->toggleMainWindowDialPadWithString(QStringLiteral("q"));
    EXPECT_TRUE(controller->isDialPadOpened());
    EXPECT_TRUE(pad->dialPadText().isEmpty()) << "a letter opens the pad without entering it";
    settle();
    EXPECT_EQ(server->receivedDigits(dialog), QStringLiteral("5#1*")) << "nothing sent for the letter or the close";
}

TEST_F(FullModeCallsTest, ReturnOnTheDialPadCallsItsNumberAndClosesIt) {
    auto* keypad = controller->dialBarViewController()->findChild<QAbstractButton*>(
        QStringLiteral("VQX3AutomationDialBarDialPadButton"));
    ASSERT_TRUE(keypad);
    QTest::mouseClick(keypad, Qt::LeftButton); // the dial bar's keypad button opens the pad
    EXPECT_TRUE(controller->isDialPadOpened());
    auto* pad = controller->dialPadWindowController();
    ASSERT_TRUE(pad);
    QTest::keyClick(pad, Qt::Key_Return); // nothing to call yet
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    QTest::keyClicks(pad, AnswersNumber);
    QTest::keyClick(pad, Qt::Key_Return);
    EXPECT_FALSE(controller->isDialPadOpened());
    const auto calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first()->remoteAddress().contains(AnswersNumber));
    settle();
}
