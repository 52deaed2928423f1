#include "VQX3MediaSettings.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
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
    bool ran = false; // started and exited with status 0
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
        finish({status == QProcess::NormalExit && code == 0, QString::fromUtf8(process->readAllStandardOutput())});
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

Error VQX3MediaSettings::notAvailableError() {
    return Error(ErrorDomain, NotAvailable,
                 VQX3LocalizedString("VQX3MediaSettings.notAvailable",
                                     "The system volume is not available: no PulseAudio or PipeWire sound server "
                                     "answers."));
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

void VQX3MediaSettings::outputVolumeLevel(VolumeCompletion completion) {
    auto answer = [completion](std::optional<double> volume, const std::optional<Error>& error) {
        if (completion) {
            completion(volume, error);
        }
    };
    auto tryWireplumber = [answer] {
        mediaSettingsRun(MediaSettingsWpctl, {QStringLiteral("get-volume"), MediaSettingsWireSink},
                         [answer](const MediaSettingsRun& run) {
                             const auto parsed = run.ran ? parseWpctlVolume(run.output) : std::nullopt;
                             if (!parsed) {
                                 // Neither sound server's tool names a default output device.
                                 VQX3Log::debug("[VQX3MediaSettings] Unable to get default audio device");
                                 answer(std::nullopt, notAvailableError());
                                 return;
                             }
                             answer(parsed->second ? 0.0 : parsed->first, std::nullopt);
                         });
    };
    mediaSettingsRun(MediaSettingsPactl, {QStringLiteral("get-sink-mute"), MediaSettingsPulseSink},
                     [answer, tryWireplumber](const MediaSettingsRun& mute) {
                         const auto muted = mute.ran ? parsePactlMute(mute.output) : std::nullopt;
                         if (!muted) {
                             tryWireplumber();
                             return;
                         }
                         if (*muted) {
                             answer(0.0, std::nullopt);
                             return;
                         }
                         mediaSettingsRun(
                             MediaSettingsPactl, {QStringLiteral("get-sink-volume"), MediaSettingsPulseSink},
                             [answer, tryWireplumber](const MediaSettingsRun& volume) {
                                 const auto level = volume.ran ? parsePactlVolume(volume.output) : std::nullopt;
                                 if (!level) {
                                     tryWireplumber();
                                     return;
                                 }
                                 answer(level, std::nullopt);
                             });
                     });
}

void VQX3MediaSettings::setOutputVolumeLevel(double volume, Completion completion) {
    const double wanted = std::isnan(volume) ? 0.0 : volume;
    const double clamped = std::clamp(wanted, 0.0, 1.0);
    if (std::abs(clamped - wanted) >= 0.00001) {
        VQX3Log::debug("[%@] Tentative volume (%5.2f) was out of range; reset to %5.2f", ClassName, wanted, clamped);
    }
    const bool mute = clamped < 0.0001;
    auto answer = [completion](const std::optional<Error>& error) {
        if (completion) {
            completion(error);
        }
    };
    const QString percent = QString::number(qRound(clamped * 100.0)) + QLatin1Char('%');
    const QString fraction = QString::number(clamped, 'f', 2);
    // WirePlumber: the same steps with its own arguments.
    auto tryWireplumber = [answer, mute, fraction] {
        if (mute) {
            mediaSettingsRun(
                MediaSettingsWpctl, {QStringLiteral("set-mute"), MediaSettingsWireSink, QStringLiteral("1")},
                [answer](const MediaSettingsRun& run) {
                    if (run.ran) {
                        answer(std::nullopt);
                        return;
                    }
                    // A device without mute is brought to 0 instead.
                    mediaSettingsRun(MediaSettingsWpctl,
                                     {QStringLiteral("set-volume"), MediaSettingsWireSink, QStringLiteral("0")},
                                     [answer](const MediaSettingsRun& zero) {
                                         if (!zero.ran) {
                                             VQX3Log::debug("[%@] Device unknown", ClassName);
                                         }
                                         answer(zero.ran ? std::nullopt : std::optional<Error>(notAvailableError()));
                                     });
                });
            return;
        }
        mediaSettingsRun(MediaSettingsWpctl, {QStringLiteral("set-volume"), MediaSettingsWireSink, fraction},
                         [answer](const MediaSettingsRun& run) {
                             if (!run.ran) {
                                 VQX3Log::debug("[%@] Device unknown", ClassName);
                                 answer(notAvailableError());
                                 return;
                             }
                             mediaSettingsRun(MediaSettingsWpctl,
                                              {QStringLiteral("set-mute"), MediaSettingsWireSink, QStringLiteral("0")},
                                              [answer](const MediaSettingsRun&) { answer(std::nullopt); });
                         });
    };
    if (mute) {
        mediaSettingsRun(
            MediaSettingsPactl, {QStringLiteral("set-sink-mute"), MediaSettingsPulseSink, QStringLiteral("1")},
            [answer, tryWireplumber](const MediaSettingsRun& run) {
                if (run.ran) {
                    answer(std::nullopt);
                    return;
                }
                mediaSettingsRun(MediaSettingsPactl,
                                 {QStringLiteral("set-sink-volume"), MediaSettingsPulseSink, QStringLiteral("0%")},
                                 [answer, tryWireplumber](const MediaSettingsRun& zero) {
                                     if (zero.ran) {
                                         answer(std::nullopt);
                                     } else {
                                         tryWireplumber();
                                     }
                                 });
            });
        return;
    }
    mediaSettingsRun(MediaSettingsPactl, {QStringLiteral("set-sink-volume"), MediaSettingsPulseSink, percent},
                     [answer, tryWireplumber](const MediaSettingsRun& run) {
                         if (!run.ran) {
                             tryWireplumber();
                             return;
                         }
                         mediaSettingsRun(
                             MediaSettingsPactl,
                             {QStringLiteral("set-sink-mute"), MediaSettingsPulseSink, QStringLiteral("0")},
                             [answer](const MediaSettingsRun&) { answer(std::nullopt); });
                     });
}
