#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3DialingBar.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

inline const QString VQX3AutomationDialPadClearButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadClearButtonIdentifier");
inline const QString VQX3AutomationDialPadDropOverlayIdentifier =
    QStringLiteral("VQX3AutomationDialPadDropOverlayIdentifier");
inline const QString VQX3AutomationDialPadGridIdentifier = QStringLiteral("VQX3AutomationDialPadGridIdentifier");
inline const QString VQX3AutomationDialPadInputViewIdentifier =
    QStringLiteral("VQX3AutomationDialPadInputViewIdentifier");
inline const QString VQX3AutomationDialPadTextFieldIdentifier =
    QStringLiteral("VQX3AutomationDialPadTextFieldIdentifier");
inline const QString VQX3AutomationDialPadWindowIdentifier = QStringLiteral("VQX3AutomationDialPadWindowIdentifier");
inline const QString VQX3AutomationDialingBarIdentifier = QStringLiteral("VQX3AutomationDialingBarIdentifier");
inline const QString VQX3AutomationDialPadAddButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadAddButtonIdentifier");
inline const QString VQX3AutomationDialPadCallButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadCallButtonIdentifier");
inline const QString VQX3AutomationDialPadRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadRedialButtonIdentifier");
inline const QString VQX3AutomationDialPadTransferButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadTransferButtonIdentifier");
inline const QString VQX3AutomationDialPadVideoCallButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadVideoCallButtonIdentifier");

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

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class VQX3DialButton;
class VQX3DialPadTextField;

class VQX3DialPadWindowController;

class VQX3DialPadWindowDelegate {
public:
    // The pad is shared by its openers and outlives them: a delegate that goes away
    // is no longer told of the pad.
    virtual ~VQX3DialPadWindowDelegate();
    // A key was pressed while the pad sends tones (its key type, see VQX3DialPadHelper).
    virtual void dialPadDidSelectDialButton(int buttonType) = 0;
    virtual void audioCallWithNumber(const QString& number) = 0;
    virtual void dialPadDidShow() = 0;
    virtual void dialPadDidHide() = 0;
    virtual void videoCallWithNumber(const QString&) {}
    // The number joins the active call's conference, or the bound call's; or the bound
    // call moves to the number.
    virtual void addPeer(const QString&) {}
    virtual void addPeerToCallWithId(const QString&, qint64) {}
    virtual void transferCallWithNumberToCallWithId(const QString&, qint64) {}

private:
    friend class VQX3DialPadWindowController;
    QPointer<VQX3DialPadWindowController> m_dialPadShownFor;
};

// The one dial pad of a place in the application: a number field, a bar whose buttons
// follow the mode, and the twelve keys, shown as a borderless floating panel against the
// control that opened it. Keys are taken only while the pad's own window is active, and only dial
// characters reach its field: a typed or pasted text with any other character is refused
// whole. The last number of each place is kept for redial.
class VQX3DialPadWindowController : public QWidget, public VQX3DialingBarDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialPadWindowController");

    // Where the pad was opened.
    enum Type : int {
        NoneType = VQX3DialPadTypeNone,
        MainWindowType = VQX3DialPadTypeMainWindow,
        StagingAreaType = VQX3DialPadTypeStagingArea,
        CallStackType = VQX3DialPadTypeCallStack,
        ConferenceType = VQX3DialPadTypeConferenceWindow
    };
    // What its bar offers.
    static constexpr int NoCallMode = VQX3DialPadModeNoCall;
    static constexpr int DTMFMode = VQX3DialPadModeDTMF;
    static constexpr int AddMode = VQX3DialPadModeSetup; // the setup of a conference: "Add to setup"
    static constexpr int DuringCallMode = VQX3DialPadModeDuringCall;
    static constexpr int TransferMode = VQX3DialPadModeTransfer;
    // A key held longer than this enters "+" in place of "0".
    static constexpr qint64 LongPressMilliseconds = 500;

    explicit VQX3DialPadWindowController(QWidget* parent = nullptr);
    ~VQX3DialPadWindowController() override;

    // Shows the pad at the anchor's bounds (type and mode say which pad it is).
    void showDialPadWindowOfType(int type, int mode, QWidget* relatedTo, const QRect& buttonBounds,
                                 VQX3DialPadWindowDelegate* delegate);
    void hideDialPad();
    bool isShown() const { return isVisible(); }
    bool dialPadOpened() const { return m_opened; }
    int type() const { return m_type; }
    int mode() const { return m_mode; }
    // The pad, or none before its first opening; the place it was last opened from.
    QWidget* currentDialPadWindow() { return m_type == NoneType ? nullptr : this; }
    int currentDialPadType() const { return m_type; }
    // The control the pad was last opened against.
    QWidget* anchorView() const { return m_anchor; }
    // What the mode lets the keys and Return do: call, add the number, send tones.
    bool canMakeAudioCall() const { return m_mode == NoCallMode; }
    bool canAddToCall() const { return m_mode == DuringCallMode; }
    bool canSendDTMF() const { return m_mode == DTMFMode; }
    QString dialPadText() const;
    // Puts the dial characters of the text into the field.
    void setDialPadText(const QString& text);
    qint64 boundCallId() const { return m_boundCallId; }
    void setBoundCallId(qint64 callId) { m_boundCallId = callId; }

    // The last number of each place.
    void clearDialPadHistory();
    void cacheDialPadTextEntry();
    void recallLastDialpadEntry();
    bool hasValidCachedEntry() const;

    // Re-decides the mode between dialling and tones from the call engine and shows the
    // bar of the mode.
    void refreshDialPadState();
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }

    QLineEdit* textField() const;
    VQX3DialButton* keyButton(int buttonType) const;
    QPushButton* callButton() const { return m_audioButton; }
    QPushButton* videoButton() const { return m_videoButton; }
    QPushButton* redialButton() const { return m_redialButton; }
    QPushButton* transferButton() const { return m_transferButton; }
    // "Add to setup" in the setup mode, "Add to call" during a call.
    QPushButton* addButton() const { return m_addButton; }
    QToolButton* clearButton() const { return m_clearButton; }

    // Placement, in Qt's global coordinates. The sides of the anchor the pad may take:
    // below it for the main window and conference openings, above it for the setup strip
    // and the call stack; any other type keeps the sides it had (all four at first).
    static qint64 edgeMaskForType(int type, qint64 currentMask);
    // Where along the pad's width the anchor's centre falls: opened at the anchor's own
    // bounds, the centre of the anchor's frame over the pad's width; at a rectangle of
    // its own, the pad's left edge.
    static double arrowPositionForAnchor(const QRect& anchorFrame, bool atAnchorBounds, int padWidth);
    // The pad's frame against the anchor rectangle on a side the mask allows, flipped to
    // another allowed side when the screen has no room, and kept within its height.
    static QRect frameForAnchor(const QRect& anchor, const QSize& size, const QRect& screen, qint64 edgeMask,
                                double arrowPosition);
    qint64 edgeMask() const { return m_edgeMask; }

    // Whether a text may go into the field: only dial characters, and no longer than the
    // field takes.
    static bool acceptsReplacement(const QString& replacement, qsizetype resultingLength);

    // Contacts dragged onto the pad: each in turn puts its phone address into the field
    // (the last one stays); refused without dragged contacts.
    bool performDragOperation();
    bool isDropOverlayShown() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class VQX3DialPadTextField;
    friend class VQX3DialPadWindowDelegate;
    void keyClicked(VQX3DialButton* key);
    void textInserted(const QString& replacement);
    void updateButtonStates();
    void showBarOfMode();
    void callStateChanged();
    void callDidEnd();
    void returnPressed();
    void audioCall() override;
    void videoCall() override;
    void redial() override;
    void addPeerAction();
    void transferCallAction();
    void clearTextField();
    void setMonitorsInstalled(bool installed);
    void hideOnOutsidePress(const QPoint& globalPosition);
    bool textIsValidAddress() const;

    VQX3DialPadWindowDelegate* m_delegate = nullptr;
    int m_type = NoneType;
    int m_mode = NoCallMode;
    qint64 m_boundCallId = 0;
    bool m_opened = false;
    bool m_userInteractionEnabled = true;
    bool m_monitorsInstalled = false;
    QHash<int, QString> m_history;
    QPointer<QWidget> m_anchor;
    QRect m_buttonBounds;
    qint64 m_edgeMask = 15;
    double m_arrowPosition = 0.5;
    VQX3DialPadTextField* m_field = nullptr;
    QToolButton* m_clearButton = nullptr;
    QWidget* m_dialingBar = nullptr;
    QWidget* m_dropOverlay = nullptr;
    QPushButton* m_audioButton = nullptr;
    QPushButton* m_videoButton = nullptr;
    QPushButton* m_redialButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_transferButton = nullptr;
    QList<VQX3DialButton*> m_keys;
    std::vector<ObserverToken> m_observers;
};
