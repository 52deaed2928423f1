#include "Sources/Toolkit/VQX3MenuEntries.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

QStringList entries(const QMenu& menu) {
    QStringList names;
    for (QAction* action : menu.actions()) {
        names << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return names;
}

} // namespace

TEST(MenuEntries, AHiddenEntryLeavesTheMenuAndComesBackInItsPlace) {
    QMenu menu;
    QAction* a = menu.addAction(QStringLiteral("A"));
    QAction* b = menu.addAction(QStringLiteral("B"));
    menu.addSeparator();
    QAction* c = menu.addAction(QStringLiteral("C"));
    b->setVisible(false);
    VQX3MenuEntries::keepHiddenEntriesOut(&menu);
    VQX3MenuEntries::keepHiddenEntriesOut(&menu); // a second call changes nothing
    EXPECT_EQ(entries(menu), QStringList({"A", "-", "C"})) << "hidden before the menu was kept";

    a->setVisible(false);
    c->setVisible(false);
    EXPECT_EQ(entries(menu), QStringList({"-"}));
    c->setVisible(true);
    b->setVisible(true);
    a->setVisible(true);
    EXPECT_EQ(entries(menu), QStringList({"A", "B", "-", "C"})) << "each back in its own place";

    // Entries given later take their place among the hidden ones too.
    b->setVisible(false);
    auto* late = new QAction(QStringLiteral("L"), &menu);
    menu.insertAction(c, late);
    QAction* hiddenLate = new QAction(QStringLiteral("H"), &menu);
    hiddenLate->setVisible(false);
    menu.addAction(hiddenLate);
    TestSupport::processEvents();
    EXPECT_EQ(entries(menu), QStringList({"A", "-", "L", "C"}));
    b->setVisible(true);
    hiddenLate->setVisible(true);
    EXPECT_EQ(entries(menu), QStringList({"A", "B", "-", "L", "C", "H"}));

    // An entry its owner takes out, or deletes, does not come back.
    menu.removeAction(late);
    delete hiddenLate;
    a->setVisible(false);
    a->setVisible(true);
    EXPECT_EQ(entries(menu), QStringList({"A", "B", "-", "C"}));

    // A hidden entry still acts on its shortcut's and its owner's trigger.
    int triggered = 0;
    QObject::connect(b, &QAction::triggered, [&] { ++triggered; });
    b->setVisible(false);
    b->trigger();
    EXPECT_EQ(triggered, 1);
}

TEST(MenuEntries, ASubmenusHiddenEntriesAreNoEntriesOfItAndAScreenReaderListsOnlyTheShown) {
    QMenu menu;
    menu.addAction(QStringLiteral("Top"));
    QMenu* sub = menu.addMenu(QStringLiteral("Sub"));
    VQX3MenuEntries::keepHiddenEntriesOut(&menu);
    QAction* shown = sub->addAction(QStringLiteral("Shown"));
    QAction* hidden = sub->addAction(QStringLiteral("Hidden"));
    hidden->setVisible(false);
    EXPECT_EQ(entries(*sub), QStringList({"Shown"})) << "a submenu given before or after is kept too";

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(sub);
    ASSERT_TRUE(reader);
    QStringList read;
    for (int i = 0; i < reader->childCount(); ++i) {
        read << reader->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(read, QStringList({"Shown"}));
    EXPECT_TRUE(shown->isVisible());
}
