#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3AddYQParticipantWindow;
class VQX3ConferenceWindowController;

// Where the call menus and the call engine reach the conference's moderation windows:
// the start-recording, become-moderator and add-participants windows of the call's
// conference window, and the add-someone window over the main window that picks the
// number of a consultation call. install() registers the recording row and fills the
// hooks of the layers below.
namespace VQX3ConferenceModerationWindows {

// The conference window controller of the call, made when the call has none yet.
std::shared_ptr<VQX3ConferenceWindowController> conferenceWindowControllerForCallId(qint64 callId);
void showStartRecordingDialog(qint64 callId);
void showBecomeModeratorWindow(qint64 callId);
void showAddParticipantWindow(qint64 callId);
// The conference window's dial pad for adding a participant, only while the main window
// has no dial bar (whose pad is the one to use otherwise); true when it opened.
bool showConferenceDialPad(qint64 callId);
// Asks for the number of the person to add; a cancel answers a null text.
void askForParticipantNumber(std::function<void(const QString& number)> answer);
// The add-someone window, once it has been made.
VQX3AddYQParticipantWindow* addYQParticipantWindow();

void install();

} // namespace VQX3ConferenceModerationWindows
