#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class VQX3BaseWindow;
class VQX3CallSession;

// The window of one two-party video call. Its video content comes with the video
// window itself; the window already keeps its place and turns a close request into
// the removal of video from the call.
class VQX3P2PVideoCallWindowController : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQX3P2PVideoCallWindowController");

    VQX3P2PVideoCallWindowController(qint64 callId, std::weak_ptr<VQX3CallSession> session);
    ~VQX3P2PVideoCallWindowController() override;

    qint64 callId() const { return m_callId; }
    QWidget* callWindow() const;
    // Closes the window for good (the call lost its video or ended).
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 m_callId = 0;
    std::weak_ptr<VQX3CallSession> m_session;
    std::unique_ptr<VQX3BaseWindow> m_window;
    bool m_closing = false;
};
