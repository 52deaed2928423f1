#include "Sources/MainWindow/VQX3NexboardCallContextMenuWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CallRequests : public VQX3AlternateCallMethodMenuWindowDelegate {
public:
    void nexboardCallContextMenuWindowDidRequestCalling(VQX3NexboardCallContextMenuWindow* window) override {
        requests << window->isVideo();
    }
    QList<bool> requests;
};

TEST(CallMethodPopoverTest, ItsOneButtonCallsByTheOtherMethodOnceAndClosesThePopover) {
    for (const bool video : {false, true}) {
        CallRequests delegate;
        QWidget anchor;
        anchor.setGeometry(100, 100, 80, 30);
        anchor.show();
        VQX3NexboardCallContextMenuWindow popover(video, &delegate);
        popover.setShowAndHideAnimated(false);
        popover.showRelativeToRect(QRectF(anchor.rect()), &anchor);
        ASSERT_TRUE(popover.isVisible());
        EXPECT_TRUE(popover.closesWhenResignsKey());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(popover.button())->text(QAccessible::Name),
                  video ? QStringLiteral("Call using Video") : QStringLiteral("Call using Audio"));
        QTest::mouseClick(popover.button(), Qt::LeftButton);
        EXPECT_EQ(delegate.requests, QList<bool>{video});
        EXPECT_TRUE(TestSupport::runUntil([&] { return !popover.isVisible(); }, 2000));
    }
}

} // namespace
