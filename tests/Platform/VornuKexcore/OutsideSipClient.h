#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// A SIP client that is not ours as the far end: baresip from Debian's package,
// registered at the test's Kamailio as one user over TCP, with a bridge for its sound
// and the given address as its only contact. It is driven by the commands a person
// types at its prompt, and what it prints tells what it received.
class OutsideSipClient {
public:
    OutsideSipClient();
    ~OutsideSipClient();
    OutsideSipClient(const OutsideSipClient&) = delete;
    OutsideSipClient& operator=(const OutsideSipClient&) = delete;

    static bool isInstalled();
    // How the next start sets the client up: ICE for its calls' media (host candidates
    // only), the ports its media takes ("900-999"; empty for any) and its media encryption
    // ("srtp", "srtp-mand", "srtp-mandf"; empty for none); sipTrace prints every SIP
    // message it sends and receives.
    struct Options {
        bool ice = false;
        QString mediaPorts;
        QString mediaEncryption;
        bool sipTrace = false;
    };
    void setOptions(const Options& options) { m_options = options; }
    // Starts and waits for the registration; false with the reason in error(). Each client
    // of a test listens on a port of its own.
    bool start(const QString& user, const QString& password, const QString& contactAddress, int port = 5072);
    void stop();
    // A command as typed at its prompt ("/message Hello", "/accept", "/hangup").
    void command(const QString& line);
    // What it printed so far.
    QString output();
    QString error() const { return m_error; }

private:
    Options m_options;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_output;
    QString m_error;
};
