/*
 * Checks the call-features menu: the title it shows when closed, the entries it offers, their
 * check marks, what a choice does on the simulated server and how a single entry draws itself. The
 * fixture tests work in both directions: they change the server or trigger an entry, call
 * settle(), then compare the server's state with the menu's. A menu is made for the fixture's
 * manager, an extension (empty for Alice's own features) and a host that may be null. The last two
 * tests build entry views directly and need neither server nor sign-in.
 */
#include "CallFeaturesFixture.h"

#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/CallFeatures/VQX3IncomingCallFeaturesMenuDelegate.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

namespace {

// A host with a destination prompt that answers at once.
class PromptingHost : public VQX3IncomingCallFeaturesMenuDelegate {
public:
    // The destination handed to the menu; a test sets it before it triggers the forwarding entry.
    QString answer;
    QStringList titles;
    bool showCallForwardingPopupWithTitle(const QString& title,
                                          std::function<void(const QString&)> completion) override {
        titles << title;
        // The completion runs before this method returns, so the menu has its destination while it
        // is still handling the click. Each call adds to titles, which lets a test count the
        // prompts.
        completion(answer);
        return true;
    }
};

// Lists the visible entries in menu order, with a star after the checked ones: a checked entry
// reads "VQX3SendAllCallsItem*". A comparison without stars therefore also checks that the entries
// are off.
QStringList visibleEntries(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions()) {
        if (action->isVisible()) {
            names << action->objectName() + (action->isChecked() ? QStringLiteral("*") : QString());
        }
    }
    return names;
}

} // namespace

TEST_F(CallFeaturesTest, TheClosedMenuNamesTheFirstFeatureThatIsOn) {
    provision({KXCallFeatureService::SendAllCalls, KXCallFeatureService::CallForwarding,
               KXCallFeatureService::EnhancedCallForwarding, KXCallFeatureService::QV900});
    struct Case {
        bool sendAll;
        bool forwarding;
        bool enhanced;
        bool qv900;
        QString title;
    };
    // Rows with two features on settle which one wins: send all calls over forwarding, enhanced
    // forwarding over plain forwarding, and plain forwarding over QV900. The first row is the
    // title with everything off.
    const QList<Case> cases = {{false, false, false, false, "Select a feature..."},
                               {true, true, false, false, "Send All Calls"},
                               {false, true, true, false, "Enhanced Call Forwarding is ON"},
                               {false, true, false, true, "Call Forward"},
                               {false, false, false, true, "QV900"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // All four features are set in each round, the ones that are off too, so nothing carries
        // over from the row before.
        features().setSendAllCalls(Alice, QString(), c.sendAll);
        features().setCallForwarding(Alice, QString(), c.forwarding, QStringLiteral("5000"));
        SimulatedEnhancedForwarding enhanced;
        enhanced.enabled = c.enhanced;
        features().setEnhancedForwarding(Alice, QString(), enhanced);
        features().setQV900(Alice, c.qv900);
        settle();
        // A new menu for each row: its title has to come from the state the manager already holds,
        // not from a change seen later.
        auto menu = VQX3CallFeaturesMenuController::create(manager, QString(), {});
        EXPECT_EQ(menu->placeholderTitle(), c.title);
    }
}

TEST_F(CallFeaturesTest, AMenuWithoutOfferedFeaturesHoldsOnlyTheHiddenTitleItem) {
    auto menu = VQX3CallFeaturesMenuController::create(manager, QString(), {});
    EXPECT_TRUE(visibleEntries(menu->optionsMenu()).isEmpty());
    // One action exists although none is visible: the title item.
    EXPECT_EQ(menu->optionsMenu()->actions().size(), 1);
    EXPECT_EQ(menu->placeholderTitle(), QStringLiteral("Select a feature..."));
    EXPECT_EQ(menu->placeholderImageName(), QStringLiteral("icf-default-n"));

    // Provisioned as forwarding first and send all calls second, while the expected list has them
    // the other way round. The menu is the one made above, so it must have rebuilt itself.
    provision({KXCallFeatureService::CallForwarding, KXCallFeatureService::SendAllCalls});
    EXPECT_EQ(visibleEntries(menu->optionsMenu()), QStringList({"VQX3SendAllCallsItem", "VQX3CallForwardingItem"}))
        << "rebuilt when the offered features change, in the menu's order";
}

TEST_F(CallFeaturesTest, WhileTheMenuIsOpenTheCheckMarksFollowAndTheTitleWaitsForTheClose) {
    provision({KXCallFeatureService::SendAllCalls, KXCallFeatureService::CallForwarding});
    auto host = std::make_shared<PromptingHost>();
    host->answer = QStringLiteral("6000");
    auto menu = VQX3CallFeaturesMenuController::create(manager, QString(), host);
    // Tells the controller that the menu is open without popping one up; from here to
    // menuDidClose() the title must stand still.
    menu->menuWillOpen();
    menu->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->trigger();
    // Checked before settle(): the mark follows the state reported back by the server, not the
    // click.
    EXPECT_FALSE(menu->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked())
        << "the click alone changes nothing";
    settle();
    EXPECT_TRUE(features().sendAllCalls(Alice));
    EXPECT_TRUE(menu->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    // The feature is on and its entry checked, yet the title keeps its old text until
    // menuDidClose() below.
    EXPECT_EQ(menu->placeholderTitle(), QStringLiteral("Select a feature..."));
    menu->menuDidClose();
    EXPECT_EQ(menu->placeholderTitle(), QStringLiteral("Send All Calls"));

    menu->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding)->trigger();
    settle();
    EXPECT_EQ(host->titles, QStringList{"Forward all incoming calls to:"});
    EXPECT_EQ(features().callForwarding(Alice), QStringLiteral("6000"));
    EXPECT_TRUE(menu->isDescriptionVisibleForItemType(VQX3CallFeaturesMenuController::CallForwardingItem));
    EXPECT_EQ(menu->descriptionForItemType(VQX3CallFeaturesMenuController::CallForwardingItem), QStringLiteral("6000"));
    menu->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding)->trigger();
    settle();
    EXPECT_TRUE(features().callForwarding(Alice).isEmpty()) << "on goes off without a prompt";
    // Still the one prompt from switching on, so switching off did not ask for a destination.
    EXPECT_EQ(host->titles.size(), 1);

    // A host without a prompt: choosing forwarding while it is off does nothing.
    auto silent = VQX3CallFeaturesMenuController::create(manager, QString(), {});
    silent->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding)->trigger();
    settle();
    EXPECT_TRUE(features().callForwarding(Alice).isEmpty());
}

TEST_F(CallFeaturesTest, AnotherExtensionsChangeReachesOnlyItsOwnMenu) {
    // Three buttons of the same feature type, told apart by the extension in the third field:
    // empty for Alice's own, then 2002 and 2003.
    features().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::SendAllCalls, QString(), QString(), 0, false},
                {2, KXCallFeatureService::SendAllCalls, QStringLiteral("2002"), QString(), 0, false},
                {3, KXCallFeatureService::SendAllCalls, QStringLiteral("2003"), QString(), 0, false}});
    settle();
    auto own = VQX3CallFeaturesMenuController::create(manager, QString(), {});
    auto bobs = VQX3CallFeaturesMenuController::create(manager, QStringLiteral("2002"), {});
    auto carols = VQX3CallFeaturesMenuController::create(manager, QStringLiteral("2003"), {});
    // Asserted because the next step calls trigger() on this pointer.
    ASSERT_TRUE(bobs->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls));

    bobs->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->trigger();
    settle();
    EXPECT_TRUE(features().sendAllCalls(Alice, QStringLiteral("2002")));
    EXPECT_EQ(bobs->placeholderTitle(), QStringLiteral("Send All Calls"));
    EXPECT_TRUE(bobs->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    // Both other menus listen to the same manager, so they must tell by the extension that this
    // change is not theirs.
    EXPECT_EQ(carols->placeholderTitle(), QStringLiteral("Select a feature..."));
    EXPECT_FALSE(carols->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    EXPECT_EQ(own->placeholderTitle(), QStringLiteral("Select a feature..."));
    EXPECT_FALSE(own->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    // Item type 4 has a name of its own, while 9 has none and gives "Unknown" rather than an empty
    // string.
    EXPECT_EQ(VQX3CallFeaturesMenuController::stringWithVQX3CallFeatureMenuItemType(4),
              QStringLiteral("VQX3EnhancedCallForwardngItem"));
    EXPECT_EQ(VQX3CallFeaturesMenuController::stringWithVQX3CallFeatureMenuItemType(9), QStringLiteral("Unknown"));
}

TEST_F(CallFeaturesTest, AForwardingEntryShowsItsDestinationWhileOnAndAClickClosesTheMenuFirst) {
    provision({KXCallFeatureService::SendAllCalls, KXCallFeatureService::CallForwarding});
    auto host = std::make_shared<PromptingHost>();
    host->answer = QStringLiteral("6000");
    auto menu = VQX3CallFeaturesMenuController::create(manager, QString(), host);
    settle();
    // QPointer turns null when its view is destroyed. The ASSERT_TRUE(forward) after the click
    // relies on this to show that switching forwarding on updates the entry's view instead of
    // replacing it.
    QPointer<VQX3CallFeaturesMenuItemView> forward = menu->itemViewForFeatureType(KXCallFeatureService::CallForwarding);
    QPointer<VQX3CallFeaturesMenuItemView> sendAll = menu->itemViewForFeatureType(KXCallFeatureService::SendAllCalls);
    ASSERT_TRUE(forward && sendAll);
    // isVisibleTo() asks whether the mark would show if its entry did. The menu is not popped up
    // yet, so isVisible() would be false whatever the mark's state.
    EXPECT_FALSE(forward->checkmarkImageView()->isVisibleTo(forward));
    EXPECT_EQ(forward->height(), 24);
    EXPECT_EQ(forward->titleTextField()->textColor(), VQX3ColorExtension::colorForKeyPath("VQX3BlueGray"));

    QMenu* options = menu->optionsMenu();
    options->popup(QPoint(10, 10));
    // The mouse click below needs the entry on screen, so wait until both the menu and the view
    // are visible.
    ASSERT_TRUE(TestSupport::runUntil([&] { return options->isVisible() && forward && forward->isVisible(); }));
    // Starts as true, so the check below also fails if the action is never triggered.
    bool menuOpenWhenRun = true;
    QObject::connect(menu->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding), &QAction::triggered,
                     options, [&] { menuOpenWhenRun = options->isVisible(); });
    QTest::mouseClick(forward, Qt::LeftButton, {}, QPoint(20, 10));
    // Read straight after the click, before settle(), since closing and running both belong to the
    // click itself.
    EXPECT_FALSE(menuOpenWhenRun) << "the menu closes before the action runs";
    settle();
    ASSERT_EQ(features().callForwarding(Alice), QStringLiteral("6000"));
    ASSERT_TRUE(forward) << "the entry keeps its view";
    EXPECT_TRUE(forward->checkmarkImageView()->isVisibleTo(forward));
    // The entry grows from 24 to 34 to make room for the destination line.
    EXPECT_EQ(forward->height(), 34) << "two lines while forwarding is on";
    EXPECT_TRUE(forward->destinationTextField()->isVisibleTo(forward));
    EXPECT_EQ(forward->destinationTextField()->text(), QStringLiteral("6000"));
    EXPECT_EQ(forward->destinationTextField()->textColor(), VQX3ColorExtension::colorForKeyPath("VQX3MidGray"));
    EXPECT_GE(forward->destinationTextField()->height(), 16);
    EXPECT_EQ(sendAll->height(), 24) << "send all calls never shows a second line";

    options->popup(QPoint(10, 10));
    ASSERT_TRUE(TestSupport::runUntil([&] { return forward->isVisible(); }));
    // The enter event is made by hand and sent to the view, so the hover look does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(forward, &enter);
    EXPECT_TRUE(forward->hoverBgView()->isVisibleTo(forward));
    // Under the pointer the destination turns from mid gray to white, and goes with the hover
    // background shown behind it.
    EXPECT_EQ(forward->destinationTextField()->textColor(), VQX3ColorExtension::colorForKeyPath("VQX3White"));
    // Writes a picture of the menu only when the environment names a folder; no check depends on
    // it.
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        options->grab().save(folder + QStringLiteral("/incoming-call-features-menu.png"));
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(forward, &leave);
    EXPECT_FALSE(forward->hoverBgView()->isVisibleTo(forward));
    options->hide();

    // Off again: one line, no check mark.
    features().setCallForwarding(Alice, QString(), false, QString());
    // Forwarding was switched off on the server and not by a click, so the entry has to follow a
    // change that reaches it through the manager.
    settle();
    EXPECT_FALSE(forward->checkmarkImageView()->isVisibleTo(forward));
    EXPECT_EQ(forward->height(), 24);
    EXPECT_FALSE(forward->destinationTextField()->isVisibleTo(forward));
}

TEST(CallFeaturesMenuItemViewTest, TheEntryIsAsWideAsItsLongerText) {
    // Says for every item type that a description is visible and returns whatever text holds at
    // that moment, so the test can change the text between two views.
    struct Describer : VQX3CallFeaturesMenuItemViewDelegate {
        QString text;
        bool isDescriptionVisibleForItemType(int) const override { return true; }
        QString descriptionForItemType(int) const override { return text; }
    };
    auto describer = std::make_shared<Describer>();
    describer->text = QStringLiteral("A destination longer than the title");
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    VQX3CallFeaturesMenuItemView withIcon(QStringLiteral("Call Forward"), icon, icon, 2, describer, true);
    // The description is longer than "Call Forward", so it sets the width. The expected value is
    // measured with the same text and needs no fixed pixel number.
    EXPECT_EQ(withIcon.minimumWidth(), VQX3CallFeaturesMenuItemView::widthForText(describer->text, true));
    // The same text with and without an icon: the fonts cancel out and the 29 that the icon adds
    // remain.
    EXPECT_EQ(VQX3CallFeaturesMenuItemView::widthForText(describer->text, true) -
                  VQX3CallFeaturesMenuItemView::widthForText(describer->text, false),
              29);
    // Visible but without text: an empty second line of at least 16 points.
    describer->text = QString();
    VQX3CallFeaturesMenuItemView empty(QStringLiteral("Call Forward"), QImage(), QImage(), 2, describer, true);
    // With an empty description and null images the title alone sets the width, and no room is
    // kept for an icon.
    EXPECT_EQ(empty.minimumWidth(), VQX3CallFeaturesMenuItemView::widthForText(QStringLiteral("Call Forward"), false));
    // The height follows the delegate's answer that a description is visible, not whether it has
    // any text.
    EXPECT_EQ(empty.height(), 34);
    EXPECT_EQ(empty.destinationTextField()->text(), QString());
    EXPECT_GE(empty.destinationTextField()->minimumHeight(), 16);
}

TEST(CallFeaturesMenuItemViewTest, TheCheckMarkIsTheStylesAndReplacedIconsShowInTheCurrentLook) {
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The copies share their pixels only until they are filled; fill() detaches them, which leaves
    // three separate images.
    QImage blue = red, green = red;
    blue.fill(Qt::blue);
    green.fill(Qt::green);
    // Red is the normal icon and blue the one for hovering. There is no delegate yet; one is set
    // at the end of the test.
    VQX3CallFeaturesMenuItemView view(QStringLiteral("Send All Calls"), red, blue, 1, {}, true);
    // The mark is the one the style draws for a menu entry that is on.
    QImage expected(12, 12, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is compared.
        QPainter painter(&expected);
        QStyleOption option;
        // initFrom() fills the option from the view, including its rectangle and state, so the two
        // lines that set these must come after it.
        option.initFrom(&view);
        option.rect = QRect(0, 0, 12, 12);
        option.state = QStyle::State_On | QStyle::State_Enabled;
        view.style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &option, &painter, &view);
    }
    EXPECT_EQ(view.checkmarkImageView()->image(), expected);
    EXPECT_NE(expected, QImage(12, 12, QImage::Format_ARGB32_Premultiplied)) << "the style draws a mark";

    view.setTitle(QStringLiteral("Do Not Disturb"));
    EXPECT_EQ(view.titleTextField()->text(), QStringLiteral("Do Not Disturb"));
    EXPECT_EQ(view.title(), QStringLiteral("Do Not Disturb"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&view, &enter);
    view.setAlternateIconImage(green);
    EXPECT_EQ(view.iconImageView()->image(), green) << "under the pointer the new hover icon shows at once";
    view.setIconImage(blue);
    // The pointer is still over the view, so the new normal icon is stored but not shown; blue
    // appears only after the leave event below.
    EXPECT_EQ(view.iconImageView()->image(), green);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.iconImageView()->image(), blue);
    struct Describer : VQX3CallFeaturesMenuItemViewDelegate {
        bool isDescriptionVisibleForItemType(int) const override { return true; }
        QString descriptionForItemType(int) const override { return QStringLiteral("6000"); }
    };
    auto describer = std::make_shared<Describer>();
    view.setDelegate(describer);
    // The view holds its delegate weakly, so the test's own shared pointer has to keep it alive.
    EXPECT_EQ(view.delegate().lock(), describer);
    view.markEnabled(true);
    EXPECT_EQ(view.destinationTextField()->text(), QStringLiteral("6000")) << "the new delegate answers";
}
