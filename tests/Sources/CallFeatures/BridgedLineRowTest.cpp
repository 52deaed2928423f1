/*
 * Operates the section of bridged lines as a user would and compares its widgets with the call
 * engine. SetUp shares two lines with Alice, installs owner services that answer from the fixture,
 * and builds the section on top. The tests then act from either side, by clicks and hover or by
 * calls to the engine and the test server, and run the event loop until the other side has
 * followed. The chosen line and the auto-revert flag live in the engine and are kept in the
 * preferences, so tests set the flag they start from and TearDown resets both.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallFeaturesSession.h"
#include "CallFeaturesFixture.h"

#include "support/TestSupport.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXLineAppearance.h"
#include "Sources/CallFeatures/VQX3BLACallView.h"
#include "Sources/CallFeatures/VQX3BLADisclosureViewController.h"
#include "Sources/CallFeatures/VQX3BLAItemViewController.h"
#include "Sources/CallFeatures/VQX3BLAOwnerServices.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

namespace {

// Saves a picture only when the environment names a folder; otherwise it does nothing. No check
// depends on it.
void grabRow(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// Looks colours up by key, so the tests compare against the theme and not against fixed colour
// values.
QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

} // namespace

// Two bridged lines, Carol's and Dave's, each with one appearance, shown in their
// section; Carol is a contact with presence and a messaging address.
class BridgedLineRowTest : public CallFeaturesTest {
protected:
    // The fixture tells the two rows apart by the leading 5123 of this address, so Dave's must not
    // start with it.
    inline static const QString Carol = QStringLiteral("5123@lorimel.test");
    inline static const QString Dave = QStringLiteral("5200@lorimel.test");

    // The order matters: the lines are shared and settled before the engine is asked for its
    // groups, and the owner services are in place before the section is built, so its rows find
    // them from the start.
    void SetUp() override {
        CallFeaturesTest::SetUp();
        // An empty value for every key keeps configured settings out of these tests.
        VQX3CallEngineSettings::setConfigurationValueProvider([](const QString&) { return QVariant(); });
        server->addAccount(Carol, QStringLiteral("carol-secret"), QStringLiteral("Carol"));
        server->addAccount(Dave, QStringLiteral("dave-secret"), QStringLiteral("Dave"));
        server->shareBridgedLine(Alice, Carol, 1);
        server->shareBridgedLine(Alice, Dave, 1);
        settle();
        calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
        ASSERT_EQ(calls->bridgedLineAppearanceGroups().size(), 2);

        // Carol's line has a contact; the owners answer from the fixture.
        struct Owner final : VQX3BLAOwnerServices::NeutralOwner {
            // Keeps a reference to the fixture, so the services have to be taken out again in
            // TearDown, before the fixture goes away.
            explicit Owner(BridgedLineRowTest& test) : test(test) {}
            // Makes Dave the owner without a contact. The name, presence and messaging answers
            // below do not look at the address, so what Dave's row shows rests on this answer.
            bool hasContact(const QString& address) override { return address.startsWith(QStringLiteral("5123")); }
            QString displayName(const QString&) override { return QStringLiteral("Carol Contact"); }
            QString presenceImageName(const QString&) override { return QStringLiteral("presence-available"); }
            QString defaultMessagingAddress(const QString&) override { return QStringLiteral("carol@im.lorimel.test"); }
            bool isMessagingAvailable() override { return true; }
            // Read from the fixture at each call, so a test can switch messaging off halfway.
            bool isAnyMessagingProviderEnabled() override { return test.messagingEnabled; }
            // Notes the address in place of opening a conversation, and reports success.
            bool startConversation(const QString& address) override {
                test.conversations << address;
                return true;
            }
            QString ownDisplayName() override { return QStringLiteral("Alice Archer"); }
            BridgedLineRowTest& test;
        };
        struct Details final : VQX3BLAOwnerServices::ContactDetails {
            explicit Details(BridgedLineRowTest& test) : test(test) {}
            void showContactDetails(const QString& address) override { test.details << address; }
            BridgedLineRowTest& test;
        };
        VQX3BLAOwnerServices::install(std::make_shared<Owner>(*this));
        VQX3BLAOwnerServices::install(std::make_shared<Details>(*this));

        section = std::make_unique<VQX3BLADisclosureViewController>(
            std::make_shared<TestSupport::DefaultContainerCallFeaturesSession>(), QStringLiteral("Bridged Lines"),
            VQX3FeaturePanelSection::BridgedLines, nullptr);
        section->resize(280, 300);
        section->show();
        section->toggleDisclosure();
        ASSERT_EQ(section->bridgedLineViewControllers().size(), 2);
        // The conditional picks which of the two members is assigned, so the order of the rows in
        // the section does not matter.
        for (auto* row : section->bridgedLineViewControllers()) {
            (row->lineAppearanceGroup()->lineOwnerAddress().startsWith(QStringLiteral("5123")) ? carolRow : daveRow) =
                row;
        }
        // Two rows for the same owner would leave the other pointer null and stop here.
        ASSERT_TRUE(carolRow && daveRow);
    }
    // Takes things down in reverse: first the engine's choices, while the engine is still there,
    // then the section, then the services its rows ask, and the base fixture after them. The
    // configuration provider is reset last.
    void TearDown() override {
        // The line choice is kept in the preferences: the next test starts from the own.
        if (calls) {
            calls->setAutoRevertToDefaultLineAppearance(false);
            calls->setActiveLineAppearanceGroup(nullptr);
        }
        section.reset();
        // The typed empty pointer selects the overload; a bare nullptr would fit both.
        VQX3BLAOwnerServices::install(std::shared_ptr<VQX3BLAOwnerServices::Owner>());
        VQX3BLAOwnerServices::install(std::shared_ptr<VQX3BLAOwnerServices::ContactDetails>());
        CallFeaturesTest::TearDown();
        VQX3CallEngineSettings::setConfigurationValueProvider({});
    }
    // Needs a line with at least one appearance, which the sharing in SetUp provides.
    qint64 lineId(VQX3BLAItemViewController* row) const {
        return row->lineAppearanceGroup()->lineAppearances().first()->lineId();
    }
    // The height on screen follows the target height with a delay. Visibility and pictures are
    // therefore checked only once the two agree; the result is false if that does not happen in
    // time.
    bool settleSection() {
        settle();
        return TestSupport::runUntil([&] { return section->currentContentHeight() == section->contentViewHeight(); });
    }

    std::shared_ptr<VQX3CallSessionManager> calls;
    std::unique_ptr<VQX3BLADisclosureViewController> section;
    // Borrowed from the section; nothing uses them after section.reset().
    VQX3BLAItemViewController* carolRow = nullptr;
    VQX3BLAItemViewController* daveRow = nullptr;
    bool messagingEnabled = true;
    QStringList conversations;
    QStringList details;
};

TEST_F(BridgedLineRowTest, TheHeaderShowsTheOwnerAndOffersItsButtonsUnderThePointer) {
    EXPECT_EQ(carolRow->nameTitleField()->text(), QStringLiteral("Carol Contact"));
    EXPECT_EQ(carolRow->presenceImageName(), QStringLiteral("presence-available"));
    EXPECT_EQ(daveRow->nameTitleField()->text(), Dave) << "no contact: the owner's address";
    // Without a contact the row shows this fixed offline image and not the fixture's
    // "presence-available".
    EXPECT_EQ(daveRow->presenceImageName(), QStringLiteral("presence-out-of-office-offline"));
    EXPECT_FALSE(daveRow->presenceImageView()->image().isNull()) << "the offline badge is shown";
    EXPECT_EQ(carolRow->callCountTextField()->text(), QStringLiteral("Idle"));
    EXPECT_EQ(carolRow->contentViewHeight(), 39);
    // 42 for the section itself and 39 for each row without calls, 120 in all.
    EXPECT_EQ(section->contentViewHeight(), 42 + 39 + 39);
    // The "Call as" menu names the lines as the rows do.
    const auto entries0 = section->lineAppearanceMenu()->actions();
    // Entries are reached by position from here on: 0 is the own line, 2 Carol, 3 Dave and 5
    // auto-revert.
    ASSERT_EQ(entries0.size(), 6);
    EXPECT_EQ(entries0.at(0)->text(), QStringLiteral("Alice Archer (Me)"));
    EXPECT_EQ(entries0.at(2)->text(), QStringLiteral("Carol Contact"));
    EXPECT_EQ(entries0.at(3)->text(), Dave);
    // A click on auto-revert toggles it and leaves the menu open; a line closes it.
    calls->setAutoRevertToDefaultLineAppearance(false);
    section->openLineAppearancePopup();
    QMenu* callAs = section->lineAppearanceMenu();
    ASSERT_TRUE(TestSupport::runUntil([&] { return callAs->isVisible(); }));
    // The clicks below go to widgets inside the popup, so its window must be exposed, not merely
    // marked visible.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(callAs));
    settle();
    // Each entry is its own view: check mark, the line's icon, blue under the pointer.
    VQX3StatefulIconMenuItemView* autoRevertView = VQX3BLADisclosureViewController::menuItemView(entries0.at(5));
    VQX3StatefulIconMenuItemView* daveView = VQX3BLADisclosureViewController::menuItemView(entries0.at(3));
    ASSERT_TRUE(autoRevertView && daveView);
    EXPECT_TRUE(autoRevertView->isVisible());
    // The auto-revert entry has no icon, so this pointer is null for it and must be checked before
    // use on other entries.
    EXPECT_EQ(autoRevertView->iconImageView(), nullptr);
    EXPECT_EQ(daveView->title(), Dave);
    ASSERT_TRUE(daveView->iconImageView());
    EXPECT_EQ(daveView->iconImageView()->image(), VQX3ToolkitImages::imageNamed(QStringLiteral("bla-call-n")));
    // The handlers are called directly, so the result does not depend on where the real pointer
    // is. The icon changes from its "-n" image to its "-h" image.
    daveView->handleMouseEntered();
    EXPECT_EQ(daveView->iconImageView()->image(), VQX3ToolkitImages::imageNamed(QStringLiteral("bla-call-h")));
    daveView->handleMouseExited();
    // No active group is set, which stands for the own line.
    EXPECT_TRUE(VQX3BLADisclosureViewController::menuItemView(entries0.at(0))->checked()) << "the own line";
    EXPECT_FALSE(daveView->checked());
    // One click has to reach three places: the engine's flag, the action's check mark and the mark
    // drawn by the view. The second click turns all three off again before a line is chosen.
    QTest::mouseClick(autoRevertView, Qt::LeftButton, {}, autoRevertView->rect().center());
    EXPECT_TRUE(calls->autoRevertToDefaultLineAppearance());
    EXPECT_TRUE(entries0.at(5)->isChecked());
    EXPECT_TRUE(autoRevertView->checked());
    EXPECT_TRUE(callAs->isVisible());
    QTest::mouseClick(autoRevertView, Qt::LeftButton, {}, autoRevertView->rect().center());
    EXPECT_FALSE(calls->autoRevertToDefaultLineAppearance());
    EXPECT_FALSE(entries0.at(5)->isChecked());
    EXPECT_FALSE(autoRevertView->checked());
    QTest::mouseClick(daveView, Qt::LeftButton, {}, daveView->rect().center());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !callAs->isVisible(); }));
    ASSERT_TRUE(calls->activeLineAppearanceGroup());
    EXPECT_EQ(calls->activeLineAppearanceGroup()->lineOwnerAddress(), Dave);
    // Back to the own line, so the choice of Dave does not carry over into the rest of the test.
    calls->setActiveLineAppearanceGroup(nullptr);

    // The option buttons appear only under the pointer.
    EXPECT_EQ(carolRow->optionsContainerView()->width(), 0);
    carolRow->setHover(true);
    // The limit is compared, not the actual width, because the limit is set at once while the
    // layout may still be on its way. 46 is room for two buttons of 23 each.
    EXPECT_EQ(carolRow->optionsContainerView()->maximumWidth(), 46);
    EXPECT_EQ(carolRow->nameTitleField()->textColor(), theme("VQX3MidOrange"));
    EXPECT_TRUE(carolRow->startConversationButton()->isEnabled());
    EXPECT_EQ(carolRow->startConversationTooltip(), QStringLiteral("carol@im.lorimel.test"));
    // The button needs its final size before a click can land on it.
    ASSERT_TRUE(settleSection());
    grabRow(section.get(), QStringLiteral("bridged-line-row-hover"));
    QTest::mouseClick(carolRow->startConversationButton(), Qt::LeftButton);
    // The conversation is started with the line owner's address, not with the messaging address
    // shown in the tooltip.
    EXPECT_EQ(conversations, QStringList{Carol});

    // More options: the contact's details, only for an owner with a contact.
    carolRow->showMoreOptions();
    grabRow(carolRow->moreOptionsMenu(), QStringLiteral("bridged-line-more-options-menu"));
    auto entries = carolRow->moreOptionsMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("View Contact Details"));
    EXPECT_TRUE(entries.first()->isEnabled());
    // Returns null when the first entry is not drawn by a widget or the widget is of another type.
    // The menu must not be empty.
    const auto entryView = [](QMenu* menu) {
        auto* entry = qobject_cast<QWidgetAction*>(menu->actions().first());
        return entry ? qobject_cast<VQX3StatefulIconMenuItemView*>(entry->defaultWidget()) : nullptr;
    };
    ASSERT_TRUE(entryView(carolRow->moreOptionsMenu())) << "the entry is drawn by its entry view";
    EXPECT_EQ(entryView(carolRow->moreOptionsMenu())->alternateIconImage(),
              VQX3ToolkitImages::imageNamed(QStringLiteral("bla-contact-details-h")));
    entries.first()->trigger();
    // Triggering the action directly does not close the menu, so it is closed by hand.
    carolRow->moreOptionsMenu()->close();
    EXPECT_EQ(details, QStringList{Carol});
    daveRow->showMoreOptions();
    // For an owner without a contact the entry stays in the menu, disabled.
    EXPECT_FALSE(daveRow->moreOptionsMenu()->actions().first()->isEnabled());
    ASSERT_TRUE(entryView(daveRow->moreOptionsMenu()));
    EXPECT_FALSE(entryView(daveRow->moreOptionsMenu())->enabled()) << "a disabled entry ignores clicks";
    daveRow->moreOptionsMenu()->close();
    EXPECT_FALSE(daveRow->startConversationButton()->isEnabled());
    EXPECT_EQ(daveRow->startConversationTooltip(), QStringLiteral("Contact does not have a messaging address"));

    // Without a messaging provider the start button goes and the container narrows.
    messagingEnabled = false;
    // Changing the fixture's flag notifies nobody; this call makes the row ask again. One button
    // of 23 is left.
    carolRow->updateStartConversationButton();
    EXPECT_EQ(carolRow->optionsContainerView()->maximumWidth(), 23);
    carolRow->setHover(false);
    EXPECT_EQ(carolRow->optionsContainerView()->maximumWidth(), 0);
    EXPECT_EQ(carolRow->nameTitleField()->textColor(), theme("VQX3White"));
    EXPECT_EQ(carolRow->callCountTextField()->textColor(), theme("VQX3FeaturesManagerSeparatorLineColor"));
}

TEST_F(BridgedLineRowTest, ACallOnTheLineIsAnsweredHeldWithItsTimerAndResumed) {
    // The call id is 0 on failure. The last argument decides how the call begins: with false it
    // rings here as incoming, with true, as in the next test, it is already up elsewhere.
    ASSERT_NE(server->placeRemoteLineCall(Carol, lineId(carolRow), QStringLiteral("5000"), QStringLiteral("Test Line"),
                                          false),
              0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return carolRow->callViews().size() == 1; }));
    EXPECT_TRUE(daveRow->callViews().isEmpty());
    EXPECT_EQ(carolRow->callCountTextField()->text(), QStringLiteral("1 Call"));
    // A call adds 22 to the row, so 39 becomes 61.
    EXPECT_EQ(carolRow->contentViewHeight(), 39 + 22);
    auto* view = carolRow->callViews().first();
    EXPECT_EQ(view->stateText(), QStringLiteral("Incoming"));
    EXPECT_EQ(view->detailsTextField()->textColor(), theme("VQX3MidGray"));
    EXPECT_EQ(view->primaryButton()->maximumWidth(), 0) << "buttons only under the pointer";
    view->setHover(true);
    // A maximum width of 0 hides a button and 20 shows it. A ringing call offers the primary one
    // only.
    EXPECT_EQ(view->primaryButton()->maximumWidth(), 20);
    EXPECT_EQ(view->secondaryButton()->maximumWidth(), 0);
    EXPECT_TRUE(view->stateText().isEmpty()) << "the buttons take the details' place";
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    auto session = view->callSession();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    // Answering here makes the call this client's own, which decides between a running time and
    // the plain word "Active".
    EXPECT_FALSE(session->callIsRemote());
    view->setHover(false);
    // Both texts are read afresh on each try, because the counter keeps moving while the test
    // waits.
    EXPECT_TRUE(TestSupport::runUntil([&] { return view->stateText() == session->progress().timeCounter().title(); }))
        << "an own call shows its running time";
    // The colour of the details tells the states apart: gray while incoming, orange for an own
    // running call, light blue on hold.
    EXPECT_EQ(view->detailsTextField()->textColor(), theme("VQX3MidOrange"));

    // Put on hold through the engine and not through the row, so the row has to follow a change it
    // did not start.
    calls->holdCallWithId(session->callId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Held; }));
    settle();
    EXPECT_EQ(view->stateText(), QStringLiteral("Hold ") + session->progress().holdTimeCounter().title());
    EXPECT_EQ(view->detailsTextField()->textColor(), theme("VQX3LightBlue"));
    ASSERT_TRUE(settleSection());
    grabRow(section.get(), QStringLiteral("bridged-line-held-call"));
    view->setHover(true);
    // What a button does depends on the call's state. The primary button, which answered the
    // ringing call, now ends it, and the secondary one resumes it.
    EXPECT_EQ(view->primaryButton()->accessibleName(), QStringLiteral("End"));
    EXPECT_EQ(view->secondaryButton()->maximumWidth(), 20);
    EXPECT_EQ(view->secondaryButton()->accessibleName(), QStringLiteral("Resume"));
    settle();
    grabRow(section.get(), QStringLiteral("bridged-line-held-call-hover"));
    QTest::mouseClick(view->secondaryButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));

    // The list collapses and opens again; the section follows the row.
    QTest::mouseClick(carolRow->toggleButton(), Qt::LeftButton);
    // Note the sense of this flag: disclosed() is true while the list of calls is collapsed and
    // false while it is open.
    EXPECT_TRUE(carolRow->disclosed());
    // The target height drops at once, although the call goes on. Whether the list is visible is
    // checked only after the section has settled.
    EXPECT_EQ(carolRow->contentViewHeight(), 39);
    EXPECT_EQ(section->contentViewHeight(), 42 + 39 + 39);
    ASSERT_TRUE(settleSection());
    EXPECT_FALSE(carolRow->callsView()->isVisible());
    grabRow(section.get(), QStringLiteral("bridged-line-collapsed"));
    QTest::mouseClick(carolRow->toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(carolRow->disclosed());
    // 142 in all: the section, Carol's header with one call below it, and Dave's row.
    EXPECT_EQ(section->contentViewHeight(), 42 + 39 + 22 + 39);
    ASSERT_TRUE(settleSection());
    EXPECT_TRUE(carolRow->callsView()->isVisible());

    // The call is established again, and the primary button ends it. The row then loses its call
    // view and returns to "Idle".
    view->setHover(true);
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return carolRow->callViews().isEmpty(); })) << "ended";
    EXPECT_EQ(carolRow->callCountTextField()->text(), QStringLiteral("Idle"));
}

TEST_F(BridgedLineRowTest, ACallUpElsewhereOnTheLineIsJoinedAndTheOneTimeChoiceRevertsAfterACall) {
    // With true as the last argument the call is established from the start but belongs to another
    // device, so callIsRemote() holds until it is joined.
    ASSERT_NE(
        server->placeRemoteLineCall(Dave, lineId(daveRow), QStringLiteral("5000"), QStringLiteral("Test Line"), true),
        0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return daveRow->callViews().size() == 1; }));
    auto* view = daveRow->callViews().first();
    auto session = view->callSession();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    settle();
    EXPECT_TRUE(session->callIsRemote());
    // A call held elsewhere shows a fixed word here, where an own call shows its running time.
    EXPECT_EQ(view->stateText(), QStringLiteral("Active"));
    view->setHover(true);
    EXPECT_EQ(view->primaryButton()->accessibleName(), QStringLiteral("Join"));
    EXPECT_EQ(view->secondaryButton()->maximumWidth(), 0) << "a single join button";
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    // Joining does not change the state, which was already Established; the sign of success is
    // that the call is no longer remote.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !session->callIsRemote(); })) << "bridged into the call";

    // A right click on Carol's header: her line for the next call only.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(10, 10),
                                 carolRow->headerView()->mapToGlobal(QPoint(10, 10)));
    // sendEvent() delivers at once, so the menu can be checked on the next line. The event carries
    // the same point twice, relative to the header and on the screen.
    QApplication::sendEvent(carolRow->headerView(), &rightClick);
    ASSERT_TRUE(carolRow->callAsMenu());
    grabRow(carolRow->callAsMenu(), QStringLiteral("bridged-line-call-as-once-menu"));
    auto entries = carolRow->callAsMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("Call as... (One-time only)"));
    entries.first()->trigger();
    carolRow->callAsMenu()->close();
    ASSERT_TRUE(calls->activeLineAppearanceGroup());
    EXPECT_TRUE(calls->activeLineAppearanceGroup()->lineOwnerAddress().startsWith(QStringLiteral("5123")));
    // The one-time choice is made of two settings: Carol's group becomes the active one, and the
    // flag is turned on so that the next call gives the line back.
    EXPECT_TRUE(calls->autoRevertToDefaultLineAppearance());
    calls->startCallWithNumber(QStringLiteral("5000"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !calls->activeLineAppearanceGroup(); }))
        << "back on the own line after one call";
    // Only the line reverts; the flag stays on.
    EXPECT_TRUE(calls->autoRevertToDefaultLineAppearance());
}

TEST_F(BridgedLineRowTest, TheAutoRevertEntryFollowsTheEngineWhoeverChangesItAndIsKept) {
    // Set before the observer is added, so this change is not counted.
    calls->setAutoRevertToDefaultLineAppearance(false); // on in the shipped preferences
    int posted = 0;
    // Declared after posted, so the token is destroyed before the counter its observer writes to.
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        VQX3CallSessionManagerDidChangeAutoRevertToDefaultLineAppearanceGroupNotification,
        [&](const Notification&) { ++posted; });
    const auto entries = section->lineAppearanceMenu()->actions();
    ASSERT_EQ(entries.size(), 6);
    QAction* autoRevert = entries.at(5);
    ASSERT_FALSE(calls->autoRevertToDefaultLineAppearance());
    EXPECT_FALSE(autoRevert->isChecked());

    // Changed by the engine (as another window would), not by the menu: the entry follows.
    calls->setAutoRevertToDefaultLineAppearance(true);
    // Checked without running the event loop: the notification and the entry's check mark follow
    // within the call.
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(autoRevert->isChecked());
    calls->setAutoRevertToDefaultLineAppearance(true);
    EXPECT_EQ(posted, 1) << "no change, no notification";
    // Read back through the factory and not from the engine, to show that the flag has reached the
    // saved configuration.
    auto saved = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->savedConfig();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->calls().autoRevertToDefaultLineAppearance()) << "the flag is kept in the saved preferences";

    // The entry itself: the check mark is the engine's flag after the click.
    autoRevert->trigger();
    // A click turns the flag off by way of the engine, so it counts as one more change: 2.
    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(calls->autoRevertToDefaultLineAppearance());
    EXPECT_FALSE(autoRevert->isChecked());

    // A one-time line: the next call made reverts the choice,
    // the menu goes back to the own line and the flag stays on.
    section->setTemporaryLineAppearanceGroup(carolRow->lineAppearanceGroup());
    // The flag was off after the click, so choosing a temporary line turns it on and posts the
    // third notification.
    EXPECT_EQ(posted, 3);
    EXPECT_TRUE(autoRevert->isChecked());
    EXPECT_FALSE(entries.at(0)->isChecked());
    EXPECT_TRUE(entries.at(2)->isChecked());
    calls->startCallWithNumber(QStringLiteral("5000"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !calls->activeLineAppearanceGroup(); }));
    // The marks follow the active group back from Carol's entry to the own line.
    EXPECT_TRUE(entries.at(0)->isChecked());
    EXPECT_FALSE(entries.at(2)->isChecked());
    EXPECT_TRUE(autoRevert->isChecked());
    // Still 3: reverting the line leaves the flag alone, so nothing more is posted.
    EXPECT_EQ(posted, 3);
}
