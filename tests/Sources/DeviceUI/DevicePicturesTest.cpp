/*
 * Checks that the pictures the device views ask for by name can be loaded and are not blank, and
 * that a settings row puts the named picture on its button. The names go through two lookups, the
 * toolkit's and the calling-mode one with a requested size, and both results are searched for
 * visible pixels.
 */
#include "Sources/DeviceUI/VQX3CallingModeImages.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "support/TestSupport.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Stops at the first pixel that is not fully transparent, whatever its colour. A null or
// zero-sized image never enters the loops and counts as having no ink.
bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

// Every picture the device views name is in the bundle and draws something, both
// through the toolkit's lookup and at a size asked for.
TEST(DevicePictures, EveryNamedPictureIsInTheBundle) {
    const char* names[] = {"avsett-open-n",
                           "avsett-output-n",
                           "avsett-output-muted-n",
                           "configuration-microphone-active",
                           "configuration-ringer-active",
                           "configuration-notification-active",
                           "configuration-speaker-active",
                           "configuration-speaker-muted",
                           "shc-computer-n",
                           "shc-computer-h",
                           "shc-deskphone-n",
                           "shc-deskphone-h",
                           "TCmode_menu_normal",
                           "TCmode_menu_hover"};
    // EXPECT rather than ASSERT lets the loop go on after a failure, so one run reports each
    // missing or blank name.
    for (const char* name : names) {
        const QString picture = QString::fromLatin1(name);
        const QImage image = VQX3ToolkitImages::imageNamed(picture);
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_TRUE(hasInk(image)) << name;
        const QImage sized = VQX3CallingModeImages::imageNamed(picture, 32);
        EXPECT_EQ(sized.size(), QSize(32, 32)) << name;
        EXPECT_TRUE(hasInk(sized)) << name;
    }
}

TEST(DevicePictures, ASettingsRowShowsItsPictureOnItsButton) {
    VQX3CellWithAudioDevice row;
    EXPECT_TRUE(row.deviceImageButton()->icon().isNull());
    row.setImageName(QStringLiteral("configuration-speaker-active"));
    // A copy of the first icon, kept because the button's own is replaced next. Comparing cache
    // keys then shows that the second name really changed the picture, which a null check alone
    // would not.
    const QIcon active = row.deviceImageButton()->icon();
    EXPECT_FALSE(active.isNull());
    row.setImageName(QStringLiteral("configuration-speaker-muted"));
    EXPECT_FALSE(row.deviceImageButton()->icon().isNull());
    EXPECT_NE(row.deviceImageButton()->icon().cacheKey(), active.cacheKey());
    // A name the bundle lacks leaves the button without a picture rather than a stale one.
    row.setImageName(QStringLiteral("no-such-picture"));
    EXPECT_TRUE(row.deviceImageButton()->icon().isNull());
}

} // namespace
