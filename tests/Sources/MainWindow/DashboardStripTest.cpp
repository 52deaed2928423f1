// The user strip's parts that follow the signed-in user: the name and picture from the
// user details, the presence note of compact mode, no bridged-line avatar without a
// chosen line, and the Messages tab's message-search popover and its switch.

#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowImages.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One contacts manager is made with the fixture and put in the default container before the test
// body runs, so a strip built in a test finds the same manager whose user details the test
// changes. TearDown empties the default container again, which keeps one test's manager from
// reaching the next.
class DashboardStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(
                                                   QStringLiteral("contactsManager"), manager)})
            ->makeDefault();
    }
    void TearDown() override { VQX3Container::resetDefaultContainer(); }
    std::shared_ptr<VQX3ContactsManager> manager = std::make_shared<VQX3ContactsManager>();
};

// The strip is built before the manager has any details to give it, so the texts and pictures
// checked below can come only from following the provider's changes. Two sets of details are given
// in turn: one with just a display name and a picture, one with first and last names and no
// picture.
TEST_F(DashboardStripTest, TheNameAndPictureFollowTheUserDetails) {
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName);
    auto provider = manager->userDetailsProvider();
    ASSERT_TRUE(provider);
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    // First and last name are empty here. The display name takes the first name's place and the
    // space before the empty last name stays, which is why the strip is expected to read "Nora
    // Nilsen " with a blank at its end, while the popup's field has none.
    provider->setUserDetails(std::make_shared<VQX3UserDetails>(VQX3UserDetailsSource::KXSDKSelfContact, QString(),
                                                               QString(), QStringLiteral("Nora Nilsen"), QString(),
                                                               picture));
    EXPECT_EQ(strip.userNameText(), QStringLiteral("Nora Nilsen ")) << "the display name stands for the first name";
    EXPECT_EQ(strip.avatarImage().pixelColor(5, 5), QColor(Qt::darkGreen));
    // The user popup is handed the same name and picture.
    ASSERT_TRUE(strip.userPopup());
    EXPECT_EQ(strip.userPopup()->nameUpperPartTextField()->text(), QStringLiteral("Nora Nilsen"));
    // The sample is taken at the middle of the 74 by 74 picture, a point that a round cut leaves
    // filled whatever happens to the corners.
    const QImage round = strip.userPopup()->contentView()->avatarButton()->icon().pixmap(74, 74).toImage();
    EXPECT_EQ(round.pixelColor(37, 37), QColor(Qt::darkGreen));
    // With all three names present the first and last name win: the strip reads "Alice Archer" and
    // not the display name "A. Archer".
    provider->setUserDetails(std::make_shared<VQX3UserDetails>(VQX3UserDetailsSource::KXSDKSelfContact,
                                                               QStringLiteral("Alice"), QStringLiteral("Archer"),
                                                               QStringLiteral("A. Archer"), QString(), QImage()));
    EXPECT_EQ(strip.userNameText(), QStringLiteral("Alice Archer"));
    EXPECT_EQ(strip.userFirstAndLastName(), (std::pair{QStringLiteral("Alice"), QStringLiteral("Archer")}));

    // No line chosen for outgoing calls: no second avatar.
    ASSERT_TRUE(strip.bridgedLineAppearanceButton());
    // The strip itself is not shown in this test, so isVisible would be false for all its
    // children. isVisibleTo asks whether the child would appear if the strip did, which is the
    // state meant here.
    EXPECT_FALSE(strip.bridgedLineAppearanceButton()->isVisibleTo(&strip));
    EXPECT_TRUE(strip.bridgedLineTooltip().isEmpty());

    // Compact mode shows the presence note in place of the status line.
    struct AtLunch : VQX3MainWindowHosts::NeutralOwnUser {
        QString presenceNote() override { return QStringLiteral("At lunch"); }
    };
    // The own-user host is replaced after the strip was built, so the strip must ask the installed
    // host again when the presence notification arrives. That post comes while the strip is in
    // full mode, where the note stays hidden; entering compact mode then reveals it.
    VQX3MainWindowHosts::install(std::make_shared<AtLunch>());
    NotificationCenter::defaultCenter().post(VQX3PresenceManager::DidReceiveSelfPresenceNotification);
    EXPECT_FALSE(strip.statusTextField()->isVisibleTo(&strip));
    NotificationCenter::defaultCenter().post(VQX3MainWindowDidEnterCompactModeNotification);
    EXPECT_TRUE(strip.compactModeEnabled());
    EXPECT_TRUE(strip.statusTextField()->isVisibleTo(&strip));
    EXPECT_EQ(strip.statusTextField()->text(), QStringLiteral("At lunch"));
    NotificationCenter::defaultCenter().post(VQX3MainWindowDidEnterFullModeNotification);
    EXPECT_FALSE(strip.statusTextField()->isVisibleTo(&strip));
}

// The status group (name over presence note) shows only in compact mode, in the theme's
// font and dark colours, cut at the tail, with its room before and after.
TEST_F(DashboardStripTest, TheStatusGroupShowsOnlyInCompactModeInItsLookAndRoom) {
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName);
    // The display name is left empty so that "Alice Archer" can only be put together from the
    // first and last name.
    manager->userDetailsProvider()->setUserDetails(
        std::make_shared<VQX3UserDetails>(VQX3UserDetailsSource::KXSDKSelfContact, QStringLiteral("Alice"),
                                          QStringLiteral("Archer"), QString(), QString(), QImage()));
    ASSERT_TRUE(strip.statusView() && strip.nameTextField() && strip.statusTextField());
    EXPECT_EQ(strip.nameTextField()->text(), QStringLiteral("Alice Archer"));
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    const struct {
        VQX3TextLabel* field;
        const char* colour;
    } looks[] = {{strip.nameTextField(), "VQX3NavyBlue"}, {strip.statusTextField(), "VQX3MidGray"}};
    for (const auto& look : looks) {
        EXPECT_EQ(look.field->font(), font) << look.colour;
        EXPECT_EQ(look.field->textColor(), VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(look.colour)));
        // At 60 by 20 the long text cannot fit, which forces the label to cut it. shownText gives
        // what is drawn after the cut, ending in the ellipsis character U+2026.
        look.field->resize(60, 20);
        look.field->setText(QStringLiteral("A name far longer than the field"));
        EXPECT_TRUE(look.field->shownText().endsWith(QChar(0x2026))) << "cut at the tail: " << look.colour;
    }
    // No second avatar, nothing in the error center.
    EXPECT_EQ(strip.statusViewLeadingConstraint(), 8);
    EXPECT_EQ(strip.statusViewTrailingConstraint(), 40);
    // Entries in the error center widen the room after the group: 40 with none, 80 with three.
    // Going back to zero must restore 40, so the extra room cannot pile up over repeated changes.
    strip.numberOfErrorNotificationsDidChange(3);
    EXPECT_EQ(strip.statusViewTrailingConstraint(), 80);
    strip.numberOfErrorNotificationsDidChange(0);
    EXPECT_EQ(strip.statusViewTrailingConstraint(), 40);

    auto& center = NotificationCenter::defaultCenter();
    EXPECT_FALSE(strip.statusView()->isVisibleTo(&strip)) << "hidden when loaded";
    // The strip starts in full mode, where this request has no visible effect. In compact mode the
    // same setter both hides and shows the group, and entering full mode hides it even though the
    // last request was to show it. The two name fields trade places along with the mode, so the
    // name is not seen twice.
    strip.setUserStatusViewVisible(true);
    EXPECT_FALSE(strip.statusView()->isVisibleTo(&strip)) << "acts only in compact mode";
    center.post(VQX3MainWindowDidEnterCompactModeNotification);
    EXPECT_TRUE(strip.statusView()->isVisibleTo(&strip));
    EXPECT_FALSE(strip.nameLabel()->isVisibleTo(&strip)) << "the name shows once";
    strip.setUserStatusViewVisible(false);
    EXPECT_FALSE(strip.statusView()->isVisibleTo(&strip));
    strip.setUserStatusViewVisible(true);
    center.post(VQX3MainWindowDidEnterFullModeNotification);
    EXPECT_FALSE(strip.statusView()->isVisibleTo(&strip));
    EXPECT_TRUE(strip.nameLabel()->isVisibleTo(&strip));
}

// The line under the name tells the own presence as the presence manager reports it
// while the phone service is registered, and the connection while it is not.
TEST_F(DashboardStripTest, TheLineUnderTheNameFollowsTheOwnPresenceWhileRegistered) {
    KXPresenceState state = KXPresenceState::Unspecified;
    QString note;
    // The host keeps references to the test's own state and note, so a new value in those
    // variables is what it answers next, without installing another host.
    struct Reported : VQX3MainWindowHosts::NeutralOwnUser {
        Reported(const KXPresenceState& state, const QString& note) : state(state), note(note) {}
        KXPresenceState presenceState() override { return state; }
        QString presenceNote() override { return note; }
        const KXPresenceState& state;
        const QString& note;
    };
    VQX3MainWindowHosts::install(std::make_shared<Reported>(state, note));
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName);
    auto& center = NotificationCenter::defaultCenter();
    // The notification carries no presence with it, so the strip has to ask the host for it. Both
    // variables must therefore be set before the post; the other way round the strip would read
    // the previous report.
    const auto report = [&](KXPresenceState reported, const QString& reportedNote) {
        state = reported;
        note = reportedNote;
        center.post(VQX3PresenceManager::DidReceiveSelfPresenceNotification);
    };
    // Unlike the presence report, this notification carries its value along, as the connection
    // state turned into an int.
    const auto connection = [&](VQX3ConnectionState connectionState) {
        center.post(VQX3ConnectionStateChangeNotification, int(connectionState));
    };
    // The presence is told only while the phone service is connected, so this has to come before
    // the first check. With the state still Unspecified the line falls back to "Available" and the
    // badge to the automatic one.
    connection(VQX3ConnectionState::Connected);
    EXPECT_EQ(strip.detailText(), QStringLiteral("Available")) << "no presence reported yet";
    EXPECT_EQ(strip.presenceBadgeImageName(), QStringLiteral("presence-automatic"));

    // The table covers how a note joins the state: an en dash stands between them, and a note that
    // is empty or all blanks adds neither dash nor text. Blanks around the note are dropped and a
    // line break becomes a space, so "  Writing\nthe report " is shown as "Writing the report" on
    // a single line.
    const struct {
        KXPresenceState state;
        const char* note;
        const char* shown;
        const char* badge;
    } cases[] = {
        {KXPresenceState::Busy, "", "Busy", "presence-busy"},
        {KXPresenceState::Busy, "At lunch", "Busy \u2013 At lunch", "presence-busy"},
        {KXPresenceState::DoNotDisturb, "  Writing\nthe report ", "Do not disturb \u2013 Writing the report",
         "presence-do-not-disturb"},
        {KXPresenceState::Available, "   ", "Available", "presence-available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        report(c.state, QString::fromUtf8(c.note));
        EXPECT_EQ(strip.detailText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(strip.presenceBadgeImageName(), QLatin1String(c.badge));
    }

    // The presence is reported while connected and not posted again afterwards. Losing the
    // connection covers it with the service text, and the next connection must bring back both
    // state and note without a new report.
    report(KXPresenceState::Away, QStringLiteral("Back at two"));
    connection(VQX3ConnectionState::Disconnected);
    EXPECT_EQ(strip.detailText(), QStringLiteral("Phone service unavailable"));
    connection(VQX3ConnectionState::Connected);
    EXPECT_EQ(strip.detailText(), QStringLiteral("Away \u2013 Back at two")) << "the presence again";

    // A strip made later shows the presence reported before it.
    VQX3UserDashboardViewController later(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName);
    // No notification is posted after this strip is built, so it has to pick up the connection as
    // well as the presence while it is being made.
    EXPECT_EQ(later.detailText(), QStringLiteral("Away \u2013 Back at two"));
    EXPECT_EQ(later.presenceBadgeImageName(), QStringLiteral("presence-away"));
}

TEST_F(DashboardStripTest, ThePictureTheNameAndThePresenceButtonEachOpenTheUserPopup) {
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName);
    strip.resize(420, VQX3UserDashboardViewController::StripHeight);
    // The strip must really be on screen here: the popup is checked with isVisible, and the
    // overlap of picture and dot needs geometry that has been laid out.
    strip.show();
    TestSupport::processEvents();
    VQX3HoverButton* avatar = strip.avatarButton();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->objectName(), VQX3AutomationDashboardAvatarButtonIdentifier);
    EXPECT_TRUE(avatar->geometry().intersects(strip.presenceButton()->geometry())) << "the dot sits on the picture";
    int requests = 0;
    // Tells whether the last gesture opened the popup exactly once. The expected count goes up by
    // one at each call, so the picture must give 1, the name 2 and the dot 3; a gesture that asked
    // twice would break the match. Hiding the popup's window afterwards makes the next gesture
    // open it anew instead of finding it still open.
    const auto opened = [&] {
        const bool shown =
            strip.userPopupRequests() == ++requests && strip.userPopup() && strip.userPopup()->isVisible();
        if (strip.userPopup()) {
            strip.userPopup()->window()->hide();
        }
        return shown;
    };

    // A screen reader presses the picture's button by its name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(avatar);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("My account"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(opened()) << "the picture";
    QTest::mouseClick(strip.nameLabel(), Qt::LeftButton);
    EXPECT_TRUE(opened()) << "the name";
    strip.presenceButton()->click();
    EXPECT_TRUE(opened()) << "the presence dot";
}

TEST_F(DashboardStripTest, ThePresenceButtonIsThereOnlyWhileThePresenceServiceIs) {
    VQX3UserDashboardViewController strip(TestSupport::defaultContainerMainWindowSession(),
                                          VQX3UserDashboardViewController::FullModeNibName);
    // With the strip shown, isVisible depends on the button's own state. The button starts hidden,
    // and the two notifications alone switch it on and off.
    strip.show();
    TestSupport::processEvents();
    EXPECT_FALSE(strip.presenceButton()->isVisible()) << "no presence service yet";
    NotificationCenter::defaultCenter().post(VQX3PresenceManager::DidBecomeAvailableNotification);
    EXPECT_TRUE(strip.presenceButton()->isVisible());
    NotificationCenter::defaultCenter().post(VQX3PresenceManager::DidBecomeUnavailableNotification);
    EXPECT_FALSE(strip.presenceButton()->isVisible());
}

TEST_F(DashboardStripTest, TheMessagesTabsPopoverSwitchesTheSearchToMessagesAndTheSearchsCancelSwitchesItBack) {
    // The list collects what the main window is told about message search, in order, so the test
    // can check the number of calls as well as their values.
    QList<bool> heard;
    bool available = false;
    struct Search : VQX3MainWindowHosts::MessageSearch {
        explicit Search(QList<bool>& heard) : heard(heard) {}
        void searchMessages(bool on) override { heard << on; }
        QList<bool>& heard;
    };
    // Availability is held by reference, so the test can flip it between two openings of the
    // popover while the same host stays installed. The count of unread conversations stays 0
    // throughout.
    struct Messaging : VQX3MainWindowHosts::NeutralMessaging {
        explicit Messaging(const bool& available) : available(available) {}
        std::optional<VQX3MainWindowHosts::UnreadConversations> unreadConversations() override {
            return VQX3MainWindowHosts::UnreadConversations{0, available};
        }
        const bool& available;
    };
    VQX3MainWindowHosts::install(std::make_shared<Search>(heard));
    VQX3MainWindowHosts::install(std::make_shared<Messaging>(available));
    QWidget window;
    auto* strip = new VQX3UserDashboardViewController(TestSupport::defaultContainerMainWindowSession(),
                                                      VQX3UserDashboardViewController::FullModeNibName, &window);
    window.resize(420, 60);
    window.show();
    strip->setActiveTab(VQX3DashboardTab::Messaging);
    auto* tab = strip->activeTabButton();
    // Does what a user's click does: the button goes on first, then its handler runs. The result
    // tells whether the popover is there and visible.
    const auto open = [&] {
        tab->setState(true);
        strip->activeTabButtonClicked();
        return strip->messagingSearchMenuWindow() && strip->messagingSearchMenuWindow()->isVisible();
    };
    ASSERT_TRUE(open());
    EXPECT_FALSE(strip->searchMessagesSwitch()->isEnabled()) << "messaging is not available";
    strip->messagingSearchMenuWindow()->close();
    EXPECT_FALSE(tab->state()) << "closing the popover switches the tab button off";

    // The popover looks up availability when it opens. The first opening found messaging missing
    // and disabled the switch, so the change takes a second opening to be seen.
    available = true;
    ASSERT_TRUE(open());
    QCheckBox* search = strip->searchMessagesSwitch();
    ASSERT_TRUE(search->isEnabled());
    EXPECT_EQ(search->accessibleName().isEmpty() ? search->text() : search->accessibleName(),
              QStringLiteral("Search All Messages"));
    // The switch is worked through its accessibility interface, the way a screen reader would do
    // it, and that has to reach the main window just like a click.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(search);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(heard, QList<bool>{true});
    EXPECT_EQ(tab->buttonTitle(), QStringLiteral("Search All Messages"));
    // Turning the switch on also closes the popover, though perhaps not at once, so the test
    // waits. A window that is gone and one that is merely hidden both count as closed.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return !strip->messagingSearchMenuWindow() || !strip->messagingSearchMenuWindow()->isVisible(); }));

    // The cancel comes from the search itself and not from the popover, which is closed by now. It
    // must still switch the search off and give the tab its own title back.
    NotificationCenter::defaultCenter().post(VQX3UnifiedSearchViewControllerCancelSearchActionNotification);
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    EXPECT_EQ(tab->buttonTitle(), QStringLiteral("Messages"));
    // A cancel with the search already off still tells the main window it is off.
    NotificationCenter::defaultCenter().post(VQX3UnifiedSearchViewControllerCancelSearchActionNotification);
    EXPECT_EQ(heard, (QList<bool>{true, false, false}));
    EXPECT_EQ(tab->buttonTitle(), QStringLiteral("Messages"));
    // Pictures are saved only when the environment variable names a folder, so an ordinary run
    // skips this block. The popover closed after the switch was used and has to be opened again
    // before it can be drawn.
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        ASSERT_TRUE(open());
        QPointer<QWidget> popover = strip->messagingSearchMenuWindow();
        popover->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/message-search-popover.png"));
        window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/dashboard-strip.png"));
    }
}

TEST_F(DashboardStripTest, TheActiveTabsTitleStandsInTheMiddleInGrey) {
    // The capture has to exist before the strip is made, because the line looked for is logged
    // while the strip is being built.
    TestSupport::LogCapture log;
    QWidget window;
    auto* strip = new VQX3UserDashboardViewController(TestSupport::defaultContainerMainWindowSession(),
                                                      VQX3UserDashboardViewController::FullModeNibName, &window);
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3UserDashboardViewController] Called method: viewDidLoad")));
    window.resize(420, VQX3UserDashboardViewController::StripHeight);
    // No layout ties the strip to the window, so it is given the window's size by hand; the
    // expected centre below is worked out from the strip's width.
    strip->resize(window.size());
    window.show();
    auto* tab = strip->activeTabButton();
    const QColor grey = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray"));
    EXPECT_EQ(tab->normalTitleColor(), grey);
    EXPECT_EQ(tab->hoverTitleColor(), grey) << "no other colour under the pointer";

    const int imageWidth = VQX3MainWindowImages::imageNamed(QStringLiteral("contact-expand-n")).width();
    ASSERT_GT(imageWidth, 0);
    // The constant is how far the button's centre lies from the middle of the strip. Home and
    // Messaging are moved left by half the picture's width, Favorites and JoinMeeting not at all.
    // With a picture 12 wide the constant would be -6, which puts the centre at 210 - 6 = 204 in a
    // strip 420 wide.
    const struct {
        VQX3DashboardTab tab;
        int constant;
    } cases[] = {{VQX3DashboardTab::Home, -imageWidth / 2},
                 {VQX3DashboardTab::Favorites, 0},
                 {VQX3DashboardTab::Messaging, -imageWidth / 2},
                 {VQX3DashboardTab::JoinMeeting, 0}};
    for (const auto& row : cases) {
        strip->setActiveTab(row.tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(strip->activeTabButtonCenterConstraint(), row.constant) << tab->buttonTitle().toStdString();
        const int centre = tab->mapTo(strip, tab->rect().center()).x();
        // Halves are rounded when a width is even or odd, in the centre of a rectangle as well as
        // in the division by 2, hence the tolerance of one pixel.
        EXPECT_NEAR(centre, strip->width() / 2 + row.constant, 1) << tab->buttonTitle().toStdString();
        EXPECT_GE(tab->width(), tab->fontMetrics().horizontalAdvance(tab->buttonTitle()) +
                                    (tab->normalImage().isNull() ? 0 : imageWidth))
            << "room for the title and the picture";
    }
}

TEST_F(DashboardStripTest, ATabNumberOutsideTheTableKeepsTheTitleAndItsClickDoesNothing) {
    QWidget window;
    auto* strip = new VQX3UserDashboardViewController(TestSupport::defaultContainerMainWindowSession(),
                                                      VQX3UserDashboardViewController::FullModeNibName, &window);
    // A known tab comes first so that there is something to lose: the title "History" must survive
    // the unknown number, while the tooltip, picture and description must be cleared and not left
    // over from this tab.
    strip->setActiveTab(VQX3DashboardTab::CallHistory);
    ASSERT_FALSE(strip->activeTabButton()->toolTip().isEmpty());
    const auto unknown = static_cast<VQX3DashboardTab>(9);
    strip->setActiveTab(unknown);
    auto* tab = strip->activeTabButton();
    EXPECT_EQ(strip->activeTab(), unknown);
    EXPECT_EQ(tab->buttonTitle(), QStringLiteral("History"));
    EXPECT_TRUE(tab->toolTip().isEmpty());
    EXPECT_TRUE(tab->normalImage().isNull());
    EXPECT_TRUE(strip->descriptionLabel()->text().isEmpty());
    EXPECT_EQ(strip->activeTabButtonCenterConstraint(), 0);

    // The two kinds of tab without a menu differ here. For an unknown number the handler returns
    // without touching the button, which stays on; for Favorites, a known tab, it switches the
    // button off again.
    tab->setState(true);
    strip->activeTabButtonClicked();
    EXPECT_TRUE(tab->state()) << "no menu, and the button is left as the click set it";
    EXPECT_FALSE(strip->callLogActionFilterMenu());

    strip->setActiveTab(VQX3DashboardTab::Favorites);
    tab->setState(true);
    strip->activeTabButtonClicked();
    EXPECT_FALSE(tab->state()) << "a tab without a menu switches the button off again";
}

} // namespace
