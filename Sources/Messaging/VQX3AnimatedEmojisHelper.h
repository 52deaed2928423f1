#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

// What the messaging views share about animated emojis: the still picture of an
// emoji's image (the grid, and every emoji while animation is off), and whether the
// user turned animation off. The still of an image is the frame its entry in the
// "animatedEmojisCustomFrames" resource names, or its middle frame; that table is read
// once, on first use.
class VQX3ConfigFactory;
class VQX3AnimatedEmojisHelper {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AnimatedEmojisHelper");

    // The still picture of the image resource of that name; a null image without a name
    // (logged) or without such a resource.
    static QImage retrieveStaticAnimojiFromImageName(const QString& imageName);
    // Whether the current preferences' "emojisAnimation" is off (without preferences it
    // is on): asked each time an emoji is shown, so a change applies to the next one.
    static bool isAnimatedEmojiDisabled(VQX3ConfigFactory* preferences);
    // Image name to the frame of its still picture.
    static QVariantMap emojisCustomFrames();

    // The frame that stands for an image of frameCount frames: the custom frame when it
    // is above 0, else the middle one ((frameCount - 1) / 2, 0 without frames).
    static int stillFrameIndex(int frameCount, int customFrame);
    // The file of the animated image of that name, or empty.
    static QString pathForImageNamed(const QString& imageName);
};
