#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/ContactsUI/VQX3ContactsUIInstall.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"

#include "NoGraphSession.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The main window's dial bar, as the contacts' screens hand it out: the unified search
// has taken its field over.
class DialBarSearchTest : public testing::Test {
protected:
    void SetUp() override {
        // What the bar dials goes to the fixture.
        struct Actions final : VQX3DialBarViewController::Actions {
            explicit Actions(DialBarSearchTest& test) : test(test) {}
            bool dial(const QString& number) override {
                test.calls << number;
                return true;
            }
            DialBarSearchTest& test;
        };
        VQX3MainWindowHosts::bars().dialBar = [this](QWidget* parent) {
            auto* bar = new VQX3DialBarViewController(parent);
            bar->setActions(std::make_shared<Actions>(*this));
            return bar;
        };
        VQX3ContactsUIInstall::install(session);
        bar.reset(qobject_cast<VQX3DialBarViewController*>(VQX3MainWindowHosts::bars().dialBar(nullptr)));
        ASSERT_TRUE(bar);
        bar->resize(420, 44);
        bar->show();
        TestSupport::processEvents();
    }
    void TearDown() override {
        bar.reset();
        VQX3MainWindowHosts::resetServices();
    }

    const std::shared_ptr<NoGraphSession> session = std::make_shared<NoGraphSession>();
    std::unique_ptr<VQX3DialBarViewController> bar;
    QStringList calls;
};

// Typing searches through the unified search once the typing stops, and so does Return
// on a name: the bar only widens its field. Return on a number calls it and drops the
// search that waited.
TEST_F(DialBarSearchTest, TheUnifiedSearchSearchesANameTypedInTheBarAndReturnCallsANumber) {
    auto* search = bar->findChild<VQX3UnifiedSearchViewController*>();
    ASSERT_TRUE(search) << "the unified search took the field over";
    QLineEdit* field = bar->searchField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bob"));
    EXPECT_TRUE(search->isSearchPending()) << "the unified search waits for the typing to stop";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty()) << "a name is a search, not a number";
    EXPECT_EQ(field->text(), QStringLiteral("Bob"));
    EXPECT_TRUE(search->isSearchPending()) << "Return on a name leaves its search to the unified search";
    EXPECT_EQ(search->searchedPhrase(), QStringLiteral("Bob"));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return bar->searchFieldRightSpace() == VQX3DialBarViewController::ExpandedRightSpace; }, 3000))
        << "typing still widens the field";
    ASSERT_TRUE(TestSupport::runUntil([&] { return !search->isSearchPending(); }, 3000));

    field->clear();
    QTest::keyClicks(field, QStringLiteral("5000"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{QStringLiteral("5000")}) << "Return still calls the number";
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(search->isSearchPending()) << "the call ends the search that waited";
}

// The main window ends the bar's search by name as a tab is chosen: the unified search
// over the field ends with it, so the name typed just before is not searched once the
// pause runs out, and the search is idle again.
TEST_F(DialBarSearchTest, TheBarsCancelEndsTheUnifiedSearchThatWaitedForTheTyping) {
    auto* search = bar->findChild<VQX3UnifiedSearchViewController*>();
    ASSERT_TRUE(search);
    QLineEdit* field = bar->searchField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bob"));
    ASSERT_TRUE(search->isSearchPending());
    ASSERT_EQ(search->searchState(), VQX3UnifiedSearchViewController::Typing);

    ASSERT_TRUE(QMetaObject::invokeMethod(bar.get(), "cancelSearch"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(search->isSearchPending()) << "the search that waited for the typing is dropped";
    EXPECT_TRUE(search->searchedPhrase().isEmpty());
    EXPECT_EQ(search->searchState(), VQX3UnifiedSearchViewController::Idle);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !bar->isExpanded(); }, 3000)) << "the field narrows back";
}

// On every frame of the field's slides, while a number is typed key by key (and of the
// call buttons widening beside it) the screen shows what a whole new drawing of the bar
// shows, while the field narrowing
// draws its right end only: its text is not laid out and drawn again on each frame.
TEST_F(DialBarSearchTest, TheFieldSlidesAsAWholeDrawingShowsItAndNarrowsWithoutDrawingItsText) {
    struct Paints : QObject {
        QList<QRegion> regions;
        bool grabbing = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && !grabbing) {
                regions << static_cast<QPaintEvent*>(event)->region();
            }
            return false;
        }
    } paints;
    // The widths the field is given between two looks at the screen.
    struct Widths : QObject {
        QList<int> given;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) {
                given << static_cast<QResizeEvent*>(event)->size().width();
            }
            return false;
        }
    } widths;
    // A steady caret: a blink between the two pictures would tell them apart.
    const auto restore =
        qScopeGuard([flashTime = QApplication::cursorFlashTime()] { QApplication::setCursorFlashTime(flashTime); });
    QApplication::setCursorFlashTime(0);
    // In the main window the bar has the size of its place.
    QWidget window;
    window.setFixedSize(420, 44);
    VQX3DialBarViewController* bar = this->bar.release();
    bar->setParent(&window);
    bar->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLineEdit* field = bar->searchField();
    field->setFocus();
    field->installEventFilter(&widths);
    const auto onScreen = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&] {
        paints.grabbing = true;
        QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        paints.grabbing = false;
        return whole;
    };
    // Frame by frame until the bar stands still at the given space.
    // The space between the field and what stands next to it in its row: the row's
    // spacing when the row has laid the field out at the frame's sizes.
    auto* row = qobject_cast<QBoxLayout*>(field->parentWidget()->layout());
    ASSERT_TRUE(row);
    const auto besideTheField = [&] {
        for (int i = row->indexOf(field) + 1; i < row->count(); ++i) {
            if (QWidget* next = row->itemAt(i)->widget(); next && next->isVisibleTo(field->parentWidget())) {
                return next->x() - field->geometry().right() - 1;
            }
        }
        return field->parentWidget()->contentsRect().right() - row->contentsMargins().right() -
               field->geometry().right() + row->spacing();
    };
    // On every frame the screen shows a whole new drawing, and the field is placed once,
    // at the width it has at the frame's end: never at another width in between.
    const auto eachFrameUntil = [&](int space, const char* slide, int steps = 200) {
        int frames = 0;
        QImage last;
        for (int step = 0; step < steps; ++step) {
            widths.given.clear();
            // A busy machine may run more than one frame of the slide between two looks.
            int slideFrames = 0;
            QMetaObject::Connection counting;
            if (auto* running = bar->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly)) {
                counting = QObject::connect(running, &QVariantAnimation::valueChanged, [&] { ++slideFrames; });
            }
            QTest::qWait(4);
            // What the frame changed is drawn before the screen is read.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            QObject::disconnect(counting);
            EXPECT_LE(widths.given.size(), std::max(1, slideFrames))
                << slide << ", frame " << frames << ": the field was given the widths "
                << ::testing::PrintToString(widths.given) << " ending at " << field->width();
            EXPECT_EQ(besideTheField(), row->spacing()) << slide << ", frame " << frames;
            const QImage now = onScreen();
            EXPECT_EQ(now, drawn()) << slide << ", frame " << frames;
            frames += now != last ? 1 : 0;
            last = now;
            if (bar->searchFieldRightSpace() == space && !bar->findChild<QVariantAnimation*>() && step > 60) {
                break;
            }
        }
        return frames;
    };

    // Typed as a person types, a few frames apart: the first key brings the call
    // buttons and "Cancel" in, the others take their fades over.
    int typing = 0;
    for (const char* key : {"5", "0", "0", "0"}) {
        QTest::keyClicks(field, QString::fromLatin1(key));
        typing += eachFrameUntil(-1, "typing", 3);
    }
    EXPECT_GE(typing + eachFrameUntil(VQX3DialBarViewController::ExpandedRightSpace, "widening"), 5);
    field->installEventFilter(&paints);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(calls, QStringList{QStringLiteral("5000")});
    EXPECT_GE(eachFrameUntil(VQX3DialBarViewController::CollapsedRightSpace, "narrowing"), 5);
    int withText = 0;
    for (const QRegion& region : paints.regions) {
        withText += region.boundingRect().left() < field->width() / 2 ? 1 : 0;
    }
    EXPECT_GE(paints.regions.size(), 5) << "the field is drawn on the frames of its slide";
    EXPECT_LE(withText, 3) << "of " << paints.regions.size() << " paints of the narrowing field " << withText
                           << " drew its text";
}

} // namespace
