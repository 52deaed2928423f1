#pragma once

#include "Sources/MainWindow/VQX3DialPadWindowController.h"

#include <QPointer>
#include <QString>

#include <memory>

class QAbstractButton;
class VQX3CallSessionManager;
class VQX3MainWindowSession;

// The full client's main-window dial pad: opened at the dial bar's keypad button, or
// bound to a call as the transfer pad; the calls it places, adds and transfers, and the
// tones of its keys. It is the pad's delegate for the main window.
class VQX3FullModeDialPad : public VQX3DialPadWindowDelegate {
public:
    // What the pad is given of the window it opens from.
    class Host {
    public:
        virtual ~Host() = default;
        virtual QWidget* dialPadWindow() const = 0;
        // The dial bar, whose keypad button opens the pad.
        virtual QWidget* dialPadDialBar() const = 0;
        // Where a pad bound to a call opens from: the dial bar's container.
        virtual QWidget* dialPadAnchor() const = 0;
        // The call engine the pad's calls, tones and transfers go to.
        virtual std::shared_ptr<VQX3CallSessionManager> dialPadCallSessionManager() const = 0;
        // A pad bound to a call opens over the contacts list.
        virtual void dialPadShowContacts() = 0;
    };

    // The session (non-null) opens the window manager's dial pad.
    VQX3FullModeDialPad(Host& host, std::shared_ptr<VQX3MainWindowSession> session);
    ~VQX3FullModeDialPad() override;
    VQX3FullModeDialPad(const VQX3FullModeDialPad&) = delete;
    VQX3FullModeDialPad& operator=(const VQX3FullModeDialPad&) = delete;

    // Closes an open dial pad; otherwise opens it next to the dial bar's keypad button
    // and plays a dial-pad key given as the string.
    void toggleMainWindowDialPadWithString(const QString& string);
    void setMainWindowDialPadVisible(bool visible);
    bool isDialPadOpened() const { return m_isDialPadOpened; }
    VQX3DialPadWindowController* dialPadWindowController() const { return m_dialPadWindowController; }
    // A key sends its tone into the active call that takes tones.
    void dialPadDidSelectDialButton(int buttonType) override;
    void audioCallWithNumber(const QString& number) override;
    void dialPadDidShow() override;
    void dialPadDidHide() override;
    void videoCallWithNumber(const QString& number) override;
    // Opens the transfer pad for a call next to the dial bar (closes an open pad).
    // The main window's pad bound to a call: in the transfer mode (its Transfer moves the
    // call to the typed number) or the during-call mode (its Add to call dials the number
    // into the call). Asked while the pad is open, it closes the pad.
    void showTransferDialPad(qint64 callId, int mode = VQX3DialPadWindowController::TransferMode);
    // Opens or closes the dial pad to match the wanted state of the keypad button.
    void setDialPadVisibleState(bool visible);
    void addPeer(const QString& number) override;
    void addPeerToCallWithId(const QString& number, qint64 callId) override;
    // A conference is never transferred.
    void transferCallWithNumberToCallWithId(const QString& number, qint64 callId) override;
    // The dial bar's keypad button, when the dial bar has one.
    QAbstractButton* dialPadButton() const;

private:
    void setDialPadButtonState(bool on);

    Host& m_host;
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    QPointer<VQX3DialPadWindowController> m_dialPadWindowController;
    bool m_isDialPadOpened = false;
};
