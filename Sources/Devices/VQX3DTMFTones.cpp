/*
 * Turns a tone number into a playable WAV file. soundPath returns the cached file or has wavData
 * build one, and wavData mixes the two sine waves that frequencies looks up. An unknown tone has
 * the pair {0, 0}, which soundPath takes as having no file.
 */
#include "VQX3DTMFTones.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <numbers>

namespace VQX3DTMFTones {

std::pair<int, int> frequencies(int tone) {
    static constexpr int rows[] = {697, 770, 852, 941};
    static constexpr int columns[] = {1209, 1336, 1477, 1633};
    // Where each tone sits on the 4 x 4 keypad (row, column).
    static constexpr std::pair<int, int> keys[] = {{3, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                                                   {2, 1}, {2, 2}, {3, 0}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};
    if (tone < 0 || tone >= int(std::size(keys))) {
        return {0, 0};
    }
    // Tone 5 sits at row 1, column 1, which gives 770 and 1336 Hz.
    return {rows[keys[tone].first], columns[keys[tone].second]};
}

QByteArray wavData(int tone, int durationMilliseconds, int sampleRate) {
    const auto [low, high] = frequencies(tone);
    // The defaults give 8000 * 160 / 1000 = 1280 samples, or 2560 bytes.
    const int samples = std::max(0, sampleRate * durationMilliseconds / 1000);
    const int fade = std::max(1, sampleRate / 200); // 5 ms in and out, so no click
    QByteArray pcm;
    pcm.reserve(samples * 2);
    QDataStream data(&pcm, QIODevice::WriteOnly);
    data.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / sampleRate;
        double value = 0;
        if (low > 0) {
            // The two amplitudes add up to at most 0.7, so a sample stays within the 16-bit range.
            value = 0.35 * std::sin(2 * std::numbers::pi * low * t) + 0.35 * std::sin(2 * std::numbers::pi * high * t);
        }
        // With a fade of 40 samples, sample 0 has factor 0, sample 20 has 0.5, and the last sample
        // is 0 again.
        const double envelope = std::min({1.0, double(i) / fade, double(samples - 1 - i) / fade});
        data << qint16(std::lround(value * envelope * 32767));
    }
    QByteArray wav;
    QDataStream header(&wav, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::LittleEndian);
    header.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36.
    header << quint32(36 + pcm.size());
    header.writeRawData("WAVE", 4);
    header.writeRawData("fmt ", 4);
    header << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2) << quint16(2)
           << quint16(16);
    header.writeRawData("data", 4);
    header << quint32(pcm.size());
    return wav + pcm;
}

QString soundPath(int tone) {
    if (frequencies(tone).first == 0) {
        return QString();
    }
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/KeypadTones");
    const QString path = folder + QStringLiteral("/dtmf-%1.wav").arg(tone);
    // A bare header is 44 bytes, so a larger file holds samples. The name carries only the tone,
    // so changed defaults do not replace a cached file.
    if (QFileInfo(path).size() > 44) {
        return path;
    }
    QDir().mkpath(folder);
    if (QString failure; !AtomicFile::write(path, wavData(tone), &failure)) {
        VQX3Log::error(QStringLiteral("[%@] Could not write the keypad tone %@: %@"), QStringLiteral("VQX3DTMFTones"),
                       path, failure);
        return QString();
    }
    return path;
}

} // namespace VQX3DTMFTones
