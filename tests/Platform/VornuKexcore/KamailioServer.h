#pragma once

#include <QHash>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

// A private SIP registrar and proxy for one test (mailbox subscriptions go to the user
// "mailbox"; a call that would replace one of "dave"'s is refused): Kamailio from Debian's package on
// 127.0.0.1 (UDP and TCP on 5060, TLS on 5061, as host "localhost"), with digest
// authentication against the given users and a TLS certificate from a test authority
// made with openssl. Meant to run inside a network namespace of the test's own, so the
// fixed ports are free.
class KamailioServer {
public:
    static constexpr int Port = 5060;
    static constexpr int TlsPort = 5061;

    KamailioServer();
    ~KamailioServer();
    KamailioServer(const KamailioServer&) = delete;
    KamailioServer& operator=(const KamailioServer&) = delete;

    static bool isInstalled();
    // With Debian's presence modules the server is also a presence agent.
    static bool hasPresence();
    // The next start leaves the presence agent out, as a server without one.
    void setPresenceAgent(bool on) { m_presence = on; }
    // The next start holds every watcher until the presentity allows it, in authorization
    // rules it keeps on the server's XCAP server (the SIP TCP port, root "/xcap-root"), and
    // tells each user who watches them (presence.winfo).
    void setPresenceAuthorization(bool on) { m_authorization = on; }
    static bool hasPresenceAuthorization();
    // False with the reason in error().
    bool start(const QHash<QString, QString>& passwords);
    void stop();
    // A server that answers nothing for a while, as a busy one does: off holds every one
    // of its processes where it is, on lets them go on with what came in meanwhile.
    void setAnswering(bool on);
    QString error() const { return m_error; }
    // What the server printed so far, and whether it still runs: for a failure's message.
    QString report();
    // The test authority's certificate (PEM).
    QString authorityFile() const;

private:
    bool makeCertificates();
    bool waitUntilListening(int port);

    QString m_error;
    QString m_log;
    bool m_presence = true;
    bool m_authorization = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
};

// The test runs in a network namespace that has only loopback, so nothing it does can
// leave the machine. Outside one, it runs itself again inside one (as root, or as a
// user with user namespaces) and answers what that run found; inNamespace() is then
// false and the caller returns.
namespace LoopbackNamespace {
// True when this process already runs inside the test's namespace.
bool inside();
// Runs the current test again in a fresh namespace; fails the test when that run
// fails, skips it when no namespace can be made.
// dualStack: the namespace also has an IPv6 address of its own and a route, as a
// dual-stack machine has (names then resolve for IPv6 too: use addresses).
void runCurrentTestInside(bool dualStack = false);
} // namespace LoopbackNamespace
