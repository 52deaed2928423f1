#include "Sources/MainWindow/VQX3NexboardCallContextMenuWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CallRequests : public VQX3AlternateCallMethodMenuWindowDelegate {
public:
    void nexboardCallContextMenuWindowDidRequestCalling(VQX3NexboardCallContextMenuWindow* window) override {
        requests << window->isVideo();
    }
    QList<bool> requests;
};

TEST(CallMethodPopoverTest, ItsOneButtonCallsByTheOtherMethodOnceAndClosesThePopover) {
    // Both popovers live to the end of the test.
    CallRequests delegates[2];
    std::unique_ptr<VQX3NexboardCallContextMenuWindow> popovers[2];
    QWidget anchor;
    anchor.setGeometry(100, 100, 80, 30);
    anchor.show();
    for (const bool video : {false, true}) {
        CallRequests& delegate = delegates[video ? 1 : 0];
        popovers[video ? 1 : 0] = std::make_unique<VQX3NexboardCallContextMenuWindow>(video, &delegate);
        VQX3NexboardCallContextMenuWindow& popover = *popovers[video ? 1 : 0];
        popover.setShowAndHideAnimated(false);
        popover.showRelativeToRect(QRectF(anchor.rect()), &anchor);
        ASSERT_TRUE(popover.isVisible());
        EXPECT_TRUE(popover.closesWhenResignsKey());
        EXPECT_TRUE(popover.hasShadow());
        if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
            popover.button()->grab().save(
                QStringLiteral("%1/call-method-popover-%2.png").arg(dir, video ? QStringLiteral("video") : "audio"));
        }
        EXPECT_EQ(popover.button()->accessibleName(),
                  video ? QStringLiteral("Call using Video") : QStringLiteral("Call using Audio"));
        QTest::mouseClick(popover.button(), Qt::LeftButton);
        EXPECT_EQ(delegate.requests, QList<bool>{video});
        EXPECT_TRUE(TestSupport::runUntil([&] { return !popover.isVisible(); }, 2000));
    }
}

} // namespace
