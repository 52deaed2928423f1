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
};

// The dial pad: twelve keys over a number field and a call button, shown as a tool
// window next to the button that opened it. Keys are taken only while the pad's own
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void press(int buttonType);
    VQX3DialPadWindowDelegate* m_delegate = nullptr;
    int m_type = 0;
    int m_mode = 0;
    QLineEdit* m_field = nullptr;
    QPushButton* m_callButton = nullptr;
    QList<QPushButton*> m_keys;
};
