#pragma once

#include <QPointer>
#include <QString>

#include "Sources/Windows/VQX3ConferenceWindowControlling.h"

#include <memory>

inline const QString VQX3AutomationConferenceWindowTitleLabelIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowTitleLabelIdentifier");

class QLabel;
class VQX3CallSession;
class VQX3ConferenceWindow;

// The window of one conference call as the window manager makes it when no conference
// layer is installed (its own tests): it shows only the call it belongs to.
class VQX3BasicConferenceWindowController : public VQX3ConferenceWindowControlling {
public:
    inline static const QString ClassName = QStringLiteral("VQX3BasicConferenceWindowController");

    explicit VQX3BasicConferenceWindowController(const std::shared_ptr<VQX3CallSession>& conferenceCallSession);
    ~VQX3BasicConferenceWindowController() override;
    VQX3BasicConferenceWindowController(const VQX3BasicConferenceWindowController&) = delete;
    VQX3BasicConferenceWindowController& operator=(const VQX3BasicConferenceWindowController&) = delete;

    qint64 callId() const override { return m_callId; }
    std::shared_ptr<VQX3CallSession> conferenceCallSession() const { return m_session.lock(); }
    VQX3ConferenceWindow* window() const override;
    // Shows the window, makes it key and brings it to the front.
    void showWindow() override;
    // Closes the window; the call itself goes on.
    void close() override;
    bool isVisible() const override;

private:
    qint64 m_callId = 0;
    std::weak_ptr<VQX3CallSession> m_session;
    std::unique_ptr<VQX3ConferenceWindow> m_window;
    QPointer<QLabel> m_title;
};
