#pragma once

// Figures of one direction of a video stream.
struct KXVideoStatistics {
    int width = 0;
    int height = 0;
    double actualFrameRate = 0;
    int actualBitrate = 0; // kbps
    int targetBitrate = 0; // kbps
    int jitterBufferSizeMilliseconds = 0;
    int packetLossTotal = 0;
    double packetLossFraction = 0;
};
