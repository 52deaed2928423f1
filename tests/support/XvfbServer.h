#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// A private X server (Xvfb) for a test that needs a real display: started on a free
// display number, with DISPLAY pointing at it while it runs; the old value comes back
// when it stops.
class XvfbServer {
public:
    explicit XvfbServer(const QString& screen = QStringLiteral("1280x720x24"));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_display;
    QByteArray m_previousDisplay;
    bool m_hadDisplay = false;
};
