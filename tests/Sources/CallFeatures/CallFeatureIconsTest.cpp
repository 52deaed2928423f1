#include "Sources/CallFeatures/VQX3FeaturePictures.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QStringList>

#include <gtest/gtest.h>

// Every picture the feature menus, the panel's title bar, the feature rows and the
// bridged-line rows name ships as a drawing of its own, in a normal and a hover state
// that differ.
TEST(CallFeatureIconsTest, EveryMenuPanelAndRowPictureShipsInBothStates) {
    const QStringList pairs = {
        QStringLiteral("icf-default"),
        QStringLiteral("icf-sac"),
        QStringLiteral("icf-cf"),
        QStringLiteral("icf-qv900"),
        QStringLiteral("bla-call"),
        QStringLiteral("bla-contact-details"),
        QStringLiteral("bla-start-conversation"),
        QStringLiteral("bla-more-actions"),
        QStringLiteral("bla-call-answer"),
        QStringLiteral("bla-call-join"),
        QStringLiteral("bla-call-end"),
        QStringLiteral("bla-call-unhold"),
        QStringLiteral("features-manager-detach"),
        QStringLiteral("features-manager-attach"),
        QStringLiteral("features-manager-close"),
        QStringLiteral("features-manager-audiocall"),
        QStringLiteral("features-manager-videocall"),
        QStringLiteral("features-manager-call-pickup"),
        QStringLiteral("features-manager-editfeature"),
    };
    for (const QString& name : pairs) {
        const QImage normal = VQX3ToolkitImages::imageNamed(name + QStringLiteral("-n"));
        const QImage hover = VQX3ToolkitImages::imageNamed(name + QStringLiteral("-h"));
        ASSERT_FALSE(normal.isNull()) << name.toStdString();
        ASSERT_FALSE(hover.isNull()) << name.toStdString();
        EXPECT_EQ(normal.size(), QSize(16, 16)) << name.toStdString();
        EXPECT_NE(normal, hover) << name.toStdString() << ": the hover state looks different";
        // Something is drawn, and not the whole square.
        int opaque = 0;
        for (int y = 0; y < normal.height(); ++y) {
            for (int x = 0; x < normal.width(); ++x) {
                opaque += qAlpha(normal.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, 8) << name.toStdString();
        EXPECT_LT(opaque, 16 * 16) << name.toStdString();
    }
    for (const char* mark : {"bla-call-active-n", "bla-call-held-n", "features-manager-editfeature-d"}) {
        EXPECT_FALSE(VQX3ToolkitImages::imageNamed(QString::fromLatin1(mark)).isNull()) << mark;
    }
    // The state pictures of busy lamps, hunt groups and line owners without a contact.
    for (const char* state : {"presence-on-a-call", "presence-available", "presence-out-of-office-offline",
                              "checkbox-orange-on", "checkbox-off"}) {
        EXPECT_FALSE(VQX3FeaturePictures::imageNamed(QString::fromLatin1(state)).isNull()) << state;
    }
    EXPECT_TRUE(VQX3ToolkitImages::imageNamed(QStringLiteral("no-such-picture")).isNull());
}
