#pragma once

#include "Sources/Calls/VQX3CallWindowServices.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class VQX3AddYQParticipantWindow;
class VQX3ConferenceWindowController;
class VQX3MainWindowSession;

// One call's add-someone window over the main window, which picks the number of a
// consultation call: made at the first question, reused for the later ones, and
// deleted with its keeper.
class VQX3AddYQParticipantPrompt final : public VQX3CallWindowServices::ParticipantNumberPrompt {
public:
    explicit VQX3AddYQParticipantPrompt(std::shared_ptr<VQX3MainWindowSession> session);
    ~VQX3AddYQParticipantPrompt() override;
    VQX3AddYQParticipantPrompt(const VQX3AddYQParticipantPrompt&) = delete;
    VQX3AddYQParticipantPrompt& operator=(const VQX3AddYQParticipantPrompt&) = delete;

    // Centred on the main window; a cancel answers a null text.
    bool askForParticipantNumber(std::function<void(const QString& number)> answer) override;
    void close() override;
    // The window, once it has been made.
    VQX3AddYQParticipantWindow* window() const { return m_window; }

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    QPointer<VQX3AddYQParticipantWindow> m_window;
};

// Where the call menus and the call engine reach the conference's moderation windows:
// the start-recording, become-moderator and add-participants windows of the call's
// conference window, and the add-someone windows over the main window that pick the
// number of a consultation call. The conference install makes one over the user's
// session (whose window manager keeps the conference windows) and hands it to the
// hooks of the layers below.
class VQX3ConferenceModerationWindows : public std::enable_shared_from_this<VQX3ConferenceModerationWindows> {
public:
    explicit VQX3ConferenceModerationWindows(std::shared_ptr<VQX3MainWindowSession> session);
    ~VQX3ConferenceModerationWindows();
    VQX3ConferenceModerationWindows(const VQX3ConferenceModerationWindows&) = delete;
    VQX3ConferenceModerationWindows& operator=(const VQX3ConferenceModerationWindows&) = delete;

    // The conference window controller of the call, made when the call has none yet.
    std::shared_ptr<VQX3ConferenceWindowController> conferenceWindowControllerForCallId(qint64 callId) const;
    void showStartRecordingDialog(qint64 callId) const;
    void showBecomeModeratorWindow(qint64 callId) const;
    void showAddParticipantWindow(qint64 callId) const;
    // The conference window's dial pad for adding a participant, only while the main window
    // has no dial bar (whose pad is the one to use otherwise); true when it opened.
    bool showConferenceDialPad(qint64 callId) const;
    // A new add-someone window for one call's ad-hoc conference handler.
    std::shared_ptr<VQX3AddYQParticipantPrompt> makeParticipantNumberPrompt() const;

    // Registers the recording row and hands these windows to the call engine's hooks.
    void install();

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
};
