#include "Sources/Messaging/VQX3UnreadBadge.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(UnreadBadgeTest, TextAndIcon) {
    EXPECT_EQ(VQX3UnreadBadge::badgeText(0), QString());
    EXPECT_EQ(VQX3UnreadBadge::badgeText(7), QStringLiteral("7"));
    EXPECT_EQ(VQX3UnreadBadge::badgeText(99), QStringLiteral("99"));
    EXPECT_EQ(VQX3UnreadBadge::badgeText(100), QStringLiteral("99+"));
    EXPECT_EQ(VQX3UnreadBadge::toolTip(QStringLiteral("Lorimel"), 0), QStringLiteral("Lorimel"));
    EXPECT_TRUE(VQX3UnreadBadge::toolTip(QStringLiteral("Lorimel"), 2).contains(QLatin1String("2 conversations")));

    QPixmap plain(64, 64);
    plain.fill(Qt::white);
    const QIcon base(plain);
    const QImage unchanged = VQX3UnreadBadge::iconWithCount(base, 0).pixmap(64, 64).toImage();
    EXPECT_EQ(unchanged.pixelColor(52, 12), QColor(Qt::white));
    const QImage badged = VQX3UnreadBadge::iconWithCount(base, 3).pixmap(64, 64).toImage();
    const QColor corner = badged.pixelColor(60, 20);
    EXPECT_GT(corner.red(), 150);
    EXPECT_LT(corner.green(), 100);
    // The rest of the icon is left alone.
    EXPECT_EQ(badged.pixelColor(4, 60), QColor(Qt::white));
}
