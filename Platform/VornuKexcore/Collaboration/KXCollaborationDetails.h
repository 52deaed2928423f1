#pragma once

#include <QString>

#include <memory>

// The media figures of the shared content in one direction. A figure the SDK does not
// know is -1.
class KXCollaborationStatistics {
public:
    struct Values {
        int width = -1;
        int height = -1;
        int actualFrameRate = -1;
        QString codec;
        int actualBitrate = -1;
        int targetBitrate = -1;
        int roundTripTimeMilliseconds = -1;
        int jitterMillis = -1;
        int packetLossCount = -1;
        int packetLossPercentage = -1;
    };
    explicit KXCollaborationStatistics(Values values) : m_values(std::move(values)) {}
    virtual ~KXCollaborationStatistics() = default;

    int width() const { return m_values.width; }
    int height() const { return m_values.height; }
    int actualFrameRate() const { return m_values.actualFrameRate; }
    QString codec() const { return m_values.codec; }
    int actualBitrate() const { return m_values.actualBitrate; }
    int targetBitrate() const { return m_values.targetBitrate; }
    int roundTripTimeMilliseconds() const { return m_values.roundTripTimeMilliseconds; }
    int jitterMillis() const { return m_values.jitterMillis; }
    int packetLossCount() const { return m_values.packetLossCount; }
    int packetLossPercentage() const { return m_values.packetLossPercentage; }

private:
    Values m_values;
};

// What the receiving side also counts: the frames received and lost and the queue.
class KXCollaborationReceiveStatistics : public KXCollaborationStatistics {
public:
    KXCollaborationReceiveStatistics(Values values, int frameCount, int frameLossPercentage, int queueSize)
        : KXCollaborationStatistics(std::move(values)), m_frameCount(frameCount),
          m_frameLossPercentage(frameLossPercentage), m_queueSize(queueSize) {}

    int frameCount() const { return m_frameCount; }
    int frameLossPercentage() const { return m_frameLossPercentage; }
    int queueSize() const { return m_queueSize; }

private:
    int m_frameCount = -1;
    int m_frameLossPercentage = -1;
    int m_queueSize = -1;
};

// A collaboration's session as the SDK reports it: the transport (1 to 3 BFCP over
// UDP, TCP, TLS; 4 and 5 web collaboration over WebSocket, HTTP; 0 unknown), the
// direction of the content (0 none, 1 transmit, 2 receive), the encryption and the
// figures of each direction.
class KXCollaborationDetails {
public:
    int sharingMode = 0;
    int contentSharingMode = 0;
    int encryptionType = 0;
    std::shared_ptr<KXCollaborationStatistics> transmitStatistics;
    std::shared_ptr<KXCollaborationReceiveStatistics> receiveStatistics;
};
