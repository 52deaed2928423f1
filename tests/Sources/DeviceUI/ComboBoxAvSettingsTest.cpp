/*
 * Checks the settings picker in a small host window: where its arrow square sits, how its list
 * opens and closes, and how a handler can take the list's place. Each test builds its own host and
 * picker, sends mouse clicks or direct calls, and lets the event loop run before reading the
 * state. The layout test also writes an enlarged picture of the picker to the temporary directory.
 */
#include "Sources/DeviceUI/VQX3ComboBoxAvSettings.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

struct Picker {
    Picker() {
        host.resize(320, 200);
        combo = new VQX3ComboBoxAvSettings(&host);
        combo->setObjectName(QStringLiteral("picker"));
        combo->addItems({QStringLiteral("Built-in Microphone"), QStringLiteral("USB Headset")});
        combo->setGeometry(10, 10, 200, 24);
        host.show();
        TestSupport::processEvents();
    }
    QWidget host;
    // Owned by host through Qt's parent link, so it goes with host and must not be deleted
    // separately.
    VQX3ComboBoxAvSettings* combo = nullptr;
};

} // namespace

TEST(ComboBoxAvSettingsTest, TheArrowSquareSitsAtTheRightEdgeAndFollowsTheWidth) {
    Picker picker;
    auto* combo = picker.combo;
    // The square is 24 wide and ends at the right edge: 200 - 24 = 176 here, and 260 - 24 = 236
    // after the resize below.
    EXPECT_EQ(combo->arrowHolder()->geometry(), QRect(176, 0, 24, 23));
    EXPECT_EQ(combo->arrowImageWidth(), 24);
    EXPECT_EQ(combo->imageView()->geometry(), QRect(0, 0, 24, 24));
    combo->resize(260, 24);
    EXPECT_EQ(combo->arrowHolder()->geometry(), QRect(236, 0, 24, 23));

    QPixmap icon(16, 16);
    icon.fill(Qt::white);
    combo->setImage(icon);
    EXPECT_FALSE(combo->imageView()->pixmap().isNull());
    const QImage shot = combo->grab().toImage();
    const QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    // Cutting out the square first keeps the item text from counting as ink.
    const QRect arrow = TestSupport::inkBounds(shot.copy(combo->arrowHolder()->geometry()), background);
    EXPECT_FALSE(arrow.isNull()) << "the open arrow shows in its square";
    const QString dir = QDir::temp().filePath(QStringLiteral("lorimel-grabs"));
    QDir().mkpath(dir);
    shot.scaled(shot.size() * 3).save(QDir(dir).filePath(QStringLiteral("device-combo-box.png")));
}

TEST(ComboBoxAvSettingsTest, ClicksToggleTheListWhichHangsBelowItsUsualPlace) {
    Picker picker;
    auto* combo = picker.combo;
    EXPECT_FALSE(combo->isExpanded());
    EXPECT_EQ(combo->comboBoxWindow(), nullptr);

    // x = 40 lies well left of the arrow square at 176, so this shows that a click on the text
    // opens the list too.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(40, 12));
    ASSERT_TRUE(TestSupport::runUntil([&] { return combo->view()->isVisible(); }));
    EXPECT_TRUE(combo->isExpanded());
    QWidget* list = combo->comboBoxWindow();
    ASSERT_NE(list, nullptr);
    // Copied before closing, as the reference for the second opening.
    const QRect opened = list->geometry();
    combo->setExpanded(false);
    EXPECT_FALSE(combo->isExpanded());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !combo->view()->isVisible(); }));

    // Each opening moves the list once from where Qt places it: the same place again.
    combo->setExpanded(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return combo->view()->isVisible(); }));
    EXPECT_EQ(combo->comboBoxWindow()->geometry(), opened);
    combo->setExpanded(false);

    // A click outside the picker's bounds (routed here from elsewhere) does nothing.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(400, 12));
    EXPECT_FALSE(combo->isExpanded());
}

TEST(ComboBoxAvSettingsTest, AnOpenHandlerRunsOncePerClickInsteadOfTheList) {
    Picker picker;
    auto* combo = picker.combo;
    int runs = 0;
    combo->setOpenHandler([&runs] { ++runs; });
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(runs, 1);
    // Lets a list that was queued to open appear first; without this the negative check could pass
    // too early.
    TestSupport::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_FALSE(combo->isExpanded());
}
