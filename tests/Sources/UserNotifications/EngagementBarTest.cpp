// The engagement bar: its edge geometry as pure functions, dragging and snapping,
// the stored edge, the rebuild, the hover delays, and a look at the bar.

#include "UserNotificationsFixture.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/UserNotifications/VQX3EngagementBarButton.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/UserNotifications/VQX3EngagementBarContentView.h"
#include "Sources/UserNotifications/VQX3EngagementBarHoverOpenController.h"
#include "Sources/UserNotifications/VQX3EngagementBarRoundView.h"
#include "Sources/UserNotifications/VQX3EngagementBarWindow.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "Sources/UserNotifications/VQX3PresenceButton.h"
#include "Sources/UserNotifications/VQX3WindowCalculator.h"

#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

using Calc = VQX3WindowCalculator;

TEST(WindowCalculatorTest, EdgesAreNearWithinOneHundredPixelsAndBeyondAnEdgeCounts) {
    const QRect visible(0, 0, 1000, 800);
    struct Case {
        QRect frame;
        int edge;
    };
    const QList<Case> cases = {
        {QRect(1000 - 99 - 50, 150, 50, 400), Calc::Right}, // 99 from the right, 150 from the others
        {QRect(1000 - 100 - 50, 150, 50, 400), Calc::None}, // 100 is not near
        {QRect(1000 - 40, 300, 50, 100), Calc::Right},      // 10 beyond the right edge
        {QRect(300, 40, 100, 50), Calc::Top},
        {QRect(20, 300, 50, 100), Calc::Left},
        {QRect(300, 800 - 50 - 5, 100, 50), Calc::Bottom},
        {QRect(300, 300, 100, 100), Calc::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Calc::getNearestEdgeForFrame(c.frame, visible), c.edge) << c.frame.x() << "," << c.frame.y();
    }
    const auto beyond = Calc::getEdgeDistancesForFrame(QRect(1000 - 40, 300, 50, 100), visible);
    EXPECT_EQ(beyond.value(Calc::Right), -10);
    EXPECT_EQ(Calc::shortestEdge({}), Calc::None);
    // No screen: an empty frame; of tied edges the first in edge order wins.
    EXPECT_EQ(Calc::getNearestEdgeForFrame(QRect(-10, -10, 5, 5), QRect()), Calc::Top);
    // A bar dropped 150 from every edge of a large screen is near none.
    EXPECT_EQ(Calc::getNearestEdgeForFrame(QRect(150, 150, 50, 624), QRect(0, 0, 1920, 1080)), Calc::None);

    EXPECT_EQ(Calc::frameForEdge(Calc::Right, visible), QRect(950, 400 - 312, 50, 624));
    EXPECT_EQ(Calc::frameForEdge(Calc::Left, visible), QRect(0, 88, 50, 624));
    EXPECT_EQ(Calc::frameForEdge(Calc::Top, visible), QRect(500 - 312, 0, 624, 50));
    EXPECT_EQ(Calc::frameForEdge(Calc::Bottom, visible), QRect(188, 750, 624, 50));

    // A drag follows the pointer but never lifts the bar above the visible top; it
    // may pass the other edges.
    const QRect bar(950, 88, 50, 624);
    EXPECT_EQ(Calc::draggedFrame(bar, QPoint(500, 50), QPoint(975, 100), visible), QRect(475, 38, 50, 624));
    EXPECT_EQ(Calc::draggedFrame(bar, QPoint(500, 10), QPoint(975, 100), visible).y(), 0);
    EXPECT_EQ(Calc::draggedFrame(bar, QPoint(1200, 100), QPoint(975, 100), visible).x(), 1175);

    // An autohidden bar keeps a strip against its edge.
    EXPECT_EQ(Calc::autohiddenFrameForEdge(Calc::Right, visible), QRect(996, 88, 4, 624));
    EXPECT_EQ(Calc::autohiddenFrameForEdge(Calc::Left, visible), QRect(0, 88, 4, 624));
    EXPECT_EQ(Calc::autohiddenFrameForEdge(Calc::Top, visible), QRect(188, 0, 624, 4));
    EXPECT_EQ(Calc::autohiddenFrameForEdge(Calc::Bottom, visible), QRect(188, 796, 624, 4));
    EXPECT_EQ(Calc::autohiddenFrameForEdge(Calc::None, visible), QRect());

    const QRect flipped = Calc::flipCoordinates(QRect(10, 20, 30, 40), QRect(0, 0, 100, 200));
    EXPECT_EQ(flipped, QRect(10, 140, 30, 40));
    EXPECT_EQ(Calc::flipCoordinates(flipped, QRect(0, 0, 100, 200)), QRect(10, 20, 30, 40));
}

TEST(WindowCalculatorTest, ScreensAreFoundByFrameByContainmentAndByTheLargestSharedArea) {
    const QList<Calc::Screen> screens = {{QRect(0, 0, 1000, 800), QRect(0, 30, 1000, 770)},
                                         {QRect(1000, 0, 800, 600), QRect(1000, 0, 800, 600)}};
    EXPECT_EQ(Calc::screenWithFrame(QRect(1000, 0, 800, 600), screens), 1);
    EXPECT_EQ(Calc::screenWithFrame(QRect(1000, 0, 800, 601), screens), -1);
    EXPECT_EQ(Calc::screenContainingFrame(QRect(100, 100, 50, 50), screens), 0);
    EXPECT_EQ(Calc::screenContainingFrame(QRect(980, 100, 50, 50), screens), 1); // 30 of 50 on the second
    EXPECT_EQ(Calc::screenContainingFrame(QRect(3000, 100, 50, 50), screens), -1);
    EXPECT_EQ(Calc::screenContainingFrame(QRect(100, 0, 50, 20), screens), -1); // only the hidden panel strip
}

TEST(WindowCalculatorTest, APointBelongsToTheScreenWhoseVisibleFrameHoldsIt) {
    const QList<Calc::Screen> screens = {{QRect(0, 0, 1000, 800), QRect(0, 30, 1000, 770)},
                                         {QRect(1000, 0, 800, 600), QRect(1000, 0, 800, 600)}};
    EXPECT_EQ(Calc::screenContainingPoint(QPoint(500, 700), screens), 0);
    EXPECT_EQ(Calc::screenContainingPoint(QPoint(1100, 500), screens), 1) << "tested with its own y on each screen";
    EXPECT_EQ(Calc::screenContainingPoint(QPoint(1100, 700), screens), -1);
    EXPECT_EQ(Calc::screenContainingPoint(QPoint(500, 10), screens), -1) << "the panel strip is not visible";
}

// Another window that overlaps the bar is moved away from it by the overlap and made
// no wider (or taller) than the room the bar leaves; one that does not, stays.
TEST(WindowCalculatorTest, AWindowOverTheBarIsMovedOutOfItsWay) {
    const QList<Calc::Screen> screens = {{QRect(0, 0, 1000, 800), QRect(0, 30, 1000, 770)}};
    const QRect visible = screens[0].visibleFrame;
    const QRect right = Calc::frameForEdge(Calc::Right, visible);   // x 950
    const QRect left = Calc::frameForEdge(Calc::Left, visible);     // x 0 to 50
    const QRect top = Calc::frameForEdge(Calc::Top, visible);       // y 30 to 80
    const QRect bottom = Calc::frameForEdge(Calc::Bottom, visible); // y 750 to 800
    struct Case {
        const char* what;
        QRect frame;
        QRect bar;
        int edge;
        QRect expected;
    };
    for (const Case& c : QList<Case>{
             {"30 over the right bar", QRect(600, 200, 380, 300), right, Calc::Right, QRect(570, 200, 380, 300)},
             {"wider than the room left of the bar", QRect(0, 200, 990, 300), right, Calc::Right,
              QRect(0, 200, 950, 300)},
             {"clear of the bar", QRect(100, 200, 300, 300), right, Calc::Right, QRect(100, 200, 300, 300)},
             {"over the left bar", QRect(20, 200, 400, 300), left, Calc::Left, QRect(50, 200, 400, 300)},
             {"under the top bar", QRect(300, 50, 400, 300), top, Calc::Top, QRect(300, 80, 400, 300)},
             {"too tall below the top bar", QRect(300, 50, 400, 750), top, Calc::Top, QRect(300, 80, 400, 720)},
             {"over the bottom bar", QRect(300, 500, 400, 280), bottom, Calc::Bottom, QRect(300, 470, 400, 280)},
             {"too tall above the bottom bar", QRect(300, 40, 400, 740), bottom, Calc::Bottom,
              QRect(300, 30, 400, 720)},
             {"no edge", QRect(600, 200, 380, 300), right, Calc::None, QRect(600, 200, 380, 300)},
         }) {
        EXPECT_EQ(Calc::newFrameForFrame(c.frame, c.bar, c.edge, screens), c.expected) << c.what;
    }
    // Off every screen, the room beside the bar is measured against an empty frame.
    EXPECT_EQ(Calc::newFrameForFrame(QRect(3000, 200, 400, 300), QRect(3350, 100, 50, 624), Calc::Right, screens),
              QRect(2950, 200, 400, 300));
}

namespace {
struct OpenRecorder : VQX3EngagementBarHoverOpenControllerDelegate {
    void openWidget(QWidget*) override { events << QStringLiteral("open"); }
    void closeWidget(QWidget*) override { events << QStringLiteral("close"); }
    QStringList events;
};
} // namespace

TEST_F(UserNotificationsTest, HoverRequestsRunAfterTheirDelayUnlessDiscarded) {
    OpenRecorder recorderDelegate;
    VQX3EngagementBarHoverOpenController controller(&recorderDelegate);
    QWidget button;
    controller.requestOpenForWidget(&button);
    advance(0.1);
    controller.requestCloseForWidget(&button); // leaving the button ...
    advance(0.15);
    EXPECT_EQ(recorderDelegate.events, QStringList{QStringLiteral("open")});
    controller.discardRequestsForWidget(&button); // ... and entering its popover in time
    advance(0.5);
    EXPECT_EQ(recorderDelegate.events, QStringList{QStringLiteral("open")});
    controller.requestCloseForWidget(&button); // leaving the popover closes it 0.2 s later
    advance(0.19);
    EXPECT_EQ(recorderDelegate.events.size(), 1);
    advance(0.02);
    EXPECT_EQ(recorderDelegate.events, (QStringList{QStringLiteral("open"), QStringLiteral("close")}));
}

class EngagementBarTest : public UserNotificationsTest {
protected:
    void SetUp() override {
        UserNotificationsTest::SetUp();
        bar = std::make_unique<VQX3EngagementBarWindow>(TestSupport::defaultContainerMainWindowSession());
        bar->updateContacts();
        bar->showEngagementBar();
        visible = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override {
        bar.reset();
        UserNotificationsTest::TearDown();
    }
    std::optional<qint64> storedEdge() const {
        return VQX3Container::defaultContainer()
            ->component<VQX3ConfigFactory>()
            ->currentConfig()
            ->application()
            .engagementBarEdge();
    }
    // Presses on the bar's own surface, drags so that its top-left lands at the
    // point, and releases.
    void dragTo(const QPoint& topLeft) {
        const QPoint grab(2, 2);
        auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(bar->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(bar.get(), &event);
        };
        const QPoint start = bar->geometry().topLeft() + grab;
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(5, 5), Qt::LeftButton);
        send(QEvent::MouseMove, topLeft + grab, Qt::LeftButton);
        midDragFrame = bar->geometry();
        spaceShownDuringDrag = bar->spaceWindow()->isVisible();
        TestSupport::runUntil([&] { return QApplication::activeWindow() == bar->spaceWindow(); }, 1000);
        spaceKeyDuringDrag = QApplication::activeWindow() == bar->spaceWindow();
        send(QEvent::MouseButtonRelease, topLeft + grab, Qt::NoButton);
    }

    std::unique_ptr<VQX3EngagementBarWindow> bar;
    QRect visible;
    QRect midDragFrame;
    bool spaceShownDuringDrag = false;
    bool spaceKeyDuringDrag = false;
};

TEST_F(EngagementBarTest, ADropNearAnEdgeAttachesThereAndAFarDropGoesBack) {
    EXPECT_EQ(bar->geometry(), Calc::frameForEdge(Calc::Right, visible));
    EXPECT_EQ(bar->mainContentView()->flowDirection(), 1);

    // Dropped near the left edge: attached there, stored, the preview gone.
    dragTo(QPoint(visible.x() + 30, visible.y() + 88));
    EXPECT_TRUE(spaceShownDuringDrag);
    EXPECT_TRUE(spaceKeyDuringDrag) << "the preview has the keyboard while the bar is dragged";
    EXPECT_FALSE(bar->spaceWindow()->isVisible());
    EXPECT_NE(QApplication::activeWindow(), bar.get()) << "the bar itself never takes it";
    EXPECT_EQ(bar->geometry(), Calc::frameForEdge(Calc::Left, visible));
    EXPECT_EQ(storedEdge(), std::optional<qint64>(Calc::Left));
    // Near no edge (the offscreen screen is too small to drop the bar 150 from every
    // edge; the calculator's table has that case): back to the previous edge, and the
    // stored edge stays.
    bar->setEdge(Calc::None, QGuiApplication::primaryScreen());
    EXPECT_EQ(bar->geometry(), Calc::frameForEdge(Calc::Left, visible));
    EXPECT_EQ(storedEdge(), std::optional<qint64>(Calc::Left));

    // Turned horizontal first (at the top), then dropped 40 below the top.
    bar->setEdge(Calc::Top, QGuiApplication::primaryScreen());
    dragTo(QPoint(visible.x() + visible.width() / 2 - 312, visible.y() + 40));
    EXPECT_EQ(bar->geometry(), Calc::frameForEdge(Calc::Top, visible));
    EXPECT_EQ(bar->geometry().size(), QSize(624, 50));
    EXPECT_EQ(bar->mainContentView()->flowDirection(), 0);
    EXPECT_EQ(storedEdge(), std::optional<qint64>(Calc::Top));

    // A drag cannot lift the bar above the visible top.
    dragTo(QPoint(visible.x() + 200, visible.y() - 300));
    EXPECT_EQ(midDragFrame.y(), visible.y());
}

// The bar's rounded backing reaches past the side that lies against the screen's edge,
// so that only its inner corners are round; the space window shows an outline.
TEST(EngagementBarRoundViewTest, TheBackingReachesPastTheEdgeItIsAttachedTo) {
    using Round = VQX3EngagementBarRoundView;
    const QSize upright(50, 624);
    const QSize lying(624, 50);
    const int r = Round::CornerRadius;
    for (const auto& [edge, size, frame] : QList<std::tuple<int, QSize, QRect>>{
             {Calc::Right, upright, QRect(0, 0, 50 + r, 624)},
             {Calc::Left, upright, QRect(-r, 0, 50 + r, 624)},
             {Calc::Top, lying, QRect(0, -r, 624, 50 + r)},
             {Calc::Bottom, lying, QRect(0, 0, 624, 50 + r)},
             {Calc::None, upright, QRect(QPoint(0, 0), upright)},
         }) {
        EXPECT_EQ(Round::frameForViewType(edge, size), frame) << edge;
    }
}

TEST_F(EngagementBarTest, TheBarsBackingFollowsItsEdgeAndTheSpaceWindowIsAnOutline) {
    auto* round = bar->roundView();
    ASSERT_TRUE(round);
    EXPECT_EQ(round->viewType(), Calc::Right);
    EXPECT_EQ(round->geometry(), VQX3EngagementBarRoundView::frameForViewType(Calc::Right, bar->size()));
    EXPECT_GT(round->backgroundColor().alpha(), 0);
    bar->setEdge(Calc::Top, QGuiApplication::primaryScreen());
    EXPECT_EQ(round->viewType(), Calc::Top);
    EXPECT_EQ(round->geometry(), VQX3EngagementBarRoundView::frameForViewType(Calc::Top, QSize(624, 50)))
        << "placed again for the window's new size";
    EXPECT_TRUE(dynamic_cast<VQX3EngagementBarSpaceRoundView*>(bar->spaceWindow()->roundView()));
    EXPECT_FALSE(dynamic_cast<VQX3EngagementBarSpaceRoundView*>(round));
}

TEST_F(EngagementBarTest, RebuildsKeepOneSetOfButtonsAndHoverDuringADragOpensNothing) {
    VQX3Accessibility::installButtonActions(); // as the program does before any window
    bar->updateContacts();
    const auto elements = bar->mainContentView()->elements();
    int separators = 0;
    for (QWidget* element : elements) {
        separators += VQX3EngagementBarContentView::isSeparator(element) ? 1 : 0;
        if (!VQX3EngagementBarContentView::isSeparator(element)) {
            EXPECT_FALSE(element->accessibleName().isEmpty());
        }
    }
    EXPECT_EQ(elements.size(), 12 + 3);
    EXPECT_EQ(separators, 3);
    EXPECT_EQ(bar->placeholdersArray().size(), 3); // no contacts: the placeholders stay
    // The bar's buttons are hover views: the shortcuts offer their click as a screen
    // reader's press and take the keyboard; a placeholder does neither.
    auto* contacts = bar->findChild<VQX3EngagementBarButton*>(VQX3AutomationEngagementBarContactsButtonIdentifier);
    ASSERT_TRUE(contacts);
    EXPECT_TRUE(contacts->hasPressAction());
    EXPECT_EQ(contacts->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(contacts);
    ASSERT_TRUE(reader && reader->actionInterface());
    EXPECT_EQ(reader->role(), QAccessible::Button);
    EXPECT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(bar->placeholdersArray().first()->hasPressAction());
    EXPECT_EQ(bar->placeholdersArray().first()->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(bar->ownPresenceButton());
    // The user's presence, as the presence manager reports it: its state's picture.
    EXPECT_TRUE(bar->ownPresenceButton()->presenceStatusImage().isNull());
    auto presence = std::make_shared<KXPresence>();
    presence->setOverallState(KXPresenceState::Busy);
    NotificationCenter::defaultCenter().post(VQX3PresenceManager::DidReceiveSelfPresenceNotification,
                                             QVariant::fromValue(presence));
    EXPECT_EQ(bar->ownPresenceButton()->presenceStatusImage(),
              VQX3Presence::imageForPresenceState(KXPresenceState::Busy));
    EXPECT_FALSE(bar->ownPresenceButton()->presenceStatusImage().isNull());
    // The badge shows it over the top left corner, the picture inset by 6; each part is named.
    auto* own = bar->ownPresenceButton();
    // (0, 22) from the bottom left is 36 − 22 − 14 from the top in Qt's terms.
    const int side = own->height();
    EXPECT_EQ(own->presenceBadgeView()->geometry(), QRect(0, side - 36, 14, 14));
    EXPECT_EQ(own->foregroundImageView()->geometry(), QRect(6, 6, own->width() - 12, side - 12));
    EXPECT_EQ(own->presenceBadgeView()->pixmap().toImage(),
              VQX3Presence::imageForPresenceState(KXPresenceState::Busy)
                  .convertToFormat(own->presenceBadgeView()->pixmap().toImage().format()));
    EXPECT_EQ(own->presenceBadgeView()->accessibleName(), QStringLiteral("Engagement Bar Presence Status"));
    EXPECT_EQ(own->foregroundImageView()->accessibleName(), QStringLiteral("Engagement Bar Avatar"));
    EXPECT_EQ(own->backgroundImageView()->accessibleName(), QStringLiteral("Engagement Bar Avatar Background"));
    // Every button of the bar is described as one of its plain buttons.
    for (QWidget* button : {static_cast<QWidget*>(own), static_cast<QWidget*>(contacts),
                            static_cast<QWidget*>(bar->placeholdersArray().first())}) {
        EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Engagement Bar Plain Button"))
            << button->objectName().toStdString();
    }
    // The buttons made again (the contacts reloaded) keep showing it.
    bar->updateContacts();
    ASSERT_TRUE(bar->ownPresenceButton());
    EXPECT_EQ(bar->ownPresenceButton()->presenceStatusImage(),
              VQX3Presence::imageForPresenceState(KXPresenceState::Busy));

    QString shots = qEnvironmentVariable("LORIMEL_SHOTS_DIR", TestSupport::homeDirectory());
    QDir().mkpath(shots);
    bar->grab().save(shots + QStringLiteral("/engagement-bar-right.png"));
    bar->setEdge(Calc::Bottom, QGuiApplication::primaryScreen());
    bar->grab().save(shots + QStringLiteral("/engagement-bar-bottom.png"));
    bar->spaceWindow()->setEdge(Calc::Left, QGuiApplication::primaryScreen());
    bar->spaceWindow()->grab().save(shots + QStringLiteral("/engagement-bar-space.png"));

    bar->showContactPopover(bar->placeholdersArray().first());
    EXPECT_EQ(bar->hoverOpenController().pendingCount(), 1);
    bar->hoverOpenController().discardRequestsForWidget(bar->placeholdersArray().first());
    // Mid-drag: no hover request is made.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), bar->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), bar->mapToGlobal(QPointF(30, 30)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &move);
    ASSERT_TRUE(bar->isDraggingInProgress());
    bar->showContactPopover(bar->placeholdersArray().first());
    EXPECT_EQ(bar->hoverOpenController().pendingCount(), 0);

    bar->close();
    EXPECT_TRUE(bar->mainContentView()->elements().isEmpty());
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(EngagementBarTest, AnAutohiddenBarWaitsAtItsEdgeAndComesOutUnderThePointer) {
    const QRect attached = Calc::frameForEdge(Calc::Right, visible);
    bar->setAutohides(true);
    advance(VQX3EngagementBarWindow::AutohideDelaySeconds - 0.1);
    EXPECT_FALSE(bar->isAutohidden()) << "not before its delay";
    advance(0.2);
    ASSERT_TRUE(bar->isAutohidden());
    EXPECT_EQ(bar->geometry(), Calc::autohiddenFrameForEdge(Calc::Right, visible));
    EXPECT_TRUE(bar->isVisible());

    // The pointer reaches the strip: the whole bar again, and it stays while the
    // pointer is over it.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), bar->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(bar.get(), &enter);
    EXPECT_FALSE(bar->isAutohidden());
    EXPECT_EQ(bar->geometry(), attached);
    advance(2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar.get(), &leave);
    advance(VQX3EngagementBarWindow::AutohideDelaySeconds + 0.1);
    EXPECT_TRUE(bar->isAutohidden()) << "gone again a moment after the pointer left";

    // Shown plainly again: it comes out and stays.
    bar->setAutohides(false);
    EXPECT_FALSE(bar->isAutohidden());
    EXPECT_EQ(bar->geometry(), attached);
    advance(5);
    EXPECT_FALSE(bar->isAutohidden());
}
