// A contact's picture is fetched once from the SDK contact and kept until cleared; the
// default avatar stands in meanwhile, without a picture and for editable contacts.

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

VQX3ContactPtr contactWithPicture(bool picture) {
    KXContactData data;
    data.contactId = picture ? QStringLiteral("avatar-with") : QStringLiteral("avatar-without");
    data.firstName = QStringLiteral("Ava");
    data.contactSources = {KXContactSourceType::Enterprise};
    data.hasPicture = picture;
    return VQX3Contact::create(KXContact::create(data), false);
}

TEST(ContactAvatarTest, ThePictureIsFetchedOnceAndAgainOnlyAfterClearing) {
    const auto contact = contactWithPicture(true);
    TestSupport::LogCapture log;
    const QImage placeholder = VQX3Contact::defaultAvatarImage();
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_EQ(contact->avatarImage(), placeholder);
    EXPECT_TRUE(contact->isImageFetchingStarted());
    EXPECT_EQ(contact->avatarImage(), placeholder); // still fetching: no second request
    ASSERT_TRUE(TestSupport::runUntil([&] { return !contact->isImageFetchingStarted(); }));
    const QImage picture = contact->avatarImage();
    EXPECT_NE(picture, placeholder);
    EXPECT_EQ(picture.size(), QSize(48, 48));
    TestSupport::processEvents();
    EXPECT_EQ(log.textsAt(KXULogLevel::Debug).filter(QStringLiteral("Retrieving picture")).size(), 1);

    contact->clearAvatar();
    EXPECT_EQ(contact->avatarImage(), placeholder);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !contact->isImageFetchingStarted(); }));
    EXPECT_EQ(contact->avatarImage(), picture);
    EXPECT_EQ(log.textsAt(KXULogLevel::Debug).filter(QStringLiteral("Retrieving picture")).size(), 2);
}

TEST(ContactAvatarTest, ContactsWithoutAPictureAndEditableOnesShowTheDefaultWithoutFetching) {
    TestSupport::LogCapture log;
    const auto without = contactWithPicture(false);
    const auto editable = VQX3Contact::create(std::make_shared<KXEditableContact>());
    EXPECT_EQ(without->avatarImage(), VQX3Contact::defaultAvatarImage());
    EXPECT_EQ(editable->avatarImage(), VQX3Contact::defaultAvatarImage());
    EXPECT_FALSE(without->isImageFetchingStarted());
    EXPECT_FALSE(editable->isImageFetchingStarted());
    EXPECT_FALSE(log.contains(QStringLiteral("Retrieving picture")));
}

} // namespace
