#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3BaseWindow.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"

#include "support/TestSupport.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

namespace R = VQX3ReadyMadeAlerts;

TEST(ReadyMadeAlerts, SignoutAlertTextsByFlags) {
    struct Case {
        bool signout, reset, calls;
        const char* title;
        const char* messageStart;
        const char* first;
    };
    const Case cases[] = {
        {true, true, true, "Sign Out And Reset Required", "Lorimel needs to sign out and reset", "RESET"},
        {true, true, false, "Sign Out And Reset Required", "Lorimel needs to sign out and reset", "RESET"},
        {false, true, true, "Reset Required", "Lorimel needs to reset", "RESET"},
        {false, true, false, "Reset Required", "Lorimel needs to reset", "RESET"},
        {true, false, true, "Sign Out Required", "Lorimel needs to sign out to configure", "CONFIGURE"},
        {false, false, false, "Sign Out Required", "Lorimel needs to sign out to configure", "CONFIGURE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signout << c.reset << c.calls);
        EXPECT_EQ(R::titleForSignoutAlert(c.signout, c.reset), QString::fromUtf8(c.title));
        const QString message = R::messageForSignoutAlert(c.signout, c.reset, c.calls);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.messageStart))) << message.toStdString();
        // Active calls are mentioned exactly when there are some, except for a reset alone.
        const bool mentionsCalls = message.contains(QStringLiteral("All active calls will be disconnected."));
        EXPECT_EQ(mentionsCalls, c.calls && !(c.reset && !c.signout));
        EXPECT_EQ(R::buttonTitlesForSignoutAlert(c.reset),
                  (QStringList{QString::fromUtf8(c.first), QStringLiteral("CANCEL")}));
    }
}

TEST(ReadyMadeAlerts, ButtonTitlesAndProxyTitles) {
    EXPECT_EQ(R::buttonTitleForProxyErrorCode(std::nullopt), QStringLiteral("SIGN IN"));
    EXPECT_EQ(R::buttonTitleForProxyErrorCode(1), QStringLiteral("SIGN IN"));
    EXPECT_EQ(R::buttonTitleForProxyErrorCode(2), QStringLiteral("TRY AGAIN"));
    EXPECT_TRUE(R::buttonTitleForProxyErrorCode(7).isEmpty());

    EXPECT_EQ(R::buttonTitlesForOtherPhoneAlert(true),
              (QStringList{"SEE DIAL-IN INFORMATION", "SWITCH TO COMPUTER MODE", "CANCEL"}));
    EXPECT_EQ(R::buttonTitlesForOtherPhoneAlert(false), (QStringList{"SWITCH TO COMPUTER MODE", "CANCEL"}));
    EXPECT_EQ(R::buttonTitlesForEndCallWithOptionsAlert(), (QStringList{"End for Me", "End for Everyone", "Cancel"}));
    EXPECT_EQ(R::buttonTitlesForEndConferenceAlert(), (QStringList{"END CONFERENCE", "CANCEL"}));
    EXPECT_EQ(R::messageForEndConferenceAlert("Team Sync"),
              QStringLiteral("Are you sure you want to end the Team Sync"));
    EXPECT_EQ(R::messageForEndConferenceAlert(QString()), QStringLiteral("Are you sure you want to end the Unknown"));
    EXPECT_EQ(R::titleForHIDDeviceLockedAlert(), QStringLiteral("Headset Call Controls"));
    EXPECT_EQ(R::buttonTitleForHIDDeviceLockedAlert(), QStringLiteral("Dismiss"));
}

TEST(ReadyMadeAlerts, OtherPhoneButtonsReachTheirActions) {
    VQX3BaseWindow window;
    window.setObjectName(VQX3MainWindowIdentifier);
    window.resize(480, 320);
    window.show();
    struct Case {
        bool dialIn;
        qint64 index;
        int dialRuns, switchRuns;
    };
    const Case cases[] = {{true, 0, 1, 0},  {true, 1, 0, 1},  {true, 2, 0, 0},
                          {false, 0, 0, 1}, {false, 1, 0, 0}, {false, VQX3Alert::ClosedByProgramIndex, 0, 0}};
    auto& handler = VQX3AlertHandler::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dialIn << " " << c.index);
        int dialRuns = 0, switchRuns = 0;
        std::function<void()> dial;
        if (c.dialIn)
            dial = [&] { ++dialRuns; };
        R::showOtherPhoneAlert(handler, dial, [&] { ++switchRuns; });
        ASSERT_EQ(handler.openAlerts().size(), 1);
        handler.openAlerts().first()->close(c.index);
        EXPECT_EQ(dialRuns, c.dialRuns);
        EXPECT_EQ(switchRuns, c.switchRuns);
        handler.closeAllAlerts();
    }
}

} // namespace

namespace {

TEST(InputAlert, ValidationClearAndFinish) {
    VQX3InputAlertViewController controller;
    controller.setValidationBlock([](const QString& text) { return !text.contains('x'); });
    struct Case {
        const char* text;
        bool allowed;
    };
    for (const Case& c : {Case{"123", true}, Case{"12x", false}, Case{"", true}})
        EXPECT_EQ(controller.shouldChangeText(QString::fromUtf8(c.text)), c.allowed) << c.text;

    controller.setInputValue(QStringLiteral("42"));
    EXPECT_FALSE(controller.clearButton()->isHidden());
    controller.clearButtonTapped();
    EXPECT_EQ(controller.inputValue(), QStringLiteral(""));
    EXPECT_FALSE(controller.inputValue().isNull());
    EXPECT_TRUE(controller.clearButton()->isHidden());
    EXPECT_EQ(controller.cancelButton()->text(), QStringLiteral("Cancel"));
}

TEST(InputAlert, SheetReportsOnceAfterItHasEnded) {
    VQX3BaseWindow host;
    host.resize(480, 320);
    host.show();
    struct Case {
        bool cancel;
        const char* initial;
    };
    for (const Case& c : {Case{false, "5551234"}, Case{true, "1"}, Case{false, ""}}) {
        VQX3InputAlert alert(300, QStringLiteral("Forward to"), QStringLiteral("VQX3FeaturesManagerAlertIdentifier"));
        QStringList confirmed;
        int cancels = 0;
        QPointer<QWidget> sheet = alert.showInWindow(
            &host, QString::fromUtf8(c.initial), [&](const QString& v) { confirmed << v; }, [&] { ++cancels; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return sheet && sheet->isVisible(); }, 2000));
        EXPECT_EQ(sheet->objectName(), QStringLiteral("VQX3FeaturesManagerAlertIdentifier"));
        auto* controller = sheet->findChild<VQX3InputAlertViewController*>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->fixedViewWidth(), 300);
        if (c.cancel)
            controller->cancelButtonTapped();
        else
            controller->okButtonTapped();
        controller->okButtonTapped(); // a second press reports nothing
        EXPECT_EQ(cancels, c.cancel ? 1 : 0);
        EXPECT_EQ(confirmed, c.cancel ? QStringList{} : QStringList{QString::fromUtf8(c.initial)});
        EXPECT_TRUE(TestSupport::runUntil([&] { return sheet.isNull(); }, 2000));
    }
}

} // namespace
