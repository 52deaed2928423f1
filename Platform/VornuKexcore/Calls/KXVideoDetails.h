#pragma once

#include "KXVideoStatistics.h"

#include <QString>

#include <memory>

// Statistics of one video channel: the sending or the receiving side.
struct KXVideoDetails {
    quint32 channelId = 0;
    QString codec;
    int roundTripTimeMilliseconds = 0;
    int encryptionType = 0;
    std::shared_ptr<KXVideoStatistics> transmitStatistics;
    std::shared_ptr<KXVideoStatistics> receiveStatistics;
};
