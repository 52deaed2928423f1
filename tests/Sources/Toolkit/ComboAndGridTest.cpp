#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3EditableComboBox.h"
#include "Sources/Toolkit/VQX3GridView.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::LogCapture;
using TestSupport::runUntil;

namespace {
struct Reports : VQX3EditableComboBoxViewControllerDelegate {
    int finished = 0;
    int changed = 0;
    void editableComboBoxViewControllerDidFinishEditing(VQX3EditableComboBoxViewController*) override { ++finished; }
    void editableComboBoxViewControllerDidChangeText(VQX3EditableComboBoxViewController*) override { ++changed; }
};

struct EditableComboFixture : ::testing::Test {
    QWidget window;
    VQX3EditableComboBoxViewController* controller = nullptr;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    void SetUp() override {
        controller = new VQX3EditableComboBoxViewController(false, &window);
        controller->setDelegate(reports);
        controller->editableComboBoxView()->setGeometry(0, 0, 240, 24);
        window.resize(300, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    VQX3EditableComboBoxView* view() const { return controller->editableComboBoxView(); }
    int clearWidth() const { return view()->clearTextFieldButton()->maximumWidth(); }
};
} // namespace

TEST_F(EditableComboFixture, TypingSettingAndClearingToggleTheClearButtonAndReportChanges) {
    EXPECT_EQ(clearWidth(), 0);
    QTest::keyClicks(view()->inputTextField(), QStringLiteral("55"));
    EXPECT_EQ(clearWidth(), 22);
    EXPECT_EQ(reports->changed, 2);
    QTest::keyClick(view()->inputTextField(), Qt::Key_Backspace);
    QTest::keyClick(view()->inputTextField(), Qt::Key_Backspace);
    EXPECT_EQ(clearWidth(), 0);

    controller->setText(QStringLiteral("x"));
    EXPECT_EQ(clearWidth(), 22);
    controller->setText(QString());
    EXPECT_EQ(clearWidth(), 0);
    EXPECT_EQ(reports->changed, 6);

    controller->setText(QStringLiteral("+4930123"));
    QTest::mouseClick(view()->clearTextFieldButton(), Qt::LeftButton);
    EXPECT_TRUE(controller->text().isEmpty());
    EXPECT_EQ(clearWidth(), 0);
    EXPECT_EQ(reports->changed, 8);
    EXPECT_EQ(reports->finished, 0);

    // Disabling leaves the clear button usable.
    controller->setText(QStringLiteral("1"));
    controller->setComboboxEnabled(false);
    EXPECT_FALSE(view()->inputTextField()->isEnabled());
    EXPECT_FALSE(view()->showListButton()->isEnabled());
    EXPECT_TRUE(view()->clearTextFieldButton()->isEnabled());
}

TEST_F(EditableComboFixture, TheListOpensWithEntriesAndAChoiceFillsTheInput) {
    QTest::mouseClick(view()->showListButton(), Qt::LeftButton);
    EXPECT_FALSE(controller->showingList()); // nothing to suggest

    controller->setDataArray({QStringLiteral("111"), QStringLiteral("222")});
    controller->dataArray()->append(QStringLiteral("333")); // the live list
    QTest::mouseClick(view()->showListButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return controller->showingList(); }, 2000));
    EXPECT_EQ(controller->comboBoxMenu()->height(), 3 * 24 + 10);
    EXPECT_EQ(controller->comboBoxMenu()->width(), 240 - 22);

    VQX3ClickableTableView* table = controller->comboBoxMenu()->tableView();
    const QPoint third = table->visualRect(table->model()->index(2, 0)).center();
    const int changedBefore = reports->changed;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(controller->text(), QStringLiteral("333"));
    EXPECT_FALSE(controller->showingList());
    EXPECT_EQ(clearWidth(), 22);
    EXPECT_EQ(view()->inputTextField()->cursorPosition(), 0);
    EXPECT_EQ(reports->finished, 1);
    EXPECT_EQ(reports->changed, changedBefore);

    LogCapture log;
    controller->tableViewDidClickedRow(7);
    EXPECT_TRUE(log.contains(QStringLiteral("Selected item is nil.")));
    EXPECT_EQ(reports->finished, 1);
}

// The buttons show their alternate picture while held down, the show-list button fills
// the control's height, and the field editor exists only while the input is edited.
TEST_F(EditableComboFixture, ButtonsAndTheFieldEditor) {
    view()->setGeometry(0, 0, 240, 34);
    QPushButton* clear = view()->clearTextFieldButton();
    // Named for screen readers, with no tooltip of their own.
    EXPECT_TRUE(clear->toolTip().isEmpty());
    EXPECT_TRUE(view()->showListButton()->toolTip().isEmpty());
    controller->setText(QStringLiteral("12"));
    const qint64 normal = clear->icon().cacheKey();
    QTest::mousePress(clear, Qt::LeftButton);
    EXPECT_NE(clear->icon().cacheKey(), normal);
    QTest::mouseRelease(clear, Qt::LeftButton);
    EXPECT_EQ(clear->icon().cacheKey(), normal);
    ASSERT_TRUE(runUntil([&] { return view()->showListButton()->height() == 34; }, 2000));

    view()->inputTextField()->clearFocus();
    EXPECT_EQ(controller->textEditor(), nullptr);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view()->inputTextField()->setFocus();
    EXPECT_EQ(controller->textEditor(), view()->inputTextField());
}

TEST(EditableComboBoxGeometry, AnchorHangsFromTheOffsetButtonEdge) {
    // With no offsets the anchor's centre sits on the button's left edge.
    EXPECT_EQ(VQX3EditableComboBoxViewController::listAnchor(QSizeF(22, 24), 0, 0), QRectF(-11, 22, 22, 24));
    EXPECT_EQ(VQX3EditableComboBoxViewController::listAnchor(QSizeF(22, 24), 10, 23), QRectF(-1, -1, 22, 24));
}

TEST(EditableComboBoxViews, SearchVariantHasTheMagnifier) {
    VQX3EditableComboBoxViewController plain;
    VQX3EditableComboBoxViewController search(true);
    EXPECT_EQ(plain.editableComboBoxView()->searchIndicator(), nullptr);
    ASSERT_NE(search.editableComboBoxView()->searchIndicator(), nullptr);
    EXPECT_EQ(search.editableComboBoxView()->searchIndicator()->size(), QSize(22, 22));
}

TEST(GridView, RowsShareTheHeightAndCellsKeepTheRatio) {
    VQX3GridView grid(1.5);
    grid.resize(600, 200);
    auto* a = new QWidget;
    grid.addViewAtRow(a, 0, false);
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.rowViews().at(0)->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(a->parentWidget()->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(grid.gridWidthForHeight(200), 300);

    grid.addViewAtRow(new QWidget, 5, false); // past the end: ignored
    EXPECT_EQ(grid.allViews().size(), 1);
    auto* b = new QWidget;
    auto* c = new QWidget;
    grid.addViewAtRow(b, 0, false);
    grid.addViewAtRow(c, 1, false);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.allViews(), (QList<QWidget*>{a, b, c}));
    EXPECT_EQ(grid.rowViews().at(0)->geometry(), QRect(0, 0, 300, 100));
    EXPECT_EQ(grid.rowViews().at(1)->geometry(), QRect(0, 100, 150, 100));
    EXPECT_EQ(b->parentWidget()->geometry(), QRect(150, 0, 150, 100));
    EXPECT_EQ(grid.gridWidthForHeight(200), 300);
    EXPECT_EQ(grid.viewAtRow(0, 2), nullptr);
    EXPECT_EQ(grid.viewAtRow(-1, 0), nullptr);
    EXPECT_EQ(grid.viewCountAtRow(3), 0);

    // Removing a row's last view removes the row; the rows below move up.
    grid.removeViewAtRow(0, 0, false);
    EXPECT_EQ(grid.allViews(), (QList<QWidget*>{b, c}));
    grid.removeViewAtRow(0, 0, false);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.viewAtRow(0, 0), c);
    EXPECT_EQ(grid.rowViews().at(0)->geometry(), QRect(0, 0, 300, 200));
    grid.removeViewAtRow(4, 0, false); // invalid: nothing
    grid.removeAllItems();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 0);
}

TEST(GridView, AnAnimatedChangeMovesTheRowsToTheirPlacesInAFifthOfASecond) {
    VQX3GridView grid(1.0);
    grid.resize(400, 200);
    grid.show();
    grid.addViewAtRow(new QWidget, 0, false);
    const auto frame = [&](int row) { return grid.rowViews().at(row)->geometry(); };
    EXPECT_EQ(frame(0), QRect(0, 0, 200, 200)) << "without animation the rows are placed at once";

    QElapsedTimer clock;
    clock.start();
    grid.addViewAtRow(new QWidget, 1);
    EXPECT_EQ(frame(0), QRect(0, 0, 200, 200)) << "the first row moves, it does not jump";
    EXPECT_EQ(frame(1), QRect(0, 200, 0, 0)) << "a new row grows from the grid's bottom-left corner";
    ASSERT_TRUE(TestSupport::runUntil([&] { return frame(0) == QRect(0, 0, 100, 100); }, 2000));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(frame(1), QRect(0, 100, 100, 100));
    EXPECT_EQ(grid.rowViews().at(0)->cellContainerViewAtIndex(0)->geometry(), QRect(0, 0, 100, 100))
        << "the cells follow their row";
    EXPECT_EQ(grid.rowViews().at(1)->cellContainerViewAtIndex(0)->geometry(), QRect(0, 0, 100, 100));

    // Inside a row the cells move as well: a new one grows from the row's bottom-left
    // corner, and when one goes the one after it glides into its place.
    const auto cell = [&](int row, int column) {
        return grid.rowViews().at(row)->cellContainerViewAtIndex(column)->geometry();
    };
    grid.addViewAtRow(new QWidget, 0);
    EXPECT_EQ(cell(0, 1), QRect(0, 100, 0, 0));
    ASSERT_TRUE(TestSupport::runUntil([&] { return cell(0, 1) == QRect(100, 0, 100, 100); }, 2000));
    grid.removeViewAtRow(0, 0);
    EXPECT_EQ(cell(0, 0), QRect(100, 0, 100, 100)) << "it glides, it does not jump";
    ASSERT_TRUE(TestSupport::runUntil([&] { return cell(0, 0) == QRect(0, 0, 100, 100); }, 2000));

    // A change while another runs starts from where the rows are; a removed row takes its
    // animation with it.
    grid.addViewAtRow(new QWidget, 2);
    grid.removeViewAtRow(1, 0);
    ASSERT_EQ(grid.rowCount(), 2);
    ASSERT_TRUE(TestSupport::runUntil([&] { return frame(1) == QRect(0, 100, 100, 100); }, 2000));
    EXPECT_EQ(frame(0), QRect(0, 0, 100, 100));
}

TEST(GridView, RowInsertionChainsNeighbours) {
    VQX3GridRowView row(1.0);
    auto* first = new QWidget;
    auto* last = new QWidget;
    auto* middle = new QWidget;
    row.addView(first);
    row.addView(last);
    row.insertViewAtIndex(middle, 1);
    row.insertViewAtIndex(new QWidget, 9); // out of range: ignored
    EXPECT_EQ(row.allViews(), (QList<QWidget*>{first, middle, last}));
    EXPECT_EQ(row.cellContainerViewAtIndex(0)->nextCellView(), row.cellContainerViewAtIndex(1));
    EXPECT_EQ(row.cellContainerViewAtIndex(1)->nextCellView(), row.cellContainerViewAtIndex(2));
    row.removeView(middle);
    EXPECT_EQ(row.cellContainerViewAtIndex(0)->nextCellView(), row.cellContainerViewAtIndex(1));
    EXPECT_EQ(row.viewAtIndex(1), last);
    EXPECT_EQ(row.viewAtIndex(2), nullptr);
}

TEST(ComboBoxRows, PlainStringRowsStartTheirText30PointsIn) {
    VQX3CustomComboBoxMenu menu;
    menu.resize(200, 100);
    const QImage normal(8, 8, QImage::Format_ARGB32), hover(9, 9, QImage::Format_ARGB32);
    menu.setNormalMenuItemImage(normal);
    menu.setHoverMenuItemImage(hover);
    menu.setStringArray(std::make_shared<QStringList>(QStringList{"room1@example.com", "room2@example.com"}));
    menu.reloadData();
    auto* row = qobject_cast<VQX3CustomComboBoxInputTextTableViewCell*>(menu.rowView(0));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->shouldHideIndicator());
    EXPECT_EQ(row->selectionIndicator()->image(), normal);
    row->handleMouseEntered();
    EXPECT_EQ(row->selectionIndicator()->image(), hover);
    row->resize(200, 24);
    row->layout()->activate();
    EXPECT_EQ(row->titleTextField()->geometry().left(), 30); // margin 20, no indicator, gap 10
    EXPECT_EQ(row->selectionIndicator()->width(), 0);
    row->setShouldHideIndicator(false);
    row->layout()->activate();
    EXPECT_EQ(row->selectionIndicator()->geometry().left(), 10);
    EXPECT_EQ(row->selectionIndicator()->width(), 20);
    EXPECT_EQ(row->titleTextField()->geometry().left(), 40);
    EXPECT_EQ(row->titleTextField()->text(), "room1@example.com");
}

TEST(ComboBoxRows, ItemRowsWithoutAnIndicatorStartTheirTextAtTheEdge) {
    VQX3CustomComboBoxMenu menu;
    menu.resize(200, 100);
    auto plain = std::make_shared<VQX3CustomComboBoxMenuItem>("Speaker");
    plain->setIgnoreSelectionIndicator(true);
    menu.setDeviceArray(std::make_shared<VQX3ComboBoxItems>(VQX3ComboBoxItems{plain}));
    VQX3CustomComboBoxTableCellView* row = menu.rowView(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->selectionIndicator(), nullptr);
    row->resize(200, 24);
    row->layout()->activate();
    EXPECT_EQ(row->titleTextField()->geometry().left(), 0);
}
