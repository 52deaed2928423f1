#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;
class VQX3MessagingConversation;
class VQX3NexboardConversationRowView;
class VQX3PlaceholderView;
class VQX3QIBMessagingManager;
enum class VQX3MessagingManagerState : unsigned;

// The dashboard's messaging section: a header, then the user's three most recent
// conversations (newest first, drafts never) or one placeholder that says why there
// are none: loading, nothing yet, or messaging not available. A row opens its
// conversation in the messaging window. The rows are read again when the list changes,
// when a conversation other than the first receives messages, and when contacts,
// presence, participants or unread counts change; the list itself is read again only
// in the first two cases.
class VQX3NexboardMessagingSectionView : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardMessagingSectionDataProvider");
    inline static const QString Identifier = QStringLiteral("VQX3AutomationNexboardMessagingSectionIdentifier");
    inline static const QString PlaceholderIdentifier =
        QStringLiteral("VQX3AutomationNexboardMessagingSectionPlaceholderIdentifier");
    static constexpr int HeightOfContentRow = 42;
    static constexpr qsizetype MaximumContentRows = 3;

    // The messaging manager of the signed-in user, asked anew each time (none while
    // nobody is signed in).
    using ManagerSource = std::function<std::shared_ptr<VQX3QIBMessagingManager>()>;
    explicit VQX3NexboardMessagingSectionView(ManagerSource managerSource, QWidget* parent = nullptr);
    ~VQX3NexboardMessagingSectionView() override;

    // The placeholder's text for the manager's state: 1 ready, 2 not available, any
    // other still loading.
    static QString placeholderText(VQX3MessagingManagerState state);

    // Reads the conversations again and lays the rows out.
    void updateWithSectionModel();
    QList<std::shared_ptr<VQX3MessagingConversation>> sectionData() const { return m_sectionData; }
    qsizetype numberOfContentRows() const;
    // The conversations beyond those shown (no footer shows them here).
    qsizetype footerCount() const { return m_footerCount; }
    bool isFooterVisible() const { return false; }
    // The shown rows, first to last; empty while the placeholder shows.
    QList<VQX3NexboardConversationRowView*> rowViews() const;
    VQX3PlaceholderView* placeholderView() const { return m_placeholder; }
    // How many times the rows were laid out anew, and read again in place.
    int reloadCount() const { return m_reloadCount; }
    int redrawCount() const { return m_redrawCount; }

private:
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const;
    void sectionDataDidUpdate();
    void redrawRows();
    void openConversationOfRow(VQX3NexboardConversationRowView* row);

    ManagerSource m_managerSource;
    QList<std::shared_ptr<VQX3MessagingConversation>> m_sectionData;
    qsizetype m_footerCount = 0;
    QPointer<QVBoxLayout> m_rowsLayout;
    QPointer<VQX3PlaceholderView> m_placeholder;
    QList<QPointer<VQX3NexboardConversationRowView>> m_rows;
    std::vector<ObserverToken> m_observers;
    int m_reloadCount = 0;
    int m_redrawCount = 0;
};
