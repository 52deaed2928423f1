#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class VQX3LineView;

inline const QString VQX3AutomationConferenceChatToolbarViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatToolbarViewIdentifier");
inline const QString VQX3AutomationConferenceChatBadgeIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatBadgeIdentifier");
inline const QString VQX3AutomationConferenceChatToggleButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatToggleButtonIdentifier");

// The bar over the conference chat, which stays when the chat area is closed: a dark
// line along its top, the "Chat" button on the left and the red unread badge on the
// right. A double click on the bar itself opens or closes the chat area; so does the
// Chat button, for the keyboard and screen readers.
class VQX3ConferenceChatToolbarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ToolbarHeight = 34;
    static constexpr int ButtonsMargin = 5;
    static constexpr int ChatButtonHeight = 23;

    explicit VQX3ConferenceChatToolbarView(QWidget* parent = nullptr);

    VQX3LineView* topSeparator() const { return m_topSeparator; }
    QPushButton* chatButton() const { return m_chatButton; }
    QPushButton* toggleButton() const { return m_chatButton; }
    QLabel* badgeImageView() const { return m_badgeImageView; }
    QLabel* badgeCounterLabel() const { return m_badgeCounterLabel; }
    void hideBadge(bool hidden);
    bool isBadgeHidden() const;
    void setToggleHandler(std::function<void()> handler) { m_toggleHandler = std::move(handler); }
    // Tells screen readers whether the chat area is open.
    void setChatVisible(bool visible);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupViews();
    void setupLayout();

    VQX3LineView* m_topSeparator = nullptr;
    QPushButton* m_chatButton = nullptr;
    QLabel* m_badgeImageView = nullptr;
    QLabel* m_badgeCounterLabel = nullptr;
    std::function<void()> m_toggleHandler;
};
