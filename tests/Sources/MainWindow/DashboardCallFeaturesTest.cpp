// The user dashboard opens the enhanced forwarding dialog of the user's own extension
// as a sheet on its window, when its call-features menu asks for it.

#include "support/TestSupport.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/CallFeatures/VQX3EnhancedCallForwardingViewController.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3UserDashboardCallFeatures.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Runs the dialog's whole life: the strip is placed in a real window, asked for the dialog, the
// sheet around it is inspected, and cancelling must delete it.
TEST(DashboardCallFeaturesTest, EnhancedForwardingOpensAsASheetOnTheDashboardsWindowForTheOwnExtension) {
    VQX3BaseWindow window;
    window.setObjectName(VQX3MainWindowIdentifier);
    auto* column = new QVBoxLayout(&window);
    auto* strip = new VQX3UserDashboardViewController(TestSupport::defaultContainerMainWindowSession(),
                                                      VQX3UserDashboardViewController::FullModeNibName, &window);
    column->addWidget(strip);
    column->addStretch(1);
    window.resize(420, 560);
    window.show();
    ASSERT_TRUE(strip->callFeatures());
    EXPECT_FALSE(VQX3UserDashboardViewController(TestSupport::defaultContainerMainWindowSession(),
                                                 VQX3UserDashboardViewController::GuestNibName)
                     .callFeatures())
        << "a meeting guest has no call features";

    // Before sign-in there is no call-feature manager and so no menu to open.
    EXPECT_FALSE(strip->callFeatures()->callFeaturesMenuController());
    auto* status = strip->findChild<QWidget*>(VQX3AutomationDashboardCallFeaturesIdentifier);
    ASSERT_TRUE(status);
    // A click on the status line has to be harmless while there is no menu; asking for the menu
    // directly returns false for the same reason.
    QTest::mouseClick(status, Qt::LeftButton);
    EXPECT_FALSE(strip->callFeatures()->showCallFeaturesMenu());

    // The menu names no extension here; the dialog edits the user's own in any case.
    ASSERT_TRUE(strip->callFeatures()->showEnhancedCallForwardingPopupForExtension(QStringLiteral("2002")));
    // A QPointer turns null when the dialog is deleted, which the last check relies on; a plain
    // pointer would be left dangling.
    QPointer<VQX3EnhancedCallForwardingViewController> dialog =
        window.findChild<VQX3EnhancedCallForwardingViewController*>();
    ASSERT_TRUE(dialog) << "a sheet of the dashboard's window";
    EXPECT_EQ(dialog->objectName(), VQX3EnhancedCallForwardingWindowIdentifier);
    EXPECT_EQ(dialog->size(), QSize(270, 440));
    EXPECT_TRUE(dialog->isVisible());
    // Shown in a borderless key window of its size, modal to the dashboard's window.
    VQX3WindowWithViewController* sheetWindow = dialog->sheetWindow();
    ASSERT_TRUE(sheetWindow);
    EXPECT_EQ(sheetWindow->viewController(), dialog.data());
    EXPECT_EQ(sheetWindow->objectName(), VQX3EnhancedCallForwardingWindowIdentifier);
    EXPECT_EQ(sheetWindow->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheetWindow->parentWidget(), &window);
    EXPECT_TRUE(sheetWindow->windowFlags() & Qt::FramelessWindowHint);
    // The window may get its final size only after further events, so the test waits for it
    // instead of reading it at once.
    EXPECT_TRUE(TestSupport::runUntil([&] { return sheetWindow->size() == QSize(270, 440); }));
    // For each of the three call types the internal box starts unchecked and the external
    // destination cannot be edited.
    for (int type = 0; type < 3; ++type) {
        EXPECT_FALSE(dialog->internalCallsCheckBox(type)->isChecked());
        EXPECT_FALSE(dialog->externalCallsDestinationTextField(type)->isEnabled());
    }
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        dialog->grab().save(folder + QStringLiteral("/dashboard-enhanced-forwarding.png"));
    }
    dialog->cancelButtonClicked();
    // The dialog need not be gone as soon as cancel returns; events are processed until the
    // QPointer reports it deleted.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !dialog; }));
}

// Each case is checked twice: through the notification, as the strip receives it, and through
// connectionDetail called directly. Both must give the same text, so neither path can drift from
// the other.
TEST(DashboardCallFeaturesTest, TheStatusLineSaysAvailableOnlyWhileThePhoneServiceIsRegistered) {
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName);
    const Error refused(KXErrorDomain, KXErrorAuthenticationFailure);
    const Error unreachable(KXErrorDomain, KXErrorConnectionFailure);
    // Disconnected appears three times: only an authentication failure names the user name or
    // password, while a connection failure and no error at all share the general text. The last
    // case follows Connected, so it also checks that "Available" is withdrawn.
    const struct {
        VQX3ConnectionState state;
        std::optional<Error> error;
        const char* shown;
    } cases[] = {
        {VQX3ConnectionState::Connecting, std::nullopt, "Connecting\u2026"},
        // The server answered 401 or 403 to the registration: the password was wrong.
        {VQX3ConnectionState::Disconnected, refused, "Phone service refused your user name or password"},
        {VQX3ConnectionState::Disconnected, unreachable, "Phone service unavailable"},
        {VQX3ConnectionState::Connected, std::nullopt, "Available"},
        {VQX3ConnectionState::Disconnected, std::nullopt, "Phone service unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // A fresh map for every case, so an error from an earlier one cannot carry over. The key
        // is left out when there is no error.
        QVariantMap userInfo;
        if (c.error) {
            userInfo.insert(QStringLiteral("VQXNotificationUserInfoErrorKey"), QVariant::fromValue(*c.error));
        }
        // The state travels as a plain int. The text is compared straight after the post with no
        // events processed, so the strip has to react within the call.
        NotificationCenter::defaultCenter().post(VQX3ConnectionStateChangeNotification, int(c.state), userInfo);
        EXPECT_EQ(strip.detailText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(VQX3UserDashboardViewController::connectionDetail(c.state, c.error), QString::fromUtf8(c.shown));
    }
}
