/*
 * Drives the features panel and its sheets with clicks, keys and server changes, and checks the
 * widgets, the call sessions and the server's request counts. The fixture prepares the call
 * settings and builds a panel on the default container's session; a typical test sets server
 * state, settles, finds a section by type and a row by position. Server answers come through the
 * event loop, so a state in flight is checked before events run again and a result after settle or
 * runUntil. Updates can delete rows and sheets, which is why several are held in guarded pointers.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallFeaturesSession.h"
#include "CallFeaturesFixture.h"

#include "support/TestSupport.h"

#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/CallFeatures/VQX3BLACallView.h"
#include "Sources/CallFeatures/VQX3BLADisclosureViewController.h"
#include "Sources/CallFeatures/VQX3BLAItemViewController.h"
#include "Sources/CallFeatures/VQX3CallFeatureCollectionDisclosureViewController.h"
#include "Sources/CallFeatures/VQX3CallFeatureDisclosureViewController.h"
#include "Sources/CallFeatures/VQX3CallFeaturesForThirdPartyExtensionViewController.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/CallFeatures/VQX3EnhancedCallForwardingRowView.h"
#include "Sources/CallFeatures/VQX3EnhancedCallForwardingViewController.h"
#include "Sources/CallFeatures/VQX3IncomingCallFeatureSet.h"
#include "Sources/CallFeatures/VQX3CallFeatureItem.h"
#include "Sources/CallFeatures/VQX3CallFeatureItemEditViewController.h"
#include "Sources/CallFeatures/VQX3CallFeatureItemExtensionRequestViewController.h"
#include "Sources/CallFeatures/VQX3CallFeatureItemViewController.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesManagerViewController.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/CallFeatures/VQX3CallFeatureSheet.h"
#include "Sources/Windows/VQX3KeyWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QEnterEvent>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

namespace {

using Section = VQX3FeaturePanelSection;

// Reports the order of the panel's own list. That list could be right while the layout is wrong,
// so sectionTypesOnScreen checks the positions separately.
QList<Section> sectionTypes(const VQX3CallFeaturesManagerViewController& panel) {
    QList<Section> types;
    for (auto* section : panel.featuresViewControllers()) {
        types << static_cast<Section>(section->featureType());
    }
    return types;
}

// The sections in the order they stand on screen.
QList<Section> sectionTypesOnScreen(const VQX3CallFeaturesManagerViewController& panel) {
    auto sections = panel.featuresViewControllers();
    // Sorts a local copy by vertical position, so the panel's own list keeps its order.
    std::sort(sections.begin(), sections.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    QList<Section> types;
    for (auto* section : sections) {
        types << static_cast<Section>(section->featureType());
    }
    return types;
}

// Gives null when the panel has no controller for the type or when the controller is of another
// class, so a test asserts the result where the section might be absent.
VQX3CallFeatureDisclosureViewController* section(const VQX3CallFeaturesManagerViewController& panel, Section type) {
    return qobject_cast<VQX3CallFeatureDisclosureViewController*>(panel.controllerForCallFeatureType(type));
}

// The edit sheet on screen, found as the content of its window.
VQX3CallFeatureItemEditViewController* openEditSheet() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<VQX3WindowWithViewController*>(widget);
        // Hidden windows are among the top-level widgets too, so a sheet that was closed but not
        // yet deleted has to be ruled out by its visibility.
        if (auto* sheet =
                window ? qobject_cast<VQX3CallFeatureItemEditViewController*>(window->viewController()) : nullptr;
            sheet && window->isVisible()) {
            return sheet;
        }
    }
    return nullptr;
}

// LORIMEL_GRAB_DIR set: the widget is saved there as a PNG to look at.
void grab(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        // With the variable unset or empty nothing is written. The folder has to exist already,
        // since saving does not create it, and a failed save does not fail the test.
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

class FeaturePanelTest : public CallFeaturesTest {
protected:
    // SIP is on, so that rows may call.
    void SetUp() override {
        CallFeaturesTest::SetUp();
        // The provider answers with an invalid QVariant whatever the key, so no setting has a
        // configured value during these tests. It is installed after the base fixture is set up.
        VQX3CallEngineSettings::setConfigurationValueProvider([](const QString&) { return QVariant(); });
    }
    void TearDown() override {
        CallFeaturesTest::TearDown();
        // The provider is static state that outlives the fixture. An empty one goes back in so
        // that later tests do not inherit this one.
        VQX3CallEngineSettings::setConfigurationValueProvider({});
    }
    std::unique_ptr<VQX3CallFeaturesManagerViewController> makePanel() {
        // The main window is the parent while the returned unique_ptr is the owner. The panel
        // therefore has to go before the window, and it does: it is a local of the test body,
        // which ends before the fixture is taken down.
        auto panel = std::make_unique<VQX3CallFeaturesManagerViewController>(
            std::make_shared<TestSupport::DefaultContainerCallFeaturesSession>(), nullptr, mainWindow.get());
        panel->resize(280, 600);
        panel->show();
        // The sections are built from what the manager knows, so the panel is handed out after
        // pending events have run.
        settle();
        return panel;
    }
};

TEST_F(FeaturePanelTest, SectionsStandInTheFixedOrderWhicheverComesFirst) {
    // The hunt group section is created first on purpose. The two sections that arrive later
    // belong above it, so appending them in order of arrival would fail the checks below.
    features().setFeatureButtons(Alice,
                                 {{1, KXCallFeatureService::HuntGroupBusyPosition, QString(), QString(), 7, false}});
    settle();
    auto panel = makePanel();
    EXPECT_EQ(sectionTypes(*panel), QList<Section>{Section::HuntGroups});

    features().setAutodials(Alice, {{4, QStringLiteral("Reception"), QStringLiteral("100"), false}});
    provision({KXCallFeatureService::CallUnpark});
    settle();
    EXPECT_EQ(sectionTypes(*panel), (QList<Section>{Section::Features, Section::Autodials, Section::HuntGroups}))
        << "a section that comes later takes its own place";
    EXPECT_EQ(sectionTypesOnScreen(*panel),
              (QList<Section>{Section::Features, Section::Autodials, Section::HuntGroups}));
    ASSERT_TRUE(section(*panel, Section::Features));
    EXPECT_EQ(section(*panel, Section::Features)->featureItemViewControllers().size(), 1);
    for (auto* open : panel->featuresViewControllers()) {
        open->toggleDisclosure();
    }
    // Opening a section takes time. It counts as fully open once the height it shows equals the
    // height of its content, and the picture is taken after that.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return section(*panel, Section::Autodials)->currentContentHeight() ==
               section(*panel, Section::Autodials)->contentViewHeight();
    }));
    grab(panel.get(), QStringLiteral("panel-sections"));

    // An empty list takes the whole section away and does not leave a bare header behind.
    features().setAutodials(Alice, {});
    settle();
    EXPECT_EQ(sectionTypes(*panel), (QList<Section>{Section::Features, Section::HuntGroups}));

    // The service going away shows the no-network message until it returns.
    NotificationCenter::defaultCenter().post(VQX3CallFeatureManagerDidBecomeUnavailableNotification);
    // Checked straight after the post, with no events run in between, so the panel has to switch
    // its view while the notification is being delivered.
    EXPECT_TRUE(panel->showsNoNetworkView());
    grab(panel.get(), QStringLiteral("panel-no-network"));
    NotificationCenter::defaultCenter().post(VQX3CallFeatureManagerDidBecomeAvailableNotification);

    // Detached, the panel stands in a window of its own, and its button attaches it again.
    auto* attach = panel->findChild<VQX3HoverButton*>(VQX3AutomationFeaturesManagerAttachButtonIdentifier);
    ASSERT_TRUE(attach);
    // The button shows what a click would do and not the present state: the detach image while the
    // panel is attached, the attach image once it is detached.
    EXPECT_EQ(attach->normalImage(), VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-detach-n")));
    panel->toggleAttachedStateAction();
    EXPECT_FALSE(panel->attached());
    EXPECT_EQ(attach->normalImage(), VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-attach-n")));
    EXPECT_EQ(attach->hoverImage(), VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-attach-h")));
    EXPECT_EQ(attach->accessibleName(), QStringLiteral("Attach"));
    // Without a parent the panel becomes a top-level window. Qt hides a widget when its parent
    // changes, so show has to follow. The notifications below then prove that the detached panel
    // still listens.
    panel->setParent(nullptr);
    panel->show();
    settle();
    grab(panel.get(), QStringLiteral("panel-detached"));
    NotificationCenter::defaultCenter().post(VQX3CallFeatureManagerDidBecomeUnavailableNotification);
    EXPECT_TRUE(panel->showsNoNetworkView());
    NotificationCenter::defaultCenter().post(VQX3CallFeatureManagerDidBecomeAvailableNotification);
    EXPECT_FALSE(panel->showsNoNetworkView());
}

TEST_F(FeaturePanelTest, AHuntGroupToggleKeepsItsRowWhileAnotherFeatureChanges) {
    features().setFeatureButtons(Alice,
                                 {{1, KXCallFeatureService::HuntGroupBusyPosition, QString(), QString(), 7, false},
                                  {2, KXCallFeatureService::HuntGroupBusyPosition, QString(), QString(), 8, false}});
    settle();
    auto panel = makePanel();
    auto* groups = section(*panel, Section::HuntGroups);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->featureItemViewControllers().size(), 2);
    // Guarded, so that a row deleted and rebuilt by the feature change would read as null instead
    // of leaving a dangling pointer.
    QPointer<VQX3CallFeatureItemViewController> seven = groups->featureItemViewControllers().at(0);
    seven->featureItemSingleClickAction();
    // Read before events run again, while the request is still waiting for its answer.
    ASSERT_TRUE(seven->statusChangeInProgress());
    EXPECT_FALSE(seven->stateProgressView()->isHidden()) << "the spinner runs";
    seven->featureItemSingleClickAction(); // a second click while it runs does nothing

    // Another feature changes before the server answers.
    features().setAutodials(Alice, {{4, QStringLiteral("Reception"), QStringLiteral("100"), false}});
    // Posted by hand so that the panel refreshes at once, with the toggle still unanswered.
    // Settling here would let the answer in and hide a row that was wrongly rebuilt.
    NotificationCenter::defaultCenter().post(VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification);
    ASSERT_TRUE(seven) << "the row stays";
    EXPECT_EQ(groups->featureItemViewControllers().at(0), seven.data());
    EXPECT_TRUE(seven->statusChangeInProgress());

    EXPECT_TRUE(TestSupport::runUntil([&] { return !seven->statusChangeInProgress(); }));
    settle();
    ASSERT_TRUE(seven);
    // 1 is the status of a group switched on and 2 of one switched off. Group 7 reading 1 also
    // shows that the second click was dropped, since a second toggle would have turned it off
    // again.
    EXPECT_EQ(features().huntGroupStatus(Alice, 7), 1);
    EXPECT_EQ(features().huntGroupStatus(Alice, 8), 2) << "the other group stays off";
    EXPECT_TRUE(seven->stateProgressView()->isHidden());
    EXPECT_EQ(seven->featureItem()->stateImage(), QStringLiteral("checkbox-orange-on"));
    EXPECT_EQ(groups->featureItemViewControllers().at(0), seven.data());
    EXPECT_EQ(sectionTypes(*panel), (QList<Section>{Section::Autodials, Section::HuntGroups}));

    // A connection failure ends a toggle that waits for its answer.
    seven->featureItemSingleClickAction();
    ASSERT_TRUE(seven->statusChangeInProgress());
    // The error travels in the user info of the state change. The flag and the spinner both have
    // to clear on it at once, before the server's answer is processed.
    NotificationCenter::defaultCenter().post(
        VQX3ConnectionStateChangeNotification, QVariant(),
        {{QStringLiteral("VQXNotificationUserInfoErrorKey"), QStringLiteral("lost")}});
    EXPECT_FALSE(seven->statusChangeInProgress());
    EXPECT_TRUE(seven->stateProgressView()->isHidden());
}

TEST_F(FeaturePanelTest, TheAudioButtonOfAnAutodialRowCallsItsNumber) {
    // Autodial 4 has a label and a number. Autodial 5 has neither, so its row falls back to a
    // fixed title and its call button stays disabled.
    features().setAutodials(
        Alice, {{4, QStringLiteral("Reception"), QStringLiteral("bob"), false}, {5, QString(), QString(), false}});
    settle();
    auto panel = makePanel();
    auto* autodials = section(*panel, Section::Autodials);
    ASSERT_TRUE(autodials);
    ASSERT_EQ(autodials->featureItemViewControllers().size(), 2);
    auto* empty = autodials->featureItemViewControllers().at(1);
    EXPECT_EQ(empty->titleText(), QStringLiteral("Not set up autodial"));
    empty->hoverBegan();
    EXPECT_FALSE(empty->audioCallButton()->isEnabled()) << "nothing to call";

    // The pointer arriving over the row (a hover view) runs its hover-begin action.
    auto* row = autodials->featureItemViewControllers().at(0);
    // The event is built with local, scene and global positions and sent straight to the row, so
    // the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->hover());
    // The button lies inside the section's content, so the section is opened and given time to
    // reach its full height before the button is checked and clicked.
    autodials->toggleDisclosure();
    EXPECT_TRUE(
        TestSupport::runUntil([&] { return autodials->currentContentHeight() == autodials->contentViewHeight(); }));
    grab(panel.get(), QStringLiteral("panel-autodial-hover"));
    ASSERT_TRUE(row->audioCallButton()->isVisible());
    ASSERT_TRUE(row->audioCallButton()->isEnabled());
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    // The number of sessions is compared with the one from before the click, so the check asks for
    // exactly one new call whatever was there already.
    const auto before = calls->sortedCallSessions().size();
    QTest::mouseClick(row->audioCallButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return calls->sortedCallSessions().size() == before + 1; }));
}

TEST_F(FeaturePanelTest, AnAutodialLabelIsEditedInItsSheet) {
    features().setAutodials(Alice, {{4, QStringLiteral("Reception"), QStringLiteral("100"), false}});
    settle();
    auto panel = makePanel();
    auto* row = section(*panel, Section::Autodials)->featureItemViewControllers().at(0);
    row->featureItemDoubleClickAction();
    auto* sheet = openEditSheet();
    ASSERT_TRUE(sheet);
    // The name is spelled out here instead of taken from the constant, so a change of its text
    // would be noticed.
    EXPECT_EQ(sheet->objectName(), QStringLiteral("VQX3FeaturesManagerAlertIdentifier"));
    // A borderless key window modal to the main window, found by the panel's alert identifier.
    VQX3WindowWithViewController* sheetWindow = sheet->sheetWindow();
    // Exactly one top-level window may carry the identifier; with two, a lookup by name could pick
    // the wrong one.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.cbegin(), windows.cend(),
                            [](const QWidget* w) { return w->objectName() == VQX3FeaturesManagerAlertIdentifier; }),
              1);
    EXPECT_EQ(sheetWindow->objectName(), VQX3FeaturesManagerAlertIdentifier);
    EXPECT_TRUE(sheetWindow->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(sheetWindow->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheetWindow->parentWidget(), mainWindow.get());
    // The window system activates the sheet through the event loop, so this waits instead of
    // checking once.
    ASSERT_TRUE(TestSupport::runUntil([&] { return QApplication::activeWindow() == sheetWindow; }));
    EXPECT_TRUE(sheet->numberTextView()->isHidden()) << "the server keeps the number";
    // The label is still the one the sheet opened with, so there is nothing to confirm yet.
    EXPECT_FALSE(sheet->okButton()->isEnabled());

    // Typing replaces the selection; without it the new text would be added to "Reception".
    sheet->labelTextView()->selectAll();
    QTest::keyClicks(sheet->labelTextView(), QStringLiteral("Front desk"));
    EXPECT_EQ(sheet->labelTextView()->text(), QStringLiteral("Front desk"));
    // A pasted line break is refused as a whole.
    sheet->labelTextView()->insert(QStringLiteral("a\nb"));
    EXPECT_EQ(sheet->labelTextView()->text(), QStringLiteral("Front desk"));
    ASSERT_TRUE(sheet->okButton()->isEnabled());
    grab(sheet, QStringLiteral("edit-sheet"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    // The row is busy as soon as OK is clicked and stays so until the server has answered. The
    // label on the server and the row's title are compared after that.
    EXPECT_TRUE(row->updateInProgress());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !row->updateInProgress(); }));
    EXPECT_EQ(features().autodials(Alice).first().label, QStringLiteral("Front desk"));
    EXPECT_EQ(row->titleText(), QStringLiteral("Front desk"));

    // The autodial goes away on the server while its sheet is open: the sheet goes too.
    row->editFeature();
    // Guarded, because the server change below may delete the sheet while the test still refers to
    // it.
    QPointer<QWidget> again = row->sheetViewController();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isVisible());
    features().setAutodials(Alice, {});
    settle();
    // Both outcomes count as gone: the sheet may be deleted already, or hidden and still waiting
    // for its deletion.
    EXPECT_TRUE(!again || !again->isVisible());
}

TEST_F(FeaturePanelTest, AHuntGroupLabelOverTheLimitBlocksOK) {
    features().setFeatureButtons(Alice,
                                 {{1, KXCallFeatureService::HuntGroupBusyPosition, QString(), QString(), 7, false}});
    settle();
    auto item = VQX3CallFeatureItem::huntGroupsCallFeatureItem(manager, manager->huntGroups().first());
    ASSERT_EQ(item->labelCharactersLimit(), 255);
    int sent = 0;
    // The sheet is opened on the main window without a panel. Its callback receives the label and
    // the number when OK is accepted, and here it just counts.
    auto* sheet = VQX3CallFeatureItemEditViewController::showSheet(item, mainWindow.get(),
                                                                   [&](const QString&, const QString&) { ++sent; });
    // The limit is inclusive: 255 characters still pass, and 256 bring the warning and disable OK.
    sheet->labelTextView()->setText(QString(255, QLatin1Char('x')));
    EXPECT_FALSE(sheet->showsCharactersLimitAlert());
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    sheet->labelTextView()->setText(QString(256, QLatin1Char('x')));
    EXPECT_TRUE(sheet->showsCharactersLimitAlert());
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    EXPECT_TRUE(sheet->sheetTitleTextField()->isHidden()) << "the warning line takes the title's place";
    EXPECT_FALSE(sheet->headerAlertView()->isHidden());
    EXPECT_EQ(sheet->headerTitleTextField()->text(),
              QStringLiteral("Your label exceeds the maximum characters allowed."));
    grab(sheet, QStringLiteral("edit-sheet-limit"));
    // Back at 255 characters the warning has to give way again, so the header follows the text in
    // both directions.
    sheet->labelTextView()->setText(QString(255, QLatin1Char('x')));
    EXPECT_FALSE(sheet->sheetTitleTextField()->isHidden());
    EXPECT_TRUE(sheet->headerAlertView()->isHidden());
    // Blanks only: the number is offered and nothing is sent.
    sheet->labelTextView()->setText(QStringLiteral("   "));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(sheet->labelTextView()->text(), item->numberString());
    // The blank label was not accepted, so the sheet has not closed by itself and is closed by
    // hand before the next one opens.
    sheet->close();

    // A label that fits: the row takes it while the sheet still shows, and then it closes.
    QPointer<VQX3CallFeatureItemEditViewController> next;
    bool showingWhenTaken = false;
    next =
        VQX3CallFeatureItemEditViewController::showSheet(item, mainWindow.get(), [&](const QString&, const QString&) {
            ++sent;
            // Records whether the window was still visible at the moment the label was handed
            // over. Checking after the click would be too late, as the sheet may be closing by
            // then.
            showingWhenTaken = next && next->sheetWindow() && next->sheetWindow()->isVisible();
        });
    ASSERT_TRUE(TestSupport::runUntil([&] { return next->sheetWindow() && next->sheetWindow()->isVisible(); }));
    next->labelTextView()->setText(QStringLiteral("Sales"));
    QTest::mouseClick(next->okButton(), Qt::LeftButton);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(showingWhenTaken);
    // The guarded pointer turns null when the sheet is deleted, so this waits for it to be gone
    // and not merely hidden.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !next; }));
}

TEST_F(FeaturePanelTest, ACallRingingOnABridgedLineIsAnsweredFromItsRow) {
    const QString carol = QStringLiteral("5123@lorimel.test");
    server->addAccount(carol, QStringLiteral("carol-secret"), QStringLiteral("Carol"));
    server->addAccount(QStringLiteral("123@lorimel.test"), QStringLiteral("x-secret"), QStringLiteral("Xavier"));
    server->shareBridgedLine(Alice, QStringLiteral("123@lorimel.test"), 1);
    server->shareBridgedLine(Alice, carol, 1);
    settle();
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    // Each shared line gives the session manager one appearance group, and the panel shows one row
    // for each of the two groups.
    ASSERT_EQ(calls->bridgedLineAppearanceGroups().size(), 2);
    auto panel = makePanel();
    // Cast to the section's own class, because the line rows and the "Call as" menu are reached
    // through it and not through the common section type.
    auto* lines =
        qobject_cast<VQX3BLADisclosureViewController*>(panel->controllerForCallFeatureType(Section::BridgedLines));
    ASSERT_TRUE(lines);
    EXPECT_EQ(sectionTypes(*panel).first(), Section::BridgedLines);
    ASSERT_EQ(lines->bridgedLineViewControllers().size(), 2);
    // Asked for the "Call as" choice while collapsed, the section opens first.
    panel->showBridgedLineAppearanceMenu();
    // Right after the call no menu has been requested yet. The request is counted later, once
    // events have run and the section has had time to open.
    EXPECT_EQ(lines->lineAppearancePopupRequests(), 0);
    EXPECT_TRUE(TestSupport::runUntil([&] { return lines->lineAppearancePopupRequests() == 1; }));
    EXPECT_FALSE(lines->disclosed());
    EXPECT_TRUE(lines->lineAppearanceMenu()->isVisible());
    grab(lines->lineAppearanceMenu(), QStringLiteral("call-as-menu"));
    // Own line, separator, two lines, separator, auto-revert.
    const auto entries = lines->lineAppearanceMenu()->actions();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_TRUE(entries.at(0)->isChecked());
    // Entries 1 and 4 are the separators and 2 and 3 the lines, so this picks the second line. The
    // choice has to show in three places: the active group, the check marks and the title of the
    // popup button.
    entries.at(3)->trigger();
    lines->lineAppearanceMenu()->close();
    ASSERT_TRUE(calls->activeLineAppearanceGroup());
    EXPECT_EQ(calls->activeLineAppearanceGroup()->lineOwnerAddress(), entries.at(3)->text());
    EXPECT_TRUE(entries.at(3)->isChecked());
    EXPECT_FALSE(entries.at(0)->isChecked());
    EXPECT_TRUE(lines->lineAppearancePopupButton()->buttonTitle().startsWith(entries.at(3)->text()));
    // The own line is represented by having no active group, so choosing it clears the group
    // instead of setting another.
    entries.at(0)->trigger();
    EXPECT_FALSE(calls->activeLineAppearanceGroup());

    // The server places this call on the shared line of the other account. A result of 0 is
    // treated as no call placed.
    ASSERT_NE(server->placeRemoteLineCall(carol, 1, QStringLiteral("5000"), QStringLiteral("Test Line"), false), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !calls->sortedCallSessions().isEmpty(); }));
    settle();
    // The call rings on 5123's line only, though "123" is part of that address.
    VQX3BLAItemViewController* rowOf123 = nullptr;
    VQX3BLAItemViewController* rowOf5123 = nullptr;
    for (auto* row : lines->bridgedLineViewControllers()) {
        (row->lineAppearanceGroup()->lineOwnerAddress().startsWith(QStringLiteral("5123")) ? rowOf5123 : rowOf123) =
            row;
    }
    ASSERT_TRUE(rowOf123 && rowOf5123);
    EXPECT_TRUE(rowOf123->callViews().isEmpty());
    ASSERT_EQ(rowOf5123->callViews().size(), 1);
    auto* view = rowOf5123->callViews().first();
    EXPECT_EQ(view->stateText(), QStringLiteral("Incoming"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return lines->currentContentHeight() == lines->contentViewHeight(); }));
    grab(panel.get(), QStringLiteral("panel-bridged-lines"));

    // Hover is set before the click, as it would be with a pointer resting on the call view.
    view->setHover(true);
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    // Fetched once before the wait, so the checks that follow ask the session itself and not the
    // view.
    auto session = view->callSession();
    EXPECT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    EXPECT_FALSE(session->callIsRemote()) << "the call now runs here";
}

TEST_F(FeaturePanelTest, UnparkAsksForTheExtensionAndOffersARetryWhenItFails) {
    provision({KXCallFeatureService::CallUnpark});
    auto panel = makePanel();
    auto* row = section(*panel, Section::Features)->featureItemViewControllers().first();
    features().parkCall(QStringLiteral("2002"), QStringLiteral("dave@elsewhere.test"), QStringLiteral("Dave"));
    // The failure is set before the sheet is opened, so the first attempt is refused even though a
    // call is parked at 2002.
    features().setRequestFailure(Alice, SimulatedCallFeatures::Request::Unpark, KXErrorRejected);

    QTest::mouseClick(row, Qt::LeftButton);
    auto* sheet = qobject_cast<VQX3CallFeatureSheet*>(row->sheetViewController());
    ASSERT_TRUE(sheet);
    auto* field = sheet->findChild<QLineEdit*>(VQX3AutomationFeatureSheetExtensionFieldIdentifier);
    auto* ok = sheet->findChild<VQX3HoverButton*>(VQX3AutomationFeatureSheetOKButtonIdentifier);
    ASSERT_TRUE(field && ok);
    // Nothing has been typed yet, so there is no extension to confirm.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(field, QStringLiteral("2002"));
    grab(sheet, QStringLiteral("extension-sheet"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return openAlerts() == 1; })) << "the failure is shown with a retry";
    EXPECT_TRUE(features().hasParkedCall(QStringLiteral("2002")));

    // The cause of the failure is removed while its alert is still open, so pressing retry can now
    // succeed.
    features().clearRequestFailure(Alice, SimulatedCallFeatures::Request::Unpark);
    auto alert = VQX3AlertHandler::sharedInstance().openAlerts().first();
    // Button 0 is the retry. The sheet is not filled in again, so the 2002 typed earlier has to
    // have been kept.
    alert->pressButton(0);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !features().hasParkedCall(QStringLiteral("2002")); }))
        << "the retry unparks at the same extension";
}

TEST_F(FeaturePanelTest, AnotherExtensionsRowShowsTheExtensionOfItsSet) {
    // The row is built without a panel, from a session and a set whose extension is a null string.
    VQX3CallFeaturesForThirdPartyExtensionViewController row(
        std::make_shared<TestSupport::DefaultContainerCallFeaturesSession>(),
        std::make_shared<VQX3IncomingCallFeatureSet>(QString()));
    EXPECT_EQ(row.callFeatureManager(), manager) << "the session's manager";
    EXPECT_EQ(row.extensionTextField()->text(), QStringLiteral(""));
    // Qt compares a null string as equal to an empty one, so a separate check is needed to show
    // that the field holds a real string.
    EXPECT_FALSE(row.extensionTextField()->text().isNull());
    // A row can be given another set after it was built, and both the field and the accessible
    // name have to follow it.
    row.setFeatureItem(std::make_shared<VQX3IncomingCallFeatureSet>(QStringLiteral("2005")));
    EXPECT_EQ(row.extensionTextField()->text(), QStringLiteral("2005"));
    EXPECT_EQ(row.accessibleName(), QStringLiteral("2005"));
    row.setFeatureItem(nullptr);
    EXPECT_EQ(row.extensionTextField()->text(), QStringLiteral(""));
}

TEST_F(FeaturePanelTest, ForwardingOfAnotherExtensionIsTurnedOnFromItsMenu) {
    // Button 1 names no extension and belongs to the user's own features. The other three name
    // 2003 and 2002, and the two for 2002 share a row, so two rows come out, with 2002 first
    // although 2003 is listed first.
    features().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::CallUnpark, QString(), QString(), 0, false},
                {2, KXCallFeatureService::CallForwarding, QStringLiteral("2003"), QString(), 0, false},
                {3, KXCallFeatureService::CallForwarding, QStringLiteral("2002"), QString(), 0, false},
                {4, KXCallFeatureService::EnhancedCallForwarding, QStringLiteral("2002"), QString(), 0, false}});
    settle();
    auto panel = makePanel();
    auto* features0 =
        qobject_cast<VQX3CallFeatureCollectionDisclosureViewController*>(section(*panel, Section::Features));
    ASSERT_TRUE(features0);
    auto* others = features0->thirdPartySection();
    ASSERT_TRUE(others) << "the nested section is the last row";
    const auto rows = others->thirdPartyExtensionViewControllers();
    ASSERT_EQ(rows.size(), 2);
    auto* bobs = qobject_cast<VQX3CallFeaturesForThirdPartyExtensionViewController*>(rows.at(0));
    ASSERT_TRUE(bobs);
    EXPECT_EQ(bobs->featureItem()->extension(), QStringLiteral("2002")) << "sorted by extension";
    EXPECT_EQ(bobs->extensionTextField()->text(), QStringLiteral("2002"));
    EXPECT_EQ(bobs->callFeatureManager(), manager);
    EXPECT_EQ(bobs->callFeaturesPopupButton()->accessibleName(), QStringLiteral("Select a feature..."))
        << "the button's face is the menu's title item";
    // The second section is nested in the first. Opening it changes the height of the outer
    // content as well, so the wait below compares both sections in one condition.
    features0->toggleDisclosure();
    others->toggleDisclosure();
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return others->currentContentHeight() == others->contentViewHeight() &&
               features0->currentContentHeight() == features0->contentViewHeight();
    }));
    grab(panel.get(), QStringLiteral("panel-other-extensions"));

    auto* forwarding = bobs->menuController()->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding);
    ASSERT_TRUE(forwarding);
    forwarding->trigger();
    VQX3InputAlertViewController* prompt = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The prompt appears some time after the trigger, so each pass of the wait searches
            // the visible windows again and sets prompt as soon as one is found.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->objectName() == VQX3FeaturesManagerAlertIdentifier) {
                    prompt = widget->findChild<VQX3InputAlertViewController*>();
                }
            }
            return prompt != nullptr;
        },
        2000));
    grab(prompt->window(), QStringLiteral("forwarding-prompt"));
    // Only a dial string can be confirmed: OK is disabled for anything else.
    struct Destination {
        const char* value;
        bool confirmable;
    };
    // A leading plus, blanks, brackets and a hyphen are accepted in a dial string, while letters
    // are not.
    for (const Destination& d :
         {Destination{"+1 (555) 010-2000", true}, Destination{"bob", false}, Destination{"", false}}) {
        prompt->setInputValue(QString::fromUtf8(d.value));
        EXPECT_EQ(prompt->okButton()->isEnabled(), d.confirmable) << d.value;
    }
    // An emptied field is neither confirmed by OK nor by Return: no request goes out.
    prompt->clearButtonTapped();
    EXPECT_FALSE(prompt->okButton()->isEnabled());
    // Called directly, past the disabled button, so the handler has to refuse the emptied field by
    // itself. The Return key below covers the other way in.
    prompt->okButtonTapped();
    QTest::keyClick(prompt->textView(), Qt::Key_Return);
    // Gives a request sent by mistake the chance to reach the server and be counted before the
    // count is compared with 0.
    TestSupport::processEvents();
    EXPECT_TRUE(prompt->window()->isVisible()) << "the prompt stays open";
    EXPECT_EQ(features().requestCount(Alice, SimulatedCallFeatures::Request::CallForwarding), 0);
    prompt->setInputValue(QStringLiteral("6000"));
    prompt->okButtonTapped();
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return features().callForwarding(Alice, QStringLiteral("2002")) == QStringLiteral("6000"); }));
    // 2003 has a forwarding button too, so this shows that the request named the extension of the
    // row and touched no other.
    EXPECT_TRUE(features().callForwarding(Alice, QStringLiteral("2003")).isEmpty());
    // The popup button read "Select a feature..." before. It takes the name of the feature once
    // forwarding is on, and that follows after the server's change has come back.
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return bobs->callFeaturesPopupButton()->accessibleName() == QStringLiteral("Call Forward"); }));

    // Enhanced forwarding opens as a sheet of the panel's window, which stays on screen.
    auto* enhanced = bobs->menuController()->menuItemViewForFeatureType(KXCallFeatureService::EnhancedCallForwarding);
    ASSERT_TRUE(enhanced);
    // The forwarding prompt was the last window in use, so the main window is made active again
    // before the sheet is opened on it.
    QApplication::setActiveWindow(mainWindow.get());
    ASSERT_EQ(QApplication::activeWindow(), mainWindow.get());
    enhanced->trigger();
    auto* dialog = mainWindow->findChild<VQX3EnhancedCallForwardingViewController*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_EQ(dialog->size(), QSize(270, 464));
    EXPECT_EQ(dialog->objectName(), VQX3FeatureManagerEnhancedCallForwardingWindowIdentifier);
    EXPECT_EQ(dialog->titleTextField()->text(), QStringLiteral("Enhanced Call Forwarding\n2002"));
    dialog->cancelButtonClicked();
}

TEST_F(FeaturePanelTest, EnhancedForwardingKeepsUnconfirmedEditsAndSendsOnlyDialStrings) {
    features().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::EnhancedCallForwarding, QStringLiteral("2002"), QString(), 0, false},
                {2, KXCallFeatureService::EnhancedCallForwarding, QStringLiteral("2003"), QString(), 0, false}});
    settle();
    auto* dialog =
        VQX3EnhancedCallForwardingViewController::showSheet(manager, QStringLiteral("2002"), mainWindow.get());
    // The click on OK may delete the dialog, so its end is checked through a guarded pointer and
    // not through the plain one.
    QPointer<VQX3EnhancedCallForwardingViewController> guard(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("VQX3FeatureManagerEnhancedCallForwardingWindowIdentifier"));
    EXPECT_TRUE(dialog->okButton()->isEnabled()) << "nothing switched on, nothing to check";

    // Row 0 is unconditional forwarding and row 1 is forwarding when busy; the values read back
    // from the server at the end confirm the first.
    QTest::mouseClick(dialog->internalCallsCheckBox(0), Qt::LeftButton);
    EXPECT_FALSE(dialog->okButton()->isEnabled()) << "a switched-on condition needs a destination";
    QTest::keyClicks(dialog->internalCallsDestinationTextField(0), QStringLiteral("six"));
    EXPECT_FALSE(dialog->okButton()->isEnabled()) << "not a dial string";
    // Typing adds to what is there, so "six" has to be cleared first or the field would hold
    // "six6000".
    dialog->internalCallsDestinationTextField(0)->clear();
    QTest::keyClicks(dialog->internalCallsDestinationTextField(0), QStringLiteral("6000"));
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    grab(dialog, QStringLiteral("enhanced-forwarding"));

    // Changes on the server, for another extension and for this one, keep the edits.
    SimulatedEnhancedForwarding other;
    other.enabled = true;
    other.busy = {true, false, QStringLiteral("7000"), QString()};
    features().setEnhancedForwarding(Alice, QStringLiteral("2003"), other);
    features().setEnhancedForwarding(Alice, QStringLiteral("2002"), other);
    settle();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(dialog->internalCallsCheckBox(0)->isChecked());
    EXPECT_EQ(dialog->internalCallsDestinationTextField(0)->text(), QStringLiteral("6000"));
    EXPECT_FALSE(dialog->internalCallsCheckBox(1)->isChecked());

    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(!guard || !guard->isVisible());
    // For 2002 the dialog's edits go over the state the server received in between, while 2003
    // still has to equal that state exactly.
    const auto sent = features().enhancedForwarding(Alice, QStringLiteral("2002"));
    EXPECT_TRUE(sent.unconditional.internalEnabled);
    EXPECT_EQ(sent.unconditional.internalDestination, QStringLiteral("6000"));
    EXPECT_EQ(features().enhancedForwarding(Alice, QStringLiteral("2003")), other)
        << "the other extension is untouched";
}

TEST(FeatureSheetTooltipTest, TheNumberSaysWhoMayEditItAndShowsItselfWhenLong) {
    // These two lengths sit on either side of the limit: 15 characters are not repeated in the
    // tooltip, and 16 are.
    const QString fifteen(15, QLatin1Char('5'));
    const QString sixteen(16, QLatin1Char('6'));
    const QString admin = QStringLiteral("The autodial number is only editable by your admin.");
    // Two independent rules build the tooltip. A fixed number brings this line and a long number
    // brings itself. When both apply, the line comes first and the number follows after a line
    // break.
    const struct {
        QString number;
        bool editable;
        QString tooltip;
    } cases[] = {
        {fifteen, true, QString()},
        {sixteen, true, sixteen},
        {fifteen, false, admin},
        {sixteen, false, admin + QStringLiteral("\n") + sixteen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3CallFeatureSheet::numberTooltip(c.number, c.editable), c.tooltip)
            << c.number.size() << (c.editable ? " editable" : " fixed");
    }
}

TEST(ExtensionRequestSheetTest, EachFeatureAsksForItsOwnExtension) {
    QWidget host;
    const struct {
        qint64 type;
        QString title;
        QString description;
    } cases[] = {
        {8, QStringLiteral("Call Unpark"), QStringLiteral("Enter extension")},
        {12, QStringLiteral("Call Pickup Extended"), QStringLiteral("Enter the group extension")},
        {16, QStringLiteral("Call Pickup Directed"), QStringLiteral("Enter the extension")},
        {9, QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto& c : cases) {
        QString typed;
        // The sheet goes by itself once OK has handed the text over.
        QPointer<VQX3CallFeatureItemExtensionRequestViewController> sheet =
            VQX3CallFeatureItemExtensionRequestViewController::showSheet(c.type, &host,
                                                                         [&](const QString& text) { typed = text; });
        EXPECT_EQ(sheet->sheetTitleTextField()->text(), c.title) << c.type;
        EXPECT_EQ(sheet->sheetDescription()->text(), c.description) << c.type;
        EXPECT_TRUE(sheet->extensionTextView()->text().isEmpty()) << "the field starts empty";
        EXPECT_FALSE(sheet->okButton()->isEnabled());
        QTest::keyClicks(sheet->extensionTextView(), QStringLiteral("2002"));
        ASSERT_TRUE(sheet->okButton()->isEnabled());
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        EXPECT_EQ(typed, QStringLiteral("2002")) << "handed over as typed, whatever the type";
        // The wait confirms that the sheet was deleted and so ends its hold on typed before the
        // next case begins.
        EXPECT_TRUE(TestSupport::runUntil([&] { return !sheet; }));
    }
}

TEST(FeaturePanelSheetsTest, TheDetachedPanelsSheetsStartHigher) {
    // 100 points higher: y 140 from the top becomes 40, the rest unchanged.
    EXPECT_EQ(VQX3CallFeaturesManagerViewController::windowWillPositionSheet(QRect(10, 140, 200, 80)),
              QRect(10, 40, 200, 80));
}

TEST_F(FeaturePanelTest, EnhancedForwardingIsOnWhileAnyConditionIsAndOKSendsOnlyAChange) {
    features().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::EnhancedCallForwarding, QStringLiteral("2002"), QString(), 0, false}});
    settle();
    auto* dialog =
        VQX3EnhancedCallForwardingViewController::showSheet(manager, QStringLiteral("2002"), mainWindow.get());
    QPointer<VQX3EnhancedCallForwardingViewController> guard(dialog);
    // The index of a row is also its forwarding type, from 0 to 2, so the accessors that take a
    // row number address a type as well.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(dialog->rowView(row)->height(), 108);
        EXPECT_EQ(dialog->rowView(row)->callForwardingType(), row);
    }
    EXPECT_EQ(dialog->rowView(1)->titleTextField()->text(), QStringLiteral("Forward When Busy"));

    // The busy row's switch for internal calls, on and off again.
    QTest::mouseClick(dialog->internalCallsCheckBox(1), Qt::LeftButton);
    EXPECT_TRUE(dialog->internalCallsDestinationTextField(1)->isEnabled());
    // This is the state as edited in the dialog, before anything is sent. The feature as a whole
    // counts as on because one of its conditions is on.
    EXPECT_TRUE(dialog->currentCallForwardingStatus().featureEnabled());
    EXPECT_TRUE(dialog->currentCallForwardingStatus().busyCallForwardingStatus().enabledForInternalCalls());
    QTest::keyClicks(dialog->internalCallsDestinationTextField(1), QStringLiteral("6000"));
    EXPECT_EQ(dialog->currentCallForwardingStatus().busyCallForwardingStatus().destinationForInternalCalls(),
              QStringLiteral("6000"));
    QTest::mouseClick(dialog->internalCallsCheckBox(1), Qt::LeftButton);
    EXPECT_FALSE(dialog->internalCallsDestinationTextField(1)->isEnabled());
    // The busy condition was the one switched on here, so switching it off turns the whole feature
    // off, even though its destination is still filled in.
    EXPECT_FALSE(dialog->currentCallForwardingStatus().featureEnabled());
    EXPECT_EQ(dialog->currentCallForwardingStatus().busyCallForwardingStatus().destinationForInternalCalls(),
              QStringLiteral("6000"))
        << "a destination typed earlier stays";

    // Equal to the server's state but for the destination of a condition that is off:
    // that is a change, and OK sends it; reopened unchanged, OK sends nothing.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(features().requestCount(Alice, SimulatedCallFeatures::Request::EnhancedCallForwarding), 1);
    EXPECT_TRUE(!guard || !guard->isVisible());
    // The new dialog starts from the server's state, which now includes 6000 under the condition
    // that is off. It therefore has nothing to send. The guard still refers to the first dialog.
    dialog = VQX3EnhancedCallForwardingViewController::showSheet(manager, QStringLiteral("2002"), mainWindow.get());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(features().requestCount(Alice, SimulatedCallFeatures::Request::EnhancedCallForwarding), 1)
        << "nothing changed, nothing sent";
}
