// The user's own popup over a real presence service: the states it offers, a chosen
// state published, and the note published when the popup closes.

#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

namespace {

class UserPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQX3PresenceManager::setConfigurationValueProvider([](const QString&) { return QVariant(false); });
        service = KXPresenceService::create(QStringLiteral("alice@demo.lorimel.test"));
        manager = VQX3PresenceManager::create(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return manager->isPresenceAvailable(); }));
    }
    void TearDown() override {
        manager->cleanup();
        manager.reset();
        service.reset();
    }
    std::shared_ptr<KXPresenceService> service;
    std::shared_ptr<VQX3PresenceManager> manager;
};

} // namespace

TEST_F(UserPopupTest, ItOffersTheAutomaticAndManualStatesAndPublishesTheNoteWhenItCloses) {
    int signOuts = 0;
    VQX3UserPopupViewController popup(manager, {[&] { ++signOuts; }, {}});
    popup.setUserFirstName(QStringLiteral("Alice"), QStringLiteral("Adams"));
    popup.setUserNumber(QStringLiteral("1001"));
    using S = KXPresenceState;
    EXPECT_EQ(popup.presenceStates(),
              (QList<S>{S::Unspecified, S::Available, S::Busy, S::Away, S::DoNotDisturb, S::OutOfOffice, S::Offline}));
    QStringList titles;
    QList<S> states;
    for (QAction* item : popup.presenceButton()->menu()->actions()) {
        titles << item->text();
        states << S(item->data().toInt());
    }
    EXPECT_EQ(states, popup.presenceStates());
    EXPECT_EQ(titles.first(), VQX3Presence::presenceTitleForState(S::Unspecified)) << "automatic first";
    EXPECT_TRUE(popup.presenceButton()->isEnabled());
    EXPECT_FALSE(popup.callFeaturesButton()->isVisibleTo(&popup)) << "no features menu without its host";

    // A screen reader opens the states with the button's press action.
    popup.show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(popup.presenceButton());
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(TestSupport::runUntil([&] { return popup.presenceButton()->menu()->isVisible(); }));
    popup.presenceButton()->menu()->hide();
    popup.hide();

    // Choosing Busy publishes it; the location the user had stays.
    popup.presenceButton()->menu()->actions().at(2)->trigger();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return manager->currentPresence() && manager->currentPresence()->manualState() == S::Busy; }));

    // The header: the name on its two lines, the number cut at its end with the whole in its tooltip.
    EXPECT_EQ(popup.nameUpperPartTextField()->text(), QStringLiteral("Alice"));
    EXPECT_EQ(popup.nameLowerPartTextField()->text(), QStringLiteral("Adams"));
    EXPECT_EQ(popup.numberTextField()->toolTip(), QStringLiteral("1001"));
    popup.setUserNumber(QString());
    EXPECT_TRUE(popup.numberTextField()->text().isEmpty());
    EXPECT_EQ(popup.numberTextField()->toolTip(), QStringLiteral("1001")) << "an empty number keeps the tooltip";
    popup.setUserNumber(QStringLiteral("1001"));
    EXPECT_EQ(popup.width(), 270);

    popup.popupAt(QPoint(20, 20));
    TestSupport::processEvents();
    // The faded picture spans the header and the round one sits on it: the header is
    // not one flat colour.
    const QImage header = popup.grab(QRect(0, 0, 270, 118)).toImage();
    EXPECT_NE(header.pixelColor(5, 5), header.pixelColor(14 + 37, 59));
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        popup.grab().save(QDir(folder).filePath(QStringLiteral("user-popup.png")));
    }
    popup.noteField()->setFocus();
    QTest::keyClicks(popup.noteField(), QStringLiteral("In the lab"));
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return manager->currentPresence() && manager->currentPresence()->note() == QStringLiteral("In the lab");
    })) << "the note goes out as the popup closes";
    EXPECT_EQ(manager->currentPresence()->manualState(), S::Busy);

    popup.popupAt(QPoint(20, 20));
    popup.signOutButton()->click();
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(popup.isVisible());

    // Without the service the popup says so and offers no state.
    popup.setupPresenceView(false);
    EXPECT_FALSE(popup.presenceButton()->isEnabled());
    EXPECT_EQ(popup.presenceButton()->text(), QStringLiteral("Presence service unavailable"));
}
