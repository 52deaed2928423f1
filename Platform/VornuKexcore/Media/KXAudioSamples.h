#pragma once

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

// A stretch of sound as a device reads it: interleaved samples in one of the usual
// layouts. What the meters compute from it is the same whether a microphone or the
// simulation gave it.
struct KXAudioSamples {
    enum class Format { Unknown, UInt8, Int16, Int32, Float };
    QByteArray data;
    Format format = Format::Unknown;
    int sampleRate = 0;

    static int bytesPerSample(Format format) {
        switch (format) {
        case Format::UInt8:
            return 1;
        case Format::Int16:
            return 2;
        case Format::Int32:
        case Format::Float:
            return 4;
        case Format::Unknown:
            break;
        }
        return 0;
    }
    qsizetype count() const {
        const int size = bytesPerSample(format);
        return size > 0 ? data.size() / size : 0;
    }
    // The sample at that place as a fraction of full scale (-1 to 1 for whole numbers).
    double normalized(qsizetype index) const {
        const char* at = data.constData() + index * bytesPerSample(format);
        switch (format) {
        case Format::UInt8:
            return (double(quint8(*at)) - 128.0) / 127.0;
        case Format::Int16: {
            qint16 value;
            std::memcpy(&value, at, sizeof value);
            return std::max(double(value) / 32767.0, -1.0);
        }
        case Format::Int32: {
            qint32 value;
            std::memcpy(&value, at, sizeof value);
            return std::max(double(value) / 2147483647.0, -1.0);
        }
        case Format::Float: {
            float value;
            std::memcpy(&value, at, sizeof value);
            return double(value);
        }
        case Format::Unknown:
            break;
        }
        return 0;
    }
};
