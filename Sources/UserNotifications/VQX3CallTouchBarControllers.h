#pragma once

#include "VQX3TouchBar.h"

#include <QList>
#include <QString>

#include <memory>

class VQX3CallSession;

// One item of a call's bar of controls: its name for the bar's customisation (a key of
// the "Localizable" table and its English text) and its picture.
struct VQX3CallTouchBarItem {
    QString customizationLabelKey;
    QString customizationLabel;
    QString imageName;
    bool operator==(const VQX3CallTouchBarItem&) const = default;
};

// The widths of a bar's buttons.
namespace VQX3TouchBarButtonSize {
constexpr int Large = 160;
constexpr int Small = 100;
} // namespace VQX3TouchBarButtonSize

// The bar of controls of the active or held call: end, hold, block video (for a video
// call) and mute, and a conference moderator's controls. No Linux desktop has such a
// bar (VQX3TouchBarManager::touchBarAvailable() answers false), so create() makes no
// controller; what the bar would show is kept in the item rules below.
class VQX3ActiveCallTouchBarController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ActiveCallTouchBarController");
    // None without a bar to show it.
    static std::unique_ptr<VQX3ActiveCallTouchBarController> create();

    // The group's items in order: end, hold, block video while the call has video,
    // mute, and the moderator's controls for a moderator of a conference.
    static QList<VQX3CallTouchBarItem> items(bool callHasVideo, bool conferenceModeratorItems);
    // The four buttons are small beside the moderator's controls, large otherwise.
    static int buttonWidth(bool conferenceModeratorItems);
    static bool shouldShowConferenceModeratorItems(const VQX3CallSession* session);
    static VQX3CallTouchBarItem groupItem();

    qint64 callId() const { return m_callId; }
    void setCallId(qint64 callId) { m_callId = callId; }
    // A new bar at every request.
    VQX3TouchBarPtr touchBar();
    void endCallClicked();
    void holdClicked();
    void muteClicked();
    void blockVideoClicked();

private:
    VQX3ActiveCallTouchBarController() = default;
    std::shared_ptr<VQX3CallSession> session() const;
    qint64 m_callId = 0;
};

// The bar of controls of a ringing call: the caller's avatar and name, answer with
// audio or video, ignore; it outranks every other window's bar. Like the active call's
// bar, none is made on this desktop.
class VQX3IncomingCallTouchBarController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3IncomingCallTouchBarController");
    static std::unique_ptr<VQX3IncomingCallTouchBarController> create();

    static QList<VQX3CallTouchBarItem> items();
    static VQX3CallTouchBarItem groupItem();

    qint64 callId() const { return m_callId; }
    void setCallId(qint64 callId) { m_callId = callId; }
    // Made on the first request and kept, with the incoming call's priority.
    VQX3TouchBarPtr touchBar();
    // A call held on another device of the user or on a bridged line is joined.
    void answerAudioClicked();
    void answerVideoClicked();
    void ignoreClicked();

private:
    VQX3IncomingCallTouchBarController() = default;
    std::shared_ptr<VQX3CallSession> session() const;
    qint64 m_callId = 0;
    VQX3TouchBarPtr m_touchBar;
};

// The main window's bar of call controls: the ringing call's (unless it was ignored),
// else the active call's, else the held call's; none without such a call. Each
// controller is made on first use. Without a bar on this desktop it answers none and
// says so once in the log.
class VQX3MainWindowCallTouchBars {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainWindowController");
    VQX3TouchBarPtr touchBar();
    VQX3IncomingCallTouchBarController* incomingCallTouchBarController();
    VQX3ActiveCallTouchBarController* activeCallTouchBarController();

private:
    std::unique_ptr<VQX3IncomingCallTouchBarController> m_incoming;
    std::unique_ptr<VQX3ActiveCallTouchBarController> m_active;
    bool m_unavailableLogged = false;
};
