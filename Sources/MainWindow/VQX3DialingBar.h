#pragma once

#include <QPointer>
#include <QWidget>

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
    // dial pad's "Add to call" and "Transfer" are made the same way).
    static QPushButton* makeBarButton(QWidget* parent, const QString& objectName, const QString& title);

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

// The twelve keys on a grey sheet whose one-point gaps draw the lines between them.
class VQX3DialPadGrid : public QWidget {
public:
    explicit VQX3DialPadGrid(QWidget* parent = nullptr);
    // Slot n (0 to 11) takes row n / 3 and column n % 3.
    void addKey(QWidget* key, int slot);
};
