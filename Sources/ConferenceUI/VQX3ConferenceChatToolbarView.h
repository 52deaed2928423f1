#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

inline const QString VQX3AutomationConferenceChatToolbarViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatToolbarViewIdentifier");
inline const QString VQX3AutomationConferenceChatBadgeIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatBadgeIdentifier");
inline const QString VQX3AutomationConferenceChatToggleButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatToggleButtonIdentifier");

// The bar over the conference chat: its title, the unread badge and the button that
// opens and closes the chat area; a double click on the bar does the same.
class VQX3ConferenceChatToolbarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ToolbarHeight = 34;

    explicit VQX3ConferenceChatToolbarView(QWidget* parent = nullptr);

    QLabel* badgeCounterLabel() const { return m_badge; }
    QPushButton* toggleButton() const { return m_toggle; }
    void hideBadge(bool hidden);
    bool isBadgeHidden() const;
    void setToggleHandler(std::function<void()> handler) { m_toggleHandler = std::move(handler); }
    void setChatVisible(bool visible);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QPushButton* m_toggle = nullptr;
    std::function<void()> m_toggleHandler;
};
