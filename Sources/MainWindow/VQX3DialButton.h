#pragma once

#include <QDateTime>
#include <QPushButton>

inline const QString VQX3AutomationDialPadKeyIdentifier = QStringLiteral("VQX3AutomationDialPadKeyIdentifier");

// One key of the keypad: its label, the letters beside it, and a highlight that shows a
// hover, a key typed on the keyboard and a press alike. The time of the last mouse
// press tells the dial pad how long the key is held.
class VQX3DialButton : public QPushButton {
    Q_OBJECT
public:
    explicit VQX3DialButton(int type, QWidget* parent = nullptr);

    int type() const { return m_type; }
    // The last mouse press on the key, or a null time when the click that followed it
    // has been taken (a click without a mouse press, from the keyboard or a screen
    // reader, is never a long press).
    QDateTime pressedAt() const { return m_pressedAt; }
    void takePressedAt() { m_pressedAt = QDateTime(); }
    void setSubtitleHidden(bool hidden);
    bool isSubtitleHidden() const { return m_subtitleHidden; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override { return QSize(52, 40); }
    // Where the label's and the letters' centres lie in a key of that size (top-left origin).
    static QPointF labelCentre(int type, bool subtitleHidden, const QSizeF& size);
    static QPointF lettersCentre(const QSizeF& size);
    static bool hasLetters(int type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_type;
    QDateTime m_pressedAt;
    bool m_subtitleHidden = false;
    bool m_highlighted = false;
    bool m_hovered = false;
};
