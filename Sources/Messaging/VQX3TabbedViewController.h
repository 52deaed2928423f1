#pragma once

#include "VQX3QIBTabbedConversationDataProvider.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class VQX3MessagingConversation;
class VQX3QIBMessagingManager;
class VQX3RowListView;
class VQX3TabbedView;

// Who hears the tab column: the messaging window.
class VQX3TabbedViewControllerDelegate {
public:
    virtual ~VQX3TabbedViewControllerDelegate() = default;
    virtual void didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    // The point is in the coordinates of the messaging window.
    virtual void didRightClickOnConversation(const QPoint& windowPoint,
                                             const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
};

// The tab column of the messaging window: its view with the table of tabs, and the tab
// data provider that fills the table from the messaging manager's open conversations.
// What the provider reports goes unchanged to the delegate.
class VQX3TabbedViewController : public VQX3QIBTabbedConversationDataProviderDelegate,
                                 public std::enable_shared_from_this<VQX3TabbedViewController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3TabbedViewController");
    // initWithMessagingManager:
    static std::shared_ptr<VQX3TabbedViewController> create(const std::shared_ptr<VQX3QIBMessagingManager>& manager);
    explicit VQX3TabbedViewController(std::shared_ptr<VQX3QIBMessagingManager> manager);
    ~VQX3TabbedViewController() override;

    void setDelegate(std::weak_ptr<VQX3TabbedViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    VQX3TabbedView* tabbedView() const { return m_tabbedView; }
    VQX3RowListView* tableView() const;
    VQX3QIBTabbedConversationDataProvider* dataProvider() const { return m_dataProvider; }

    // Selects exactly that row; the not-found index and any index past the open
    // conversations are ignored. Answers whether the selection changed.
    bool selectRowAtIndex(qsizetype index);
    // Every tab configured again with the conversation at its index.
    void updateConversations(const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations);
    // The tabs anew; the selected row stays selected while it is still a row.
    void reloadData();
    int numberOfRows() const;
    // -1 for none.
    int selectedRow() const;

    // VQX3QIBTabbedConversationDataProviderDelegate
    void didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    void didRightClickOnConversation(const QPoint& windowPoint,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation) override;

private:
    void setupDelegates();
    void selectionChanged();
    class RightClicks;

    std::shared_ptr<VQX3QIBMessagingManager> m_messagingManager;
    QPointer<VQX3TabbedView> m_tabbedView;
    QPointer<VQX3QIBTabbedConversationDataProvider> m_dataProvider;
    std::weak_ptr<VQX3TabbedViewControllerDelegate> m_delegate;
    QPointer<QObject> m_rightClicks;
    // Set while the table's rows are replaced: the selection it keeps is no choice.
    bool m_reloading = false;
};
