#include "RosterFixture.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/ConferenceUI/VQX3DialInInformationWindowController.h"
#include "Sources/ConferenceUI/VQX3PresentationOnlyModeCallbackNumberViewController.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTest>

namespace {

class RecordingCallback : public VQX3PresentationOnlyModeCallbackViewControllerDelegate {
public:
    void presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number, const QVariant&) override {
        numbers << number;
    }
    QStringList numbers;
};

} // namespace

class RosterDialInTest : public RosterTest {};

TEST_F(RosterDialInTest, TheDialInWindowShowsTheTextOnceAndAFailureStopsTheIndicator) {
    bridge->setDialInInformation(QStringLiteral("Dial +1 555 0100, then 7300#"));
    auto controller = VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(session);
    ASSERT_TRUE(controller);
    controller->showWindow();
    EXPECT_TRUE(controller->isLoading());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->isLoading(); }));
    EXPECT_EQ(controller->text(), QStringLiteral("Dial +1 555 0100, then 7300#"));
    grab(controller->window(), QStringLiteral("dial-in-information"));

    // Shown again it keeps what it has; ending the call closes it.
    bridge->setDialInInformation(QStringLiteral("changed"));
    controller->showWindow();
    settle();
    EXPECT_EQ(controller->text(), QStringLiteral("Dial +1 555 0100, then 7300#"));
    session->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->window()->isVisible(); }));
    settle();
    session.reset();
}

TEST_F(RosterDialInTest, AFailedDialInRequestSaysSoInsteadOfLoadingForever) {
    bridge->setDialInFailure(1);
    auto controller = VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(session);
    controller->showWindow();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->isLoading(); }));
    EXPECT_TRUE(controller->text().isEmpty());
    EXPECT_FALSE(controller->errorText().isEmpty());
}

TEST_F(RosterDialInTest, TheCallbackPopoverRemembersFiveNumbersAndNeverCallsAnEmptyOne) {
    VQX3UserDefaultsUtil::setPresentationOnlyModeCallbacks(QStringList({"5551", "5552", "5553", "5554", "5555"}));
    auto delegate = std::make_shared<RecordingCallback>();
    VQX3PresentationOnlyModeCallbackNumberViewController popover(QStringLiteral("Callback number:"));
    popover.setPresentationOnlyModeDelegate(delegate);
    EXPECT_EQ(popover.inputTextField()->text(), QStringLiteral("5551")) << "opens with the number used last";
    EXPECT_FALSE(popover.clearButton()->isHidden());
    popover.resize(260, 110);
    grab(&popover, QStringLiteral("callback-number"));

    popover.clearInputField();
    EXPECT_TRUE(popover.clearButton()->isHidden());
    EXPECT_FALSE(popover.callButton()->isEnabled());
    popover.callAction();
    EXPECT_TRUE(delegate->numbers.isEmpty());

    // Return and the Call button do the same; a sixth number pushes out the oldest.
    QTest::keyClicks(popover.inputTextField(), QStringLiteral("5556"));
    QTest::keyClick(popover.inputTextField(), Qt::Key_Return);
    popover.inputTextField()->setText(QStringLiteral("5553"));
    popover.callButton()->click();
    EXPECT_EQ(delegate->numbers, QStringList({"5556", "5553"}));
    EXPECT_EQ(VQX3UserDefaultsUtil::presentationOnlyModeCallbacks().value_or(QStringList()),
              QStringList({"5553", "5556", "5551", "5552", "5554"}));
}
