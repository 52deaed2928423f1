#include "fixtures/CallEngine/GivenCallsSession.h"

#include "Sources/Messaging/VQX3Tap2CallContextMenuController.h"
#include "Sources/Messaging/VQX3Tap2CallContextMenuItemView.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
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

TEST_F(Tap2CallTest, LongTypesAndNumbersAreCutAtTheTailWithinTheMenusWidth) {
    menu->setPhoneEndpoints(
        {phone("Mobile-Work-Secondary", "+44 20 7946 0000 extension 123456789", true), phone("Home", "1003", false)});
    const auto items = menu->contactMenuNode()->children();
    QWidget window;
    window.setFixedWidth(220);
    auto* longRow = new VQX3Tap2CallContextMenuItemView(items.at(0));
    auto* shortRow = new VQX3Tap2CallContextMenuItemView(items.at(1));
    for (auto* row : {longRow, shortRow}) {
        row->setParent(&window);
        row->setGeometry(0, 0, 220, 28);
        row->show();
    }
    window.show();
    QCoreApplication::processEvents();

    VQX3ElidedLabel* title = longRow->titleTextField();
    EXPECT_EQ(title->width(), 60);
    EXPECT_EQ(title->text(), QStringLiteral("MOBILE-WORK-SECONDARY")) << "the whole text stays for screen readers";
    EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026))) << title->shownText().toStdString();
    VQX3ElidedLabel* number = longRow->descriptionTextField();
    EXPECT_TRUE(number->shownText().endsWith(QChar(0x2026))) << number->shownText().toStdString();
    EXPECT_LE(number->geometry().right(), longRow->selectionImageView()->geometry().left())
        << "the number leaves the call icon its place";

    EXPECT_EQ(shortRow->titleTextField()->shownText(), QStringLiteral("HOME"));
    EXPECT_EQ(shortRow->descriptionTextField()->shownText(), QStringLiteral("1003"));
}
