#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <memory>

inline const QString RZTovrelErrorDomainName = QStringLiteral("RZTovrelErrorDomain");

// The framework's RTSP port range.
class RZPortRange {
public:
    RZPortRange(int min, int max) : m_min(min), m_max(max) {}
    int min() const { return m_min; }
    int max() const { return m_max; }

private:
    int m_min;
    int m_max;
};

class RZScreenResolution {
public:
    RZScreenResolution(int width, int height) : m_width(width), m_height(height) {}
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
};

// How the stream server runs; the address to search from is known after it started.
class RZTovrelConfig {
public:
    QString streamName() const { return m_streamName; }
    void setStreamName(const QString& name) { m_streamName = name; }
    int intraFrameRate() const { return m_intraFrameRate; }
    void setIntraFrameRate(int rate) { m_intraFrameRate = rate; }
    int bitrate() const { return m_bitrate; }
    void setBitrate(int bitrate) { m_bitrate = bitrate; }
    int fps() const { return m_fps; }
    void setFps(int fps) { m_fps = fps; }
    std::shared_ptr<RZPortRange> rtspPortRange() const { return m_portRange; }
    void setRtspPortRange(std::shared_ptr<RZPortRange> range) { m_portRange = std::move(range); }
    std::shared_ptr<RZScreenResolution> resolution() const { return m_resolution; }
    void setResolution(std::shared_ptr<RZScreenResolution> resolution) { m_resolution = std::move(resolution); }
    int serverMode() const { return m_serverMode; }
    void setServerMode(int mode) { m_serverMode = mode; }
    int encoderMode() const { return m_encoderMode; }
    void setEncoderMode(int mode) { m_encoderMode = mode; }
    int captureMode() const { return m_captureMode; }
    void setCaptureMode(int mode) { m_captureMode = mode; }
    int logLevel() const { return m_logLevel; }
    void setLogLevel(int level) { m_logLevel = level; }
    QString ipAddr() const;
    void setIpAddr(const QString& address);

private:
    QString m_streamName;
    int m_intraFrameRate = 0;
    int m_bitrate = 0;
    int m_fps = 0;
    std::shared_ptr<RZPortRange> m_portRange;
    std::shared_ptr<RZScreenResolution> m_resolution;
    int m_serverMode = 0;
    int m_encoderMode = 0;
    int m_captureMode = 0;
    int m_logLevel = 0;
    mutable std::shared_ptr<QString> m_ipAddr = std::make_shared<QString>();
};

// One room system found by a search.
class RZConferenceRoomSystemInformation {
public:
    RZConferenceRoomSystemInformation(QString deviceName, QString address, bool passcodeRequired)
        : m_deviceName(std::move(deviceName)), m_address(std::move(address)), m_passcodeRequired(passcodeRequired) {}
    QString deviceName() const { return m_deviceName; }
    QString address() const { return m_address; }
    bool passcodeRequired() const { return m_passcodeRequired; }

private:
    QString m_deviceName;
    QString m_address;
    bool m_passcodeRequired;
};

using RZRoomSystemList = QList<std::shared_ptr<RZConferenceRoomSystemInformation>>;

// What the framework reports. Every callback may come on any thread (the framework's
// own); none comes inside the call that caused it.
class RZTovrelDelegate {
public:
    virtual ~RZTovrelDelegate() = default;
    virtual void onTovrelStartedSuccessful() = 0;
    virtual void onTovrelStartedFailed(const Error& error) = 0;
    virtual void onTovrelConnectionSuccessful() = 0;
    virtual void onTovrelConnectionFailed(const Error& error) = 0;
    virtual void onTovrelDisconnectionSuccessful() = 0;
    virtual void onTovrelDisconnectionFailed(const Error& error) = 0;
    virtual void onTovrelDiscoverySuccessful(const RZRoomSystemList& roomSystems) = 0;
    virtual void onTovrelDiscoveryFailed(const Error& error) = 0;
    virtual void onTovrelClientConnected(const QString& address) = 0;
    virtual void onTovrelClientDisconnected(bool remotely) = 0;
    virtual void onTovrelFailureEvent(const Error& error) = 0;
    virtual void onTovrelLogTrace(int level, const QString& trace) = 0;
};
