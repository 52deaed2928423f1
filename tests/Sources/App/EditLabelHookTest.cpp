// The other phones and the contact groups sit below the call features and open the
// call features' edit-label sheet through the hook the application installs.

#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/Core/Container/VQX3Container.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Directory/SimulatedContactGroups.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/CallFeatures/VQX3EditLabelViewController.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Saves a picture only when LORIMEL_GRAB_DIR names a folder, so an ordinary run writes none. The
// grab is of the whole top-level window, which shows the sheet together with the window it hangs
// from. The result of the save is dropped: a picture that cannot be written does not fail the
// test.
void grabSheet(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        widget->window()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// Gives both tests a window for the sheet to hang from, under the main window's identifier. It
// waits until the window is active, because the other phones' sheet goes to the active window. The
// caller owns the window and has to keep it as long as it looks for sheets among its children.
std::unique_ptr<VQX3BaseWindow> shownMainWindow() {
    auto window = std::make_unique<VQX3BaseWindow>();
    window->setObjectName(VQX3MainWindowIdentifier);
    window->resize(480, 320);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

} // namespace

TEST(EditLabelHookTest, AnOtherPhoneGetsItsCustomLabelFromTheSheetOverTheActiveWindow) {
    const auto session = std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer());
    VQX3ApplicationHooks::install(session);
    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    // With a single saved phone, first() further down means the same entry in the provider's
    // subitems and in its working list.
    VQX3OtherPhoneDefaults::saveOtherPhones({QVariantMap{{QStringLiteral("label"), QStringLiteral("Home")},
                                                         {QStringLiteral("phone"), QStringLiteral("111")}}});
    auto provider = session->otherPhonesProvider();
    provider->reloadCurrentPhones();
    auto entry = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(provider->subitems().first());
    ASSERT_TRUE(entry);
    auto settings = shownMainWindow();

    // The entry's "Add Custom Label" choice.
    entry->itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("Add Custom Label"),
                                                                     VQX3ConfigurationItemTelecommuter::NewLabelValue));
    // The QPointer turns null when the sheet is destroyed, which is how the wait after the click
    // on OK knows that the sheet has gone.
    QPointer<VQX3EditLabelViewController> sheet = settings->findChild<VQX3EditLabelViewController*>();
    ASSERT_TRUE(sheet) << "the sheet hangs from the active window";
    EXPECT_FALSE(settings->isShaded()) << "the other phones' sheet does not dim its window";
    EXPECT_EQ(sheet->sheetTitleTextField()->text(), QStringLiteral("Add Custom Label:"));
    EXPECT_TRUE(sheet->numberTextView()->isHidden());
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    // 256 characters are one more than the 255 allowed. With the check on the empty field above,
    // this covers both ends of the range in which OK stays disabled.
    sheet->labelTextView()->setText(QString(256, QLatin1Char('x')));
    EXPECT_FALSE(sheet->okButton()->isEnabled()) << "255 units at most";
    // The field is emptied first, since typed keys are inserted into the text and do not replace
    // it. Typing also takes the way a user's input takes, through key events, where setText()
    // writes the text directly.
    sheet->labelTextView()->clear();
    QTest::keyClicks(sheet->labelTextView(), QStringLiteral("Cabin"));
    grabSheet(sheet, QStringLiteral("other-phone-label-sheet"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !sheet; }));
    EXPECT_EQ(entry->title(), QStringLiteral("Cabin"));
    // Only the label changes, from Home to Cabin; the number 111 stays with the entry. The new
    // label also joins the labels the provider offers.
    EXPECT_EQ(provider->workingList().first(), (VQX3OtherPhone{QStringLiteral("Cabin"), QStringLiteral("111")}));
    EXPECT_TRUE(provider->otherPhonesLabels().contains(QStringLiteral("Cabin")));
    // Takes the provider out again, so that alice is not the current user for whatever runs next.
    VQX3UserDefaultsUtil::setCurrentUserIdProvider({});
}

TEST(EditLabelHookTest, AContactGroupIsRenamedThroughTheSheetOverTheDimmedMainWindow) {
    const QString user = QStringLiteral("alice@demo.lorimel.test");
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    VQX3ApplicationHooks::install(std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()));
    auto& server = SimulatedDeployment::shared().store<SimulatedContactGroups>();
    // An empty result counts as success here. The second group exists so that the sheet has a
    // taken name to refuse.
    ASSERT_TRUE(server.create(user, QStringLiteral("Team"), {}).isEmpty());
    ASSERT_TRUE(server.create(user, QStringLiteral("Other"), {}).isEmpty());
    auto service = KXContactService::create(user, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
    service->start();
    ContactGroupManager groups;
    groups.setContactService(service);
    groups.refreshGroups();
    // Looks the group up afresh on each call and gives null while the manager has no group of that
    // name, which is what the wait below polls for.
    const auto team = [&]() -> ContactGroupManager::GroupPtr {
        for (const auto& group : groups.contactGroups()) {
            if (group->name() == QLatin1String("Team")) {
                return group;
            }
        }
        return nullptr;
    };
    // The manual clock moves only when told to, so each pass advances it by one whole debounce
    // interval; without that the debounced refresh would never fall due.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        clock->advance(ContactGroupManager::DebounceInterval);
        return team() != nullptr;
    }));
    auto main = shownMainWindow();

    ASSERT_TRUE(team()->rename());
    QPointer<VQX3EditLabelViewController> sheet = main->findChild<VQX3EditLabelViewController*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(main->isShaded()) << "the main window is dimmed while the sheet is up";
    EXPECT_EQ(sheet->sheetTitleTextField()->text(), QStringLiteral("Edit Group Name"));
    EXPECT_EQ(sheet->labelTextView()->text(), QStringLiteral("Team"));
    EXPECT_EQ(sheet->okButton()->buttonTitle(), QStringLiteral("OK"));
    EXPECT_EQ(sheet->cancelButton()->buttonTitle(), QStringLiteral("CANCEL"));
    // The field still holds the present name, Team, so there is nothing to rename and OK is
    // disabled.
    EXPECT_FALSE(sheet->okButton()->isEnabled());

    // The group's own rules: a taken name and a refused character are explained.
    sheet->labelTextView()->setText(QStringLiteral("Other"));
    EXPECT_EQ(sheet->headerAlertText(), QStringLiteral("There is already an existing group with that name."));
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    // The character refused here is the "<"; the space in Core Team further down is accepted.
    sheet->labelTextView()->setText(QStringLiteral("Core<Team"));
    EXPECT_EQ(sheet->headerAlertText(), QStringLiteral("The name you entered is not valid."));
    // 41 characters, one more than the limit of 40.
    sheet->labelTextView()->setText(QString(41, QLatin1Char('n')));
    EXPECT_EQ(sheet->headerAlertText(), QStringLiteral("Your name exceeds the maximum 40 characters allowed."));
    grabSheet(sheet, QStringLiteral("contact-group-rename-sheet-limit"));
    sheet->labelTextView()->setText(QStringLiteral(" Core Team "));
    // A valid name takes the explanation away altogether: the text is null, not merely a different
    // message. The spaces around the name do not make it invalid.
    EXPECT_TRUE(sheet->headerAlertText().isNull());
    ASSERT_TRUE(sheet->okButton()->isEnabled());
    grabSheet(sheet, QStringLiteral("contact-group-rename-sheet"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !sheet; }));
    EXPECT_FALSE(main->isShaded()) << "the shade goes with the sheet";
    // The sheet closes without showing that the server has the new name, so the server's own
    // groups are polled. The comparison is exact: had the outer spaces been sent along, no group
    // would match and the wait would run out.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        for (const auto& group : server.groupsOf(user)) {
            if (group.name == QLatin1String("Core Team")) {
                return true;
            }
        }
        return false;
    })) << "renamed on the server, trimmed";

    // Cancel sends nothing and undims too.
    auto other = groups.contactGroups();
    ASSERT_FALSE(other.isEmpty());
    // Any group will do, as the check at the end looks for the name Changed among all of the
    // user's groups.
    ASSERT_TRUE(other.first()->rename());
    // The pointer became null with the first sheet, so what it holds now is the sheet of this
    // second rename.
    sheet = main->findChild<VQX3EditLabelViewController*>();
    ASSERT_TRUE(sheet);
    sheet->labelTextView()->setText(QStringLiteral("Changed"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !sheet; }));
    EXPECT_FALSE(main->isShaded());
    for (const auto& group : server.groupsOf(user)) {
        EXPECT_NE(group.name, QStringLiteral("Changed"));
    }
    // Takes the manual clock out, so that later code does not run on a clock that stands still.
    Clock::setCurrent(nullptr);
}
