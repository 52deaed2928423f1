/*
 * Finds an emoji's GIF in the main bundle and decodes one frame of it as the still picture. The
 * frame number comes from a JSON resource if that has a positive entry for the image, and
 * otherwise from the middle of the animation. A separate check reads from the configuration
 * whether animation is turned off.
 */
#include "VQX3AnimatedEmojisHelper.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {
const QString ImageType = QStringLiteral("gif");

QVariantMap readCustomFrames() {
    QFile file(
        Bundle::mainBundle().pathForResource(QStringLiteral("animatedEmojisCustomFrames"), QStringLiteral("json")));
    if (!file.open(QIODevice::ReadOnly)) {
        VQX3Log::warn(QStringLiteral("[%@] No custom frames of animated emojis"), VQX3AnimatedEmojisHelper::ClassName);
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse, or whose top level is not an object, gives an empty map, so stills
    // then use the middle frame.
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}
} // namespace

QVariantMap VQX3AnimatedEmojisHelper::emojisCustomFrames() {
    static std::optional<QVariantMap> frames;
    // The optional tells "not read yet" from "read but empty", so a missing file is tried and
    // logged once.
    if (!frames) {
        frames = readCustomFrames();
    }
    return *frames;
}

int VQX3AnimatedEmojisHelper::stillFrameIndex(int frameCount, int customFrame) {
    // A missing entry reads as 0, so 0 means no custom frame and not the first one. Without a
    // custom frame, 10 frames give (10 - 1) / 2 = 4, and an unknown count gives 0.
    if (customFrame > 0) {
        return customFrame;
    }
    return frameCount > 0 ? (frameCount - 1) / 2 : 0;
}

QString VQX3AnimatedEmojisHelper::pathForImageNamed(const QString& imageName) {
    if (imageName.isEmpty()) {
        return {};
    }
    return Bundle::mainBundle().pathForResource(imageName, ImageType);
}

QImage VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(const QString& imageName) {
    // A null name is logged as an error; an empty one gets an empty path below and returns
    // quietly.
    if (imageName.isNull()) {
        VQX3Log::error(QStringLiteral("[%@] %@ Invalid parameter not satisfying: %@"), ClassName,
                       QStringLiteral("retrieveStaticAnimojiFromImageName:"), QStringLiteral("imageName"));
        return {};
    }
    const QString path = pathForImageNamed(imageName);
    if (path.isEmpty()) {
        return {};
    }
    QImageReader reader(path);
    const int frame = stillFrameIndex(reader.imageCount(), emojisCustomFrames().value(imageName).toInt());
    // Frames of an animation build on the ones before: read up to the one wanted.
    QImage image;
    for (int index = 0; index <= frame; ++index) {
        QImage next;
        // If reading fails before the wanted frame, the last frame read is kept; if the first read
        // fails, the image stays null.
        if (!reader.read(&next)) {
            break;
        }
        image = next;
    }
    return image;
}

bool VQX3AnimatedEmojisHelper::isAnimatedEmojiDisabled(VQX3ConfigFactory* preferences) {
    auto config = preferences ? preferences->currentConfig() : nullptr;
    // Without preferences or a configuration the answer is false, so animation counts as enabled.
    return config && !config->application().emojisAnimation();
}
