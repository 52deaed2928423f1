// The content of the Messages tab's search popover: the label and the switch.

#include "Sources/MainWindow/VQX3QIBSearchSettingsMenuViewController.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>

TEST(MessageSearchOption, IsASwitchReadByItsTitleThatTogglesThroughItsAction) {
    VQX3QIBSearchSettingsMenuViewController option;
    auto* button =
        option.findChild<QCheckBox*>(VQX3QIBSearchSettingsMenuViewController::SearchMessagesButtonIdentifier);
    ASSERT_TRUE(button);
    EXPECT_EQ(button, option.searchMessagesButton());
    EXPECT_EQ(button->text(), QStringLiteral("Search All Messages"));
    EXPECT_EQ(option.meaagesLabel()->text(), QStringLiteral("Messages"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Search All Messages"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(button->isChecked());
}
