#include "Platform/Foundation/UserDefaults.h"
#include "Sources/Windows/VQX3InApplicationTutorialWindowController.h"
#include "Sources/Windows/VQX3TimerTextField.h"
#include "Sources/Core/VQX3TutorialSlideArtist.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Windows/VQX3WelcomeAlertController.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Where a test leaves a picture to look at: LORIMEL_SCREENSHOT_DIR, when set.
void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        widget->grab().save(QDir(folder).filePath(name));
    }
}

} // namespace

TEST(TutorialTest, SlidesPageByButtonsAndKeysAndClosingMarksTheTutorialSeen) {
    VQX3InApplicationTutorialWindowController tutorial({VQX3InApplicationTutorialWindowController::CloudCollaboration});
    tutorial.show();
    auto* presenter = tutorial.slidePresenter();
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenter->slideCount() > 0; }, 30000));
    ASSERT_EQ(presenter->slideCount(), 9) << "the cloud-collaboration slide is left out";
    for (const QString& path : tutorial.tutorialForegroundSlideURLs()) {
        EXPECT_FALSE(path.contains("glimra", Qt::CaseInsensitive)) << path.toStdString();
    }
    EXPECT_EQ(tutorial.counterLabel()->text(), QStringLiteral("1 of 9"));
    // The picture reads as the slide it shows, not as its place among them.
    QLabel* picture = presenter->imageView();
    EXPECT_EQ(picture->accessibleName(), QStringLiteral("Welcome to Vornu Lorimel"));
    EXPECT_EQ(picture->accessibleDescription(), QStringLiteral("Calls, meetings, messages and contacts in one place."));
    EXPECT_TRUE(tutorial.showsFirstSlide());
    saveScreenshot(&tutorial, "tutorial-first.png");

    QTest::keyClick(&tutorial, Qt::Key_Left);
    EXPECT_EQ(presenter->currentSlideIndex(), 0) << "nothing before the first slide";
    QTest::keyClick(&tutorial, Qt::Key_Right);
    tutorial.nextSlideButton()->click();
    EXPECT_EQ(presenter->currentSlideIndex(), 2);
    // A step slides along a horizontal strip: the new picture comes in from the right
    // while the one before goes out, and ends where its layout puts it.
    ASSERT_TRUE(presenter->transitionView());
    EXPECT_FALSE(presenter->transitionView()->pixmap().isNull());
    EXPECT_GT(presenter->imageView()->x(), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !presenter->transitionView(); }));
    EXPECT_EQ(presenter->imageView()->geometry(), presenter->imageView()->parentWidget()->rect());
    QTest::keyClick(&tutorial, Qt::Key_Left);
    EXPECT_EQ(presenter->currentSlideIndex(), 1);
    EXPECT_EQ(tutorial.counterLabel()->text(), QStringLiteral("2 of 9"));
    EXPECT_EQ(picture->accessibleName(), QStringLiteral("Let people know"));
    // A drag to the left across the slide turns to the next one; a short one does not.
    QWidget* slide = presenter->imageView();
    QTest::mousePress(slide, Qt::LeftButton, {}, QPoint(400, 200));
    QTest::mouseRelease(slide, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(presenter->currentSlideIndex(), 2);
    QTest::mousePress(slide, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseRelease(slide, Qt::LeftButton, {}, QPoint(330, 200));
    EXPECT_EQ(presenter->currentSlideIndex(), 2);
    QTest::mousePress(slide, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseRelease(slide, Qt::LeftButton, {}, QPoint(400, 200));
    EXPECT_EQ(presenter->currentSlideIndex(), 1);

    TestSupport::LogCapture log;
    presenter->setCurrentSlideIndex(9);
    EXPECT_EQ(presenter->currentSlideIndex(), 1);
    EXPECT_TRUE(log.contains("Invalid index attempted to be set. There are 9 slides", KXULogLevel::Warn));

    presenter->setCurrentSlideIndex(8);
    // Only the shown slide's pictures are decoded.
    for (qsizetype i = 0; i < presenter->slideCount(); ++i) {
        EXPECT_EQ(presenter->slides().at(i).hasDecodedImages(), i == 8) << i;
    }
    EXPECT_TRUE(presenter->imageView()->pixmap().width() > 0);
    EXPECT_EQ(tutorial.nextSlideButton()->buttonTitle(), QStringLiteral("DONE"));
    saveScreenshot(&tutorial, "tutorial-last.png");
    EXPECT_FALSE(VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial());
    QTest::keyClick(&tutorial, Qt::Key_Right);
    EXPECT_FALSE(tutorial.isVisible()) << "the right arrow on the last slide closes";
    EXPECT_TRUE(VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial());
    // Closed, it keeps no picture; shown again, it decodes the current slide alone.
    for (const auto& shown : presenter->slides()) {
        EXPECT_FALSE(shown.hasDecodedImages());
    }
    EXPECT_TRUE(presenter->imageView()->pixmap().isNull());
    tutorial.show();
    EXPECT_TRUE(presenter->slides().at(8).hasDecodedImages());
    EXPECT_FALSE(presenter->slides().at(0).hasDecodedImages());
    tutorial.hide();

    // Closing by the window's own button marks it just the same.
    UserDefaults::standardUserDefaults().removeObject(VQX3UserDefaultsUtil::InApplicationTutorialLastVersionKey);
    VQX3InApplicationTutorialWindowController again({});
    again.show();
    EXPECT_EQ(again.slidePresenter()->slideCount(), 10) << "drawn already: the slides are there at once";
    again.close();
    EXPECT_TRUE(VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial());
}

// The keyboard alone: the focus starts on NEXT, Tab goes SKIP TUTORIAL, PREVIOUS, NEXT as
// the row reads, Return presses the button with the focus (DONE on the last slide
// finishes) and Escape skips the rest.
TEST(TutorialTest, TheKeyboardAloneGoesThroughTheSlidesFinishesAndSkips) {
    VQX3InApplicationTutorialWindowController tutorial({});
    tutorial.show();
    tutorial.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tutorial));
    auto* presenter = tutorial.slidePresenter();
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenter->slideCount() > 1; }, 30000));
    EXPECT_EQ(QApplication::focusWidget(), tutorial.nextSlideButton()) << "the focus starts on NEXT";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(presenter->currentSlideIndex(), 1) << "Return presses NEXT";

    QList<QWidget*> stops;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    EXPECT_EQ(stops, (QList<QWidget*>{tutorial.skipTutorialButton(), tutorial.previousSlideButton(),
                                      tutorial.nextSlideButton()}));
    QTest::keyClick(tutorial.nextSlideButton(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), tutorial.previousSlideButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(presenter->currentSlideIndex(), 0) << "Space presses PREVIOUS";

    presenter->setCurrentSlideIndex(presenter->slideCount() - 1);
    tutorial.nextSlideButton()->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial());
    QTest::keyClick(tutorial.nextSlideButton(), Qt::Key_Return);
    EXPECT_FALSE(tutorial.isVisible()) << "Return on DONE finishes the tutorial";
    EXPECT_TRUE(VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial());

    UserDefaults::standardUserDefaults().removeObject(VQX3UserDefaultsUtil::InApplicationTutorialLastVersionKey);
    tutorial.show();
    tutorial.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tutorial));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &tutorial, Qt::Key_Escape);
    EXPECT_FALSE(tutorial.isVisible()) << "Escape skips the tutorial";
    EXPECT_TRUE(VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial());
}

TEST(TutorialTest, OnAFreshCacheTheWindowOpensAtOnceAndItsSlidesFollowOnceDrawn) {
    QTemporaryDir cache;
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    {
        TestSupport::LogCapture log;
        VQX3InApplicationTutorialWindowController tutorial({});
        tutorial.resetTutorial();
        tutorial.show();
        auto* presenter = tutorial.slidePresenter();
        EXPECT_EQ(presenter->slideCount(), 0) << "the pictures are drawn on a worker, not while the window is made";
        EXPECT_TRUE(tutorial.counterLabel()->text().isEmpty());
        EXPECT_FALSE(log.contains("Invalid index", KXULogLevel::Warn));
        ASSERT_TRUE(TestSupport::runUntil([&] { return presenter->slideCount() > 0; }, 30000));
        EXPECT_EQ(presenter->slideCount(), 10);
        EXPECT_EQ(tutorial.counterLabel()->text(), QStringLiteral("1 of 10"));
        EXPECT_FALSE(presenter->imageView()->pixmap().isNull());
        // Only the variant this screen shows is drawn.
        const QDir drawn(VQX3InApplicationTutorialWindowController::slideRootFolder() + "/" +
                         VQX3TutorialSlideArtist::ForegroundsFolder);
        EXPECT_EQ(drawn.entryList({"*.png"}, QDir::Files).size(), 10);
        EXPECT_TRUE(drawn.entryList({"*@2x.png"}, QDir::Files).isEmpty());
        VQX3InApplicationTutorialWindowController again({});
        EXPECT_EQ(again.slidePresenter()->slideCount(), 10) << "drawn once, there at once";
    }
    qputenv("XDG_CACHE_HOME", savedCache);
}

TEST(TutorialTest, SlidesPairForegroundsWithBackgroundsAsFarAsBothGo) {
    const QString root = TestSupport::homeDirectory() + "/slides";
    ASSERT_TRUE(VQX3TutorialSlideArtist::drawSlides(root));
    QStringList foregrounds;
    QStringList backgrounds;
    const QDir fore(root + "/" + VQX3TutorialSlideArtist::ForegroundsFolder);
    const QDir back(root + "/" + VQX3TutorialSlideArtist::BackgroundsFolder);
    for (const QString& name : fore.entryList({"*.png"}, QDir::Files, QDir::Name)) {
        if (name.contains("@2x")) {
            continue;
        }
        foregrounds << fore.filePath(name);
        backgrounds << back.filePath(name);
    }
    ASSERT_EQ(foregrounds.size(), 10);
    foregrounds.removeLast();
    const auto slides =
        VQX3InApplicationTutorialWindowController::tutorialSlidesWithForegroundURLs(foregrounds, backgrounds);
    ASSERT_EQ(slides.size(), 9);
    EXPECT_EQ(slides.first().size(), QSize(VQX3TutorialSlideArtist::SlideWidth, VQX3TutorialSlideArtist::SlideHeight));
    EXPECT_TRUE(slides.first().identifier().isNull()) << "pictures from files have no names";
    // The composed picture: the opaque background with the foreground over it.
    const QImage composed = slides.first().imageRepresentation();
    EXPECT_EQ(qAlpha(composed.pixel(2, 2)), 255);
    EXPECT_NE(composed.pixel(320, 145), QImage(backgrounds.first()).pixel(320, 145));
}

TEST(WelcomeAlertTest, TheOverlayComesInAnswersOnceAndLeavesTheWindowAsItWas) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    VQX3WelcomeAlertController alert;
    std::optional<bool> accepted;
    alert.presentAlertInWindow(&window, [&](bool value) { accepted = value; });
    EXPECT_EQ(alert.state(), VQX3WelcomeAlertController::Appearing);
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable while up";
    alert.acceptButton()->click();
    EXPECT_EQ(alert.state(), VQX3WelcomeAlertController::Appearing) << "a press while appearing does nothing";
    alert.presentAlertInWindow(&window, [&](bool) { FAIL() << "a second presentation is ignored"; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return alert.state() == VQX3WelcomeAlertController::Shown; }));
    EXPECT_EQ(alert.shadeView()->geometry(), window.rect());
    EXPECT_DOUBLE_EQ(alert.topSpaceToAlertView(),
                     VQX3WelcomeAlertController::shownTopSpace(600, alert.alertView()->height()));
    EXPECT_TRUE(alert.showAtStartCheckbox()->isChecked());
    saveScreenshot(&window, "welcome-alert.png");

    alert.showAtStartCheckbox()->setChecked(false);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(VQX3WelcomeAlertController::ShouldBeSkippedKey));
    alert.acceptButton()->click();
    alert.cncelButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return accepted.has_value(); }));
    EXPECT_TRUE(*accepted) << "the first answer counts";
    EXPECT_EQ(alert.state(), VQX3WelcomeAlertController::Idle);
    EXPECT_NE(window.minimumSize(), window.maximumSize()) << "resizable again";
    EXPECT_NE(alert.shadeView()->parentWidget(), &window);

    VQX3WelcomeAlertController next;
    EXPECT_FALSE(next.showAtStartCheckbox()->isChecked());
}

TEST(TimerTextFieldTest, TheWidthFollowsTheNumberOfCharactersNotTheirShapes) {
    VQX3TimerTextField field;
    field.setStringValue("0:00");
    const QSize zero = field.sizeHint();
    field.setStringValue("9:59");
    EXPECT_EQ(field.sizeHint(), zero);
    field.setStringValue("10:00");
    EXPECT_NEAR(field.sizeHint().width() - zero.width(), field.maxCharWidth(), 1.0);
    field.setStringValue("");
    EXPECT_EQ(field.sizeHint(), QSize(0, 20));
    const double before = field.maxCharWidth();
    QFont larger = field.font();
    larger.setPixelSize(40);
    field.setFont(larger);
    EXPECT_GT(field.maxCharWidth(), before);
    EXPECT_GT(field.maxSeparatorWidth(), 0);
}
