#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3DialPadView.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class VQX3MainWindowSession;

// Where the pad was opened: nothing yet, the main window, the setup strip of a call
// being set up, the active call's row in the call stack, a conference window's roster.
enum VQX3DialPadType : unsigned {
    VQX3DialPadTypeNone = 0,
    VQX3DialPadTypeMainWindow = 1,
    VQX3DialPadTypeStagingArea = 2,
    VQX3DialPadTypeCallStack = 3,
    VQX3DialPadTypeConferenceWindow = 4,
};
// What the pad does: dial (audio, video, redial), send tones, add to the setup, add to
// the call, transfer.
enum VQX3DialPadMode : int {
    VQX3DialPadModeNoCall = 0,
    VQX3DialPadModeDTMF = 1,
    VQX3DialPadModeSetup = 2,
    VQX3DialPadModeDuringCall = 3,
    VQX3DialPadModeTransfer = 4,
};

// The requests of the dial pad's user, passed up to the pad's window controller.
class VQX3DialPadViewControllerDelegate {
public:
    virtual ~VQX3DialPadViewControllerDelegate() = default;
    virtual void addPeer(const QString& text) = 0;
    virtual void addPeerToCallWithId(const QString& text, qint64 callId) = 0;
    virtual void audioCallWithNumber(const QString& text) = 0;
    virtual void videoCallWithNumber(const QString& text) = 0;
    virtual void transferCallWithNumberToCallWithId(const QString& text, qint64 callId) = 0;
    virtual void dialPadDidHide() = 0;
    virtual void dialPadDidSelectDialButton(int) {}
};

// Runs the dial pad's content: it keeps the mode and the call the pad is bound to,
// follows the call engine (dialling turns into sending tones while a call takes them,
// the pad closes with the last call it served, input waits while a call is held,
// resumed or ended) and turns the view's requests into its delegate's.
class VQX3DialPadViewController : public QObject, public VQX3DialPadViewDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialPadViewController");

    // The view is made inside the given parent (the pad's window). The session (non-null)
    // answers the user's calls the pad follows and the contacts the user drags onto it.
    VQX3DialPadViewController(std::shared_ptr<VQX3MainWindowSession> session,
                              VQX3DialPadViewControllerDelegate* delegate, QWidget* viewParent);
    ~VQX3DialPadViewController() override;

    VQX3DialPadView* dialPadView() const { return m_dialPadView; }
    VQX3DialPadView* view() const { return m_dialPadView; }
    // The window that shows the view: the view closes it, and asks it for the last numbers.
    void setWindowController(VQX3DialPadViewWindowController* windowController);

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    qint64 callId() const { return m_callId; }
    void setCallId(qint64 callId) { m_callId = callId; }

    // Shows the bar of the mode; between dialling and tones the call engine decides.
    void refreshDialPadState();
    void callStateChanged();
    // The last call ended: a tone, add or transfer pad closes when no active call is left.
    void hideDialPad();
    void appendText(const QString& text);
    void dialPadDidHide();

    // VQX3DialPadViewDelegate
    void addPeer(const QString& text) override;
    bool canMakeAudioCall() const override;
    bool canAddToCall() const override;
    bool canSendDTMF() const override;
    void audioCall() override;
    void videoCall() override;
    void transferCall(const QString& text) override;
    void dialPadDidSelectDialButton(int buttonType) override;
    bool isSharedControlEnabled() const override;
    bool isSharedControlConnectedToEndpoint() const override;
    bool isOtherPhoneActivated() const override;
    QList<std::shared_ptr<VQX3Contact>> draggedContacts() const override;

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    VQX3DialPadViewControllerDelegate* m_delegate;
    VQX3DialPadViewWindowController* m_windowController = nullptr;
    QPointer<VQX3DialPadView> m_dialPadView;
    int m_mode = 0;
    qint64 m_callId = 0;
    std::vector<ObserverToken> m_observers;
};
