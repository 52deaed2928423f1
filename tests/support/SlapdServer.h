#pragma once

#include <QList>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;
struct SimulatedDirectoryPerson;

namespace TestSupport {

// A private OpenLDAP server for one test: slapd from Debian's package, listening on a
// free loopback port, with an mdb database under a temporary folder filled from an
// LDIF of the given people (suffix dc=demo,dc=lorimel,dc=test, people under
// ou=people). A reader account "cn=reader,..." binds with readerPassword().
class SlapdServer {
public:
    static QString suffix() { return QStringLiteral("dc=demo,dc=lorimel,dc=test"); }
    static QString readerDn() { return QStringLiteral("cn=reader,dc=demo,dc=lorimel,dc=test"); }
    static QString readerPassword() { return QStringLiteral("reader-test-password"); }

    SlapdServer();
    ~SlapdServer();
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    // Whether slapd and its tools are installed (scripts/bootstrap installs them).
    static bool isInstalled();
    // Builds the database and starts the server; false with the reason in error(). The
    // people are inetOrgPerson entries; activeDirectoryUsers are entries as Active
    // Directory keeps them (objectClass "user", objectCategory "person", the account in
    // "sAMAccountName", "department" and "thumbnailPhoto"), under a small schema of those
    // attributes only.
    bool start(const QList<SimulatedDirectoryPerson>& people,
               const QList<SimulatedDirectoryPerson>& activeDirectoryUsers = {});
    QString error() const { return m_error; }
    // Ends the server; its addresses stay, with nothing listening on them.
    void stop();
    QString address() const; // "ldap://127.0.0.1:PORT"
    // Before start(): the server gets a certificate for 127.0.0.1 from an authority made
    // for the run, takes StartTLS on address() and LDAPS on tlsAddress(), and refuses
    // every operation that is not protected by TLS.
    void requireTls() { m_tls = true; }
    QString tlsAddress() const; // "ldaps://127.0.0.1:PORT"
    // Before start(): slapd logs every connection and operation ("-d 256"), as
    // "conn=1 op=0 BIND dn=..." lines; operationLog() is what it has logged so far.
    void logOperations() { m_logOperations = true; }
    QString operationLog();
    QString authorityPath() const; // the authority's certificate (PEM)
    QString searchBase() const { return QStringLiteral("ou=people,") + suffix(); }

private:
    QString m_error;
    int m_port = 0;
    int m_tlsPort = 0;
    bool m_tls = false;
    bool m_logOperations = false;
    QString m_log;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_slapd;
};

} // namespace TestSupport
