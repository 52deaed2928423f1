#pragma once

#include <QString>

// Statistics of a call's audio stream.
struct KXAudioDetails {
    QString codec;
    int encryptionType = 0; // 0 none; 1 AES128/HMAC80, 2 AES128/HMAC32, 3 AES256/HMAC80, 4 AES256/HMAC32
    int packetizationMilliseconds = 0;
    int roundTripTimeMilliseconds = 0;
    qint64 numberOfPacketsTransmitted = 0;
    qint64 numberOfPacketsReceived = 0;
    qint64 numberOfBytesTransmitted = 0;
    qint64 numberOfBytesReceived = 0;
    int localFractionLost = 0;
    int remoteFractionLost = 0;
    int averageLocalJitterMilliseconds = 0;
    int averageRemoteJitterMilliseconds = 0;
    int currentBufferSizeMilliseconds = 0;
    int preferredBufferSizeMilliseconds = 0;
    int currentPacketLossRate = 0;
    int currentDiscardRate = 0;
    int currentExpandRate = 0;
    int currentPreemptiveRate = 0;
    int currentAccelerateRate = 0;
    bool isMediaTunneled = false;
    bool isMediaProxied = false;
};
