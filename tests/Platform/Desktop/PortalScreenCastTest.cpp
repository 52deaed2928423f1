// Capture in a Wayland session: the desktop portal's screen cast of a private headless
// compositor, its PipeWire stream, and the rules that cut a region out of it.

#include "Platform/Desktop/PipeWireVideoStream.h"
#include "Platform/Desktop/ScreenCapture.h"
#include "support/TestSupport.h"
#include "support/WaylandSession.h"

#include <QColor>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

TEST(PipeWireCropTest, ACropIsScaledToThePicturesPixelsAndKeptWithinIt) {
    struct Case {
        QRect crop;
        QSize logical;
        QSize picture;
        QRect expected;
    };
    const Case cases[] = {
        {{}, {640, 480}, {640, 480}, {0, 0, 640, 480}},                       // the whole stream
        {{100, 50, 200, 120}, {640, 480}, {640, 480}, {100, 50, 200, 120}},   // a region as it is
        {{100, 50, 200, 120}, {640, 480}, {1280, 960}, {200, 100, 400, 240}}, // a desktop scaled by 2
        {{600, 400, 100, 100}, {640, 480}, {640, 480}, {600, 400, 40, 80}},   // cut at the edges
        {{700, 500, 10, 10}, {640, 480}, {640, 480}, {}},                     // off the stream
        {{10, 10, 20, 20}, {}, {640, 480}, {10, 10, 20, 20}},                 // no logical size known
    };
    for (const auto& c : cases) {
        const QRect got = pipeWireCropWithin(c.crop, c.logical, c.picture.width(), c.picture.height());
        EXPECT_EQ(got.isEmpty() ? QRect() : got, c.expected) << "crop " << c.crop.x() << "," << c.crop.y();
    }
}

struct Frames {
    std::mutex lock;
    int count = 0;
    QSize size;
    QRgb centre = 0;
    std::atomic<bool> gone = false;

    ScreenCapture::FrameHandler handler() {
        return [this](const uchar* bits, int width, int height, int bytesPerLine) {
            std::lock_guard guard(lock);
            ++count;
            size = QSize(width, height);
            const uchar* pixel = bits + qint64(height / 2) * bytesPerLine + (width / 2) * 4;
            centre = qRgb(pixel[2], pixel[1], pixel[0]);
        };
    }
    ScreenCapture::WindowStateHandler states() {
        return [this](ScreenCapture::WindowState state) {
            if (state == ScreenCapture::WindowState::Gone) {
                gone = true;
            }
        };
    }
    int received() {
        std::lock_guard guard(lock);
        return count;
    }
};

// The centre of the newest picture has the colour, and the picture the size.
bool shows(Frames& frames, const QColor& colour, const QSize& size) {
    std::lock_guard guard(frames.lock);
    return frames.count > 0 && QColor(frames.centre) == colour && frames.size == size;
}

// Paints the desktop's background and waits until the pictures show it. The portal sends
// a picture when the screen changes, and a change made while a cast's stream is still
// starting can come before the stream asks for its first picture: the same background is
// painted again every second (swaybg draws it anew) until a picture shows it.
bool paintAndSee(WaylandSession& session, Frames& frames, const QColor& colour, const QSize& size, int timeoutMs) {
    QElapsedTimer sincePainted;
    if (!session.setBackground(colour)) {
        return false;
    }
    sincePainted.start();
    return TestSupport::runUntil(
               [&] {
                   if (shows(frames, colour, size) || frames.gone) {
                       return true;
                   }
                   if (sincePainted.elapsed() > 1000) {
                       session.setBackground(colour);
                       sincePainted.restart();
                   }
                   return false;
               },
               timeoutMs) &&
           !frames.gone;
}

TEST(PortalScreenCastTest, ADisplayAndARegionOfAWaylandDesktopComeThroughThePortal) {
    const QColor blue(0x33, 0x66, 0xcc);
    const QColor red(0xcc, 0x33, 0x33);
    const QColor green(0x33, 0xaa, 0x55);
    auto session = std::make_unique<WaylandSession>(blue, QSize(640, 480));
    if (session->isMissing()) {
        GTEST_SKIP() << session->whyNot().toStdString();
    }
    ASSERT_TRUE(session->isRunning()) << session->whyNot().toStdString();
    ASSERT_TRUE(ScreenCapture::usesPortal());
    QString reason;
    ASSERT_TRUE(ScreenCapture::isAvailable(&reason)) << reason.toStdString();

    // Without PipeWire's module the portal's session is asked for as usual, the stream
    // cannot start, and the owner hears that the display is gone, as when the portal
    // fails; the log says why.
    const QString missing = QStringLiteral("/nonexistent/LorimelPipeWire");
    PipeWireVideoStream::searchIn({missing});
    ScreenCapture capture;
    {
        TestSupport::LogCapture log;
        Frames none;
        ASSERT_TRUE(capture.start({.window = 0, .area = QRect()}, 10.0, none.handler(), none.states()));
        ASSERT_TRUE(TestSupport::runUntil([&] { return bool(none.gone); }, 20000));
        EXPECT_EQ(none.received(), 0);
        const QStringList errors = log.textsAt(KXULogLevel::Error);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const QString& line) {
            return line.contains(QStringLiteral("Could not load PipeWire's module, no screen of the desktop can be "
                                                "shared: ")) &&
                   line.contains(missing);
        })) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const QString& line) {
            return line.contains(
                QStringLiteral("The shared screen's stream did not start: PipeWire cannot be reached: "));
        })) << errors.join(QLatin1Char('\n')).toStdString();
        capture.stop();
    }
    PipeWireVideoStream::searchIn({});

    // The whole display, following what it shows.
    Frames whole;
    ASSERT_TRUE(capture.start({.window = 0, .area = QRect()}, 10.0, whole.handler(), whole.states()));
    ASSERT_TRUE(paintAndSee(*session, whole, blue, QSize(640, 480), 20000))
        << (whole.gone ? "the portal refused or ended the cast" : "no picture of the display");
    EXPECT_TRUE(paintAndSee(*session, whole, red, QSize(640, 480), 10000));
    EXPECT_TRUE(capture.isRunning());

    // A region of it: a new session, cut to the region; a moved region takes the next pictures.
    Frames region;
    ASSERT_TRUE(
        capture.start({.window = 0, .area = QRect(100, 50, 200, 120)}, 10.0, region.handler(), region.states()));
    // The portal sends pictures as the screen changes.
    EXPECT_TRUE(paintAndSee(*session, region, green, QSize(200, 120), 20000));
    capture.setArea(QRect(0, 0, 64, 48));
    EXPECT_TRUE(paintAndSee(*session, region, blue, QSize(64, 48), 10000));
    EXPECT_GE(capture.statistics().frames, 2);

    // The desktop goes away while it is shared: the capture hears that the display is gone.
    session.reset();
    EXPECT_TRUE(TestSupport::runUntil([&] { return bool(region.gone); }, 15000));
    capture.stop();
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(ScreenCapture::usesPortal());
}

} // namespace
