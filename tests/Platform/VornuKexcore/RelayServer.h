#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// A private TURN relay for one test: coturn from Debian's package, answering STUN and TURN
// over UDP and TCP on 127.0.0.1:3478 for one user with a password, and relaying from the
// given address of the machine, on ports 800-899 (below any a SIP agent takes at random).
// Meant to run inside the test's own network namespace, beside its Kamailio.
class RelayServer {
public:
    static constexpr int Port = 3478;
    inline static const QString Address = QStringLiteral("127.0.0.1");
    inline static const QString RelayPorts = QStringLiteral("800-899");

    RelayServer();
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    static bool isInstalled();
    // False with the reason in error().
    bool start(const QString& user, const QString& password, const QString& relayAddress);
    void stop();
    QString error() const { return m_error; }
    // What the relay printed so far.
    QString output();
    // How many packets the relay forwarded to the peers and back, by its reports of the
    // user's sessions; each report is of one session's use so far.
    struct Usage {
        qint64 toPeers = 0;
        qint64 fromPeers = 0;
    };
    Usage usage();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_output;
    QString m_error;
};
