#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The volume and mute of the machine's default output device, through the sound
// server's own command-line tools (pactl for PulseAudio and PipeWire's PulseAudio
// service, else wpctl for WirePlumber). Every operation is asynchronous and answers
// on the main thread; every failure is only logged (a read then gives 0), also where
// neither tool names a default device.
class VQX3MediaSettings : public std::enable_shared_from_this<VQX3MediaSettings> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MediaSettings");

    // The volume from 0 to 1 (0 while muted or unreadable); a failure is only logged.
    using VolumeCompletion = std::function<void(double volume)>;
    using Completion = std::function<void()>;

    static std::shared_ptr<VQX3MediaSettings> systemSettings();

    void outputVolumeLevel(VolumeCompletion completion);
    // Below 0.0001 mutes (or, where the device cannot be muted, sets the volume to 0);
    // otherwise sets the volume, clamped to 0..1, and unmutes.
    void setOutputVolumeLevel(double volume, Completion completion);

    // The parsers of the tools' answers; std::nullopt when the text is not understood.
    static std::optional<double> parsePactlVolume(const QString& output);
    static std::optional<bool> parsePactlMute(const QString& output);
    static std::optional<std::pair<double, bool>> parseWpctlVolume(const QString& output);
};
