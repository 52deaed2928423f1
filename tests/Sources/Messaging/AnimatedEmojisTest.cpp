/*
 * Covers the animated emojis from their image resources to the places that show them: the picker
 * popover, the preview popover and the message rows. Still pictures are compared with frames read
 * straight from the image files, so the helper is checked against an independent source. The emoji
 * animation setting in the shared config decides between movie and still picture, and tests set it
 * before asking for an image. Popovers are opened on an anchor button in a plain window, then used
 * through real clicks and key presses, with counters showing how often their handlers ran.
 */
#include "MessagingUserFixture.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Messaging/VQX3AnimatedEmojiCollectionItem.h"
#include "Sources/Messaging/VQX3AnimatedEmojiPreviewViewController.h"
#include "Sources/Messaging/VQX3AnimatedEmojisHelper.h"
#include "Sources/Messaging/VQX3AnimatedEmojisViewController.h"
#include "Sources/Messaging/VQX3EmojiPopovers.h"
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3QIBMessageRowDelegate.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "Platform/Foundation/Bundle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace AnimatedEmojisTesting {

namespace {
// The frame of the image resource at the index, as the image file holds it.
QImage frameOfImage(const QString& imageName, int frame) {
    // An image reader moves forward one frame with each read, so frame 7 takes eight reads, index
    // 0 to 7. Asking for a frame past the end gives a null image, because the last read fails.
    QImageReader reader(VQX3AnimatedEmojisHelper::pathForImageNamed(imageName));
    QImage image;
    for (int index = 0; index <= frame; ++index) {
        image = reader.read();
    }
    return image;
}

// Qt reports 0 for formats without animation and a negative number on errors, so a check for more
// than one frame also rejects those.
int frameCountOfImage(const QString& imageName) {
    return QImageReader(VQX3AnimatedEmojisHelper::pathForImageNamed(imageName)).imageCount();
}
} // namespace

// Provides the shared config, whose animation setting the tests switch, and a visible window with
// a button for popovers to point at.
class AnimatedEmojisTest : public testing::Test {
protected:
    // The local preferences are chosen before the config is fetched.
    void SetUp() override {
        MessagingUserFixture::useLocalPreferences();
        config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
        ASSERT_TRUE(config);
        window.resize(400, 300);
        window.show();
        // The window is the button's parent and deletes it, so the raw pointer needs no cleanup.
        anchor = new QPushButton(QStringLiteral("anchor"), &window);
        anchor->move(200, 250);
        anchor->show();
    }

    std::shared_ptr<VQX3Config> config;
    QWidget window;
    QPushButton* anchor = nullptr;
};

// A custom frame above 0 wins; 0 means none is set and the middle is used, which is (frames - 1) /
// 2 in whole numbers. Ten frames give 9 / 2 = 4 and twelve give 11 / 2 = 5. An image without
// frames gives 0.
TEST(AnimatedEmojiStill, IsTheCustomFrameOrTheMiddleOne) {
    struct Case {
        int frames;
        int custom;
        int still;
    } cases[] = {{9, 0, 4}, {10, 0, 4}, {10, 7, 7}, {12, 0, 5}, {1, 0, 0}, {0, 0, 0}, {9, 3, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3AnimatedEmojisHelper::stillFrameIndex(c.frames, c.custom), c.still)
            << c.frames << " frames, custom " << c.custom;
    }
}

// Checks the resources and the grid built from them together, so an emoji added to the catalogue
// without a playable image fails here.
TEST_F(AnimatedEmojisTest, TheCatalogueAndItsStillsComeFromTheResources) {
    VQX3AnimatedEmojisPopover picker(&window);
    // The dictionary maps an emoji's key, such as "(smile)", to its image name. The separate list
    // gives the order of display, which a QVariantMap sorted by key could not.
    const QVariantMap dict = picker.emojisDict();
    const QStringList sorted = picker.emojisSortedList();
    // Has to hold before first() is called on the list, which requires an element.
    ASSERT_FALSE(sorted.isEmpty());
    EXPECT_EQ(dict.value(QStringLiteral("(smile)")).toString(), QStringLiteral("animoji_smile"));
    EXPECT_EQ(sorted.first(), QStringLiteral("(smile)"));
    for (const QString& key : sorted) {
        const QString imageName = dict.value(key).toString();
        ASSERT_FALSE(imageName.isEmpty()) << key.toStdString();
        // More than one frame is needed for the image to be an animation.
        EXPECT_GT(frameCountOfImage(imageName), 1) << imageName.toStdString();
        EXPECT_FALSE(VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(imageName).isNull());
    }
    // The custom frames of the resource: one named, one stored as 0 (the middle frame).
    const QVariantMap custom = VQX3AnimatedEmojisHelper::emojisCustomFrames();
    ASSERT_EQ(custom.value(QStringLiteral("animoji_party")).toInt(), 7);
    // A missing key would also read as 0 through toInt(), so the entry's presence is checked with
    // contains.
    ASSERT_TRUE(custom.contains(QStringLiteral("animoji_sad")));
    EXPECT_EQ(VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(QStringLiteral("animoji_party")),
              frameOfImage(QStringLiteral("animoji_party"), 7));
    // The expected index is worked out from the file itself, so replacing the image does not break
    // the test as long as the middle frame differs from the first.
    const int sadFrames = frameCountOfImage(QStringLiteral("animoji_sad"));
    EXPECT_EQ(VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(QStringLiteral("animoji_sad")),
              frameOfImage(QStringLiteral("animoji_sad"), (sadFrames - 1) / 2));
    // Rules out a helper that ignores the stored 0 rule and takes it as frame 0.
    EXPECT_NE(VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(QStringLiteral("animoji_sad")),
              frameOfImage(QStringLiteral("animoji_sad"), 0));
    // No name, or a name without an image: nothing to show.
    EXPECT_TRUE(VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(QString()).isNull());
    EXPECT_TRUE(VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(QStringLiteral("no_such")).isNull());

    // The grid: a cell with a still picture for each key, in the list's order.
    auto* grid = picker.animatedEmojiViewController();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->numberOfItems(), sorted.size());
    for (int index = 0; index < sorted.size(); ++index) {
        // Cells are found by object name, the identifier followed by the position counted from 0,
        // so the name ties each cell to its place in the sorted list.
        auto* item = picker.findChild<VQX3AnimatedEmojiCollectionItem*>(VQX3AutomationQIBAnimatedEmojiIdentifier +
                                                                        QString::number(index));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->emojiKey(), sorted.at(index));
        EXPECT_FALSE(item->icon().isNull());
        EXPECT_FALSE(item->accessibleName().isEmpty());
    }
}

// Shows the same picker twice, choosing an emoji the first time and pressing close the second.
// Both ways hide it and run the close handler once, while the key handler gets either the chosen
// key or a null string.
TEST_F(AnimatedEmojisTest, AChoiceReachesTheCompletionOnceAndClosesThePicker) {
    VQX3AnimatedEmojisPopover picker(&window);
    // A toggled popover below or above its anchor, clear, with a 20-point arrow at the end.
    EXPECT_EQ(picker.edgeMask(), VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    EXPECT_EQ(picker.preferredArrowPosition(), 1.0);
    EXPECT_EQ(picker.arrowHeight(), 20);
    EXPECT_EQ(picker.arrowWidth(), 20);
    EXPECT_TRUE(picker.closesWhenResignsKey());
    EXPECT_TRUE(picker.closesWhenAnyWindowDisappears());
    // Alpha 0 means the popover itself paints no background.
    EXPECT_EQ(picker.popoverBackgroundColor().alpha(), 0);
    EXPECT_TRUE(picker.isWindow());
    QStringList chosen;
    int closed = 0;
    // A null key stands for closing without a choice. It is recorded as "<nil>" so that it can be
    // told from an empty key in the list.
    picker.show(
        anchor, [&](const QString& key) { chosen.append(key.isNull() ? QStringLiteral("<nil>") : key); },
        [&] { ++closed; });
    ASSERT_TRUE(picker.isVisible());
    auto* wink = picker.findChild<VQX3AnimatedEmojiCollectionItem*>(VQX3AutomationQIBAnimatedEmojiIdentifier +
                                                                    QString::number(2));
    ASSERT_TRUE(wink);
    // Cell 2 is the third in the order, "(wink)". The results are checked right after the click,
    // so the handlers must run within it.
    QTest::mouseClick(wink, Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("(wink)")});
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(closed, 1);

    // The handlers are given again with each show, and the counters carry on: closed goes from 1
    // to 2.
    picker.show(
        anchor, [&](const QString& key) { chosen.append(key.isNull() ? QStringLiteral("<nil>") : key); },
        [&] { ++closed; });
    QTest::mouseClick(picker.findChild<QPushButton*>(VQX3AutomationQIBAnimatedEmojiCloseIdentifier), Qt::LeftButton);
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("(wink)"), QStringLiteral("<nil>")}));
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(closed, 2);
}

// Follows one preview through the setting turned on and off and then through each way of closing.
// The close handler belongs to a single show and must run once for it, however the popover goes
// away.
TEST_F(AnimatedEmojisTest, ThePreviewPlaysOnlyWhileAnimationIsOn) {
    VQX3AnimatedEmojiPreviewPopover preview(VQX3Container::defaultContainer()->component<VQX3ConfigFactory>(), &window);
    auto* content = preview.previewViewController();
    ASSERT_TRUE(content);
    // A popover above its anchor, white at 0.9, that stays while its own window is used
    // and closes when another one takes key status.
    EXPECT_EQ(preview.edgeMask(), VQX3PopoverPlacement::Above);
    EXPECT_EQ(preview.preferredArrowPosition(), 0.85);
    EXPECT_EQ(preview.arrowHeight(), 12);
    EXPECT_EQ(preview.arrowWidth(), 24);
    EXPECT_TRUE(preview.roundCorners());
    EXPECT_FALSE(preview.closesWhenResignsKey());
    EXPECT_TRUE(preview.closesWhenOtherWindowsAcceptKey());
    EXPECT_NEAR(preview.popoverBackgroundColor().alphaF(), 0.9, 0.01);
    int closes = 0;

    // Set before the image name, because the choice between movie and still picture is made when
    // the image is set.
    config->application().setEmojisAnimation(true);
    preview.setAnimatedEmojiImageNamed(QStringLiteral("animoji_smile"));
    preview.show(anchor, [&] { ++closes; });
    // The window holding the anchor is exempt from the rule that another window taking key status
    // closes the preview.
    EXPECT_TRUE(preview.windowsIgnoredForClosing().contains(anchor->window()));
    EXPECT_TRUE(content->isAnimating());
    EXPECT_TRUE(content->imageView()->movie());

    // A change of the setting applies to the next emoji shown.
    config->application().setEmojisAnimation(false);
    preview.setAnimatedEmojiImageNamed(QStringLiteral("animoji_party"));
    EXPECT_FALSE(content->isAnimating());
    EXPECT_FALSE(content->imageView()->movie());
    // QImage also compares the pixel format, and the trip through a pixmap may change it, so both
    // sides are converted to the same format first.
    EXPECT_EQ(content->imageView()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(QStringLiteral("animoji_party"))
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));

    QTest::mouseClick(content->findChild<QPushButton*>(VQX3AutomationQIBAnimatedEmojiPreviewCloseIdentifier),
                      Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(preview.isShown());
    // Closing a popover that is already closed must not run the handler a second time.
    preview.closePopover();
    EXPECT_EQ(closes, 1);

    // Every other way of closing runs the handler too, once.
    config->application().setEmojisAnimation(true);
    // Each entry closes the preview by a route other than its close button. The cast to QWidget
    // calls the widget's own close(), which delivers a close event as the window system does.
    const struct {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"Escape", [&] { QTest::keyClick(&preview, Qt::Key_Escape); }},
        {"the window system", [&] { static_cast<QWidget&>(preview).close(); }},
        {"the program going to the back", [&] { preview.applicationDidResignActiveNotification(); }},
    };
    for (const auto& way : ways) {
        // A fresh counter for each way, so that a handler left over from an earlier show cannot be
        // counted here.
        int handled = 0;
        preview.setAnimatedEmojiImageNamed(QStringLiteral("animoji_smile"));
        preview.show(anchor, [&] { ++handled; });
        ASSERT_TRUE(preview.isShown()) << way.way;
        way.close();
        EXPECT_FALSE(preview.isShown()) << way.way;
        EXPECT_EQ(handled, 1) << way.way;
        EXPECT_FALSE(content->isAnimating()) << way.way;
        // The popover is closed already, so this extra call must leave the count at 1.
        preview.closePopover();
        EXPECT_EQ(handled, 1) << way.way;
    }
}

// The picker's and the preview's grounds are the plain white the emojis are drawn
// for, in the dark theme as well.
TEST_F(AnimatedEmojisTest, PickerAndPreviewStayWhiteInTheDarkTheme) {
    // The light palette and tables are back however the test ends.
    const struct PaletteScope {
        // Taken when the scope object is created, before the dark palette is set. The destructor
        // then runs on a normal end and also when an ASSERT returns early.
        QPalette saved = QApplication::palette();
        ~PaletteScope() {
            QApplication::setPalette(saved);
            // Named colours depend on the palette, so the table is reset once the saved palette is
            // back.
            VQX3ColorExtension::resetColorTable();
        }
    } scope;
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base}) {
        dark.setColor(role, QColor(0x2d, 0x2d, 0x2d));
    }
    QApplication::setPalette(dark);
    // Confirms that the dark theme is in force and that the named white is no longer real white
    // there. Otherwise the checks below would also pass for a picker that used the named colour.
    ASSERT_NE(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")), QColor(Qt::white));

    VQX3AnimatedEmojisPopover picker(&window);
    auto* grid = picker.animatedEmojiViewController();
    ASSERT_TRUE(grid);
    // The grid was never shown, so it is given its preferred size before being drawn into an
    // image.
    grid->resize(grid->sizeHint());
    const QImage drawn = grid->grab().toImage();
    // Between the rounded corners, along the top edge, where no cell lies.
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 1).rgb(), QColor(Qt::white).rgb());

    VQX3AnimatedEmojiPreviewPopover preview(VQX3Container::defaultContainer()->component<VQX3ConfigFactory>(), &window);
    // rgb() leaves the opacity out, so the colour is compared here and the 0.9 alpha on its own
    // below.
    EXPECT_EQ(preview.popoverBackgroundColor().rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(preview.popoverBackgroundColor().alphaF(), 0.9, 0.01);
    // The arrow must match the body in colour and opacity, or it would stand out from the popover.
    EXPECT_EQ(preview.arrowBackgroundColor(), preview.popoverBackgroundColor());
}

// Asks one delegate for the same emoji with the setting on and then off. The delegate must look at
// the setting on each request, as it is not created anew in between.
TEST_F(AnimatedEmojisTest, EmojiRowsPlayOrShowTheStillByTheSetting) {
    auto conversation = std::make_shared<VQX3MessagingConversation>(nullptr);
    // A row finds its image through the conversation's own dictionary, so "(heart)" is the one
    // body it knows here.
    conversation->setEmojisDict({{QStringLiteral("(heart)"), QStringLiteral("animoji_heart")}});
    QListView table(&window);
    VQX3QIBMessagesDataProvider provider;
    provider.configureWithConversation(conversation);
    VQX3QIBMessageRowDelegate delegate(&provider, VQX3Container::defaultContainer()->component<VQX3ConfigFactory>(),
                                       &table);

    config->application().setEmojisAnimation(true);
    // Asking for the image is what starts the movie, so this comes before the check that it is
    // playing.
    EXPECT_FALSE(delegate.animatedEmojiImageForBody(QStringLiteral("(heart)")).isNull());
    EXPECT_TRUE(delegate.isAnimatingImageNamed(QStringLiteral("animoji_heart")));
    // A body that is no emoji of the conversation shows nothing.
    EXPECT_TRUE(delegate.animatedEmojiImageForBody(QStringLiteral("(nothing)")).isNull());

    config->application().setEmojisAnimation(false);
    EXPECT_EQ(delegate.animatedEmojiImageForBody(QStringLiteral("(heart)")),
              VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(QStringLiteral("animoji_heart")));
    // Switching to the still picture must also end the animation started above.
    EXPECT_FALSE(delegate.isAnimatingImageNamed(QStringLiteral("animoji_heart")));
}

} // namespace AnimatedEmojisTesting
