// The image a dragged contact shows: its size follows the avatar and the name, and the
// background, border, round avatar and name sit where the lists expect them.

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QImage dragTestAvatar() {
    QImage avatar(60, 60, QImage::Format_ARGB32_Premultiplied);
    avatar.fill(QColor(Qt::red));
    return avatar;
}

// Whether some pixel in the rectangle is close to the colour.
bool dragImageHasColourIn(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 60 && qAbs(c.green() - colour.green()) < 60 &&
                qAbs(c.blue() - colour.blue()) < 60) {
                return true;
            }
        }
    }
    return false;
}

TEST(ContactDragImageTest, TheSizeIsTheAvatarAndTheNameWidthPlusMarginsTruncated) {
    const struct {
        double avatar;
        double name;
        QSize size;
    } cases[] = {
        {28, 0, {48, 34}},
        {28, 61.9, {109, 34}},
        {30.5, 10.4, {60, 34}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3ContactDragImage::contactImageSize(c.avatar, c.name), c.size) << c.avatar << " " << c.name;
    }
}

TEST(ContactDragImageTest, TheBadgeShowsBorderRoundAvatarAndNameOnWhite) {
    const QImage image = VQX3ContactDragImage::contactImageWithAvatar(
        dragTestAvatar(), VQX3AttributedString(QStringLiteral("Wendy Williams")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.height(), 34);
    EXPECT_GT(image.width(), 48 + 40); // the name takes room beside the avatar
    const QColor border = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray"));
    EXPECT_TRUE(dragImageHasColourIn(image, QRect(0, 0, 1, 1), border));
    EXPECT_TRUE(dragImageHasColourIn(image, QRect(image.width() - 1, 20, 1, 1), border));
    EXPECT_EQ(image.pixelColor(1, 17), QColor(Qt::white));
    // The avatar: 28 across, 3 from the left and bottom, its corners cut by the circle.
    EXPECT_EQ(image.pixelColor(3 + 14, 34 - 3 - 14), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white));
    // The name in black, right of the avatar, nothing of it left of x = 41.
    EXPECT_TRUE(dragImageHasColourIn(image, QRect(41, 1, image.width() - 42, 32), QColor(Qt::black)));
    EXPECT_FALSE(dragImageHasColourIn(image, QRect(33, 1, 7, 32), QColor(Qt::black)));

    // Without a name: the avatar and the margins only.
    EXPECT_EQ(VQX3ContactDragImage::contactImageWithAvatar(dragTestAvatar(), VQX3AttributedString()).size(),
              QSize(48, 34));
}

TEST(ContactDragImageTest, TheTextColourColoursTheWholeName) {
    VQX3AttributedString name(QStringLiteral("Bold Part"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    name.setAttributes(bold, 0, 4);
    const QColor blueGray(0x33, 0x44, 0x55);
    const QImage image = VQX3ContactDragImage::contactImageWithAvatar(dragTestAvatar(), 28, name, QColor(Qt::white),
                                                                      blueGray, QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(1, 17), blueGray);
    EXPECT_TRUE(dragImageHasColourIn(image, QRect(0, 0, 1, 1), QColor(Qt::green)));
    EXPECT_TRUE(dragImageHasColourIn(image, QRect(41, 1, image.width() - 42, 32), QColor(Qt::white)));
    EXPECT_FALSE(dragImageHasColourIn(image, QRect(41, 1, image.width() - 42, 32), QColor(Qt::black)));
}

} // namespace
