#pragma once

#include "Sources/MainWindow/VQX3DialingBar.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

inline const QString VQX3AutomationDialPadViewIdentifier = QStringLiteral("VQX3AutomationDialPadViewIdentifier");
inline const QString VQX3AutomationDialPadClearButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadClearButtonIdentifier");
inline const QString VQX3AutomationDialPadDropOverlayIdentifier =
    QStringLiteral("VQX3AutomationDialPadDropOverlayIdentifier");
inline const QString VQX3AutomationDialPadInputViewIdentifier =
    QStringLiteral("VQX3AutomationDialPadInputViewIdentifier");
inline const QString VQX3AutomationDialPadTextFieldIdentifier =
    QStringLiteral("VQX3AutomationDialPadTextFieldIdentifier");
inline const QString VQX3AutomationDialPadAddButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadAddButtonIdentifier");
inline const QString VQX3AutomationDialPadTopBarViewIdentifier =
    QStringLiteral("VQX3AutomationDialPadTopBarViewIdentifier");
inline const QString VQX3AutomationDialPadTransferButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadTransferButtonIdentifier");

class VQX3AudioFeatureManager;
class VQX3VideoFeatureManager;
class VQX3Contact;
class VQX3OverlayView;
class QLineEdit;
class QPushButton;
class QToolButton;
class VQX3DialButton;
class VQX3DialPadTextField;
class VQX3OverlayView;

// What the dial pad's content asks of the one that runs it: what the current mode lets
// the keys and Return do, and the requests the user makes.
class VQX3DialPadViewDelegate {
public:
    virtual ~VQX3DialPadViewDelegate() = default;
    virtual void addPeer(const QString& text) = 0;
    virtual bool canMakeAudioCall() const = 0;
    virtual bool canAddToCall() const = 0;
    virtual bool canSendDTMF() const = 0;
    virtual void audioCall() = 0;
    virtual void videoCall() = 0;
    virtual void transferCall(const QString& text) = 0;
    virtual void dialPadDidSelectDialButton(int buttonType) = 0;
    virtual bool isSharedControlEnabled() const = 0;
    virtual bool isSharedControlConnectedToEndpoint() const = 0;
    virtual bool isOtherPhoneActivated() const = 0;
    // The contacts the user drags now (the ones a drop onto the pad puts in the field).
    virtual QList<std::shared_ptr<VQX3Contact>> draggedContacts() const = 0;
};

// What the content asks of the pad window that shows it: the last number of the place
// the pad was opened from, and closing.
class VQX3DialPadViewWindowController {
public:
    virtual ~VQX3DialPadViewWindowController() = default;
    virtual void cacheDialPadTextEntry() = 0;
    virtual void hideDialPad() = 0;
    virtual void recallLastDialpadEntry() = 0;
    virtual bool hasValidCachedEntry() const = 0;
};

class VQX3DialPadTopBarViewDelegate {
public:
    virtual ~VQX3DialPadTopBarViewDelegate() = default;
    virtual void VQX3DialPadTopBarViewWasClicked() = 0;
};

// The "Add to setup" bar of a pad opened from the setup of a call: its picture and a
// title that wraps, both in the colours of its state (regular, under the pointer,
// disabled). A press of the mouse, a screen reader's press or Space or Return on the
// focused bar tells its delegate.
class VQX3DialPadTopBarView : public VQX3HoverView {
public:
    explicit VQX3DialPadTopBarView(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    void setColors(const QColor& regular, const QColor& hovered, const QColor& disabled);
    void setImages(const QImage& regular, const QImage& hovered, const QImage& disabled);
    bool isHovered() const { return m_hovered; }
    void setDelegate(VQX3DialPadTopBarViewDelegate* delegate) { m_delegate = delegate; }
    // The height the title needs beyond one line at the title's current width: its
    // wrapped height less 17, never below 0.
    int requiredExtraHeight() const;
    // The picture and the title's colour shown now.
    QImage shownImage() const;
    QColor shownColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onHoverBegin();
    void onHoverEnd();
    int titleWidth() const;
    QString m_title;
    VQX3DialPadTopBarViewDelegate* m_delegate = nullptr;
    QColor m_regularColor, m_hoveredColor, m_disabledColor;
    QImage m_regularImage, m_hoveredImage, m_disabledImage;
    bool m_hovered = false;
};

// The content of the dial pad: the number field with its clear button, the bar of the
// current mode (audio, video and redial; "Add to setup"; "Add to call"; "Transfer"; or
// nothing while tones are sent) and the twelve keys. It turns key clicks, typed and
// pasted text, Return and dropped contacts into text and into requests to its delegate,
// and enables its buttons from the text, the call gates and the last number kept for
// the place the pad was opened from. Only dial characters reach the field: a typed or
// pasted text with any other character is refused whole.
class VQX3DialPadView : public VQX3View, public VQX3DialingBarDelegate, public VQX3DialPadTopBarViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialPadView");
    static constexpr int Width = 172;
    static constexpr int MinimumHeight = 195;
    static constexpr int MaximumHeight = 215;
    // A key held longer than this enters "+" in place of "0".
    static constexpr qint64 LongPressMilliseconds = 500;

    // The call buttons follow the given audio and video gates (non-null).
    VQX3DialPadView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                    std::shared_ptr<VQX3VideoFeatureManager> videoGates, VQX3DialPadViewDelegate* delegate,
                    QWidget* parent = nullptr);
    ~VQX3DialPadView() override;

    void setWindowController(VQX3DialPadViewWindowController* windowController) {
        m_windowController = windowController;
    }
    QString text() const;
    // Replaces the text without the dial-character test; the caller refreshes the buttons.
    void setText(const QString& text);

    // The bar of each mode.
    void setDisplayWhenNoCall();
    void setDisplayDuringDTMF();
    void setDisplayDuringSetup();
    void setDisplayDuringCall();
    void setDisplayTransferMode();
    void hideSubtitles(bool hidden);

    // While the pad is shown, keys typed into its own window go to the field (never keys
    // typed elsewhere in the application): a dial key lights its key on the keypad while
    // it is down, and Return calls or adds as the mode lets it. The call buttons follow
    // the call gates meanwhile.
    void addKeyMonitor();
    void removeKeyMonitor();
    bool hasKeyMonitor() const { return m_keyMonitorInstalled; }
    void removeAllHighlights();
    // A key that reached the pad's window outside the field goes into the field, as if
    // typed there; false for a key the field has had already, and for Escape.
    bool takeKey(QKeyEvent* event);
    void takeKeyRelease(QKeyEvent* event);

    void updateButtonStates();

    // Whether a text may go into the field: only dial characters.
    static bool acceptsReplacement(const QString& replacement);

    QLineEdit* dialPadTextView() const;
    VQX3DialingBar* dialingBar() const { return m_dialingBar; }
    QPushButton* duringCallDialingBar() const { return m_duringCallDialingBar; }
    QPushButton* duringTransferDailingBar() const { return m_duringTransferDailingBar; }
    VQX3DialPadTopBarView* topBarView() const { return m_topBarView; }
    VQX3DialPadGrid* dialPadGrid() const { return m_dialPadGrid; }
    QList<VQX3DialButton*> gridButtons() const { return m_gridButtons; }
    QToolButton* clearButton() const { return m_clearButton; }
    QWidget* buttonBarContainer() const { return m_buttonBarContainer; }

    // Actions.
    void dialButtonClicked(VQX3DialButton* key);
    void audioCall() override;
    void videoCall() override;
    void redial() override;
    void addPeerAction();
    void transferCallAction();
    void clearTextField();
    void VQX3DialPadTopBarViewWasClicked() override { addPeerAction(); }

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
    void paintEvent(QPaintEvent* event) override;

private:
    // Calls the address in the field, or the last one when it is empty.
    void placeCall(bool withVideo);
    void textInserted(const QString& replacement);
    void showInBar(QWidget* content, int height);
    bool textIsValidAddress() const;
    bool hasValidCachedEntry() const;
    void updateVideoButtonState();
    void updateAudioButtonState();
    void updateRedialButtonState();
    void updateTransferButtonState();
    void keyDown(QKeyEvent* event);
    void keyUp(QKeyEvent* event);
    void returnReleased();
    void observeCallGates(bool observe);

    VQX3DialPadViewDelegate* m_delegate;
    VQX3DialPadViewWindowController* m_windowController = nullptr;
    const std::shared_ptr<VQX3AudioFeatureManager> m_audioGates;
    const std::shared_ptr<VQX3VideoFeatureManager> m_videoGates;
    VQX3DialPadTextField* m_field = nullptr;
    QToolButton* m_clearButton = nullptr;
    QWidget* m_buttonBarContainer = nullptr;
    VQX3DialingBar* m_dialingBar = nullptr;
    QPushButton* m_duringCallDialingBar = nullptr;
    QPushButton* m_duringTransferDailingBar = nullptr;
    VQX3DialPadTopBarView* m_topBarView = nullptr;
    VQX3DialPadGrid* m_dialPadGrid = nullptr;
    QList<VQX3DialButton*> m_gridButtons;
    VQX3OverlayView* m_dropOverlay = nullptr;
    bool m_keyMonitorInstalled = false;
    // Return or Enter went down in the pad: its key-up acts.
    bool m_returnDown = false;
};
