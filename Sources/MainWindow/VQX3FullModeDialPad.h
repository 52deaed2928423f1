#pragma once

#include "Sources/MainWindow/VQX3DialPadWindowController.h"

#include <QPointer>
#include <QString>

class QAbstractButton;
class VQX3FullModeMainWindowController;

// The full client's main-window dial pad: opened at the dial bar's keypad button, or
// bound to a call as the transfer pad; the calls it places, adds and transfers, and the
// tones of its keys. It is the pad's delegate for the main window.
class VQX3FullModeDialPad : public VQX3DialPadWindowDelegate {
public:
    explicit VQX3FullModeDialPad(VQX3FullModeMainWindowController& controller);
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

private:
    friend class VQX3FullModeMainWindowController;
    // The dial bar's keypad button, when the dial bar has one.
    QAbstractButton* dialPadButton() const;
    void setDialPadButtonState(bool on);

    VQX3FullModeMainWindowController& m_controller;
    QPointer<VQX3DialPadWindowController> m_dialPadWindowController;
    bool m_isDialPadOpened = false;
};
