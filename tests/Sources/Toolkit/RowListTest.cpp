// The one row pattern: the hover view sits on the row under the pointer, is configured
// for each row it moves to and again when that row's data changes, and leaves rows
// that take none and a model that was reset.

#include "Sources/Toolkit/VQX3RowList.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

namespace row_list {

class CountingHoverView : public VQX3RowHoverView {
public:
    using VQX3RowHoverView::VQX3RowHoverView;
    void configure(const QModelIndex& index) override {
        configured << index.row();
        shownText = index.data().toString();
    }
    QList<int> configured;
    QString shownText;
};

// Rows whose text starts with "#" are headers without a hover view.
class TestDelegate : public VQX3RowDelegate {
public:
    int hoverViewKind(const QModelIndex& index) const override {
        return index.data().toString().startsWith(QLatin1Char('#')) ? -1 : 0;
    }
    VQX3RowHoverView* createHoverView(int, QWidget* parent) const override { return new CountingHoverView(parent); }
};

TEST(RowListTest, TheHoverViewFollowsTheRowAndIsConfiguredForEachRowAndChange) {
    QStandardItemModel model;
    for (const char* text : {"#Header", "Ada", "Bob", "Cy"}) {
        model.appendRow(new QStandardItem(QString::fromLatin1(text)));
    }
    VQX3RowListView list;
    auto* delegate = new TestDelegate;
    delegate->setParent(&list);
    list.setRowDelegate(delegate);
    list.setModel(&model);
    list.resize(300, 200);
    list.show();

    list.setHoveredIndex(model.index(1, 0));
    auto* view = static_cast<CountingHoverView*>(list.hoverView());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), list.visualRect(model.index(1, 0)));
    EXPECT_TRUE(delegate->isHoveredIndex(model.index(1, 0)));
    list.setHoveredIndex(model.index(2, 0));
    EXPECT_EQ(list.hoverView(), view) << "one view, moved";
    EXPECT_EQ(view->shownText, QStringLiteral("Bob"));

    // A change of the hovered row configures it again; a change elsewhere does not.
    model.item(3)->setText(QStringLiteral("Cyd"));
    EXPECT_EQ(view->configured, (QList<int>{1, 2}));
    model.item(2)->setText(QStringLiteral("Bobby"));
    EXPECT_EQ(view->configured, (QList<int>{1, 2, 2}));
    EXPECT_EQ(view->shownText, QStringLiteral("Bobby"));

    // A header takes no view; a reset takes it away.
    list.setHoveredIndex(model.index(0, 0));
    EXPECT_FALSE(list.hoverView());
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(delegate->hoveredIndex().isValid());
    list.setHoveredIndex(model.index(3, 0));
    ASSERT_TRUE(view->isVisible());
    model.clear();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(delegate->hoveredIndex().isValid());
}

// What a widget was asked to paint since the last look.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    QRegion take() {
        QApplication::processEvents();
        return std::exchange(painted, QRegion());
    }
    QRegion painted;
};

// A list made shorter paints nothing again, a taller one only the height it gains; a
// new width (a scroll bar coming or going) paints every row again.
TEST(RowListTest, AResizedListPaintsOnlyWhatItNewlyShowsUnlessItsWidthChanged) {
    QStandardItemModel model;
    for (const char* text : {"#Header", "Ada", "Bob", "Cy"}) {
        model.appendRow(new QStandardItem(QString::fromLatin1(text)));
    }
    QWidget window;
    window.resize(400, 300);
    auto* list = new VQX3RowListView(&window);
    list->setModel(&model);
    list->setGeometry(0, 0, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintedRegion region(list->viewport());
    region.take();

    list->resize(300, 150);
    EXPECT_TRUE(region.take().isEmpty()) << "shorter: nothing newly shown";
    list->resize(300, 180);
    const QRegion grown = region.take();
    EXPECT_FALSE(grown.isEmpty());
    EXPECT_GE(grown.boundingRect().top(), 150) << "taller: only the strip it gains";
    list->resize(250, 180);
    EXPECT_TRUE(region.take().contains(list->viewport()->rect())) << "narrower: every row again";
    list->resize(300, 180);
    EXPECT_TRUE(region.take().contains(list->viewport()->rect())) << "wider: every row again";
}

class ButtonHoverView : public VQX3RowHoverView {
public:
    explicit ButtonHoverView(QWidget* parent) : VQX3RowHoverView(parent) {
        button = new QPushButton(this);
        (new QVBoxLayout(this))->addWidget(button);
    }
    void configure(const QModelIndex& index) override {
        button->setText(QStringLiteral("Join %1").arg(index.data().toString()));
    }
    QPushButton* button;
};

class ButtonDelegate : public TestDelegate {
public:
    VQX3RowHoverView* createHoverView(int, QWidget* parent) const override { return new ButtonHoverView(parent); }
};

// A screen reader reads the rows as list items, hears which one has the focus, opens
// one with its press action, and finds the hover view's button inside the row it sits on.
TEST(RowListTest, ScreenReadersReadEachRowAndReachTheButtonsOfTheRowTheHoverViewSitsOn) {
    QStandardItemModel model;
    for (const char* text : {"#Today", "Ada", "Bob"}) {
        model.appendRow(new QStandardItem(QString::fromLatin1(text)));
    }
    model.item(2)->setData(QStringLiteral("Bob, at noon"), Qt::AccessibleTextRole);
    VQX3RowListView list;
    auto* delegate = new ButtonDelegate;
    delegate->setParent(&list);
    list.setRowDelegate(delegate);
    list.setModel(&model);
    list.resize(300, 200);
    list.show();
    QApplication::setActiveWindow(&list);

    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->role(), QAccessible::List);
    ASSERT_EQ(rows->childCount(), 3);
    QAccessibleInterface* bob = rows->child(2);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->role(), QAccessible::ListItem);
    EXPECT_EQ(bob->text(QAccessible::Name), QStringLiteral("Bob, at noon")) << "the accessible text comes first";
    EXPECT_EQ(rows->child(1)->text(QAccessible::Name), QStringLiteral("Ada"));
    EXPECT_EQ(rows->indexOfChild(bob), 2);
    EXPECT_EQ(bob->parent(), rows);
    EXPECT_EQ(bob->childCount(), 0) << "no hover view on it yet";

    // The focus action makes the row current: it is the focused one and takes the hover
    // view, whose button is the row's child and is pressed through its action.
    bob->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    ASSERT_TRUE(list.hasFocus());
    EXPECT_TRUE(bob->state().focused);
    EXPECT_FALSE(rows->child(1)->state().focused);
    EXPECT_EQ(rows->focusChild(), bob);
    ASSERT_EQ(bob->childCount(), 1);
    QAccessibleInterface* hover = bob->child(0);
    ASSERT_TRUE(hover && hover->childCount() == 1);
    EXPECT_EQ(hover->parent(), bob);
    QAccessibleInterface* join = hover->child(0);
    EXPECT_EQ(join->text(QAccessible::Name), QStringLiteral("Join Bob"));
    EXPECT_EQ(join->parent(), hover);
    auto* button = static_cast<ButtonHoverView*>(list.hoverView())->button;
    QSignalSpy joined(button, &QPushButton::clicked);
    join->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return joined.count() == 1; })) << "a button's press clicks it a moment later";

    // The press action opens the row as Return does.
    QSignalSpy opened(&list, &QAbstractItemView::activated);
    rows->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toModelIndex().row(), 1);
    EXPECT_EQ(bob->childCount(), 0) << "the hover view went with the current row";

    // Rows that change make new row interfaces; the old ones say they are gone.
    const QAccessible::Id old = QAccessible::uniqueId(rows->child(1));
    model.insertRow(1, new QStandardItem(QStringLiteral("Abe")));
    EXPECT_EQ(rows->childCount(), 4);
    EXPECT_EQ(rows->child(1)->text(QAccessible::Name), QStringLiteral("Abe"));
    EXPECT_NE(QAccessible::uniqueId(rows->child(1)), old);
    EXPECT_FALSE(QAccessible::accessibleInterface(old)) << "the stale row was dropped";
}

// The list is a table of one column to screen readers (what makes the desktop's bridge
// say it manages its descendants): its cells are the same row interfaces, by row.
TEST(RowListTest, ScreenReadersSeeTheListAsATableOfItsRows) {
    QStandardItemModel model;
    for (const char* text : {"#Today", "Ada", "Bob", "Cy"}) {
        model.appendRow(new QStandardItem(QString::fromLatin1(text)));
    }
    VQX3RowListView list;
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setModel(&model);
    list.resize(300, 200);
    list.show();

    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(rows);
    QAccessibleTableInterface* table = rows->tableInterface();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->columnCount(), 1);
    EXPECT_FALSE(table->cellAt(1, 1));
    QAccessibleInterface* bob = table->cellAt(2, 0);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob, rows->child(2)) << "a cell is the row, one interface for both ways in";
    EXPECT_EQ(bob->text(QAccessible::Name), QStringLiteral("Bob"));
    ASSERT_TRUE(bob->tableCellInterface());
    EXPECT_EQ(bob->tableCellInterface()->rowIndex(), 2);
    EXPECT_EQ(bob->tableCellInterface()->columnIndex(), 0);
    EXPECT_EQ(bob->tableCellInterface()->table(), rows);
    ASSERT_TRUE(bob->actionInterface()) << "a cell is still pressed as a row";

    // Selecting through the table selects the row as a click does (one at a time here).
    EXPECT_TRUE(table->selectRow(1));
    EXPECT_TRUE(table->selectRow(2));
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_TRUE(bob->tableCellInterface()->isSelected());
    EXPECT_EQ(table->selectedCells(), QList<QAccessibleInterface*>{bob});
    EXPECT_TRUE(table->unselectRow(2));
    EXPECT_EQ(table->selectedRowCount(), 0);
    EXPECT_FALSE(table->selectRow(9));
    model.item(3)->setFlags(model.item(3)->flags() & ~Qt::ItemIsSelectable);
    EXPECT_FALSE(table->selectRow(3)) << "a row that cannot be selected is not";
}

} // namespace row_list
