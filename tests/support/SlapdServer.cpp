#include "SlapdServer.h"

#include "TestSupport.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace TestSupport {

namespace {

const QString slapdProgram = QStringLiteral("/usr/sbin/slapd");
const QString slapaddProgram = QStringLiteral("/usr/sbin/slapadd");
const QString slappasswdProgram = QStringLiteral("/usr/sbin/slappasswd");

bool slapdWriteFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(text.toUtf8()) >= 0;
}

QString slapdRun(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(process.readAllStandardError()).trimmed();
}

// The few Active Directory attributes and the user class, on OpenLDAP's experimental arc.
const char* const slapdActiveDirectorySchema =
    "attributetype ( 1.3.6.1.4.1.4203.666.11.901.1 NAME 'sAMAccountName' EQUALITY caseIgnoreMatch\n"
    "  SUBSTR caseIgnoreSubstringsMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
    "attributetype ( 1.3.6.1.4.1.4203.666.11.901.2 NAME 'department' EQUALITY caseIgnoreMatch\n"
    "  SUBSTR caseIgnoreSubstringsMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )\n"
    "attributetype ( 1.3.6.1.4.1.4203.666.11.901.3 NAME 'thumbnailPhoto' SYNTAX 1.3.6.1.4.1.1466.115.121.1.40 )\n"
    "attributetype ( 1.3.6.1.4.1.4203.666.11.901.4 NAME 'objectCategory' EQUALITY caseIgnoreMatch\n"
    "  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
    "objectclass ( 1.3.6.1.4.1.4203.666.11.901.5 NAME 'user' SUP organizationalPerson STRUCTURAL\n"
    "  MAY ( sAMAccountName $ department $ thumbnailPhoto $ objectCategory $ givenName $ displayName $ mail $\n"
    "  mobile ) )\n";

// The attributes both schemas share, then the department under the schema's own name.
void appendPersonAttributes(QString& ldif, const SimulatedDirectoryPerson& p, const char* departmentAttribute) {
    const auto line = [&](const char* attribute, const QString& value) {
        if (!value.isEmpty()) {
            ldif += QLatin1String(attribute) + QStringLiteral(": ") + value + QLatin1Char('\n');
        }
    };
    line("givenName", p.firstName);
    line("displayName", p.displayName);
    line("mail", p.email);
    line("telephoneNumber", p.workPhone);
    line("mobile", p.mobilePhone);
    line(departmentAttribute, p.department);
    line("l", p.location);
    line("title", p.title);
}

QString slapdLdif(const QList<SimulatedDirectoryPerson>& people,
                  const QList<SimulatedDirectoryPerson>& activeDirectoryUsers) {
    const QString suffix = SlapdServer::suffix();
    QString ldif = QStringLiteral("dn: %1\nobjectClass: dcObject\nobjectClass: organization\no: Demo\ndc: demo\n\n"
                                  "dn: ou=people,%1\nobjectClass: organizationalUnit\nou: people\n\n"
                                  "dn: cn=reader,%1\nobjectClass: person\ncn: reader\nsn: reader\nuserPassword: %2\n\n")
                       .arg(suffix, SlapdServer::readerPassword());
    for (const auto& p : people) {
        ldif += QStringLiteral("dn: uid=%1,ou=people,%2\nobjectClass: inetOrgPerson\nuid: %1\ncn: %3\nsn: %4\n")
                    .arg(p.uid, suffix, p.displayName, p.lastName);
        appendPersonAttributes(ldif, p, "ou");
        if (!p.picture.isEmpty()) {
            ldif += QStringLiteral("jpegPhoto:: ") + QString::fromLatin1(p.picture.toBase64()) + QLatin1Char('\n');
        }
        ldif += QLatin1Char('\n');
    }
    for (const auto& p : activeDirectoryUsers) {
        ldif += QStringLiteral("dn: cn=%1,ou=people,%2\nobjectClass: user\nobjectCategory: person\ncn: %1\nsn: %3\n"
                               "sAMAccountName: %4\n")
                    .arg(p.displayName, suffix, p.lastName, p.uid);
        appendPersonAttributes(ldif, p, "department");
        if (!p.picture.isEmpty()) {
            ldif += QStringLiteral("thumbnailPhoto:: ") + QString::fromLatin1(p.picture.toBase64()) + QLatin1Char('\n');
        } else if (p.hasPicture) {
            ldif += QStringLiteral("thumbnailPhoto:: /9j/4AAQ\n");
        }
        ldif += QLatin1Char('\n');
    }
    return ldif;
}

} // namespace

SlapdServer::SlapdServer() = default;

SlapdServer::~SlapdServer() { stop(); }

void SlapdServer::stop() {
    if (m_slapd && m_slapd->state() != QProcess::NotRunning) {
        m_slapd->terminate();
        if (!m_slapd->waitForFinished(5000)) {
            m_slapd->kill();
            m_slapd->waitForFinished(5000);
        }
    }
}

bool SlapdServer::isInstalled() {
    return QFileInfo(slapdProgram).isExecutable() && QFileInfo(slapaddProgram).isExecutable() &&
           QFileInfo(slappasswdProgram).isExecutable() &&
           QFileInfo::exists(QStringLiteral("/etc/ldap/schema/core.schema"));
}

QString SlapdServer::address() const { return QStringLiteral("ldap://127.0.0.1:%1").arg(m_port); }

QString SlapdServer::tlsAddress() const { return QStringLiteral("ldaps://127.0.0.1:%1").arg(m_tlsPort); }

QString SlapdServer::authorityPath() const {
    return m_folder ? m_folder->path() + QStringLiteral("/ca.pem") : QString();
}

namespace {

// An authority and a server certificate for 127.0.0.1 signed by it, in the folder.
bool slapdMakeCertificates(const QString& folder, QString* error) {
    const QString openssl = QStringLiteral("openssl");
    if (!slapdWriteFile(folder + QStringLiteral("/server.ext"),
                        QStringLiteral("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"))) {
        *error = QStringLiteral("cannot write the certificate extensions");
        return false;
    }
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", folder + "/ca.key", "-out", folder + "/ca.pem",
         "-days", "2", "-subj", "/CN=Lorimel test directory authority", "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", folder + "/server.key", "-out", folder + "/server.csr",
         "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", folder + "/server.csr", "-CA", folder + "/ca.pem", "-CAkey", folder + "/ca.key",
         "-CAcreateserial", "-out", folder + "/server.pem", "-days", "2", "-extfile", folder + "/server.ext"},
    };
    for (const QStringList& step : steps) {
        bool ok = false;
        const QString output = slapdRun(openssl, step, &ok);
        if (!ok) {
            *error = QStringLiteral("openssl failed: ") + output;
            return false;
        }
    }
    return true;
}

int slapdFreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

bool SlapdServer::start(const QList<SimulatedDirectoryPerson>& people,
                        const QList<SimulatedDirectoryPerson>& activeDirectoryUsers) {
    if (!isInstalled()) {
        m_error = QStringLiteral("slapd is not installed (run scripts/bootstrap: slapd ldap-utils libldap-dev)");
        return false;
    }
    m_folder = std::make_unique<QTemporaryDir>();
    const QString folder = m_folder->path();
    QDir().mkpath(folder + QStringLiteral("/db"));
    bool ok = false;
    const QString rootHash =
        slapdRun(slappasswdProgram, {QStringLiteral("-s"), QStringLiteral("root-test-password")}, &ok);
    if (!ok) {
        m_error = QStringLiteral("slappasswd failed: ") + rootHash;
        return false;
    }
    QString tls;
    if (m_tls) {
        if (!slapdMakeCertificates(folder, &m_error)) {
            return false;
        }
        tls = QStringLiteral("TLSCACertificateFile %1/ca.pem\n"
                             "TLSCertificateFile %1/server.pem\n"
                             "TLSCertificateKeyFile %1/server.key\n"
                             "security tls=1\n")
                  .arg(folder);
    }
    const QString config = tls + QStringLiteral("include /etc/ldap/schema/core.schema\n"
                                                "include /etc/ldap/schema/cosine.schema\n"
                                                "include /etc/ldap/schema/inetorgperson.schema\n"
                                                "include %1/activedirectory.schema\n"
                                                "pidfile %1/slapd.pid\n"
                                                "modulepath /usr/lib/ldap\n"
                                                "moduleload back_mdb\n"
                                                "database mdb\n"
                                                "maxsize 10485760\n"
                                                "suffix \"%2\"\n"
                                                "rootdn \"cn=admin,%2\"\n"
                                                "rootpw %3\n"
                                                "directory %1/db\n"
                                                "access to attrs=userPassword by anonymous auth by * none\n"
                                                "access to * by dn.exact=\"cn=reader,%2\" read by * none\n")
                                     .arg(folder, suffix(), rootHash);
    if (!slapdWriteFile(folder + QStringLiteral("/activedirectory.schema"),
                        QString::fromLatin1(slapdActiveDirectorySchema)) ||
        !slapdWriteFile(folder + QStringLiteral("/slapd.conf"), config) ||
        !slapdWriteFile(folder + QStringLiteral("/people.ldif"), slapdLdif(people, activeDirectoryUsers))) {
        m_error = QStringLiteral("cannot write the slapd configuration");
        return false;
    }
    const QString added = slapdRun(slapaddProgram,
                                   {QStringLiteral("-q"), QStringLiteral("-f"), folder + QStringLiteral("/slapd.conf"),
                                    QStringLiteral("-l"), folder + QStringLiteral("/people.ldif")},
                                   &ok);
    if (!ok) {
        m_error = QStringLiteral("slapadd failed: ") + added;
        return false;
    }
    m_port = slapdFreePort();
    QString listen = address() + QLatin1Char('/');
    if (m_tls) {
        m_tlsPort = slapdFreePort();
        listen += QLatin1Char(' ') + tlsAddress() + QLatin1Char('/');
    }
    m_slapd = std::make_unique<QProcess>();
    m_slapd->setProcessChannelMode(QProcess::MergedChannels);
    m_slapd->start(slapdProgram,
                   {QStringLiteral("-h"), listen, QStringLiteral("-f"), folder + QStringLiteral("/slapd.conf"),
                    QStringLiteral("-d"), m_logOperations ? QStringLiteral("256") : QStringLiteral("0")});
    if (!m_slapd->waitForStarted(5000)) {
        m_error = QStringLiteral("slapd did not start");
        return false;
    }
    const bool listening = runUntil(
        [&] {
            if (m_slapd->state() == QProcess::NotRunning) {
                return true;
            }
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            return socket.waitForConnected(100);
        },
        10000);
    if (!listening || m_slapd->state() == QProcess::NotRunning) {
        m_error = QStringLiteral("slapd is not listening: ") + QString::fromUtf8(m_slapd->readAll());
        return false;
    }
    return true;
}

QString SlapdServer::operationLog() {
    if (m_slapd) {
        m_log += QString::fromUtf8(m_slapd->readAll());
    }
    return m_log;
}

} // namespace TestSupport
