#include "Sources/UserNotifications/VQX3InstantConnectionWidgetViewController.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Sources/Contacts/Model/VQX3Contact.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Row = VQX3InstantConnectionWidgetViewController::RowKind;

VQX3ContactPtr person(const QStringList& numbers) {
    static int counter = 0;
    KXContactData data;
    data.contactId = QStringLiteral("instant-%1").arg(++counter);
    data.firstName = QStringLiteral("Ann");
    data.lastName = QStringLiteral("Lee");
    for (int i = 0; i < numbers.size(); ++i) {
        data.phoneNumbers.append(
            {numbers.at(i), i == 0 ? KXContactPhoneNumberType::Work : KXContactPhoneNumberType::Mobile, i == 0, true});
    }
    data.contactSources = {KXContactSourceType::Enterprise};
    return VQX3Contact::create(KXContact::create(data), false);
}

TEST(InstantConnectionWidgetTest, TheListKeepsRoomForThreeRowsAndASeparatorAfterEndpoints) {
    EXPECT_EQ(VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(0),
              (QList<Row>{Row::Filler, Row::Filler, Row::Filler}));
    EXPECT_EQ(VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(1),
              (QList<Row>{Row::Endpoint, Row::Filler, Row::Filler, Row::Separator}));
    EXPECT_EQ(VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(4),
              (QList<Row>{Row::Endpoint, Row::Endpoint, Row::Endpoint, Row::Endpoint, Row::Separator}));
}

TEST(InstantConnectionWidgetTest, ARowCallsItsOwnAddressAndAContactWithoutEndpointsCannotBeCalled) {
    VQX3InstantConnectionWidgetViewController widget;
    QStringList calls;
    widget.setCallStarter([&](const QString& address, bool video) {
        calls << (video ? QStringLiteral("video ") : QStringLiteral("audio ")) + address;
    });
    widget.setContact(person({QStringLiteral("5000"), QStringLiteral("5006")}));
    ASSERT_EQ(widget.endpointButtons().size(), 2);
    widget.endpointButtons().at(1)->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("audio 5006")}) << "the selected row's number, not the preferred one";
    EXPECT_FALSE(widget.endpointButtons().at(1)->accessibleName().isEmpty());

    widget.setContact(person({}));
    EXPECT_TRUE(widget.endpointButtons().isEmpty());
    EXPECT_FALSE(widget.audioConnectButton()->isEnabled());
    EXPECT_FALSE(widget.videoConnectButton()->isEnabled());
    widget.audioConnectButton()->click();
    EXPECT_EQ(calls.size(), 1) << "no address: no call";
}

} // namespace
