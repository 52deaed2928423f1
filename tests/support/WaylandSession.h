#pragma once

#include <QColor>
#include <QSize>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private headless Wayland desktop for a test of what goes through the desktop
// portal: a wlroots compositor (sway, headless, one output filled with one colour),
// PipeWire with its session manager, and the compositor's screen-cast portal, which the
// test's own session bus starts on demand. WAYLAND_DISPLAY points at it while it runs.
// The portal picks the one output itself, as a person would in its chooser.
class WaylandSession {
public:
    explicit WaylandSession(const QColor& background, const QSize& output = QSize(640, 480));
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool isRunning() const { return m_running; }
    // Fills the output with another colour (through the compositor's own IPC), so that
    // what is shown changes; false when the compositor did not take it.
    bool setBackground(const QColor& colour);
    // Whether what makes the desktop is missing (the test is skipped then; any other
    // failure to make it fails the test).
    bool isMissing() const { return m_missing; }
    // Why the desktop could not be made.
    QString whyNot() const { return m_whyNot; }

private:
    bool fail(const QString& why);
    QString m_runtime;

    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    bool m_running = false;
    bool m_missing = false;
    QString m_whyNot;
    QByteArray m_previousRuntime;
    bool m_hadRuntime = false;
};
