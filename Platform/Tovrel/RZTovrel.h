#pragma once

#include "RZTovrelTypes.h"

#include <memory>
#include <mutex>

// The screen-link framework: a local stream server of the desktop's screen, a search
// for room systems near the desktop, and the connection of one of them to the stream.
// Requests return at once; their outcome comes later to the delegate, on the
// framework's own thread. Here it works against the simulated deployment's room
// systems; nothing is streamed.
class RZTovrel {
public:
    RZTovrel();
    ~RZTovrel();
    RZTovrel(const RZTovrel&) = delete;
    RZTovrel& operator=(const RZTovrel&) = delete;

    void setDelegate(std::weak_ptr<RZTovrelDelegate> delegate);
    void setConfig(std::shared_ptr<RZTovrelConfig> config);
    void start();
    // True when a running server stopped.
    bool stop();
    void discover(const QString& address);
    void cancelDiscovery();
    void connect(const QString& address, const QString& passcode);
    void disconnect();
    bool isRunning() const;

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};
