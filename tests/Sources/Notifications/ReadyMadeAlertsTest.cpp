/*
 * Covers the ready-made alerts from their texts to their effects. Pure functions supply titles,
 * messages and button lists; show functions open alerts through the shared alert handler, and the
 * tests press or close these by button index and look at what the callbacks recorded. Alerts
 * appear in windows found by object name, so a test creates, names and shows its window first. The
 * handler outlives each test, so open alerts and a calling mode set on it have to be cleared
 * again. The input alert at the end works differently: it hangs as a separate sheet from a window
 * given by pointer.
 */
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"
#include "Sources/Notifications/VQX3ProxyCredentialsAlertView.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Windows/VQX3KeyWindow.h"
#include "Sources/Windows/VQX3SheetPositioning.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/PropertyList.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace R = VQX3ReadyMadeAlerts;

// Checks which flag decides what: the button list takes only the reset flag, the title takes
// signout and reset, and the message alone also takes the calls flag.
TEST(ReadyMadeAlerts, SignoutAlertTextsByFlags) {
    struct Case {
        bool signout, reset, calls;
        const char* title;
        const char* messageStart;
        const char* first;
    };
    // With neither signout nor reset the texts are those of a plain sign-out, as the last row
    // shows. Six of the eight combinations are listed.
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
        // Traced for calls = true: signout with reset gives true and the sentence must appear;
        // reset alone gives false and it must not.
        EXPECT_EQ(mentionsCalls, c.calls && !(c.reset && !c.signout));
        EXPECT_EQ(R::buttonTitlesForSignoutAlert(c.reset),
                  (QStringList{QString::fromUtf8(c.first), QStringLiteral("CANCEL")}));
    }
}

// Replaces the string table with one that holds just two keys, to show that the reset and cancel
// buttons look up these keys and that a title missing from the table keeps its English text.
TEST(ReadyMadeAlerts, SignoutButtonsHaveKeysOfTheirOwn) {
    const QString root = TestSupport::homeDirectory() + QStringLiteral("/Resources");
    QDir().mkpath(root);
    // Asserted before the main bundle is switched, so a failed write ends the test with the
    // default bundle still in place.
    ASSERT_TRUE(PropertyList::writeFile(root + QStringLiteral("/Localizable.plist"),
                                        QVariantMap{{"VQX3ConfigurationURIAlertCancelButtonText", "ABBRECHEN"},
                                                    {"VQX3ConfigurationURIAlertResetButtonText", "ZURÜCKSETZEN"}}));
    // The table is reset after the switch, so that the next lookup reads the new folder and not
    // strings loaded earlier.
    Bundle::setMainBundle(root);
    VQX3ResetLocalizationTable();
    EXPECT_EQ(R::buttonTitlesForSignoutAlert(true), (QStringList{"ZURÜCKSETZEN", "ABBRECHEN"}));
    // CONFIGURE has no entry in the table and stays English, while the cancel title beside it is
    // translated.
    EXPECT_EQ(R::buttonTitlesForSignoutAlert(false), (QStringList{"CONFIGURE", "ABBRECHEN"}));
    // Both steps are undone together, because the other tests compare against the English texts.
    // The checks above are non-fatal, so this point is reached even when they fail.
    Bundle::setMainBundle(Bundle::defaultResourcePath());
    VQX3ResetLocalizationTable();
}

TEST(ReadyMadeAlerts, ButtonTitlesAndProxyTitles) {
    // No error and a rejected login share one title, code 2 asks for a retry, and an unlisted code
    // such as 7 gives an empty title.
    EXPECT_EQ(R::buttonTitleForProxyErrorCode(std::nullopt), QStringLiteral("SIGN IN"));
    EXPECT_EQ(R::buttonTitleForProxyErrorCode(1), QStringLiteral("SIGN IN"));
    EXPECT_EQ(R::buttonTitleForProxyErrorCode(2), QStringLiteral("TRY AGAIN"));
    EXPECT_TRUE(R::buttonTitleForProxyErrorCode(7).isEmpty());

    // The dial-in button goes in front, which shifts the others: switching is index 1 with it and
    // index 0 without it. Code that acts on a pressed index has to allow for this.
    EXPECT_EQ(R::buttonTitlesForOtherPhoneAlert(true),
              (QStringList{"SEE DIAL-IN INFORMATION", "SWITCH TO COMPUTER MODE", "CANCEL"}));
    EXPECT_EQ(R::buttonTitlesForOtherPhoneAlert(false), (QStringList{"SWITCH TO COMPUTER MODE", "CANCEL"}));
    EXPECT_EQ(R::buttonTitlesForEndCallWithOptionsAlert(), (QStringList{"End for Me", "End for Everyone", "Cancel"}));
    EXPECT_EQ(R::buttonTitlesForEndConferenceAlert(), (QStringList{"END CONFERENCE", "CANCEL"}));
    EXPECT_EQ(R::messageForEndConferenceAlert("Team Sync"),
              QStringLiteral("Are you sure you want to end the Team Sync"));
    // A null conference name is replaced by "Unknown" rather than leaving a gap in the sentence.
    EXPECT_EQ(R::messageForEndConferenceAlert(QString()), QStringLiteral("Are you sure you want to end the Unknown"));
    EXPECT_EQ(R::titleForHIDDeviceLockedAlert(), QStringLiteral("Headset Call Controls"));
    EXPECT_EQ(R::buttonTitleForHIDDeviceLockedAlert(), QStringLiteral("Dismiss"));
}

// Confirms that an index is mapped to the right action although the button list changes length.
// Index 1 means switching when dial-in is offered and cancelling when it is not; index 0 means
// dial-in or switching in the same way.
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
    // Cancelling, index 2 or 1 depending on the list, and a close by the program must run neither
    // action.
    const Case cases[] = {{true, 0, 1, 0},  {true, 1, 0, 1},  {true, 2, 0, 0},
                          {false, 0, 0, 1}, {false, 1, 0, 0}, {false, VQX3Alert::ClosedByProgramIndex, 0, 0}};
    auto& handler = VQX3AlertHandler::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dialIn << " " << c.index);
        int dialRuns = 0, switchRuns = 0;
        // Left empty, this function is what tells the alert to omit the dial-in button.
        std::function<void()> dial;
        if (c.dialIn) {
            dial = [&] { ++dialRuns; };
        }
        R::showOtherPhoneAlert(handler, dial, [&] { ++switchRuns; });
        ASSERT_EQ(handler.openAlerts().size(), 1);
        // Closing with an index stands for pressing that button, and the action has run by the
        // time the call returns, since the counters are read next.
        handler.openAlerts().first()->close(c.index);
        EXPECT_EQ(dialRuns, c.dialRuns);
        EXPECT_EQ(switchRuns, c.switchRuns);
        // Leaves no alert open in the shared handler, so the count of 1 asserted in the next round
        // stays meaningful.
        handler.closeAllAlerts();
    }
}

// One call to switchToComputer() either explains why it cannot switch or turns off a single mode.
// With both modes on and no calls, (true, true) becomes (false, true), so a second call would be
// needed to end desk-phone control.
TEST(ReadyMadeAlerts, SwitchingToComputerTellsWhyNotWhileCallsExistElseLeavesOneMode) {
    VQX3BaseWindow window;
    window.setObjectName(VQX3MainWindowIdentifier);
    window.resize(480, 320);
    window.show();
    // Stands in for the application's calling state. Turning a mode off clears its flag, so the
    // test reads the effect back from the same fields it set.
    struct Mode final : VQX3AlertHandler::CallingMode {
        int calls = 0;
        bool otherPhone = false, sharedControl = false;
        int numberOfCallsIncludingPreparativeCalls() override { return calls; }
        QString tooltipForActiveCalls() override { return QStringLiteral("End your calls first"); }
        bool isOtherPhoneActivated() override { return otherPhone; }
        void deactivateOtherPhoneMode() override { otherPhone = false; }
        bool isSharedControlEnabled() override { return sharedControl; }
        void disableSharedControl() override { sharedControl = false; }
    };
    struct Case {
        int calls;
        bool otherPhone, sharedControl;
        bool told, otherPhoneAfter, sharedControlAfter;
    };
    const Case cases[] = {
        {1, true, false, true, true, false},   // a call being set up counts too: nothing changes
        {0, true, true, false, false, true},   // other-phone mode goes first, desk-phone control stays
        {0, false, true, false, false, false}, // else desk-phone control goes
    };
    auto& handler = VQX3AlertHandler::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.calls << c.otherPhone << c.sharedControl);
        // A fresh object for each case, because switchToComputer() changes the flags.
        auto mode = std::make_shared<Mode>();
        mode->calls = c.calls;
        mode->otherPhone = c.otherPhone;
        mode->sharedControl = c.sharedControl;
        handler.setCallingMode(mode);
        handler.switchToComputer();
        const auto open = handler.openAlerts();
        ASSERT_EQ(open.size(), c.told ? 1 : 0);
        if (c.told) {
            // The alert's message is the tooltip text supplied by the calling mode, not a text of
            // the handler.
            EXPECT_EQ(open.first()->message(), QStringLiteral("End your calls first"));
        }
        EXPECT_EQ(mode->otherPhone, c.otherPhoneAfter);
        EXPECT_EQ(mode->sharedControl, c.sharedControlAfter);
        handler.closeAllAlerts();
    }
    // Detaches the last case's object, so later tests do not run against its leftover state.
    handler.setCallingMode(nullptr);
}

// One report from a credential prompt: result 0 carries the entered values, and result 1 stands
// for cancelling or closing and carries null strings.
struct Answer {
    quint64 result;
    QString username, password;
    // QString treats null and empty as equal, so the username's nullness is compared separately.
    // It tells "there was no username field" from "the field was empty". The password's nullness
    // is not compared.
    bool operator==(const Answer& o) const {
        return result == o.result && username == o.username && password == o.password &&
               username.isNull() == o.username.isNull();
    }
};

// Gives each prompt test a shown main window for its alerts and a list that collects the answers
// in order.
struct PromptFixture : ::testing::Test {
    VQX3BaseWindow main;
    QList<Answer> answers;
    // The returned handler captures the fixture, so it must not be called after the test has
    // ended.
    R::CredentialCompletionHandler record() {
        return [this](quint64 r, const QString& u, const QString& p) { answers << Answer{r, u, p}; };
    }
    void SetUp() override {
        main.setObjectName(VQX3MainWindowIdentifier);
        main.resize(480, 400);
        main.show();
    }
    // The cast is unchecked and holds only for alerts whose custom view is the credential view. Do
    // not pass it the staging alert.
    static VQX3CredentialAlertCustomView* fields(const R::AlertPtr& alert) {
        return static_cast<VQX3CredentialAlertCustomView*>(alert->customView());
    }
};

// Covers when a credential alert may open at all, when its confirming button works, and what a
// forced close reports.
TEST_F(PromptFixture, CredentialAlertEnablesCompleteWhileFilled) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    // Without a title for the confirming button there is no alert, and the result is null.
    EXPECT_FALSE(
        R::showCredentialAlert(handler, "T", "m", false, QString(), "Cancel", "u", "p", QString(), {}, record()));
    // A null username and a null password leave no field to fill in, so again no alert is opened.
    EXPECT_FALSE(R::showCredentialAlert(handler, "T", "m", false, "Sign in", "Cancel", QString(), QString(), QString(),
                                        {}, record()));

    // No user-name field; an empty password field keeps the button disabled.
    auto alert = R::showCredentialAlert(handler, "Client certificate", "Enter the password", true, "Sign in", "Cancel",
                                        QString(), QStringLiteral(""), QString(), {}, record());
    ASSERT_TRUE(alert && alert->isShown());
    EXPECT_TRUE(alert->shouldBecomeKeyWindow());
    EXPECT_FALSE(fields(alert)->usernameTextField());
    EXPECT_EQ(fields(alert)->passwordTextField()->echoMode(), QLineEdit::Password);
    // The button's state follows the fields: disabled while the password is empty, so the press
    // below reports nothing, and enabled as soon as text arrives.
    EXPECT_FALSE(alert->panel()->buttons()[0]->isEnabled());
    alert->pressButton(0);
    EXPECT_TRUE(answers.isEmpty());
    fields(alert)->passwordTextField()->setText("secret");
    EXPECT_TRUE(alert->panel()->buttons()[0]->isEnabled());
    alert->pressButton(0);
    // Result 0 with a null username, since the alert had no such field.
    EXPECT_EQ(answers, QList<Answer>({{0, QString(), "secret"}}));

    answers.clear();
    // A missing cancel title is accepted, unlike a missing confirming title.
    R::showCredentialAlert(handler, "T", QString(), false, "OK", QString(), "alice", "pw", QString(), {}, record());
    handler.closeAllAlerts();
    // Closing from outside counts as cancelling, and the prefilled "alice" and "pw" are not handed
    // out.
    EXPECT_EQ(answers, QList<Answer>({{1, QString(), QString()}}));
}

// Unlike the plain credential alert, this one survives its confirming button: each press reports
// an answer and starts the progress state, an error reopens the fields, and only the cancel button
// closes it.
TEST_F(PromptFixture, ProxyAlertStaysOpenForEachAttempt) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    // Null username and password still produce both fields here, whereas showCredentialAlert()
    // would leave them out.
    auto alert = R::showProxyCredentialAlert(handler, QString(), QString(), "proxy.demo.lorimel.test", std::nullopt,
                                             VQX3MainWindowIdentifier, record());
    ASSERT_TRUE(alert->isShown());
    // This setting is what lets the alert move to another window when its host closes, which the
    // next test follows.
    EXPECT_TRUE(alert->restoreAfterParentWindowCloses());
    EXPECT_EQ(alert->buttonModels()[0].title, "SIGN IN");
    EXPECT_EQ(alert->buttonModels()[1].title, "CANCEL");
    auto* panel = qobject_cast<VQX3ProxyCredentialsAlertView*>(alert->panel());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->messageLabel()->text().contains("proxy.demo.lorimel.test"));
    fields(alert)->usernameTextField()->setText("alice");
    alert->pressButton(0); // the password is still empty
    EXPECT_TRUE(answers.isEmpty());
    fields(alert)->passwordTextField()->setText("one");
    alert->pressButton(0);
    // The first answer has been reported, yet the alert stays open and waits for its outcome.
    EXPECT_TRUE(panel->isInProgress());
    // Ends the progress state, without which the second attempt below could not be made.
    alert->updateProxyCredentialAlertWithError(Error("VQXLProxyErrorDomain", 1, QVariantMap()));
    EXPECT_FALSE(panel->isInProgress());
    fields(alert)->passwordTextField()->setText("two");
    alert->pressButton(0);
    EXPECT_TRUE(alert->isShown());
    alert->pressButton(1);
    // Two attempts and one cancellation, in order. The cancellation carries null strings although
    // the fields still hold "alice" and "two".
    EXPECT_EQ(answers, QList<Answer>({{0, "alice", "one"}, {0, "alice", "two"}, {1, QString(), QString()}}));
    EXPECT_FALSE(alert->isShown());

    // The code alone picks the title; the domain is arbitrary here.
    EXPECT_EQ(R::buttonTitleForProxyError(Error("d", 2, QVariantMap())), "TRY AGAIN");
    QList<qint64> dismissed;
    // For code 5 the alert shows the error's own description, and its handler receives the plain
    // button index instead of credentials.
    auto error = R::showProxyCredentialError(handler, Error("d", 5, "The proxy refused the connection."),
                                             VQX3MainWindowIdentifier, [&](qint64 i) { dismissed << i; });
    EXPECT_EQ(error->buttonModels()[0].title, "DISMISS");
    EXPECT_EQ(error->panel()->messageLabel()->text(), "The proxy refused the connection.");
    error->pressButton(0);
    EXPECT_EQ(dismissed, QList<qint64>({0}));
}

// Closes the window that hosts an open proxy alert and expects the same alert, with its typed
// text, to continue in the main window.
TEST_F(PromptFixture, ProxyAlertFollowsItsClosingHostWithItsFields) {
    // Local to the test body, so it is destroyed before the fixture's main window, the one the
    // alert moves to.
    VQX3BaseWindow settings;
    settings.setObjectName(VQX3ConfigurationWindowIdentifier);
    settings.resize(400, 300);
    settings.show();
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto alert = R::showProxyCredentialAlert(handler, "alice", "", "proxy", std::nullopt,
                                             VQX3ConfigurationWindowIdentifier, record());
    ASSERT_EQ(alert->windowToDisplayAlert(), &settings);
    // Typed after opening, so finding it again later proves that the fields moved along and were
    // not rebuilt from the initial empty password.
    fields(alert)->passwordTextField()->setText("typed");
    settings.close();
    ASSERT_TRUE(alert->isShown());
    EXPECT_EQ(alert->windowToDisplayAlert(), &main);
    // The window left behind must not stay dimmed.
    EXPECT_FALSE(settings.isShaded());
    EXPECT_EQ(fields(alert)->passwordTextField()->text(), "typed");
    alert->pressButton(0);
    // The completion handler survives the move as well. The answers are checked before
    // closeAllAlerts(), since closing a prompt can itself report an answer.
    EXPECT_EQ(answers, QList<Answer>({{0, "alice", "typed"}}));
    handler.closeAllAlerts();
}

TEST_F(PromptFixture, StagingAlertAndContactLines) {
    // Each entry holds a full name and two name parts. A full name is used as it stands in either
    // order; otherwise the flag orders the parts, giving "Bob Stone" or "Stone Bob". A single part
    // such as "Alice" gets no stray space.
    const QList<R::ContactName> people{{"Carol Diaz", "Carol", "Diaz"}, {"", "Bob", "Stone"}, {"", "", "Alice"}};
    EXPECT_EQ(R::linesForConvertingUsers(people, true), "Carol Diaz\nBob Stone\nAlice");
    EXPECT_EQ(R::linesForConvertingUsers(people, false), "Carol Diaz\nStone Bob\nAlice");
    QList<qint64> pressed;
    auto& handler = VQX3AlertHandler::sharedInstance();
    // Lets the main window settle before its undimmed colour is sampled.
    TestSupport::processEvents();
    const QPoint away(3, main.height() - 3); // no panel comes this low
    // The baseline has to be taken before the alert opens, because the alert dims this very pixel.
    const QColor undimmed = main.grab().toImage().pixelColor(away);
    auto alert = R::showStagingViewAlert(handler, "Convert", "These people have no number:", "Add them anyway?",
                                         R::linesForConvertingUsers(people, true), [&](qint64 i) { pressed << i; });
    ASSERT_TRUE(alert->isShown());
    EXPECT_EQ(alert->windowToDisplayAlert(), &main);
    EXPECT_EQ(alert->cornerRadius(), 6);
    // The two texts given to the alert are not passed through message(), which stays null.
    EXPECT_TRUE(alert->message().isNull());
    EXPECT_EQ(alert->buttonModels()[0].title, "OK");
    EXPECT_EQ(alert->buttonModels()[1].title, "Cancel");
    TestSupport::processEvents();
    const QString dir = qEnvironmentVariableIsSet("LORIMEL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR")
                            : QDir::homePath();
    // Grabbing the main window also captures the panel, which is drawn inside it and whose
    // geometry can therefore be used to crop the picture.
    const QImage shot = main.grab().toImage();
    EXPECT_TRUE(shot.save(dir + "/staging-alert.png"));
    // The window is dimmed, and the panel drawn over it shows its texts on its own background.
    const QRect panel = alert->panel()->geometry();
    // If the panel covered the sample point, the comparison below would measure the panel and not
    // the dimming.
    ASSERT_FALSE(panel.contains(away));
    EXPECT_NE(shot.pixelColor(away), undimmed);
    const QImage panelShot = shot.copy(panel);
    // Near the left edge at half height, away from the rounded corners and close enough to the
    // edge to miss the texts.
    const QColor panelBackground = panelShot.pixelColor(2, panelShot.height() / 2);
    EXPECT_NE(panelBackground, shot.pixelColor(away));
    EXPECT_FALSE(TestSupport::inkBounds(panelShot, panelBackground).isNull());
    alert->pressButton(1);
    // The staging alert passes on the raw button index, so 1 here is the Cancel button and not a
    // credential result.
    EXPECT_EQ(pressed, QList<qint64>({1}));
}

} // namespace

namespace {

// Tests the input alert's controller without showing it: the validation block, the clear button
// and the caption of the cancel button.
TEST(InputAlert, ValidationClearAndFinish) {
    VQX3InputAlertViewController controller;
    // The block's verdict is what shouldChangeText() returns: "12x" is refused, while an empty
    // text contains no x and passes.
    controller.setValidationBlock([](const QString& text) { return !text.contains('x'); });
    struct Case {
        const char* text;
        bool allowed;
    };
    for (const Case& c : {Case{"123", true}, Case{"12x", false}, Case{"", true}}) {
        EXPECT_EQ(controller.shouldChangeText(QString::fromUtf8(c.text)), c.allowed) << c.text;
    }

    controller.setInputValue(QStringLiteral("42"));
    // isHidden() reports the button's own flag and works although the controller is never shown;
    // isVisible() would be false throughout.
    EXPECT_FALSE(controller.clearButton()->isHidden());
    controller.clearButtonTapped();
    EXPECT_EQ(controller.inputValue(), QStringLiteral(""));
    // Clearing leaves an empty string that is not null. The comparison above cannot show that,
    // because QString treats the two as equal.
    EXPECT_FALSE(controller.inputValue().isNull());
    EXPECT_TRUE(controller.clearButton()->isHidden());
    EXPECT_EQ(controller.cancelButton()->text(), QStringLiteral("Cancel"));
    // Runs last and only when a folder is named, because it changes the title, value and size for
    // the picture.
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        controller.setTitle(QStringLiteral("Forward calls to"));
        controller.setInputValue(QStringLiteral("5551234"));
        controller.setFixedViewWidth(350);
        controller.resize(350, 120);
        controller.grab().save(folder + QStringLiteral("/input-alert.png"));
    }
}

// Takes the sheet through its whole life: opening, placement, following its window, typing, a
// single report and deletion. Window activation, focus and deletion depend on the event loop, so
// these steps wait for up to 2000 ms rather than checking at once.
TEST(InputAlert, SheetReportsOnceAfterItHasEnded) {
    VQX3BaseWindow host;
    host.resize(480, 320);
    host.show();
    // This window puts its sheets 40 to the right of where they would hang.
    VQX3SheetPositioning::setRule(&host,
                                  [](const QString&, const QRect& proposed) { return proposed.translated(40, 0); });
    struct Case {
        bool cancel;
        const char* initial;
    };
    // The last case confirms an empty value, which must be reported as an empty string and not be
    // dropped.
    for (const Case& c : {Case{false, "5551234"}, Case{true, "1"}, Case{false, ""}}) {
        VQX3InputAlert alert(300, QStringLiteral("Forward to"), QStringLiteral("VQX3FeaturesManagerAlertIdentifier"));
        QStringList confirmed;
        int cancels = 0;
        // A QPointer turns null when the sheet is deleted, which is how the end of this round
        // detects it.
        QPointer<VQX3WindowWithViewController> sheet = alert.showInWindow(
            &host, QString::fromUtf8(c.initial), [&](const QString& v) { confirmed << v; }, [&] { ++cancels; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return sheet && sheet->isVisible(); }, 2000));
        EXPECT_EQ(sheet->objectName(), QStringLiteral("VQX3FeaturesManagerAlertIdentifier"));
        auto* controller = qobject_cast<VQX3InputAlertViewController*>(sheet->viewController());
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->fixedViewWidth(), 300);
        EXPECT_TRUE(sheet->windowFlags() & Qt::FramelessWindowHint);
        // A sheet: it holds its window, and hangs from the window where the window's rule puts it.
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->geometry().topLeft(),
                  VQX3SheetPositioning::placeSheet(&host, sheet->objectName(), sheet->size()).topLeft());
        // It goes with its window.
        const QPoint before = sheet->geometry().topLeft();
        host.move(host.pos() + QPoint(30, 20));
        EXPECT_TRUE(TestSupport::runUntil([&] { return sheet->geometry().topLeft() == before + QPoint(30, 20); }, 2000))
            << sheet->geometry().x() << "," << sheet->geometry().y();
        // The borderless sheet becomes the key window and its field takes what is typed.
        ASSERT_TRUE(TestSupport::runUntil([&] { return QApplication::activeWindow() == sheet; }, 2000));
        controller->textView()->setFocus();
        // Keys are sent to the application's focus widget, so typing before the field has focus
        // would reach the wrong widget or none.
        ASSERT_TRUE(TestSupport::runUntil([&] { return controller->textView()->hasFocus(); }, 2000));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
        // The typed digit lands behind the initial text, so "5551234" becomes "55512349". The
        // backspace then restores the initial value, which is the one expected in the report.
        EXPECT_EQ(controller->inputValue(), QString::fromUtf8(c.initial) + QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        if (c.cancel) {
            controller->cancelButtonTapped();
        } else {
            controller->okButtonTapped();
        }
        controller->okButtonTapped(); // a second press reports nothing
        // Read without running the event loop first, so the report must arrive within the button
        // call itself.
        EXPECT_EQ(cancels, c.cancel ? 1 : 0);
        EXPECT_EQ(confirmed, c.cancel ? QStringList{} : QStringList{QString::fromUtf8(c.initial)});
        // Deletion comes later, through the event loop. Waiting for it keeps this sheet from
        // lingering on the host when the next case opens its own.
        EXPECT_TRUE(TestSupport::runUntil([&] { return sheet.isNull(); }, 2000));
    }
}

} // namespace
