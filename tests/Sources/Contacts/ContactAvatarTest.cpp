// A contact's picture is fetched once from the SDK contact and kept until cleared; the
// default avatar stands in meanwhile, without a picture and for editable contacts.

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Sources/Contacts/Model/VQX3Contact.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QColor>

#include <gtest/gtest.h>

namespace {

// One flat colour stored as PNG, which is lossless, so a test can compare a decoded pixel exactly.
QByteArray avatarTestPicture() {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xc0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A contact whose source said it has a picture or not, with the picture's data as the
// source delivered it.
VQX3ContactPtr contactWithPicture(bool picture, const QByteArray& pictureData = avatarTestPicture()) {
    KXContactData data;
    data.contactId = picture ? QStringLiteral("avatar-with") : QStringLiteral("avatar-without");
    data.firstName = QStringLiteral("Ava");
    data.contactSources = {KXContactSourceType::Enterprise};
    data.hasPicture = picture;
    // Without a picture the data stays empty as well, so the flag and the content agree. With one,
    // a test may pass unusable data to make the source's promise fail.
    if (picture) {
        data.picture = pictureData;
    }
    return VQX3Contact::create(KXContact::create(data), false);
}

// The first avatarImage() call returns the default at once and starts the fetch; the picture
// arrives only while the event loop runs. Clearing drops the kept picture, so the next call goes
// through the same steps again.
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
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(0x20, 0x80, 0xc0)); // the source's own picture
    // Gives an unwanted further fetch the chance to log before the messages are counted.
    TestSupport::processEvents();
    EXPECT_EQ(log.textsAt(KXULogLevel::Debug).filter(QStringLiteral("Retrieving picture")).size(), 1);

    contact->clearAvatar();
    EXPECT_EQ(contact->avatarImage(), placeholder);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !contact->isImageFetchingStarted(); }));
    EXPECT_EQ(contact->avatarImage(), picture);
    // The same capture has run since the start, so the count is the first fetch plus the one after
    // clearing.
    EXPECT_EQ(log.textsAt(KXULogLevel::Debug).filter(QStringLiteral("Retrieving picture")).size(), 2);
}

TEST(ContactAvatarTest, ContactsWithoutAPictureAndEditableOnesShowTheDefaultWithoutFetching) {
    TestSupport::LogCapture log;
    const auto without = contactWithPicture(false);
    const auto editable = VQX3Contact::create(std::make_shared<KXEditableContact>());
    EXPECT_EQ(without->avatarImage(), VQX3Contact::defaultAvatarImage());
    EXPECT_EQ(editable->avatarImage(), VQX3Contact::defaultAvatarImage());
    // Checked after avatarImage() was called on both, since that call is what would start a fetch.
    EXPECT_FALSE(without->isImageFetchingStarted());
    EXPECT_FALSE(editable->isImageFetchingStarted());
    EXPECT_FALSE(log.contains(QStringLiteral("Retrieving picture")));
}

TEST(ContactAvatarTest, TheDirectorysPictureBecomesTheAvatar) {
    const auto contact = contactWithPicture(true, SimulatedDirectory::pictureForUid(QStringLiteral("alice")));
    // The result is ignored here; the call is made to start the fetch.
    contact->avatarImage();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !contact->isImageFetchingStarted(); }));
    const QImage avatar = contact->avatarImage();
    EXPECT_NE(avatar, VQX3Contact::defaultAvatarImage());
    EXPECT_EQ(avatar.size(), QSize(48, 48));
    // Comparing two opposite corners with each other avoids tying the test to the colour used for
    // this person.
    EXPECT_EQ(avatar.pixelColor(0, 0), avatar.pixelColor(47, 47));
    // Data that cannot be decoded gives a null image of size 0 by 0, so the size also proves that
    // the picture is readable.
    EXPECT_EQ(QImage::fromData(SimulatedDirectory::pictureForUid(QStringLiteral("bob"))).size(), QSize(48, 48));
}

// Covers two ways to fail although the contact claims a picture: no data at all, and bytes that
// are not an image. In both cases the fetch must end, so that the contact does not stay in its
// fetching state.
TEST(ContactAvatarTest, APictureThatCannotBeHadIsLoggedAndTheDefaultStays) {
    for (const QByteArray& data : {QByteArray(), QByteArray("not an image")}) {
        // A fresh capture for each kind of data keeps the count at one error per contact.
        TestSupport::LogCapture log;
        const auto contact = contactWithPicture(true, data);
        EXPECT_EQ(contact->avatarImage(), VQX3Contact::defaultAvatarImage());
        ASSERT_TRUE(TestSupport::runUntil([&] { return !contact->isImageFetchingStarted(); }));
        EXPECT_EQ(contact->avatarImage(), VQX3Contact::defaultAvatarImage());
        EXPECT_EQ(log.textsAt(KXULogLevel::Error).filter(QStringLiteral("Failed to retrieve picture")).size(), 1);
    }
}

} // namespace
