#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3DialPadViewController.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

inline const QString VQX3AutomationDialPadWindowIdentifier = QStringLiteral("VQX3AutomationDialPadWindowIdentifier");

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class VQX3DialButton;
class VQX3MainWindowSession;

class VQX3DialPadWindowDelegate {
public:
    VQX3DialPadWindowDelegate() = default;
    // A copy is a delegate of its own, with a lifetime of its own.
    VQX3DialPadWindowDelegate(const VQX3DialPadWindowDelegate&) {}
    VQX3DialPadWindowDelegate& operator=(const VQX3DialPadWindowDelegate&) { return *this; }
    virtual ~VQX3DialPadWindowDelegate() = default;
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

    // The pad is shared by its openers and outlives them: it watches its delegate's
    // lifetime, and a delegate that went away is no longer told of the pad.
    std::weak_ptr<const int> dialPadDelegateLifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

// The one dial pad of the application, shown as a borderless floating panel against
// the control that opened it: whoever opens it names the place it is opened from (its
// type), what its bar offers (its mode), the anchor and the delegate that carries out
// the user's requests. It keeps the last number of each place for redial and the call
// a transfer or an add request goes to. The panel is the window itself; its content is
// the dial pad view, run by the dial pad view controller.
class VQX3DialPadWindowController : public QWidget,
                                    public VQX3DialPadViewControllerDelegate,
                                    public VQX3DialPadViewWindowController {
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
    static constexpr qint64 LongPressMilliseconds = VQX3DialPadView::LongPressMilliseconds;

    // The session (non-null) answers the user's calls and dragged contacts.
    explicit VQX3DialPadWindowController(std::shared_ptr<VQX3MainWindowSession> session, QWidget* parent = nullptr);
    ~VQX3DialPadWindowController() override;

    // Shows the pad at the anchor's bounds (type and mode say which pad it is).
    void showDialPadWindowOfType(int type, int mode, QWidget* relatedTo, const QRect& buttonBounds,
                                 VQX3DialPadWindowDelegate* delegate);
    void hideDialPad() override;
    bool isShown() const { return isVisible(); }
    bool dialPadOpened() const { return m_opened; }
    int type() const { return m_type; }
    int mode() const { return m_dialPadViewController->mode(); }
    // The pad, or none before its first opening; the place it was last opened from.
    QWidget* currentDialPadWindow() { return m_type == NoneType ? nullptr : this; }
    int currentDialPadType() const { return m_type; }
    VQX3DialPadViewController* dialPadViewController() const { return m_dialPadViewController; }
    VQX3DialPadView* dialPadView() const { return m_dialPadViewController->dialPadView(); }
    // The control the pad was last opened against.
    QWidget* anchorView() const { return m_anchor; }
    // What the mode lets the keys and Return do: call, add the number, send tones.
    bool canMakeAudioCall() const { return m_dialPadViewController->canMakeAudioCall(); }
    bool canAddToCall() const { return m_dialPadViewController->canAddToCall(); }
    bool canSendDTMF() const { return m_dialPadViewController->canSendDTMF(); }
    QString dialPadText() const;
    // Puts the dial characters of the text into the field.
    void setDialPadText(const QString& text);
    qint64 boundCallId() const { return m_dialPadViewController->callId(); }
    void setBoundCallId(qint64 callId) { m_dialPadViewController->setCallId(callId); }

    // The last number of each place.
    void clearDialPadHistory();
    void cacheDialPadTextEntry() override;
    void recallLastDialpadEntry() override;
    bool hasValidCachedEntry() const override;

    // Re-decides the mode between dialling and tones from the call engine and shows the
    // bar of the mode.
    void refreshDialPadState() { m_dialPadViewController->refreshDialPadState(); }
    bool isUserInteractionEnabled() const { return dialPadView()->userInteractionEnabled(); }

    QLineEdit* textField() const { return dialPadView()->dialPadTextView(); }
    VQX3DialButton* keyButton(int buttonType) const;
    QPushButton* callButton() const { return dialPadView()->dialingBar()->audioCallButton(); }
    QPushButton* videoButton() const { return dialPadView()->dialingBar()->videoCallButton(); }
    QPushButton* redialButton() const { return dialPadView()->dialingBar()->redialCallButton(); }
    QPushButton* transferButton() const { return dialPadView()->duringTransferDailingBar(); }
    // "Add to setup" (the top bar) in the setup mode, "Add to call" otherwise.
    QWidget* addButton() const;
    QToolButton* clearButton() const { return dialPadView()->clearButton(); }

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

    static bool acceptsReplacement(const QString& replacement) {
        return VQX3DialPadView::acceptsReplacement(replacement);
    }
    bool performDragOperation() { return dialPadView()->performDragOperation(); }
    bool isDropOverlayShown() const { return dialPadView()->isDropOverlayShown(); }

    // VQX3DialPadViewControllerDelegate: passed on to the opener.
    void addPeer(const QString& text) override;
    void addPeerToCallWithId(const QString& text, qint64 callId) override;
    void audioCallWithNumber(const QString& text) override;
    void videoCallWithNumber(const QString& text) override;
    void transferCallWithNumberToCallWithId(const QString& text, qint64 callId) override;
    void dialPadDidHide() override;
    void dialPadDidSelectDialButton(int buttonType) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The opener's delegate while it lives.
    VQX3DialPadWindowDelegate* delegate() const { return m_delegateLifetime.expired() ? nullptr : m_delegate; }
    void dialPadDidShow();
    void setMonitorsInstalled(bool installed);
    void hideOnOutsidePress(const QPoint& globalPosition);

    VQX3DialPadWindowDelegate* m_delegate = nullptr;
    std::weak_ptr<const int> m_delegateLifetime;
    VQX3DialPadViewController* m_dialPadViewController = nullptr;
    int m_type = NoneType;
    bool m_opened = false;
    bool m_monitorsInstalled = false;
    QHash<int, QString> m_dialPadHistory;
    QPointer<QWidget> m_anchor;
    QRect m_buttonBounds;
    qint64 m_edgeMask = 15;
    double m_arrowPosition = 0.5;
};
