#pragma once

#include <QPoint>
#include <QString>

#include <memory>

class QListWidget;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// Who hears the tab column: the messaging window.
class VQX3QIBTabbedConversationDataProviderDelegate {
public:
    virtual ~VQX3QIBTabbedConversationDataProviderDelegate() = default;
    virtual void didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    virtual void didRightClickOnConversation(const QPoint& globalPoint,
                                             const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
};

// The rows of the messaging window's tab column: one per conversation the manager
// keeps open, in its order, 34 points high, with the conversation's name ("created
// conversation" without one), its unread count and its look: new (bold) the first time
// it shows unread content since it was last opened, and afterwards for every tab but
// the selected one of the active window. A choice of a row reports its conversation.
class VQX3QIBTabbedConversationDataProvider {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBTabbedConversationDataProvider");
    static constexpr int RowHeight = 34;
    enum class TitleLook { Opened, New };

    explicit VQX3QIBTabbedConversationDataProvider(std::shared_ptr<VQX3QIBMessagingManager> manager);

    void setDelegate(std::weak_ptr<VQX3QIBTabbedConversationDataProviderDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    int numberOfRows() const;
    std::shared_ptr<VQX3MessagingConversation> conversationAtRow(int row) const;
    // Any row but -1 may be chosen.
    static bool shouldSelectRow(int row) { return row != -1; }

    // Fills the list with the open conversations; the selected row and whether the
    // window is the active one decide the looks.
    void reloadData(QListWidget* tabs, int selectedRow, bool windowIsKey) const;
    // The choice moved to the row: a row of an open conversation reports it.
    void selectionDidChange(int row) const;
    // A right click on a tab, at the global point.
    void didRightClickOnConversation(const QPoint& globalPoint,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation) const;

    // The look rule of a tab. The first look at unread content since the last opening
    // (wasUpdated still off) notes it in both flags and shows it as new.
    static TitleLook titleLook(bool unreadSinceLastAccess, bool& wasUpdated, bool& hasNewUnreadedMessage, bool selected,
                               bool windowIsKey);
    // The unread badge's tooltip: "%li unread messages" above 99, else none.
    static QString unreadTooltip(int unreadCount);
    // The name a tab shows.
    static QString titleForName(const QString& name);

private:
    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    std::weak_ptr<VQX3QIBTabbedConversationDataProviderDelegate> m_delegate;
};
