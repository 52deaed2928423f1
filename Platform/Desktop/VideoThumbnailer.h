#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QObject;

// The desktop's thumbnail service for videos: a picture of a frame of the video, at most
// maxSide on its longer side, made by ffmpegthumbnailer in a process of its own. The
// completion runs once, later, on the main thread: with the picture, or with a null
// picture and why there is none (the program missing, the file not a video it can
// decode, no answer within the time-out). It does not run once the context is gone.
class VideoThumbnailer {
public:
    using Completion = std::function<void(const QImage& thumbnail, const QString& error)>;
    static constexpr int TimeoutMilliseconds = 20000;

    static void generate(const QString& path, int maxSide, QObject* context, Completion completion);

    // The program that makes the picture; tests name one that is missing or fails.
    static QString program();
    static void setProgram(const QString& program);
};
