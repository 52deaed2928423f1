#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/MainWindow/VQX3ConferenceOneTimePinViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The window manager's passcode prompts over the main window, for a bridge of the
// simulated call server that asks for a passcode.
class ConferencePasscodeTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        windows = std::make_unique<VQX3WindowManager>();
        windows->setCallSessionManager(manager);
        auto& services = VQX3CallWindowServices::shared();
        services.showPasscodeWindowForCallSession = [this](const std::shared_ptr<VQX3CallSession>& session) {
            ++passcodeRequests;
            windows->showPasscodeWindowForCallSession(session);
        };
        services.isPasscodePopoverVisible = [this] { return windows->isPasscodePopoverVisible(); };
        bridge = server->addConference(QStringLiteral("7200"), QStringLiteral("All Hands"));
        bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
    }
    void TearDown() override {
        if (session) {
            session->endCall();
        }
        settle();
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        VQX3CallWindowServices::shared() = {};
        windows.reset();
        CallEngineTest::TearDown();
    }
    std::shared_ptr<VQX3Alert> openAlert() {
        TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); });
        return VQX3AlertHandler::sharedInstance().openAlerts().value(0);
    }
    template <class T>
    static T* child(QWidget* popover, const char* name) {
        return popover ? popover->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    std::unique_ptr<VQX3WindowManager> windows;
    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<VQX3CallSession> session;
    int passcodeRequests = 0;
};

constexpr const char* Field = "VQX3AutomationConferencePasscodeFieldIdentifier";
constexpr const char* Enter = "VQX3AutomationConferencePasscodeEnterButtonIdentifier";
constexpr const char* Exit = "VQX3AutomationConferencePasscodeExitButtonIdentifier";

} // namespace

TEST_F(ConferencePasscodeTest, TheMeetingsPasscodeIsTypedHiddenAndAWrongOneKeepsThePopoverOpen) {
    EXPECT_FALSE(windows->isPasscodePopoverVisible()) << "never made yet";
    bridge->setPasscode(QStringLiteral("2468"));
    session = manager->startCallWithNumber(QStringLiteral("7200"), std::nullopt, nullptr);
    ASSERT_TRUE(session && waitUntilStarted(session));
    ASSERT_TRUE(TestSupport::runUntil([&] { return windows->isPasscodePopoverVisible(); }));
    auto* popover = windows->conferencePasscodeViewController();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->parentWidget(), mainWindow.get()) << "a child window of the main window";
    auto* field = child<QLineEdit>(popover, Field);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(field->accessibleName().isEmpty());

    // Asked again while it is up: the same popover, not a second one.
    manager->conferenceDidRequirePasscode(session->conference(), false);
    EXPECT_EQ(passcodeRequests, 1);

    QTest::keyClicks(field, QStringLiteral("1111"));
    QTest::mouseClick(child<QPushButton>(popover, Enter), Qt::LeftButton);
    auto* error = child<QLabel>(popover, "VQX3AutomationConferencePasscodeErrorIdentifier");
    ASSERT_TRUE(TestSupport::runUntil([&] { return error->isVisible(); }));
    EXPECT_TRUE(windows->isPasscodePopoverVisible());
    EXPECT_TRUE(field->text().isEmpty()) << "the wrong passcode is cleared";
    grab(popover, QStringLiteral("conference-passcode-popover"));

    QTest::keyClicks(field, QStringLiteral("2468"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !windows->isPasscodePopoverVisible(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return session->callState() == KXCallState::Established && session->conference() &&
               session->conference()->localParticipant();
    })) << "in the meeting";
}

TEST_F(ConferencePasscodeTest, TheOneTimePinPromptHandsThePinOrTheCancelToItsCaller) {
    std::optional<std::pair<QString, bool>> answer;
    auto handler = [&](const QString& pin, bool cancelled) { answer = std::make_pair(pin, cancelled); };

    // The second button cancels at once, without the popover.
    windows->showOneTimePinWindowWithCompletionHandler(handler);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), QStringLiteral("Your room is configured to use a one-time pin. Please enter a pin for "
                                               "participants to use to join the meeting"));
    alert->pressButton(1);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::make_pair(QString(), true));
    EXPECT_FALSE(windows->conferenceOneTimePinViewController());

    // ENTER PIN: the popover takes digits only and returns the PIN once.
    answer.reset();
    windows->showOneTimePinWindowWithCompletionHandler(handler);
    alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    auto* popover = windows->conferenceOneTimePinViewController();
    ASSERT_TRUE(popover && popover->isVisible());
    auto* field = child<QLineEdit>(popover, Field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    QTest::keyClicks(field, QStringLiteral("12ab34"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    grab(popover, QStringLiteral("one-time-pin-popover"));
    QTest::mouseClick(child<QPushButton>(popover, Enter), Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::make_pair(QStringLiteral("1234"), false));
    EXPECT_FALSE(popover->isVisible());

    // Shown again (the same popover), and left with Exit.
    answer.reset();
    windows->showOneTimePinWindowWithCompletionHandler(handler);
    openAlert()->pressButton(0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    EXPECT_EQ(windows->conferenceOneTimePinViewController(), popover);
    EXPECT_TRUE(child<QLineEdit>(popover, Field)->text().isEmpty());
    QTest::mouseClick(child<QPushButton>(popover, Exit), Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::make_pair(QString(), true));
}

TEST_F(ConferencePasscodeTest, TheMeetingNotStartedAlertOffersARedial) {
    std::optional<qint64> pressed;
    windows->showOneTimePinConferenceDenialWithButtonHandler([&](qint64 button) { pressed = button; });
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("The meeting has not started yet. Please try again later once the "
                                               "moderator starts the meeting with a one-time pin."));
    alert->pressButton(0);
    ASSERT_TRUE(pressed.has_value());
    EXPECT_EQ(*pressed, 0);
}
