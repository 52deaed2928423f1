/*
 * Runs Xvfb as a child process, learns its display number through a pipe, and sets DISPLAY once a
 * test connection succeeds. A failure on the way returns early with m_display empty, which
 * isRunning() reports as false. The destructor stops the child and restores DISPLAY, which is
 * shared by the whole process.
 */
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <unistd.h>

XvfbServer::XvfbServer(const QString& screen) {
    // Saved before any early return, since the destructor always restores. The flag tells an unset
    // variable from an empty one.
    m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    m_previousDisplay = qgetenv("DISPLAY");
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral("Xvfb"));
    // The server writes the display number it took to the descriptor. It must not reset
    // when its last client leaves (the readiness probe is one): a reset drops the windows
    // and refuses connections while it runs.
    m_process->setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                             QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                             QStringLiteral("-noreset")});
    m_process->setChildProcessModifier([fds] { ::close(fds[0]); });
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Once the child has its copy of the write end, the parent closes its own; otherwise the read
    // below would never see end of file if the server exited without writing.
    m_process->start();
    ::close(fds[1]);
    if (!m_process->waitForStarted(5000)) {
        ::close(fds[0]);
        return;
    }
    QByteArray number;
    char c = 0;
    // Stops at the newline or at end of file: "99" and a newline give display ":99".
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        number.append(c);
    }
    ::close(fds[0]);
    if (number.isEmpty()) {
        return;
    }
    const QString display = QStringLiteral(":") + QString::fromLatin1(number);
    // Ready once a client gets through.
    QElapsedTimer timer;
    timer.start();
    bool ready = false;
    while (!ready && timer.elapsed() < 5000) {
        xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
        ready = !xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        if (!ready) {
            QThread::msleep(20);
        }
    }
    if (!ready) {
        return;
    }
    m_display = display;
    qputenv("DISPLAY", m_display.toLatin1());
}

XvfbServer::~XvfbServer() {
    // The process is null if the pipe could not be made.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
    if (m_hadDisplay) {
        qputenv("DISPLAY", m_previousDisplay);
    } else {
        qunsetenv("DISPLAY");
    }
}
