#pragma once

#include <QAbstractButton>
#include <QImage>

class QLabel;
class VQX3CircleView;
class VQX3LineView;

inline const QString VQX3AutomationConferenceChatMenuCellIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatMenuCellIdentifier");

// One row of the conference chat's participant menu: a private chat to go back to, a
// participant to start one with, or the informative row between them that cannot be
// chosen. The row turns blue under the pointer and shows what choosing it does.
class VQX3ConferenceChatCellView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int RowHeight = 24;
    // The identifier the participant menu's table knows its rows by.
    inline static const QString CellIdentifier = QStringLiteral("VQX3ConferenceWindowChatMenuTableCellIdentifier");

    explicit VQX3ConferenceChatCellView(QWidget* parent = nullptr);

    static QFont titleFont();
    static double titlePadding() { return 30.0; }

    QLabel* titleTextField() const { return m_titleTextField; }
    QLabel* selectionIndicator() const { return m_selectionIndicator; }
    VQX3LineView* topSeparator() const { return m_topSeparator; }
    VQX3CircleView* unreadMessagesIndicator() const { return m_unreadMessagesIndicator; }
    QImage hoveredImageIndicator() const { return m_hoveredImageIndicator; }
    int selectionIndicatorWidth() const;
    bool isHovered() const { return m_hovered; }
    bool userInteractionEnabled() const { return m_userInteractionEnabled; }

    void setTitle(const QString& title);
    // A private chat that exists (true) or one to start; the red dot for unread messages.
    void configureForActiveChat(bool activeChat, bool unreadedMessage);
    // The row that only tells; it takes no pointer and no click.
    void configureForInformativeCell();
    void setHovered(bool hovered);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp();
    void placeDecorations();
    void setTitleColor(const QString& key);
    void showIndicator();

    QLabel* m_titleTextField = nullptr;
    QLabel* m_selectionIndicator = nullptr;
    VQX3LineView* m_topSeparator = nullptr;
    VQX3CircleView* m_unreadMessagesIndicator = nullptr;
    QImage m_hoveredImageIndicator;
    QImage m_normalImageIndicator;
    bool m_hovered = false;
    bool m_userInteractionEnabled = false;
};
