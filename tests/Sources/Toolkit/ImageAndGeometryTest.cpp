#include "Sources/Support/VQX3NSImageExtension.h"
#include "Platform/Desktop/VideoThumbnailer.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace VQX3NSImageExtension;

TEST(ImageTest, ResizeGeometryFollowsScalingAndSizingRules) {
    const struct {
        QSizeF image, requested;
        ScalingMode scaling;
        int sizing;
        QSizeF canvas;
        QRectF source;
    } cases[] = {
        {{200, 100}, {100, 100}, ScalingMode::Fill, 1, {100, 100}, {50, 0, 100, 100}},
        {{200, 100}, {100, 100}, ScalingMode::Fit, 1, {100, 100}, {0, -50, 200, 200}},
        {{200, 100}, {400, 400}, ScalingMode::Fill, 0, {200, 100}, {0, 0, 200, 100}},
        {{200, 100}, {400, 400}, ScalingMode::Fill, 1, {400, 400}, {50, 0, 100, 100}},
        {{50, 50}, {100, 100}, ScalingMode::None, 1, {100, 100}, {0, 0, 50, 50}},
        {{50, 50}, {100, 100}, ScalingMode::None, 0, {50, 50}, {0, 0, 50, 50}},
    };
    for (const auto& c : cases) {
        const ResizeGeometry g = resizeGeometry(c.image, c.requested, c.scaling, c.sizing);
        EXPECT_EQ(g.canvas, c.canvas);
        EXPECT_EQ(g.source, c.source);
    }
}

TEST(ImageTest, FitLeavesTransparentBandsAndRoundImagesKeepAMargin) {
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const QImage fitted = resizeImage(wide, QSizeF(100, 100), ScalingMode::Fit, 1);
    EXPECT_EQ(fitted.size(), QSize(100, 100));
    EXPECT_EQ(qAlpha(fitted.pixel(50, 10)), 0);
    EXPECT_EQ(fitted.pixelColor(50, 50), QColor(Qt::red));

    EXPECT_EQ(roundImageCircle(QSizeF(40, 40)), QRectF(1, 1, 38, 38));
    EXPECT_EQ(roundImageCircle(QSizeF(40, 30)), QRectF(6, 1, 28, 28));
    const QImage round = roundImage(wide, QSizeF(40, 40));
    EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
    EXPECT_EQ(round.pixelColor(20, 20), QColor(Qt::red));

    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixelColor(1, 1, Qt::black);
    const QImage tinted = imageTintedWithColor(icon, QColor(Qt::blue));
    EXPECT_EQ(tinted.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), 0);
    EXPECT_EQ(imageTintedWithColor(icon, std::nullopt).pixelColor(1, 1), QColor(Qt::black));
    const QImage margin = VQX3NSImageExtension::image(icon, 3);
    EXPECT_EQ(margin.size(), QSize(4, 7));
    EXPECT_EQ(margin.pixelColor(1, 4), QColor(Qt::black));
}

TEST(ImageTest, ThumbnailsAndJpeg) {
    const QString dir = TestSupport::homeDirectory();
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir + "/shot.PNG", "png"));
    const auto thumbnail = generateThumbnailFromFilePath(dir + "/shot.PNG", QSizeF(16, 16));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(16, 8));
    EXPECT_TRUE(generateThumbnailFromFilePath(dir + "/notes.txt", QSizeF(16, 16))->isNull());
    EXPECT_FALSE(generateThumbnailFromFilePath(QString(), QSizeF(16, 16)));
    EXPECT_FALSE(isThumbnailVideoExtension("p4"));
    EXPECT_FALSE(isThumbnailPictureExtension("if"));
    EXPECT_TRUE(isThumbnailVideoExtension("MP4"));

    ASSERT_TRUE(saveThumbanil(picture, dir + "/out.png"));
    EXPECT_EQ(QImageReader(dir + "/out.png").format(), "jpeg");
}

// Videos: a frame decoded by the desktop's thumbnail service in a process of its own,
// told later; what it cannot decode, or a missing service, gives an empty image.
TEST(ImageTest, VideoThumbnailsComeLaterFromTheThumbnailService) {
    const QString dir = TestSupport::homeDirectory();
    QImage frame(320, 160, QImage::Format_RGB32);
    frame.fill(Qt::darkMagenta);
    // A one-frame stream the decoder reads whatever the name says.
    ASSERT_TRUE(frame.save(dir + "/clip.MP4", "png"));
    {
        QFile broken(dir + "/broken.mov");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("no video in here");
    }
    struct Case {
        QString path;
        QString program;
        bool picture;
    };
    const Case cases[] = {
        {dir + "/clip.MP4", QString(), true},
        {dir + "/broken.mov", QString(), false},
        {dir + "/clip.MP4", dir + "/no-such-thumbnailer", false},
    };
    for (const auto& c : cases) {
        VideoThumbnailer::setProgram(c.program);
        std::optional<std::optional<QImage>> told;
        generateThumbnailFromFilePath(c.path, QSizeF(96, 96), nullptr,
                                      [&](const std::optional<QImage>& image) { told = image; });
        EXPECT_FALSE(told) << "never inside the call";
        ASSERT_TRUE(TestSupport::runUntil([&] { return told.has_value(); }, 15000)) << c.path.toStdString();
        ASSERT_TRUE(told->has_value());
        EXPECT_EQ(!(*told)->isNull(), c.picture) << c.path.toStdString() << " " << c.program.toStdString();
        if (c.picture) {
            EXPECT_EQ((*told)->width(), 96) << "the longer side at the size asked";
            EXPECT_EQ(QColor((*told)->pixel((*told)->width() / 2, (*told)->height() / 2)).name(),
                      QColor(Qt::darkMagenta).name());
        }
    }
    VideoThumbnailer::setProgram(QString());
    // A picture takes the same road, answered on the next turn.
    std::optional<std::optional<QImage>> picture;
    QImage shot(64, 32, QImage::Format_RGB32);
    shot.fill(Qt::green);
    ASSERT_TRUE(shot.save(dir + "/later.png", "png"));
    generateThumbnailFromFilePath(dir + "/later.png", QSizeF(16, 16), nullptr,
                                  [&](const std::optional<QImage>& image) { picture = image; });
    EXPECT_FALSE(picture);
    ASSERT_TRUE(TestSupport::runUntil([&] { return picture.has_value(); }));
    EXPECT_EQ((*picture)->size(), QSize(16, 8));
}

TEST(GeometryTest, AspectFitChoosesTheArrangement) {
    using namespace VQX3NSViewExtension;
    const auto wide = aspectFit(QSizeF(1920, 1080), QSizeF(800, 600));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->arrangement, VQX3AspectArrangement::Wide);
    EXPECT_FLOAT_EQ(wide->ratio, 1.78f);
    EXPECT_DOUBLE_EQ(wide->frame.width(), 800);
    EXPECT_NEAR(wide->frame.height(), 800 / 1.78, 1e-3);
    EXPECT_NEAR(wide->frame.center().y(), 300, 1e-9);
    const auto tall = aspectFit(QSizeF(1080, 1920), QSizeF(800, 600));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->arrangement, VQX3AspectArrangement::Tall);
    EXPECT_DOUBLE_EQ(tall->frame.height(), 600);
    EXPECT_NEAR(tall->frame.center().x(), 400, 1e-9);
    EXPECT_FALSE(aspectFit(QSizeF(10, 0), QSizeF(800, 600)));
    EXPECT_FLOAT_EQ(roundedRatio(1.7751), roundedRatio(1.7849));
    EXPECT_NE(roundedRatio(1.7749), roundedRatio(1.7751));
}

TEST(GeometryTest, WindowsAndScreens) {
    EXPECT_EQ(VQX3NSWindowExtension::centeredFrame(QRectF(0, 25, 1440, 875), QSizeF(400, 300)),
              QRectF(520, 312.5, 400, 300));
    const QRectF first(0, 0, 1440, 900);
    const QRectF reversed = VQX3NSScreen::frameInReverseOriginSystemOfFrame(first, QRectF(10, 100, 200, 50));
    EXPECT_EQ(reversed, QRectF(10, 750, 200, 50));
    EXPECT_EQ(VQX3NSScreen::frameInReverseOriginSystemOfFrame(first, reversed), QRectF(10, 100, 200, 50));
    const QList<QRectF> screens = {first, QRectF(1440, 0, 1440, 900)};
    EXPECT_EQ(VQX3NSScreen::screenContainingFrame(screens, QRectF(1300, 0, 400, 100)), 1);
    EXPECT_EQ(VQX3NSScreen::screenContainingFrame(screens, QRectF(5000, 0, 10, 10)), std::nullopt);
    EXPECT_EQ(VQX3NSScreen::frameForScreenWithId(99), VQX3NSScreen::frameForScreenWithId(0));
}

TEST(GeometryTest, CentredClipBounds) {
    const auto bounds = [](double magnification) {
        return VQX3CenteredClipView::constrainBoundsRect(QRectF(0, 0, 400, 300), QRectF(0, 0, 200, 100),
                                                         QRectF(0, 0, 400, 300), magnification, true);
    };
    EXPECT_EQ(bounds(1), QRectF(-100, -100, 200, 100));
    EXPECT_EQ(bounds(2), QRectF(0, -25, 200, 100));
    EXPECT_EQ(VQX3CenteredClipView::constrainBoundsRect(QRectF(5, 6, 400, 300), QRectF(0, 0, 200, 100),
                                                        QRectF(0, 0, 400, 300), 1, false),
              QRectF(5, 6, 400, 300));
}
