#include "KamailioServer.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const NamespaceVariable = "LORIMEL_SIP_TEST_NAMESPACE";

QString kamailioProgram() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("kamailio"));
    if (!found.isEmpty()) {
        return found;
    }
    return QFile::exists(QStringLiteral("/usr/sbin/kamailio")) ? QStringLiteral("/usr/sbin/kamailio") : QString();
}

QString modulesFolder() {
    for (const QString& folder :
         {QStringLiteral("/usr/lib/x86_64-linux-gnu/kamailio/modules"), QStringLiteral("/usr/lib/kamailio/modules")}) {
        if (QFile::exists(folder + QStringLiteral("/tls.so"))) {
            return folder;
        }
    }
    return QString();
}

bool run(const QString& program, const QStringList& arguments, const QString& folder, QString* output) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok =
        process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) {
        *output = QString::fromUtf8(process.readAll());
    }
    return ok;
}

bool writeFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Registrar and proxy: every request but a CANCEL or an in-dialog one proves who sent
// it. A wrong password and an unknown user get the same answer.
const char* const Configuration = R"cfg(#!KAMAILIO
debug=1
log_stderror=yes
children=2
tcp_children=2
auto_aliases=no
enable_tls=yes
listen=udp:127.0.0.1:5060
listen=tcp:127.0.0.1:5060
listen=tls:127.0.0.1:5061
@LISTEN6@

mpath="@MODULES@/"
loadmodule "tm.so"
loadmodule "sl.so"
loadmodule "rr.so"
loadmodule "pv.so"
loadmodule "maxfwd.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "xlog.so"
loadmodule "htable.so"
loadmodule "auth.so"
loadmodule "tls.so"
@PRESENCEMODULES@
@XCAPMODULES@

modparam("usrloc", "db_mode", 0)
modparam("registrar", "gruu_enabled", 0)
modparam("htable", "htable", "users=>size=4;")
modparam("tls", "config", "@TLSCONFIG@")

event_route[htable:mod-init] {
@USERS@
}

request_route {
    if (!mf_process_maxfwd_header("10")) {
        sl_send_reply("483", "Too Many Hops");
        exit;
    }
    if (has_totag()) {
@PRESENCEDIALOG@
        if (loose_route()) {
            t_relay();
            exit;
        }
        if (is_method("ACK")) {
            if (t_check_trans()) {
                t_relay();
            }
            exit;
        }
        sl_send_reply("404", "Not Here");
        exit;
    }
    if (is_method("CANCEL")) {
        if (t_check_trans()) {
            t_relay();
        }
        exit;
    }
    t_check_trans();
    route(AUTH);
    if (is_method("INVITE") && is_present_hf("Replaces") && $rU == "dave") {
        // Dave takes no call in place of another: every transfer to him fails.
        sl_send_reply("480", "Temporarily Unavailable");
        exit;
    }
    if (is_method("REGISTER")) {
        if (!save("location")) {
            sl_reply_error();
        }
        exit;
    }
    if (is_method("SUBSCRIBE") && $hdr(Event) == "message-summary") {
        // Every mailbox subscription goes to the voicemail server's agent.
        record_route();
        $ru = "sip:mailbox@localhost";
    } else if (is_method("SUBSCRIBE|PUBLISH")) {
@PRESENCE@
        sl_send_reply("404", "No Such Service");
        exit;
    }
    if (is_method("INVITE")) {
        record_route();
    }
    if (!lookup("location")) {
        sl_send_reply("404", "Not Found");
        exit;
    }
    if (!t_relay()) {
        sl_reply_error();
    }
    exit;
}

@XCAPROUTE@
route[AUTH] {
    if ($sht(users=>$fU) != $null) {
        $var(password) = $sht(users=>$fU);
    } else {
        $var(password) = "no such user";
    }
    $var(rc) = pv_auth_check("$fd", "$var(password)", "0", "1");
    if ($var(rc) == -2 || $var(rc) == -3) {
        sl_send_reply("403", "Forbidden");
        exit;
    }
    if ($var(rc) < 0) {
        auth_challenge("$fd", "0");
        exit;
    }
    consume_credentials();
}
)cfg";

// The presence agent (RFC 3856, 3903): it keeps what users publish, in text tables of
// the test's own, and tells every watcher, without asking the presentity.
const char* const PresenceModules = R"cfg(loadmodule "db_text.so"
loadmodule "presence.so"
loadmodule "presence_xml.so"
modparam("presence", "db_url", "text://@DBTEXT@")
modparam("presence", "server_address", "sip:127.0.0.1:5060")
modparam("presence_xml", "db_url", "text://@DBTEXT@")
modparam("presence_xml", "force_active", @FORCEACTIVE@)
modparam("presence_xml", "integrated_xcap_server", @FORCEACTIVE0@)
)cfg";
// The authorization rules (RFC 5025) that decide what each watcher receives, kept by the
// server's own XCAP server (RFC 4825) over HTTP on the SIP TCP port: each user reads and
// writes only their own, with their SIP digest credentials.
const char* const XcapModules = R"cfg(tcp_accept_no_cl=yes
loadmodule "xhttp.so"
loadmodule "xcap_server.so"
modparam("xcap_server", "db_url", "text://@DBTEXT@")
)cfg";
const char* const XcapRoute = R"cfg(event_route[xhttp:request] {
    if (!($hu =~ "^/xcap-root/")) {
        xhttp_reply("404", "Not Found", "", "");
        exit;
    }
    if ($au != $null && $sht(users=>$au) != $null) {
        $var(password) = $sht(users=>$au);
    } else {
        $var(password) = "no such user";
    }
    if (!pv_www_authenticate("localhost", "$var(password)", "0")) {
        www_challenge("localhost", "0");
        exit;
    }
    $xcapuri(u=>data) = $hu;
    $var(uri) = $xcapuri(u=>xuid);
    if ($(var(uri){uri.user}) != $au) {
        xhttp_reply("403", "Forbidden", "", "");
        exit;
    }
    switch ($rm) {
    case "PUT":
        xcaps_put("$var(uri)", "$hu", "$rb");
        if ($xcapuri(u=>auid) =~ "pres-rules") {
            pres_update_watchers("$var(uri)", "presence");
            pres_refresh_watchers("$var(uri)", "presence", 0);
        }
        exit;
    case "GET":
        xcaps_get("$var(uri)", "$hu");
        exit;
    case "DELETE":
        xcaps_del("$var(uri)", "$hu");
        if ($xcapuri(u=>auid) =~ "pres-rules") {
            pres_update_watchers("$var(uri)", "presence");
            pres_refresh_watchers("$var(uri)", "presence", 0);
        }
        exit;
    }
    xhttp_reply("405", "Method Not Allowed", "", "");
}
)cfg";
const char* const PresenceRoute = R"cfg(        if ($hdr(Event) == "presence" || $hdr(Event) == "presence.winfo") {
            if (!t_newtran()) {
                sl_reply_error();
                exit;
            }
            if (is_method("PUBLISH")) {
                handle_publish();
            } else {
                handle_subscribe();
            }
            exit;
        }
)cfg";
const char* const PresenceDialogRoute =
    R"cfg(        if (is_method("SUBSCRIBE") && ($hdr(Event) == "presence" || $hdr(Event) == "presence.winfo")) {
            if (t_newtran()) {
                handle_subscribe();
            }
            exit;
        }
)cfg";
const QString PresenceTables = QStringLiteral("/usr/share/kamailio/dbtext/kamailio");

const char* const TlsConfiguration = R"([server:default]
method = TLSv1.2+
verify_certificate = no
require_certificate = no
private_key = @KEY@
certificate = @CERTIFICATE@

[client:default]
method = TLSv1.2+
verify_certificate = no
require_certificate = no
)";

} // namespace

KamailioServer::KamailioServer() = default;

KamailioServer::~KamailioServer() { stop(); }

bool KamailioServer::hasPresence() {
    const QString modules = modulesFolder();
    return !modules.isEmpty() && QFile::exists(modules + QStringLiteral("/presence.so")) &&
           QFile::exists(modules + QStringLiteral("/presence_xml.so")) &&
           QFile::exists(PresenceTables + QStringLiteral("/presentity"));
}

bool KamailioServer::hasPresenceAuthorization() {
    const QString modules = modulesFolder();
    return hasPresence() && QFile::exists(modules + QStringLiteral("/xhttp.so")) &&
           QFile::exists(modules + QStringLiteral("/xcap_server.so")) &&
           QFile::exists(PresenceTables + QStringLiteral("/xcap"));
}

bool KamailioServer::isInstalled() {
    return !kamailioProgram().isEmpty() && !modulesFolder().isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
}

QString KamailioServer::authorityFile() const {
    return m_folder ? m_folder->filePath(QStringLiteral("ca.crt")) : QString();
}

bool KamailioServer::makeCertificates() {
    const QString folder = m_folder->path();
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QString output;
    const QStringList key{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!run(openssl,
             QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key +
                 QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                             QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=Lorimel Test Authority"),
                             QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                             QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
             folder, &output) ||
        !run(openssl,
             QStringList{QStringLiteral("req")} + key +
                 QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                             QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
             folder, &output) ||
        !writeFile(m_folder->filePath(QStringLiteral("server.ext")),
                   QStringLiteral("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                  "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")) ||
        !run(openssl,
             {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
              QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
              QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"),
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
             folder, &output)) {
        m_error = QStringLiteral("openssl failed: ") + output;
        return false;
    }
    return true;
}

// Whether something accepts connections on the loopback port.
static bool acceptsOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// How long the server may take to start or stop: on a machine with every core busy it
// takes seconds, and every wait on it ends as soon as it is done.
constexpr int ServerPatienceMilliseconds = 30000;

bool KamailioServer::waitUntilListening(int port) {
    auto listening = [port] { return acceptsOn(port); };
    return TestSupport::runUntil([&] { return listening() || m_process->state() == QProcess::NotRunning; },
                                 ServerPatienceMilliseconds) &&
           m_process->state() != QProcess::NotRunning;
}

bool KamailioServer::start(const QHash<QString, QString>& passwords) {
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid() || !makeCertificates()) {
        return false;
    }
    QString users;
    for (auto it = passwords.constBegin(); it != passwords.constEnd(); ++it) {
        users += QStringLiteral("    $sht(users=>%1) = \"%2\";\n").arg(it.key(), it.value());
    }
    const QString tlsConfig = m_folder->filePath(QStringLiteral("tls.cfg"));
    QString tls = QString::fromLatin1(TlsConfiguration);
    tls.replace(QStringLiteral("@KEY@"), m_folder->filePath(QStringLiteral("server.key")));
    tls.replace(QStringLiteral("@CERTIFICATE@"), m_folder->filePath(QStringLiteral("server.crt")));
    QString configuration = QString::fromLatin1(Configuration);
    configuration.replace(QStringLiteral("@MODULES@"), modulesFolder());
    // IPv6 clients too, where the machine has IPv6.
    configuration.replace(QStringLiteral("@LISTEN6@"),
                          QFile::exists(QStringLiteral("/proc/net/if_inet6"))
                              ? QStringLiteral("listen=udp:[::1]:5060\nlisten=tcp:[::1]:5060")
                              : QString());
    configuration.replace(QStringLiteral("@TLSCONFIG@"), tlsConfig);
    configuration.replace(QStringLiteral("@USERS@"), users);
    QString presenceModules;
    QString presenceRoute;
    QString presenceDialogRoute;
    QString xcapModules;
    QString xcapRoute;
    if (hasPresence() && m_presence) {
        const QString tables = m_folder->filePath(QStringLiteral("dbtext"));
        QDir().mkpath(tables);
        for (const QString& table : QDir(PresenceTables).entryList(QDir::Files)) {
            QFile::copy(PresenceTables + QLatin1Char('/') + table, tables + QLatin1Char('/') + table);
            QFile::setPermissions(tables + QLatin1Char('/') + table, QFile::ReadOwner | QFile::WriteOwner);
        }
        // The subscriptions' flags may be empty: the server writes none for most.
        QFile watchers(tables + QStringLiteral("/active_watchers"));
        if (watchers.open(QIODevice::ReadWrite)) {
            const QByteArray text = watchers.readAll().replace("flags(int)", "flags(int,null)");
            watchers.resize(0);
            watchers.seek(0);
            watchers.write(text);
        }
        presenceModules =
            QString::fromLatin1(PresenceModules)
                .replace(QStringLiteral("@DBTEXT@"), tables)
                .replace(QStringLiteral("@FORCEACTIVE@"), m_authorization ? QStringLiteral("0") : QStringLiteral("1"))
                .replace(QStringLiteral("@FORCEACTIVE0@"), m_authorization ? QStringLiteral("1") : QStringLiteral("0"));
        if (m_authorization) {
            xcapModules = QString::fromLatin1(XcapModules).replace(QStringLiteral("@DBTEXT@"), tables);
            xcapRoute = QString::fromLatin1(XcapRoute);
        }
        presenceRoute = QString::fromLatin1(PresenceRoute);
        presenceDialogRoute = QString::fromLatin1(PresenceDialogRoute);
    }
    configuration.replace(QStringLiteral("@PRESENCEMODULES@"), presenceModules);
    configuration.replace(QStringLiteral("@PRESENCE@"), presenceRoute);
    configuration.replace(QStringLiteral("@PRESENCEDIALOG@"), presenceDialogRoute);
    configuration.replace(QStringLiteral("@XCAPMODULES@"), xcapModules);
    configuration.replace(QStringLiteral("@XCAPROUTE@"), xcapRoute);
    const QString configFile = m_folder->filePath(QStringLiteral("kamailio.cfg"));
    const QString runFolder = m_folder->filePath(QStringLiteral("run"));
    QDir().mkpath(runFolder);
    if (!writeFile(tlsConfig, tls) || !writeFile(configFile, configuration)) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    m_log.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that stopping it stops every worker it forked.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process->start(kamailioProgram(),
                     {QStringLiteral("-DD"), QStringLiteral("-E"), QStringLiteral("-f"), configFile,
                      QStringLiteral("-P"), runFolder + QStringLiteral("/k.pid"), QStringLiteral("-Y"), runFolder,
                      QStringLiteral("-m"), QStringLiteral("32"), QStringLiteral("-M"), QStringLiteral("8")});
    if (!m_process->waitForStarted(ServerPatienceMilliseconds) || !waitUntilListening(Port) ||
        !waitUntilListening(TlsPort)) {
        m_process->waitForFinished(200);
        m_error = QStringLiteral("kamailio did not start: ") + QString::fromUtf8(m_process->readAll());
        stop();
        return false;
    }
    return true;
}

QString KamailioServer::report() {
    if (!m_process) {
        return QStringLiteral("the server was never started");
    }
    m_log += QString::fromUtf8(m_process->readAll());
    return (m_process->state() == QProcess::NotRunning
                ? QStringLiteral("the server has stopped (exit code %1):\n").arg(m_process->exitCode())
                : QStringLiteral("the server runs:\n")) +
           m_log;
}

// True while a process of the group lives (zombies, which hold no socket, aside).
static bool groupAlive(pid_t group) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!entry.front().isDigit() || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (name) state ppid pgrp ...: the name may hold spaces, so read after its ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group) {
            return true;
        }
    }
    return false;
}

void KamailioServer::stop() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        const auto group = static_cast<pid_t>(m_process->processId());
        m_log += QString::fromUtf8(m_process->readAll());
        ::kill(-group, SIGTERM);
        ::kill(-group, SIGCONT); // a server held by setAnswering(false) ends too
        // Its workers may outlive it for a moment: a new server must find the ports free.
        // Some of them do not end on the request at all: after a grace they are killed,
        // and then waited for as long as that takes.
        // (The grace is the same in every build: a worker that ignores the request would
        // only be waited for longer.)
        if (!TestSupport::runUntilWithin([group] { return !groupAlive(group); }, 5000)) {
            ::kill(-group, SIGKILL);
            TestSupport::runUntil([group] { return !groupAlive(group); }, ServerPatienceMilliseconds);
        }
        m_process->waitForFinished(ServerPatienceMilliseconds);
    }
}

void KamailioServer::setAnswering(bool on) {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        ::kill(-static_cast<pid_t>(m_process->processId()), on ? SIGCONT : SIGSTOP);
    }
}

bool LoopbackNamespace::inside() { return qgetenv(NamespaceVariable) == "1"; }

void LoopbackNamespace::runCurrentTestInside(bool dualStack) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString ip = QFile::exists(QStringLiteral("/usr/sbin/ip"))
                           ? QStringLiteral("/usr/sbin/ip")
                           : QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (unshare.isEmpty() || ip.isEmpty()) {
        GTEST_SKIP() << "SIP tests skipped: unshare or ip is not installed, so no loopback-only network namespace";
    }
    // As root a plain network namespace; otherwise one inside a user namespace.
    const QStringList namespaceArguments =
        ::geteuid() == 0 ? QStringList{QStringLiteral("-n")} : QStringList{QStringLiteral("-r"), QStringLiteral("-n")};
    QProcess probe;
    probe.start(unshare, namespaceArguments + QStringList{ip, QStringLiteral("link"), QStringLiteral("set"),
                                                          QStringLiteral("lo"), QStringLiteral("up")});
    if (!probe.waitForFinished(ServerPatienceMilliseconds) || probe.exitCode() != 0) {
        GTEST_SKIP() << "SIP tests skipped: no network namespace can be made here ("
                     << probe.readAllStandardError().toStdString() << ")";
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(NamespaceVariable), QStringLiteral("1"));
    // The child runs this one test whatever shard this process is: inheriting the shard
    // settings, it would run none in most shards and pass without testing anything.
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
    child.setProcessEnvironment(environment);
    child.start(unshare, namespaceArguments +
                             QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                         dualStack ? QStringLiteral(
                                                         "\"$0\" link set lo up && \"$0\" -6 addr add fd00:1::1/64 "
                                                         "dev lo && \"$0\" -6 route add default dev lo && exec \"$@\"")
                                                   : QStringLiteral("\"$0\" link set lo up && exec \"$@\""),
                                         ip, QCoreApplication::applicationFilePath(), filter});
    const bool finished = child.waitForFinished(180000);
    const QString output = QString::fromUtf8(child.readAll());
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the SIP test run did not finish:\n" << output.toStdString();
    if (output.contains(QStringLiteral("[  SKIPPED ]")) && child.exitCode() == 0) {
        GTEST_SKIP() << output.toStdString();
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[ RUN      ] %1.%2").arg(info->test_suite_name(), info->name())))
        << "the test did not run inside the namespace:\n"
        << output.toStdString();
    // The figures the run measured.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("[ figures  ]"))) {
            std::cout << line.toStdString() << std::endl;
        }
    }
}
