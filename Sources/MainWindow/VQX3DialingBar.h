#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

inline const QString VQX3AutomationDialPadGridIdentifier = QStringLiteral("VQX3AutomationDialPadGridIdentifier");
inline const QString VQX3AutomationDialingBarIdentifier = QStringLiteral("VQX3AutomationDialingBarIdentifier");
inline const QString VQX3AutomationDialPadCallButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadCallButtonIdentifier");
inline const QString VQX3AutomationDialPadRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadRedialButtonIdentifier");
inline const QString VQX3AutomationDialPadVideoCallButtonIdentifier =
    QStringLiteral("VQX3AutomationDialPadVideoCallButtonIdentifier");

class QPushButton;

class VQX3DialingBarDelegate {
public:
    virtual ~VQX3DialingBarDelegate() = default;
    virtual void audioCall() = 0;
    virtual void videoCall() = 0;
    virtual void redial() = 0;
};

// The row of the dial pad's audio, video and redial buttons: it holds the buttons for
// the pad, which gives them their titles' states, and turns each click into one call
// of its delegate. A disabled button keeps its own disabled title colour.
class VQX3DialingBar : public QWidget {
public:
    explicit VQX3DialingBar(QWidget* parent = nullptr);

    QPushButton* audioCallButton() const { return m_audioCallButton; }
    QPushButton* videoCallButton() const { return m_videoCallButton; }
    QPushButton* redialCallButton() const { return m_redialCallButton; }
    void setDelegate(VQX3DialingBarDelegate* delegate) { m_delegate = delegate; }

    // A borderless bar button whose disabled title keeps the colour set for it (the
    // dial pad's "Add to call" and "Transfer" are made the same way), with the pictures
    // "<base>_icon", "<base>_hover_icon" and "<base>_disabled_icon" left of its title, or
    // the picture alone (the title then names it for a screen reader only).
    static QPushButton* makeBarButton(QWidget* parent, const QString& objectName, const QString& title,
                                      const QString& imageBase = QString(), bool withTitle = true);
    // The title's colours of such a button: normal, under the pointer or with the focus,
    // and disabled.
    static void setTitleColors(QPushButton* button, const QColor& normal, const QColor& hover, const QColor& disabled);

private:
    QPushButton* m_audioCallButton;
    QPushButton* m_videoCallButton;
    QPushButton* m_redialCallButton;
    VQX3DialingBarDelegate* m_delegate = nullptr;
};

// The strip of the dial pad's number field and its clear button.
class VQX3DialPadInputView : public QWidget {
public:
    explicit VQX3DialPadInputView(QWidget* parent = nullptr);
};

// The twelve slots of a keypad on a grey sheet whose one-point gaps draw the lines
// between them and the line above the first row: 1 2 3, 4 5 6, 7 8 9, * 0 #. The grid
// makes no keys: its owner puts a key of each slot's key type into the slot.
class VQX3DialPadGrid : public QWidget {
public:
    explicit VQX3DialPadGrid(QWidget* parent = nullptr);
    // The slot of each key type (0 to 11).
    QHash<int, QWidget*> buttonPlaceholders() const { return m_buttonPlaceholders; }
    // The slot (0 to 11, row by row) a key type takes.
    static int slotForButtonType(int buttonType);
    // Lights the key of a key type, as a key typed on the keyboard does, or puts it out.
    void highlightButton(int buttonType);
    void removeHighlightFromButton(int buttonType);
    void setHiddenHorizontalTopLine(bool hidden);
    bool isHorizontalTopLineHidden() const { return m_topLineHidden; }

private:
    QHash<int, QWidget*> m_buttonPlaceholders;
    bool m_topLineHidden = false;
};
