#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The hardware section of a problem report: what the machine's own tools print about
// its processor, network interfaces, sound devices and cameras. Each tool runs with a
// fixed argument list and a time-out; a tool that is not installed, fails or does not
// finish in time gives a line that says so. Nothing here waits on the main thread.
class VQX3SystemProfile {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SystemProfile");
    // At most this many bytes of the tools' text (UTF-8) are kept; the rest is dropped.
    static constexpr qsizetype MaximumBytes = 524288;
    static constexpr int ToolTimeoutMs = 5000;

    struct Tool {
        QString program;
        QStringList arguments;
    };
    // The text cut to MaximumBytes, at a character's start.
    static QByteArray keptBytes(const QByteArray& text);

    // lscpu; ip -br addr; pactl list short sinks and sources; v4l2-ctl --list-devices.
    static std::vector<Tool> defaultTools();

    // Runs the tools one after the other and calls the completion once, later on the
    // main thread, with their text.
    static void collect(std::function<void(const QString& text)> completion);
    static void collect(std::vector<Tool> tools, int timeoutMs, std::function<void(const QString& text)> completion);
};
