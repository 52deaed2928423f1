/*
 * Brings up a headless Wayland desktop for screen-cast tests: sway, PipeWire, WirePlumber and the
 * wlr portal backend, all in a temporary runtime folder. The constructor starts them in the order
 * in which they depend on each other and waits for a sign of readiness where the next step needs
 * one. A failure records its reason and returns early with m_running unset. Only a complete start
 * changes this process's own environment, and the destructor then undoes that. Started processes
 * are kept in order, so that they can be ended in reverse, also after a partial start.
 */
#include "WaylandSession.h"

#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

// The shim the build made for the screen-cast portal (written by the build).
extern const char lorimelScreencopyShimPath[];

namespace {
// The compositor refuses to run as root; it runs as nobody, in a folder it may use.
constexpr uid_t NobodyId = 65534;

// Makes the parent folders as needed; true only when the whole text was accepted.
bool writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}
} // namespace

// Checks what the session needs first, before anything is started or written, so a machine without
// it fails quickly.
WaylandSession::WaylandSession(const QColor& background, const QSize& output) {
    for (const char* program : {"sway", "swaybg", "pipewire", "wireplumber", "setpriv"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            // Kept apart from the reason text, so that a program that is not installed can be told
            // from a session that failed to start.
            m_missing = true;
            fail(QStringLiteral("%1 is not installed (scripts/bootstrap installs it)").arg(QLatin1String(program)));
            return;
        }
    }
    if (!QFile::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal-wlr"))) {
        m_missing = true;
        fail(QStringLiteral("xdg-desktop-portal-wlr is not installed"));
        return;
    }
    // The portal backend announces itself on the session bus, and the bus is given the desktop's
    // environment at the end.
    if (!QDBusConnection::sessionBus().isConnected()) {
        fail(QStringLiteral("no session bus (run the tests through scripts/test)"));
        return;
    }
    if (!m_folder.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return;
    }
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    const QString config = m_folder.filePath(QStringLiteral("config"));
    // QTemporaryDir makes its folder for the owner alone, which the user nobody could not enter.
    // The modes set below let it pass through the folder and create files in the runtime folder.
    QDir().mkpath(runtime);
    // The compositor (as nobody) makes its socket here; the rest run as this user.
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755);
    ::chmod(QFile::encodeName(runtime).constData(), 0777);
    const QString sway = m_folder.filePath(QStringLiteral("sway.config"));
    // One output of a known size and plain colour makes the captured picture predictable. For
    // 640x480 in red the line reads "output HEADLESS-1 resolution 640x480 position 0 0 bg #ff0000
    // solid_color".
    writeFile(sway, QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0 bg %3 solid_color\n")
                        .arg(output.width())
                        .arg(output.height())
                        .arg(background.name())
                        .toUtf8());
    // With no chooser the backend shares the named output at once instead of asking somebody to
    // pick one. It finds this file through XDG_CONFIG_HOME.
    writeFile(config + QStringLiteral("/xdg-desktop-portal-wlr/config"),
              "[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n");
    // Whether the variable was set is noted separately, because an empty value and an unset one
    // read the same through qgetenv().
    m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    m_previousRuntime = qgetenv("XDG_RUNTIME_DIR");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    // wlroots then needs no screen, no input devices and no graphics card: it draws in memory, in
    // software.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Keeps the programs from reaching a desktop that the tests may have been started from.
    // WAYLAND_DISPLAY is set again below, once sway's own socket is known.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Output goes to a file, so nobody has to drain a pipe while sway runs, and the failure
    // message can point to the log.
    process->setStandardOutputFile(m_folder.filePath(QStringLiteral("sway.log")));
    QStringList arguments{QStringLiteral("-c"), sway};
    if (::geteuid() == 0) {
        // The command becomes "setpriv --reuid=65534 --regid=65534 --clear-groups sway -c FILE";
        // sway's own arguments have to stay behind its name.
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(NobodyId), QStringLiteral("--regid=%1").arg(NobodyId),
                                QStringLiteral("--clear-groups"), QStringLiteral("sway")} +
                    arguments;
        process->setProgram(QStringLiteral("setpriv"));
    } else {
        process->setProgram(QStringLiteral("sway"));
    }
    process->setArguments(arguments);
    process->start();
    // This only shows that the program was launched; whether sway works is seen from its socket
    // below.
    if (!process->waitForStarted(5000)) {
        fail(QStringLiteral("sway did not start"));
        return;
    }
    m_processes.push_back(std::move(process));
    QString socket;
    TestSupport::runUntil(
        [&] {
            // The single-character pattern matches "wayland-1" but not its lock file
            // "wayland-1.lock". Sockets are listed only with QDir::System.
            const auto found = QDir(runtime).entryList({QStringLiteral("wayland-?")}, QDir::System);
            socket = found.isEmpty() ? QString() : found.first();
            return !socket.isEmpty();
        },
        10000);
    // The outcome of the wait is read from the name itself, which stays empty when the time-out
    // passed.
    if (socket.isEmpty()) {
        fail(QStringLiteral("sway made no display (see %1)").arg(m_folder.filePath(QStringLiteral("sway.log"))));
        return;
    }
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    // PipeWire comes first because the other two are its clients; the portal backend also needs
    // sway's display, which the environment now names.
    for (const QString& program : {QStringLiteral("pipewire"), QStringLiteral("wireplumber"),
                                   QStringLiteral("/usr/libexec/xdg-desktop-portal-wlr")}) {
        auto daemon = std::make_unique<QProcess>();
        daemon->setProcessEnvironment(environment);
        daemon->setProcessChannelMode(QProcess::MergedChannels);
        daemon->setStandardOutputFile(m_folder.filePath(QFileInfo(program).fileName() + QStringLiteral(".log")));
        daemon->setProgram(program);
        if (program.endsWith(QLatin1String("-wlr"))) {
            daemon->setArguments({QStringLiteral("-l"), QStringLiteral("INFO")});
            // The shim is preloaded through a copy of the environment, so it reaches the portal
            // backend alone.
            QProcessEnvironment portal = environment;
            portal.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(lorimelScreencopyShimPath));
            daemon->setProcessEnvironment(portal);
        }
        daemon->start();
        if (!daemon->waitForStarted(5000)) {
            fail(program + QStringLiteral(" did not start"));
            return;
        }
        // Kept from here on, so the destructor ends this process even if a later step fails.
        m_processes.push_back(std::move(daemon));
        // The portal's backend is started here, with what it needs, before the portal
        // would start one of its own on demand.
        if (program.endsWith(QLatin1String("-wlr")) &&
            !TestSupport::runUntil(
                [] {
                    // Owning this name is the sign that the backend can answer requests.
                    return QDBusConnection::sessionBus()
                        .interface()
                        ->isServiceRegistered(QStringLiteral("org.freedesktop.impl.portal.desktop.wlr"))
                        .value();
                },
                10000)) {
            fail(QStringLiteral("the screen-cast portal's backend took no name on the bus"));
            return;
        }
        // The socket has to exist before WirePlumber and the portal backend, started in the next
        // rounds, try to connect to it.
        if (program == QLatin1String("pipewire") &&
            !TestSupport::runUntil([&] { return QFile::exists(runtime + QStringLiteral("/pipewire-0")); }, 10000)) {
            fail(QStringLiteral("PipeWire made no socket"));
            return;
        }
    }
    // The portals the bus starts on demand see this desktop.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> activation;
    for (const QString& name :
         {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("XDG_CONFIG_HOME"),
          QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XDG_SESSION_TYPE")}) {
        activation.insert(name, environment.value(name));
    }
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    update.setArguments({QVariant::fromValue(activation)});
    // The call waits for the answer. It affects only services the bus starts afterwards; those
    // already running keep their environment.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(update);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        fail(QStringLiteral("the bus did not take the desktop's environment: ") + answer.errorMessage());
        return;
    }
    // From here on nothing can fail, so a session that did not start leaves the variables of this
    // process untouched.
    m_runtime = runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("WAYLAND_DISPLAY", socket.toUtf8());
    m_running = true;
}

// Asks sway through swaymsg to change the colour. True means that sway took the command, not that
// a frame in the new colour has been drawn.
bool WaylandSession::setBackground(const QColor& colour) {
    // The name of sway's control socket contains its process id, so it is searched for by pattern.
    const auto sockets = QDir(m_runtime).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (!m_running || sockets.isEmpty()) {
        return false;
    }
    QProcess message;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SWAYSOCK"), m_runtime + QLatin1Char('/') + sockets.first());
    message.setProcessEnvironment(environment);
    message.start(QStringLiteral("swaymsg"), {QStringLiteral("output"), QStringLiteral("HEADLESS-1"),
                                              QStringLiteral("bg"), colour.name(), QStringLiteral("solid_color")});
    // A swaymsg that does not start, takes over five seconds, crashes or reports an error gives
    // false.
    return message.waitForFinished(5000) && message.exitStatus() == QProcess::NormalExit && message.exitCode() == 0;
}

bool WaylandSession::fail(const QString& why) {
    m_whyNot = why;
    return false;
}

WaylandSession::~WaylandSession() {
    // The variables were changed only by a complete start, so only then are they put back.
    if (m_running) {
        qunsetenv("WAYLAND_DISPLAY");
        if (m_hadRuntime) {
            qputenv("XDG_RUNTIME_DIR", m_previousRuntime);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }
    // Clients end before the servers they use, sway last. Each gets three seconds to end by itself
    // before it is killed.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(1000);
        }
    }
    // The document portal, which the bus started for the screen-cast portal, mounts its
    // files in the runtime folder and outlives the session: without this the folder could
    // not be removed and stayed behind in /tmp.
    const QString documents = m_folder.filePath(QStringLiteral("runtime/doc"));
    // This has to happen in the destructor's body: m_folder, as a member, is removed only after
    // it. The -z option detaches the mount even while it is in use.
    if (QFileInfo(documents).isDir()) {
        QProcess unmount;
        unmount.start(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), documents});
        unmount.waitForFinished(3000);
    }
}
