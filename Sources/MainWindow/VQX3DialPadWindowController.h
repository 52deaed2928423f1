#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

class VQX3DialPadWindowDelegate {
public:
    virtual ~VQX3DialPadWindowDelegate() = default;
    // A key was pressed (its button type, see VQX3DialPadHelper).
    virtual void dialPadDidSelectDialButton(int buttonType) = 0;
    virtual void audioCallWithNumber(const QString& number) = 0;
    virtual void dialPadDidShow() = 0;
    virtual void dialPadDidHide() = 0;
    virtual void videoCallWithNumber(const QString&) {}
    // The transfer pad: the number joins the active call's conference, or the bound
    // call's; or the bound call moves to the number.
    virtual void addPeer(const QString&) {}
    virtual void addPeerToCallWithId(const QString&, qint64) {}
    virtual void transferCallWithNumberToCallWithId(const QString&, qint64) {}
};

// The dial pad: twelve keys over a number field and a call button (the transfer
// pad: Transfer and Add buttons), shown as a tool window next to the button that
// opened it. Keys are taken only while the pad's own
// window is active, and only dial characters reach its field.
class VQX3DialPadWindowController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialPadWindowController");

    explicit VQX3DialPadWindowController(QWidget* parent = nullptr);

    // Shows the pad below the anchor's bounds (type and mode say which pad it is).
    void showDialPadWindowOfType(int type, int mode, QWidget* relatedTo, const QRect& buttonBounds,
                                 VQX3DialPadWindowDelegate* delegate);
    void hideDialPad();
    bool isShown() const { return isVisible(); }
    int type() const { return m_type; }
    int mode() const { return m_mode; }
    QString dialPadText() const;
    void setDialPadText(const QString& text);
    QPushButton* keyButton(int buttonType) const;
    QPushButton* callButton() const { return m_callButton; }
    // The transfer pad (mode TransferMode) acts on this call; 0 for the active call.
    static constexpr int TransferMode = 4;
    // The pad that adds the typed number to a setup (the staging area's): an Add button.
    static constexpr int AddMode = 2;
    qint64 boundCallId() const { return m_boundCallId; }
    void setBoundCallId(qint64 callId) { m_boundCallId = callId; }
    QPushButton* transferButton() const { return m_transferButton; }
    QPushButton* addButton() const { return m_addButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void press(int buttonType);
    void transfer();
    void add();
    qint64 m_boundCallId = 0;
    QPushButton* m_transferButton = nullptr;
    QPushButton* m_addButton = nullptr;
    VQX3DialPadWindowDelegate* m_delegate = nullptr;
    int m_type = 0;
    int m_mode = 0;
    QLineEdit* m_field = nullptr;
    QPushButton* m_callButton = nullptr;
    QList<QPushButton*> m_keys;
};
