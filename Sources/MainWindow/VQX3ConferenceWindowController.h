#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class VQX3CallSession;
class VQX3ConferenceWindow;

// The window of one conference call. Its content (participants, video, sharing)
// comes with the conference window itself; for now it shows the call it belongs to.
class VQX3ConferenceWindowController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceWindowController");

    explicit VQX3ConferenceWindowController(const std::shared_ptr<VQX3CallSession>& conferenceCallSession);
    ~VQX3ConferenceWindowController();
    VQX3ConferenceWindowController(const VQX3ConferenceWindowController&) = delete;
    VQX3ConferenceWindowController& operator=(const VQX3ConferenceWindowController&) = delete;

    qint64 callId() const { return m_callId; }
    std::shared_ptr<VQX3CallSession> conferenceCallSession() const { return m_session.lock(); }
    VQX3ConferenceWindow* window() const;
    // Shows the window, makes it key and brings it to the front.
    void showWindow();
    // Closes the window; the call itself goes on.
    void close();
    bool isVisible() const;

private:
    qint64 m_callId = 0;
    std::weak_ptr<VQX3CallSession> m_session;
    std::unique_ptr<VQX3ConferenceWindow> m_window;
    QPointer<QLabel> m_title;
};
