#include "VQX3MediaSettings.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr int MediaSettingsTimeoutMs = 5000;
const QString MediaSettingsPactl = QStringLiteral("pactl");
const QString MediaSettingsWpctl = QStringLiteral("wpctl");
const QString MediaSettingsPulseSink = QStringLiteral("@DEFAULT_SINK@");
const QString MediaSettingsWireSink = QStringLiteral("@DEFAULT_AUDIO_SINK@");

struct MediaSettingsRun {
    bool ran = false;     // started and exited with status 0
    bool refused = false; // started and exited with another status: the server said no
    QString output;
};

// Runs one tool with a fixed argument list, never through a shell, and answers on
// the main thread; a tool that is missing, fails or hangs answers "not run".
void mediaSettingsRun(const QString& program, const QStringList& arguments,
                      std::function<void(const MediaSettingsRun&)> done) {
    auto* process = new QProcess();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    auto answered = std::make_shared<bool>(false);
    auto finish = [process, answered, done](const MediaSettingsRun& result) {
        if (*answered) {
            return;
        }
        *answered = true;
        process->deleteLater();
        // Never inside the call that started the tool.
        dispatchMain([done, result] { done(result); });
    };
    QObject::connect(process, &QProcess::finished, process, [process, finish](int code, QProcess::ExitStatus status) {
        const bool normal = status == QProcess::NormalExit;
        finish({normal && code == 0, normal && code != 0, QString::fromUtf8(process->readAllStandardOutput())});
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            finish({});
        } else if (error == QProcess::Timedout) {
            process->kill();
        }
    });
    QTimer::singleShot(MediaSettingsTimeoutMs, process, [process, finish] {
        process->kill();
        finish({});
    });
    process->start();
}

} // namespace

std::shared_ptr<VQX3MediaSettings> VQX3MediaSettings::systemSettings() {
    static GuardedSharedSlot<std::shared_ptr<VQX3MediaSettings>> slot;
    const auto lock = slot.lock();
    return slot.made([] { return std::make_shared<VQX3MediaSettings>(); });
}

std::optional<double> VQX3MediaSettings::parsePactlVolume(const QString& output) {
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    const auto match = percent.match(output);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return std::clamp(match.captured(1).toInt() / 100.0, 0.0, 1.0);
}

std::optional<bool> VQX3MediaSettings::parsePactlMute(const QString& output) {
    const QString text = output.trimmed();
    if (text == QLatin1String("Mute: yes")) {
        return true;
    }
    if (text == QLatin1String("Mute: no")) {
        return false;
    }
    return std::nullopt;
}

std::optional<std::pair<double, bool>> VQX3MediaSettings::parseWpctlVolume(const QString& output) {
    static const QRegularExpression line(QStringLiteral("^Volume: (\\d+(?:\\.\\d+)?)( \\[MUTED\\])?\\s*$"));
    const auto match = line.match(output.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return std::make_pair(std::clamp(match.captured(1).toDouble(), 0.0, 1.0), !match.captured(2).isEmpty());
}

namespace {

enum class MediaSettingsTool { None, Pactl, Wpctl };

// The default output device: the tool that names it and its id there (0 when the tool
// names the device but not its id; only the log shows the id).
struct MediaSettingsDevice {
    MediaSettingsTool tool = MediaSettingsTool::None;
    uint id = 0;
};

// What the device has: a mute (and its state) and a volume (and its level).
struct MediaSettingsState {
    std::optional<bool> muted;
    MediaSettingsRun volumeRead;
    std::optional<double> volume;
};

// The device's id in `pactl list short sinks` (id, name, ...); 0 when it is not listed.
uint mediaSettingsPactlSinkId(const QString& list, const QString& name) {
    for (const QString& line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() > 1 && columns.at(1).trimmed() == name) {
            return columns.at(0).trimmed().toUInt();
        }
    }
    return 0;
}

// Asks PulseAudio (or PipeWire's PulseAudio service) for the default sink, else
// WirePlumber. Neither tool running: "default" line; a tool that answers something
// that names no device: "output" line. Both give the unknown device.
void mediaSettingsResolveDevice(std::function<void(MediaSettingsDevice)> done) {
    mediaSettingsRun(MediaSettingsPactl, {QStringLiteral("get-default-sink")}, [done](const MediaSettingsRun& sink) {
        const QString name = sink.ran ? sink.output.trimmed() : QString();
        if (!name.isEmpty()) {
            mediaSettingsRun(
                MediaSettingsPactl, {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")},
                [done, name](const MediaSettingsRun& list) {
                    done({MediaSettingsTool::Pactl, list.ran ? mediaSettingsPactlSinkId(list.output, name) : 0u});
                });
            return;
        }
        // A tool that exits with an error names no default device; one that answers
        // without naming a device leaves the output device unknown.
        const bool pactlAnswered = sink.ran;
        mediaSettingsRun(MediaSettingsWpctl, {QStringLiteral("inspect"), MediaSettingsWireSink},
                         [done, pactlAnswered](const MediaSettingsRun& inspect) {
                             static const QRegularExpression idLine(QStringLiteral("^id (\\d+),"));
                             const auto match =
                                 inspect.ran ? idLine.match(inspect.output.trimmed()) : QRegularExpressionMatch();
                             if (match.hasMatch()) {
                                 done({MediaSettingsTool::Wpctl, match.captured(1).toUInt()});
                                 return;
                             }
                             if (pactlAnswered || inspect.ran) {
                                 VQX3Log::debug("[VQX3MediaSettings] Unable to get output audio device");
                             } else {
                                 VQX3Log::debug("[VQX3MediaSettings] Unable to get default audio device");
                             }
                             done({});
                         });
    });
}

// Reads the mute and the volume of the known device.
void mediaSettingsReadState(const MediaSettingsDevice& device, std::function<void(MediaSettingsState)> done) {
    if (device.tool == MediaSettingsTool::Wpctl) {
        mediaSettingsRun(MediaSettingsWpctl, {QStringLiteral("get-volume"), MediaSettingsWireSink},
                         [done](const MediaSettingsRun& run) {
                             MediaSettingsState state;
                             state.volumeRead = run;
                             if (const auto parsed =
                                     run.ran ? VQX3MediaSettings::parseWpctlVolume(run.output) : std::nullopt) {
                                 state.volume = parsed->first;
                                 state.muted = parsed->second;
                             }
                             done(state);
                         });
        return;
    }
    mediaSettingsRun(MediaSettingsPactl, {QStringLiteral("get-sink-mute"), MediaSettingsPulseSink},
                     [done](const MediaSettingsRun& mute) {
                         MediaSettingsState state;
                         state.muted = mute.ran ? VQX3MediaSettings::parsePactlMute(mute.output) : std::nullopt;
                         mediaSettingsRun(MediaSettingsPactl,
                                          {QStringLiteral("get-sink-volume"), MediaSettingsPulseSink},
                                          [done, state](const MediaSettingsRun& volume) mutable {
                                              state.volumeRead = volume;
                                              state.volume = volume.ran
                                                                 ? VQX3MediaSettings::parsePactlVolume(volume.output)
                                                                 : std::nullopt;
                                              done(state);
                                          });
                     });
}

void mediaSettingsWriteMute(const MediaSettingsDevice& device, bool mute,
                            std::function<void(const MediaSettingsRun&)> done) {
    const QString value = mute ? QStringLiteral("1") : QStringLiteral("0");
    if (device.tool == MediaSettingsTool::Wpctl) {
        mediaSettingsRun(MediaSettingsWpctl, {QStringLiteral("set-mute"), MediaSettingsWireSink, value}, done);
    } else {
        mediaSettingsRun(MediaSettingsPactl, {QStringLiteral("set-sink-mute"), MediaSettingsPulseSink, value}, done);
    }
}

void mediaSettingsWriteVolume(const MediaSettingsDevice& device, double volume,
                              std::function<void(const MediaSettingsRun&)> done) {
    if (device.tool == MediaSettingsTool::Wpctl) {
        mediaSettingsRun(MediaSettingsWpctl,
                         {QStringLiteral("set-volume"), MediaSettingsWireSink, QString::number(volume, 'f', 2)}, done);
    } else {
        mediaSettingsRun(MediaSettingsPactl,
                         {QStringLiteral("set-sink-volume"), MediaSettingsPulseSink,
                          QString::number(qRound(volume * 100.0)) + QLatin1Char('%')},
                         done);
    }
}

} // namespace

void VQX3MediaSettings::outputVolumeLevel(VolumeCompletion completion) {
    auto answer = [completion](double volume) {
        if (completion) {
            completion(volume);
        }
    };
    mediaSettingsResolveDevice([answer](MediaSettingsDevice device) {
        // Failures are the log's alone: the caller hears 0.
        if (device.tool == MediaSettingsTool::None) {
            answer(0.0);
            return;
        }
        mediaSettingsReadState(device, [answer, device](const MediaSettingsState& state) {
            if (state.muted.value_or(false)) {
                answer(0.0);
                return;
            }
            if (state.volume) {
                answer(*state.volume);
                return;
            }
            // The device is there: a read that failed, or an answer without a volume.
            if (state.volumeRead.ran) {
                VQX3Log::debug("[%@] No volume control for device 0x%0x", ClassName, device.id);
            } else {
                VQX3Log::debug("[%@] Unable to read volume for device 0x%0x", ClassName, device.id);
            }
            answer(0.0);
        });
    });
}

// A write the server refuses (its tool exits with an error) is a property that cannot be
// set; one that does not complete (the tool crashes or hangs) is a write that failed.
void VQX3MediaSettings::setOutputVolumeLevel(double volume, Completion completion) {
    auto answer = [completion] {
        if (completion) {
            completion();
        }
    };
    mediaSettingsResolveDevice([answer, volume](MediaSettingsDevice device) {
        if (device.tool == MediaSettingsTool::None) {
            VQX3Log::debug("[%@] Device unknown", ClassName);
            answer();
            return;
        }
        // The system's volume is a single-precision figure.
        const double wanted = std::isnan(volume) ? 0.0 : double(float(volume));
        const double clamped = std::clamp(wanted, 0.0, 1.0);
        if (std::abs(clamped - wanted) >= 0.00001) {
            VQX3Log::debug("[%@] Tentative volume (%5.2f) was out of range; reset to %5.2f", ClassName, wanted,
                           clamped);
        }
        mediaSettingsReadState(device, [answer, device, clamped](const MediaSettingsState& state) {
            const uint id = device.id;
            // The volume is set, then the device unmuted whatever the result.
            auto setVolume = [answer, device, id](double level, bool thenUnmute) {
                mediaSettingsWriteVolume(device, level, [answer, device, id, thenUnmute](const MediaSettingsRun& run) {
                    if (run.refused) {
                        VQX3Log::debug("[%@] The volume of device 0x%0x cannot be set", ClassName, id);
                        answer();
                        return;
                    }
                    if (!run.ran) {
                        VQX3Log::debug("[%@] The device 0x%0x was unable to set volume", ClassName, id);
                    }
                    if (!thenUnmute) {
                        answer();
                        return;
                    }
                    mediaSettingsWriteMute(device, false, [answer, id](const MediaSettingsRun& unmute) {
                        if (!unmute.ran) {
                            VQX3Log::debug("[%@] Unable to set volume for device 0x%0x", ClassName, id);
                        }
                        answer();
                    });
                });
            };
            if (clamped >= 0.0001) {
                if (!state.volume) {
                    VQX3Log::debug("[%@] The device 0x%0x does not have a volume to set", ClassName, id);
                    answer();
                    return;
                }
                setVolume(clamped, true);
                return;
            }
            if (!state.muted) {
                // A device without mute is brought to volume 0 instead.
                if (!state.volume) {
                    VQX3Log::debug("[%@] The device 0x%0x does not have a volume to set", ClassName, id);
                    answer();
                    return;
                }
                setVolume(0.0, false);
                return;
            }
            // Muting leaves the device's volume as it was.
            mediaSettingsWriteMute(device, true, [answer, id](const MediaSettingsRun& run) {
                if (run.refused) {
                    VQX3Log::debug("[%@] Should mute device 0x%0x but did not success", ClassName, id);
                    VQX3Log::debug("[%@] The volume of device 0x%0x cannot be set", ClassName, id);
                } else if (!run.ran) {
                    VQX3Log::debug("[%@] The device 0x%0x was not muted", ClassName, id);
                }
                answer();
            });
        });
    });
}
