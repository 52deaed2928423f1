#pragma once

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
    // At most this much of the tools' text is kept; the rest is dropped.
    static constexpr qsizetype MaximumLength = 524288;
    static constexpr int ToolTimeoutMs = 5000;

    struct Tool {
        QString program;
        QStringList arguments;
    };
    // lscpu; ip -br addr; pactl list short sinks and sources; v4l2-ctl --list-devices.
    static std::vector<Tool> defaultTools();

    // Runs the tools one after the other and calls the completion once, later on the
    // main thread, with their text.
    static void collect(std::function<void(const QString& text)> completion);
    static void collect(std::vector<Tool> tools, int timeoutMs, std::function<void(const QString& text)> completion);
};
