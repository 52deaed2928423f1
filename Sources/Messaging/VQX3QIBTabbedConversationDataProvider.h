#pragma once

#include "VQX3QIBTabbedConversationRows.h"

#include "Platform/Foundation/Notifications.h"

#include <QAbstractListModel>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// Who hears the tab column: the tabbed view controller, which passes both on.
class VQX3QIBTabbedConversationDataProviderDelegate {
public:
    virtual ~VQX3QIBTabbedConversationDataProviderDelegate() = default;
    virtual void didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    // The point is in the coordinates of the tabs' window.
    virtual void didRightClickOnConversation(const QPoint& windowPoint,
                                             const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
};

// The rows of the messaging window's tab column: one per conversation the manager
// keeps open, in its order, 34 points high, each a configured tab (see
// VQX3QIBTabbedConversationRowView) whose right clicks come here. Any row but -1 may
// be selected; a selection of a row of an open conversation reports its conversation
// and then marks every tab selected or not. The tabs follow their conversations'
// names, pictures and presence as these change.
class VQX3QIBTabbedConversationDataProvider : public QAbstractListModel {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBTabbedConversationDataProvider");
    inline static const QString RowViewIdentifier = QStringLiteral("ConversationsListRowViewIdentifier");
    static constexpr int RowHeight = VQX3QIBTabbedConversationRowDelegate::RowHeight;

    explicit VQX3QIBTabbedConversationDataProvider(std::shared_ptr<VQX3QIBMessagingManager> manager,
                                                   QObject* parent = nullptr);
    ~VQX3QIBTabbedConversationDataProvider() override;

    void setDelegate(std::weak_ptr<VQX3QIBTabbedConversationDataProviderDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    // Whether the tabs' window is the key window now (a selected tab's look depends on it).
    void setWindowIsKeyTest(std::function<bool()> test) { m_windowIsKey = std::move(test); }

    int numberOfRows() const;
    std::shared_ptr<VQX3MessagingConversation> conversationAtRow(int row) const;
    // The configured tab of a row; null outside the rows.
    VQX3QIBTabbedConversationRowView* rowViewAtRow(int row) const;
    static bool shouldSelectRow(int row) { return row != -1; }

    // The rows anew, one per open conversation, each configured.
    void reloadData();
    // Every row configured again with the conversation at its index of the list.
    void updateConversations(const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations);
    // The selection moved to the row (-1 for none).
    void selectionDidChange(int row);
    void didRightClickOnConversation(const QPoint& windowPoint,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    class RowRelay;
    bool windowIsKey() const { return m_windowIsKey && m_windowIsKey(); }
    void configureRow(int row, const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void redrawRowsOf(const void* conversation);
    void redrawAll();

    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    std::weak_ptr<VQX3QIBTabbedConversationDataProviderDelegate> m_delegate;
    std::shared_ptr<RowRelay> m_relay;
    std::function<bool()> m_windowIsKey;
    // One tab per row, reused from one configuration to the next.
    std::vector<std::unique_ptr<VQX3QIBTabbedConversationRowView>> m_rows;
    std::vector<ObserverToken> m_observers;
};
