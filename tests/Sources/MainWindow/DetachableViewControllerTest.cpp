/*
 * Tests a component whose view moves between a host window and a window of its own. The host here
 * records the calls it gets as strings, so the tests can check their order as well as where the
 * view ends up. Time comes from a clock set by hand, which lets the delayed return to full screen
 * be checked without waiting.
 */
#include "Sources/MainWindow/VQX3DetachableViewController.h"

#include "Platform/Foundation/Clock.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A host window that lays the components out and takes them back on attach.
class Host : public VQX3DetachableViewControllerDelegate {
public:
    Host() {
        window.setWindowTitle(QStringLiteral("Conference"));
        new QVBoxLayout(&window);
        window.resize(500, 400);
    }
    void add(VQX3DetachableViewController& component) { window.layout()->addWidget(component.view()); }
    // The flag is written as 0 or 1, so "attach:1" means attached from full screen. Qt hides a
    // widget when its parent changes, hence the call to show.
    void attachComponentViewController(VQX3DetachableViewController* component, bool inFullscreenMode) override {
        events << QStringLiteral("attach:%1").arg(inFullscreenMode);
        window.layout()->addWidget(component->view());
        component->view()->show();
    }
    // The size is handed over at this point because the detached window takes it up during the
    // same detach.
    void willDetachComponentViewController(VQX3DetachableViewController* component) override {
        events << QStringLiteral("willDetach");
        if (preferredSize.isValid()) {
            component->setDetachedContentSize(preferredSize);
        }
    }
    void didDetachComponentViewController(VQX3DetachableViewController*) override {
        events << QStringLiteral("didDetach");
    }

    QWidget window;
    QStringList events;
    // A default QSizeF is invalid, which stands for "no wish"; the component then uses its own
    // size, 760 by 580.
    QSizeF preferredSize;
};

class DetachableViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        host = std::make_shared<Host>();
        edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("componentEdit"));
        component = std::make_unique<VQX3DetachableViewController>(edit);
        component->setDetachDelegate(host);
        host->add(*component);
        host->window.show();
    }
    // The component goes before the host it reports to, and the clock is put back last, once both
    // are gone.
    void TearDown() override {
        component.reset();
        host.reset();
        Clock::setCurrent(nullptr);
    }
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Host> host;
    QLineEdit* edit = nullptr;
    std::unique_ptr<VQX3DetachableViewController> component;
};

} // namespace

TEST_F(DetachableViewControllerTest, TheViewKeepsItsStateAcrossDetachAndReattach) {
    QTest::keyClicks(edit, QStringLiteral("kept text"));
    // Position 4 lies inside the text and not at its end, so a field that was rebuilt or filled
    // again would be noticed.
    edit->setCursorPosition(4);

    component->detach();
    EXPECT_TRUE(component->isDetached());
    QWidget* detached = component->detachedWindow();
    EXPECT_EQ(edit->window(), detached);
    EXPECT_TRUE(detached->isVisible());
    EXPECT_EQ(detached->windowTitle(), QStringLiteral("Conference"));
    EXPECT_EQ(detached->size(), QSize(760, 580)) << "the default size without one from the host";
    EXPECT_EQ(host->events, (QStringList{QStringLiteral("willDetach"), QStringLiteral("didDetach")}));
    EXPECT_EQ(edit->text(), QStringLiteral("kept text"));

    component->attach();
    EXPECT_FALSE(component->isDetached());
    EXPECT_FALSE(detached->isVisible());
    EXPECT_EQ(edit->window(), &host->window);
    EXPECT_EQ(host->events.last(), QStringLiteral("attach:0"));
    EXPECT_EQ(edit->text(), QStringLiteral("kept text"));
    EXPECT_EQ(edit->cursorPosition(), 4);

    // The same window serves the next detach.
    component->detach();
    EXPECT_EQ(component->detachedWindow(), detached);
    EXPECT_EQ(edit->window(), detached);
}

TEST_F(DetachableViewControllerTest, RulesOfTheHost) {
    component->setCanDetach(false);
    component->detach();
    EXPECT_FALSE(component->isDetached());
    EXPECT_TRUE(host->events.isEmpty());
    EXPECT_EQ(edit->window(), &host->window);
    component->close(); // attached: nothing
    EXPECT_TRUE(host->window.isVisible());

    // A size the host asks for wins from the first detach on.
    component->setCanDetach(true);
    // Set before the first detach of this test, so 900 by 600 must replace the default at once and
    // not from the second time on.
    host->preferredSize = QSizeF(900, 600);
    component->detach();
    EXPECT_EQ(component->detachedWindow()->size(), QSize(900, 600));
    component->close();
    EXPECT_FALSE(component->detachedWindow()->isVisible());
}

TEST_F(DetachableViewControllerTest, FullScreenFollowsTheViewAndSurvivesASwap) {
    host->window.showFullScreen();
    component->detach();
    EXPECT_TRUE(component->detachedWindow()->isFullScreen()) << "detached from a full-screen host";
    component->attach();
    EXPECT_EQ(host->events.last(), QStringLiteral("attach:1"));

    // The other component sits detached in full screen; this one takes its place.
    host->window.showNormal();
    auto* otherEdit = new QLineEdit;
    VQX3DetachableViewController other(otherEdit);
    other.setDetachDelegate(host);
    host->add(other);
    other.detach();
    other.detachedWindow()->showFullScreen();
    // Cleared so that the list below holds the swap alone: this component leaves the host first,
    // and the other is attached after that.
    host->events.clear();

    component->swapWith(&other);
    EXPECT_TRUE(component->isDetached());
    EXPECT_FALSE(other.isDetached());
    EXPECT_EQ(otherEdit->window(), &host->window);
    EXPECT_EQ(edit->window(), component->detachedWindow());
    EXPECT_EQ(host->events,
              (QStringList{QStringLiteral("willDetach"), QStringLiteral("didDetach"), QStringLiteral("attach:0")}));
    EXPECT_FALSE(component->detachedWindow()->isFullScreen());
    // Full screen passes to the component that takes the detached place, but one second late.
    // Until the clock is moved on, the window must still be in its normal state.
    clock->advance(1.0);
    EXPECT_TRUE(component->detachedWindow()->isFullScreen()) << "restored a second after the swap";
}
