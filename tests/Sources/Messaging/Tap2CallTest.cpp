#include "fixtures/CallEngine/GivenCallsSession.h"

#include "Sources/Messaging/VQX3Tap2CallContextMenuController.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Notifications.h"

#include <gtest/gtest.h>

namespace {
VQX3ContactEndpoint phone(const char* type, const char* number, bool preferred) {
    return VQX3ContactEndpoint(0, preferred, QString::fromLatin1(type), QString::fromLatin1(number), false, false,
                               false);
}

class Tap2CallTest : public testing::Test {
protected:
    void SetUp() override {
        VQX3Tap2CallContextMenuController::setCallStarter(
            {[this](const QString& number) { audioCalls.append(number); },
             [this](const QString& number) { videoCalls.append(number); }});
        menu = std::make_shared<VQX3Tap2CallContextMenuController>(
            std::make_shared<TestSupport::GivenCallsSession>(nullptr));
        menu->setPhoneEndpoints(
            {phone("Work", "1001", false), phone("Mobile", "+15550001", true), phone("Home", "1003", false)});
    }
    void TearDown() override { VQX3Tap2CallContextMenuController::setCallStarter({}); }

    static void click(const std::shared_ptr<VQX3MenuNode>& node) { node->onClickHandler()(node); }

    std::shared_ptr<VQX3Tap2CallContextMenuController> menu;
    QStringList audioCalls;
    QStringList videoCalls;
};
} // namespace

TEST_F(Tap2CallTest, OneNodePerNumberWithThePreferredMarked) {
    const auto items = menu->contactMenuNode()->children();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->title(), QStringLiteral("WORK"));
    EXPECT_EQ(items[1]->menuNodeDescription(), QStringLiteral("+15550001"));
    EXPECT_EQ(items[1]->type(), VQX3Tap2CallContextMenuController::MenuNodeType);
    EXPECT_EQ(items[1]->automationIdentifier(), VQX3Tap2CallContextMenuController::NodeAutomationIdentifier);
    EXPECT_FALSE(items[0]->representedFeatureEnabled());
    EXPECT_TRUE(items[1]->representedFeatureEnabled());
    EXPECT_FALSE(items[0]->drawSeparator());
    EXPECT_TRUE(items[2]->drawSeparator());

    menu->setPhoneEndpoints({});
    EXPECT_TRUE(menu->contactMenuNode()->children().isEmpty());
}

TEST_F(Tap2CallTest, AClickCallsOrChoosesTheNumber) {
    click(menu->contactMenuNode()->children().at(1));
    EXPECT_EQ(audioCalls, QStringList{"+15550001"});
    menu->setVideoCallAllowed(true);
    click(menu->contactMenuNode()->children().at(2));
    EXPECT_EQ(videoCalls, QStringList{"1003"});

    QString chosen;
    menu->setRowNumberChooser([&](const QString& number) { chosen = number; });
    click(menu->contactMenuNode()->children().at(0));
    EXPECT_EQ(chosen, QStringLiteral("1001"));
    EXPECT_EQ(audioCalls.size() + videoCalls.size(), 2);

    int closed = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3Tap2CallContextMenuController::DidCloseMenuNotification, [&](const Notification&) { ++closed; });
    menu->menuDidClose();
    EXPECT_EQ(closed, 1);
}
