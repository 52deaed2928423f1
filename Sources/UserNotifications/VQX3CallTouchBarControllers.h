#pragma once

#include "VQX3TouchBar.h"

#include <QList>
#include <QString>

#include <memory>

class VQX3CallSession;
class VQX3CallSessionManager;
class VQX3CallsSession;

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

// What the active call's buttons show (`updateItems`): which are enabled, which are
// highlighted in the highlight colour, and the buttons' width.
struct VQX3ActiveCallTouchBarState {
    inline static const QString HighlightColorKey = QStringLiteral("VQX3MidBlue");
    bool muteEnabled = false;
    bool blockVideoEnabled = false;
    bool muteHighlighted = false;
    bool holdHighlighted = false;
    bool blockVideoHighlighted = false;
    int buttonWidth = VQX3TouchBarButtonSize::Large;
    bool operator==(const VQX3ActiveCallTouchBarState&) const = default;
};

// What the ringing call's items show (`updateTouchBarItems`): the avatar's picture
// (or the contact's own), whether video may answer, the name and the endpoint's type
// in their fonts and colours; an empty name or type keeps the field as it was.
struct VQX3IncomingCallTouchBarDetails {
    inline static const QString NameFontKey = QStringLiteral("VQX3HelveticaNeue");
    inline static const QString NameSizeKey = QStringLiteral("VQX3TouchBarIncomingCallTitleSize");
    inline static const QString NameColorKey = QStringLiteral("VQX3White");
    inline static const QString EndpointFontKey = QStringLiteral("VQX3HelveticaNeue");
    inline static const QString EndpointSizeKey = QStringLiteral("VQX3DefaultSmallFontSize");
    inline static const QString EndpointColorKey = QStringLiteral("VQX3MidGray");
    QString avatarImageName = QStringLiteral("incoming-call-default-avatar");
    bool avatarFollowsContact = false;
    bool answerVideoEnabled = false;
    QString name;
    QString endpointType;
    bool endpointTypeShown = false;
    bool operator==(const VQX3IncomingCallTouchBarDetails&) const = default;
};

// The bar of controls of the active or held call: end, hold, block video (for a video
// call) and mute, and a conference moderator's controls. No Linux desktop has such a
// bar (VQX3TouchBarManager::touchBarAvailable() answers false), so create() makes no
// controller; what the bar would show is kept in the item rules below.
class VQX3ActiveCallTouchBarController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ActiveCallTouchBarController");
    // None without a bar to show it.
    // None without a bar to show it; the buttons act on the calls of `session` (non-null).
    static std::unique_ptr<VQX3ActiveCallTouchBarController> create(std::shared_ptr<VQX3CallsSession> session);

    // The group's items in order: end, hold, block video while the call has video,
    // mute, and the moderator's controls for a moderator of a conference.
    static QList<VQX3CallTouchBarItem> items(bool callHasVideo, bool conferenceModeratorItems);
    // The four buttons are small beside the moderator's controls, large otherwise.
    static int buttonWidth(bool conferenceModeratorItems);
    static bool shouldShowConferenceModeratorItems(const VQX3CallSession* session);
    static VQX3CallTouchBarItem groupItem();
    // The buttons' state for the call as it is now; a held call (state 6) keeps the
    // block-video highlight it had, and a call that is gone disables and lights nothing.
    static VQX3ActiveCallTouchBarState stateForCall(const VQX3CallSession* session,
                                                    const VQX3ActiveCallTouchBarState& previous);

    qint64 callId() const { return m_callId; }
    // Stores the call and refreshes the buttons.
    void setCallId(qint64 callId);
    void updateItems();
    const VQX3ActiveCallTouchBarState& state() const { return m_state; }
    // A new bar at every request.
    VQX3TouchBarPtr touchBar();
    void endCallClicked();
    void holdClicked();
    void muteClicked();
    void blockVideoClicked();

private:
    explicit VQX3ActiveCallTouchBarController(std::shared_ptr<VQX3CallsSession> session);
    std::shared_ptr<VQX3CallSession> session() const;
    std::shared_ptr<VQX3CallSessionManager> calls() const;
    const std::shared_ptr<VQX3CallsSession> m_session;
    qint64 m_callId = 0;
    VQX3ActiveCallTouchBarState m_state;
};

// The bar of controls of a ringing call: the caller's avatar and name, answer with
// audio or video, ignore; it outranks every other window's bar. Like the active call's
// bar, none is made on this desktop.
class VQX3IncomingCallTouchBarController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3IncomingCallTouchBarController");
    // None without a bar to show it; the buttons act on the calls of `session` (non-null).
    static std::unique_ptr<VQX3IncomingCallTouchBarController> create(std::shared_ptr<VQX3CallsSession> session);

    static QList<VQX3CallTouchBarItem> items();
    static VQX3CallTouchBarItem groupItem();
    // The caller's details from the call and its remote contact (none when nobody was
    // found); what the contact does not give keeps its previous value.
    static VQX3IncomingCallTouchBarDetails detailsFor(bool conference, bool hasContact, bool answerVideoEnabled,
                                                      const QString& remoteDisplayName, const QString& endpointType,
                                                      const VQX3IncomingCallTouchBarDetails& previous);

    qint64 callId() const { return m_callId; }
    // Stores the call and refreshes the caller's details.
    void setCallId(qint64 callId);
    void updateTouchBarItems();
    const VQX3IncomingCallTouchBarDetails& details() const { return m_details; }
    // Made on the first request and kept, with the incoming call's priority.
    VQX3TouchBarPtr touchBar();
    // A call held on another device of the user or on a bridged line is joined.
    void answerAudioClicked();
    void answerVideoClicked();
    void ignoreClicked();

private:
    explicit VQX3IncomingCallTouchBarController(std::shared_ptr<VQX3CallsSession> session);
    std::shared_ptr<VQX3CallSession> session() const;
    std::shared_ptr<VQX3CallSessionManager> calls() const;
    const std::shared_ptr<VQX3CallsSession> m_session;
    qint64 m_callId = 0;
    VQX3TouchBarPtr m_touchBar;
    VQX3IncomingCallTouchBarDetails m_details;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The main window's bar of call controls: the ringing call's (unless it was ignored),
// else the active call's, else the held call's; none without such a call. Each
// controller is made on first use. Without a bar on this desktop it answers none and
// says so once in the log.
class VQX3MainWindowCallTouchBars {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainWindowController");
    // The bar follows the calls of `session` (non-null).
    explicit VQX3MainWindowCallTouchBars(std::shared_ptr<VQX3CallsSession> session);
    VQX3TouchBarPtr touchBar();
    VQX3IncomingCallTouchBarController* incomingCallTouchBarController();
    VQX3ActiveCallTouchBarController* activeCallTouchBarController();

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
    std::unique_ptr<VQX3IncomingCallTouchBarController> m_incoming;
    std::unique_ptr<VQX3ActiveCallTouchBarController> m_active;
    bool m_unavailableLogged = false;
};
