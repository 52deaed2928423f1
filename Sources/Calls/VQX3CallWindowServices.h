#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3CallSession;

// What the call engine asks of the windows above it: the window manager's passcode and
// one-time PIN windows and the conference window of an alert (installed by the call
// controls), and the conference windows' own dialogs (installed by the conference
// windows). Until a library installs its answers each answer is a neutral one: nothing
// is shown, and the requests that need an answer say they were not taken.
namespace VQX3CallWindowServices {

class MainWindows {
public:
    virtual ~MainWindows() = default;
    virtual bool isPasscodePopoverVisible() const = 0;
    virtual void showPasscodeWindowForCallSession(const std::shared_ptr<VQX3CallSession>& session) = 0;
    // The identifier of the window of a call's conference (opened if needed).
    virtual QString conferenceWindowIdentifierForCallId(qint64 callId) = 0;
    // A portal meeting demands a one-time PIN: the PIN typed, or cancelled. False when
    // no window can ask.
    virtual bool showOneTimePinWindow(std::function<void(const QString& pin, bool cancelled)> completion) = 0;
    // The portal refused the one-time PIN meeting for now: button 0 redials, 1 cancels.
    // False when no window can tell.
    virtual bool showOneTimePinConferenceDenial(std::function<void(qint64 button)> handler) = 0;
    // A message recording of the messaging window is in progress (or waits), and
    // stopping it before a call starts.
    virtual bool isMediaCaptureActive() const { return false; }
    virtual void stopRecording() {}
    // Brings the application to the front, ahead of the other applications (a call
    // answered by itself).
    virtual void activateApplication() {}
    // Closes the conference-passcode popover, when one shows.
    virtual void closePasscodePopover() {}
};
// No passcode popover, no window shown; alerts about a conference go over the
// conference window's identifier.
class NeutralMainWindows : public MainWindows {
public:
    bool isPasscodePopoverVisible() const override { return false; }
    void showPasscodeWindowForCallSession(const std::shared_ptr<VQX3CallSession>&) override {}
    QString conferenceWindowIdentifierForCallId(qint64 callId) override;
    bool showOneTimePinWindow(std::function<void(const QString&, bool)>) override { return false; }
    bool showOneTimePinConferenceDenial(std::function<void(qint64)>) override { return false; }
};

// One add-someone window, kept by whoever asks with it (a call's ad-hoc conference
// handler): reused for every later question and gone with its keeper.
class ParticipantNumberPrompt {
public:
    virtual ~ParticipantNumberPrompt() = default;
    // Shows the window: the number chosen, or a null text when it closed without one.
    // False when it cannot ask.
    virtual bool askForParticipantNumber(std::function<void(const QString& number)> completion) = 0;
    // Closes the window while it asks (the call it asks for has ended); its completion
    // then gets the cancelled answer.
    virtual void close() = 0;
};
class ConferenceWindows {
public:
    virtual ~ConferenceWindows() = default;
    // The conference window of a call shows its become-moderator PIN dialog; false when
    // no window can ask.
    virtual bool showBecomeModeratorWindowForCallId(qint64 callId) = 0;
    // A new add-someone window for the one who keeps it; empty when no window can ask.
    virtual std::shared_ptr<ParticipantNumberPrompt> makeParticipantNumberPrompt() = 0;
};
class NeutralConferenceWindows : public ConferenceWindows {
public:
    bool showBecomeModeratorWindowForCallId(qint64) override { return false; }
    std::shared_ptr<ParticipantNumberPrompt> makeParticipantNumberPrompt() override { return nullptr; }
};

// The installed answers, or the neutral ones.
MainWindows& mainWindows();
ConferenceWindows& conferenceWindows();
// Whether a library installed answers of that kind.
bool hasMainWindows();

// Installs a library's answers (an empty pointer goes back to the neutral ones) and
// gives back those it replaces. One reset of the shared instances empties them.
std::shared_ptr<MainWindows> install(std::shared_ptr<MainWindows> answers);
std::shared_ptr<ConferenceWindows> install(std::shared_ptr<ConferenceWindows> answers);

} // namespace VQX3CallWindowServices
