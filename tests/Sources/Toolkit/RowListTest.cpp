// The one row pattern: the hover view sits on the row under the pointer, is configured
// for each row it moves to and again when that row's data changes, and leaves rows
// that take none and a model that was reset.

#include "Sources/Toolkit/VQX3RowList.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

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

} // namespace row_list
