/*
 * Drives a whiteboard canvas with mouse and key input and checks the outcome on two sides, the
 * simulated server's stroke list and the canvas's own. A finished stroke reaches the server within
 * the call, while the canvas learns of it through a later report, so server checks can follow
 * directly and canvas checks wait in runUntil. Strokes of the far end are put into the same server
 * and come back the same way.
 */
#include "support/TestSupport.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Simulation/Collaboration/SimulatedWhiteboardServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardCanvas.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardDrawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using TestSupport::processEvents;
using TestSupport::runUntil;

namespace {

SimulatedWhiteboardServer& server() { return SimulatedDeployment::shared().store<SimulatedWhiteboardServer>(); }

} // namespace

struct WhiteboardTest : ::testing::Test {
    void SetUp() override {
        // The tests count the strokes on board 7000 exactly, so leftovers of an earlier test would
        // upset them; the reset therefore comes before the board is created.
        resetSharedInstances();
        board = KXWhiteboardDrawing::create(QStringLiteral("7000"), QStringLiteral("Alice"));
        canvas = std::make_unique<KXWhiteboardCanvas>(board, QRectF(0, 0, 800, 600));
        canvas->setWhiteboardSurface(surface);
        canvas->setNeedsDisplayHandler([this] { ++repaints; });
    }
    int surfaceId() const { return surface->surfaceId(); }
    std::shared_ptr<KXWhiteboardSurface> surface = std::make_shared<KXWhiteboardSurface>(1);
    std::shared_ptr<KXWhiteboardDrawing> board;
    std::unique_ptr<KXWhiteboardCanvas> canvas;
    int repaints = 0;
};

TEST_F(WhiteboardTest, StrokesDrawnHereAndByTheFarEndReachTheSurfaceLaterAndRepaint) {
    canvas->setTool(5);
    canvas->setColor(Qt::red);
    canvas->mouseDown({10, 10});
    canvas->mouseDragged({50, 40});
    canvas->mouseUp({100, 80});
    // Kept by the server at once, shown on the canvas only after the report comes back.
    ASSERT_EQ(server().strokes("7000", surfaceId()).size(), 1);
    EXPECT_TRUE(canvas->strokes().isEmpty());
    ASSERT_TRUE(runUntil([&] { return canvas->strokes().size() == 1; }));
    const auto mine = canvas->strokes().first();
    EXPECT_EQ(mine.tool, 5u);
    EXPECT_EQ(mine.color, QColor(Qt::red));
    // The dragged point (50, 40) is not kept: with tool 5 the stroke holds just the press and
    // release points, (10, 10) and (100, 80).
    EXPECT_EQ(mine.points, QList<QPointF>({{10, 10}, {100, 80}}));
    EXPECT_EQ(mine.author, "Alice");

    const int before = repaints;
    SimulatedWhiteboardStroke far;
    far.tool = 2;
    far.points = {{300, 300}, {320, 310}, {340, 330}};
    far.author = QStringLiteral("Bob");
    server().farEndDraws("7000", far, surfaceId());
    ASSERT_TRUE(runUntil([&] { return canvas->strokes().size() == 2; }));
    EXPECT_GT(repaints, before);

    QImage image(800, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    canvas->paint(painter);
    painter.end();
    // (320, 310) is the middle point of the far end's stroke, so it must be coloured; (700, 50)
    // lies off both strokes and must show the white background.
    EXPECT_NE(image.pixelColor(320, 310), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(700, 50), QColor(Qt::white));
}

TEST_F(WhiteboardTest, ToolsWithoutDrawingsDrawNothingAndTheEraserTakesTheDrawingUnderThePointer) {
    for (unsigned tool : {0u, 99u}) {
        canvas->setTool(tool);
        canvas->mouseDown({10, 10});
        canvas->mouseUp({90, 90});
    }
    EXPECT_TRUE(server().strokes("7000", surfaceId()).isEmpty());

    canvas->setTool(7);
    canvas->mouseDown({100, 100});
    canvas->mouseUp({200, 200});
    canvas->setTool(12);
    canvas->mouseDown({400, 400});
    canvas->keyTyped(QStringLiteral("Hi"), false);
    canvas->keyTyped({}, true);
    ASSERT_TRUE(runUntil([&] { return canvas->strokes().size() == 2; }));
    EXPECT_EQ(canvas->strokes().last().text, "Hi");

    canvas->setTool(1);
    canvas->mouseDown({150, 150}); // inside an outlined rectangle, far from its edges
    // Gives an unwanted removal the chance to arrive before the count, which must stay at 2.
    processEvents();
    EXPECT_EQ(server().strokes("7000", surfaceId()).size(), 2);
    canvas->mouseDown({100, 150}); // on its left edge
    ASSERT_TRUE(runUntil([&] { return canvas->strokes().size() == 1; }));
    // The text of tool 12 is left, so the eraser took the older rectangle it touched and not
    // simply the newest stroke.
    EXPECT_EQ(canvas->strokes().first().tool, 12u);
}

TEST_F(WhiteboardTest, ClearingNeedsTheRoleAndARefusedRequestChangesNothing) {
    SimulatedWhiteboardStroke far;
    far.points = {{1, 1}, {5, 5}};
    server().farEndDraws("7000", far, surfaceId());
    std::optional<Error> answer;
    bool answered = false;
    canvas->clearWhiteboardWithCompletionHandler([&](const std::optional<Error>& error) {
        answer = error;
        answered = true;
    });
    // Even a refusal is answered later, never within the call, so the handler must not have run
    // yet.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code(), KXWhiteboardDrawing::NotPermittedCode);
    EXPECT_EQ(server().strokes("7000", surfaceId()).size(), 1);

    // Refuses one stroke request. The count then stays at 1, which is the far end's stroke alone.
    server().refuseNext(SimulatedWhiteboardServer::Request::Stroke, 1, QStringLiteral("Busy"));
    canvas->setTool(4);
    canvas->mouseDown({0, 0});
    canvas->mouseUp({9, 9});
    EXPECT_EQ(server().strokes("7000", surfaceId()).size(), 1);
}
