/*
 * Works the meeting screens as a user would, by typing, clicking and pressing rows, and checks
 * what reaches the dialer, the alerts, the stored defaults and the window hosts. In the join form
 * test a lambda takes the dialer's place, so no call is made: it records the request and answers
 * with whatever the test has chosen. The steps of that test build on one another, since the form
 * keeps its text between them. The other two tests override the client's settings first and then
 * look at what the screens offer.
 */
#include "MeetingsScreensFixture.h"

#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/MeetingsUI/VQX3JoinMeetingViewController.h"
#include "Sources/MeetingsUI/VQX3NexboardMyMeetingRoomSectionDataProvider.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingActionViewController.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingViewController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The field is cleared first because key clicks add to the text that is there. Real key events are
// used since setting a line edit's text from code does not emit textEdited.
void type(VQX3InputView* view, const QString& text) {
    view->inputTextField()->clear();
    QTest::keyClicks(view->inputTextField(), text);
}

} // namespace

TEST_F(MeetingsScreensTest, TheJoinFormDialsWhatWasTypedAndRemembersNameAndAddress) {
    // Both values outlast a form. Left over from an earlier run, they would fill the fields and
    // could enable the Join button before anything is typed.
    VQX3AccountDefaults::setLastUsedVerdakUserName(QString());
    VQX3AccountDefaults::setLastUsedVerdakURLString(QString());
    QList<VQX3VerdakDialRequest> dialled;
    // The joiner captures this by reference and reads it at the moment of dialling. Empty means
    // success; a later step sets an error and so makes the same joiner fail.
    std::optional<Error> answer;
    VQX3VerdakDialer::defaultDialer()->setJoiner(
        [&](const VQX3VerdakDialRequest& request, VQX3VerdakDialer::Completion completion) {
            dialled << request;
            completion(answer);
        });
    VQX3JoinMeetingViewController tab(session);
    tab.resize(400, 520);
    tab.show();
    auto* form = tab.joinMeetingViewController();
    auto* join = form->joinActionController()->joinMeetingButton();
    EXPECT_FALSE(tab.backButton());
    EXPECT_FALSE(join->isEnabled());

    type(form->userNameInputView(), QStringLiteral("Alice"));
    type(form->meetingAddressInputView(), QStringLiteral("portal.other.test"));
    // Name and address are enough to enable the button. The missing meeting ID is noticed on the
    // click, which is why the alert below can appear at all.
    ASSERT_TRUE(join->isEnabled());
    // Both are stored while typing, before any join has been tried.
    EXPECT_EQ(VQX3AccountDefaults::lastUsedVerdakUserName(), QStringLiteral("Alice"));
    EXPECT_EQ(VQX3AccountDefaults::lastUsedVerdakURLString(), QStringLiteral("portal.other.test"));

    // No meeting ID: the alert, and nothing is dialled.
    join->click();
    EXPECT_TRUE(dialled.isEmpty());
    auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(), QStringLiteral("Meeting ID is not specified"));
    // The alert for the missing room later expects exactly one open alert, so this one must be
    // gone by then.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    // A room and PIN typed as the ID; the address gets its https scheme. The Join button
    // is pressed as a screen reader presses it.
    type(form->meetingIDInputView(), QStringLiteral("8200*1234"));
    grab(&tab, QStringLiteral("join-meeting-tab"));
    QAccessible::queryAccessibleInterface(join)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A press through the accessibility interface may take effect after the call returns, so the
    // test waits for the request.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !dialled.isEmpty(); }));
    // The star separates the two parts: 8200*1234 becomes the ID 8200 and the passcode 1234.
    EXPECT_EQ(dialled.first().conferenceID, QStringLiteral("8200"));
    EXPECT_EQ(dialled.first().conferencePasscode, QStringLiteral("1234"));
    EXPECT_EQ(dialled.first().userName, QStringLiteral("Alice"));
    EXPECT_EQ(dialled.first().portalURL.scheme(), QStringLiteral("https"));
    EXPECT_EQ(dialled.first().portalURL.host(), QStringLiteral("portal.other.test"));

    // A room in the address fills and locks the ID; an address without one frees it.
    type(form->meetingAddressInputView(), QStringLiteral("https://portal.other.test/portal?ID=7300"));
    EXPECT_EQ(form->meetingIDInputView()->inputTextField()->text(), QStringLiteral("7300"));
    EXPECT_FALSE(form->meetingIDInputView()->inputTextField()->isEnabled());
    type(form->meetingAddressInputView(), QStringLiteral("portal.other.test"));
    // The field becomes empty; neither 7300 nor the 8200*1234 typed earlier comes back.
    EXPECT_TRUE(form->meetingIDInputView()->inputTextField()->text().isEmpty());
    EXPECT_TRUE(form->meetingIDInputView()->inputTextField()->isEnabled());

    // A room that does not exist: the meeting-room alert, and the panel is usable again.
    answer = Error(QStringLiteral("KXErrorDomain"), KXErrorVirtualRoomNotFound, QStringLiteral("not found"));
    // The ID has to be typed again because the address change emptied it. The number itself does
    // not matter, as the failure comes from the answer set above.
    type(form->meetingIDInputView(), QStringLiteral("9999"));
    join->click();
    // Two requests in all: the join of 8200 and this one. The click without an ID added none.
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialled.size() == 2; }));
    alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first()->title().startsWith(QStringLiteral("The meeting room could not be found")));
    EXPECT_TRUE(form->joinActionController()->callbackCheckBox()->isEnabled());

    // After a restart the form shows the last name and address again.
    VQX3JoinMeetingViewController again(session);
    // The new form gets its text from the stored defaults. The address is the one typed last,
    // without the room that stood in it for a while.
    EXPECT_EQ(again.joinMeetingViewController()->userNameInputView()->inputTextField()->text(),
              QStringLiteral("Alice"));
    EXPECT_EQ(again.joinMeetingViewController()->meetingAddressInputView()->inputTextField()->text(),
              QStringLiteral("portal.other.test"));
}

TEST_F(MeetingsScreensTest, GuestsGetABackButtonThatSignsOutAndReconfigures) {
    // Starts from the client's own settings and changes the mode alone, because the override
    // stands in for the whole set.
    VQX3MeetingsSettings guest = VQX3MeetingsSettings::ofClient(session->client());
    guest.applicationMode = VQXLApplicationMode::Guest;
    VQX3MeetingsSettings::setOverride(guest);
    VQX3AccountDefaults::setDontShowBackButtonOnJoinMeetingView(false);
    QList<int> methods;
    // Records the method number instead of signing anyone out. It refers to the local list, so the
    // installed host has to be removed again before the list goes out of scope.
    struct Session : VQX3MainWindowHosts::Session {
        explicit Session(QList<int>& methods) : methods(methods) {}
        void signOutAndReconfigure(int method) override { methods << method; }
        QList<int>& methods;
    };
    VQX3MainWindowHosts::install(std::make_shared<Session>(methods));
    VQX3JoinMeetingViewController tab(session);
    ASSERT_TRUE(tab.backButton());
    EXPECT_FALSE(tab.backButton()->isHidden());
    tab.backButton()->click();
    EXPECT_EQ(methods, QList<int>{3});
    VQX3MainWindowHosts::resetServices();

    VQX3AccountDefaults::setDontShowBackButtonOnJoinMeetingView(true);
    // A new controller is built after the flag has changed. Its button is absent, not merely
    // hidden, so callers must expect a null pointer.
    VQX3JoinMeetingViewController quiet(session);
    EXPECT_FALSE(quiet.backButton());
    // The flag is a stored default, so it is put back for tests that expect the button.
    VQX3AccountDefaults::setDontShowBackButtonOnJoinMeetingView(false);
}

TEST_F(MeetingsScreensTest, TheMeetingRoomSectionJoinsAnotherMeetingAndOpensTheConfiguredPortal) {
    VQX3NexboardMyMeetingRoomSectionDataProvider plain(session);
    EXPECT_EQ(plain.numberOfContentRows(), 1);

    VQX3MeetingsSettings withPortal = VQX3MeetingsSettings::ofClient(session->client());
    withPortal.conferencePortalUri = QStringLiteral("https://portal.example.test/");
    VQX3MeetingsSettings::setOverride(withPortal);
    // Built after the override so that it sees the portal address, which adds a second row below
    // the join row.
    VQX3NexboardMyMeetingRoomSectionDataProvider section(session);
    ASSERT_EQ(section.numberOfContentRows(), 2);
    EXPECT_EQ(section.rowViews().at(0)->accessibleName(), QStringLiteral("Join Lorimel Meeting"));
    EXPECT_EQ(section.rowViews().at(1)->height(), VQX3NexboardMyMeetingRoomSectionDataProvider::RowHeight);
    QList<QUrl> opened;
    QWidget* pushed = nullptr;
    // The two handlers take the place of opening a browser and of showing the next screen, so both
    // presses can be checked right after they are made.
    section.setURLOpener([&](const QUrl& url) { opened << url; });
    section.setPushHandler([&](QWidget* controller) { pushed = controller; });
    qobject_cast<VQX3NexboardSectionRowView*>(section.rowViews().at(1))->press();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://portal.example.test/"))});
    qobject_cast<VQX3NexboardSectionRowView*>(section.rowViews().at(0))->press();
    auto* join = qobject_cast<VQX3JoinMeetingViewController*>(pushed);
    // The cast gives null for any other kind of widget, so this has to hold before the controller
    // is used.
    ASSERT_TRUE(join);
    EXPECT_EQ(join->windowTitle(), QStringLiteral("Join Lorimel Meeting"));
    EXPECT_FALSE(join->virtualRoomAccessAllowed());
    // The handler received a bare pointer and gave the widget no parent, which leaves the test to
    // delete it.
    delete pushed;
}
