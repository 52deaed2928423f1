#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class VQX3AlertHandler;
class VQX3CallSession;
class VQX3ConferenceOneTimePinViewController;
class VQX3ConferencePasscodeViewController;
class VQX3WindowManager;

// The window manager's conference prompts over the main window: the passcode popover
// for a conference that asks for one, the one-time PIN a virtual room's owner gives
// the meeting, and the alert that such a meeting has not started yet.
class VQX3ConferencePrompts {
public:
    // The prompts' alerts show on the given presenter.
    VQX3ConferencePrompts(VQX3WindowManager& manager, VQX3AlertHandler& alerts)
        : m_manager(manager), m_alerts(alerts) {}

    // The passcode popover over the main window, for a conference that asks for one;
    // made on first use and reused.
    void showPasscodeWindowForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    bool isPasscodePopoverVisible() const;
    void closePasscodePopover();
    VQX3ConferencePasscodeViewController* conferencePasscodeViewController() const {
        return m_conferencePasscodeViewController;
    }
    VQX3ConferenceOneTimePinViewController* conferenceOneTimePinViewController() const {
        return m_conferenceOneTimePinViewController;
    }
    // The meeting that needs a one-time PIN has not been started by its moderator: the
    // handler gets the pressed button (0 redial, 1 cancel).
    void showOneTimePinConferenceDenialWithButtonHandler(std::function<void(qint64 button)> handler);
    // Asks the owner of a virtual room for the meeting's one-time PIN; the handler gets
    // the PIN, or an empty text and cancelled. Every request shows its own alert; the one
    // PIN popover serves the request whose ENTER PIN was pressed last.
    using OneTimePinHandler = std::function<void(const QString& pin, bool cancelled)>;
    void showOneTimePinWindowWithCompletionHandler(OneTimePinHandler handler);

private:
    // The main window's content, over which the prompts show.
    QWidget* passcodeAnchorView() const;

    VQX3WindowManager& m_manager;
    VQX3AlertHandler& m_alerts;
    QPointer<VQX3ConferencePasscodeViewController> m_conferencePasscodeViewController;
    QPointer<VQX3ConferenceOneTimePinViewController> m_conferenceOneTimePinViewController;
    // The request the PIN popover answers; empty once answered.
    OneTimePinHandler m_oneTimePinHandler;
};
