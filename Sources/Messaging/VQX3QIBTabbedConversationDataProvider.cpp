#include "VQX3QIBTabbedConversationDataProvider.h"

#include "VQX3MessagingConversation.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Core/VQX3ContactNotifications.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

// The tabs' right clicks reach the provider through this, held weakly by every tab.
class VQX3QIBTabbedConversationDataProvider::RowRelay : public VQX3QIBTabbedConversationRowViewDelegate {
public:
    explicit RowRelay(VQX3QIBTabbedConversationDataProvider* provider) : m_provider(provider) {}
    void didRightClickOnConversation(const QPoint& windowPoint,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation) override {
        m_provider->didRightClickOnConversation(windowPoint, conversation);
    }

private:
    VQX3QIBTabbedConversationDataProvider* m_provider;
};

VQX3QIBTabbedConversationDataProvider::VQX3QIBTabbedConversationDataProvider(
    std::shared_ptr<VQX3QIBMessagingManager> manager, QObject* parent)
    : QAbstractListModel(parent), m_manager(std::move(manager)), m_relay(std::make_shared<RowRelay>(this)) {
    // The name, the pictures and the presence of a tab follow its conversation.
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(
        VQX3MessagingConversation::ParticipantDidUpdateNotification,
        [this](const Notification& notification) { redrawRowsOf(notification.object.value<void*>()); }));
    for (const QString& name : {VQX3NotificationContactPresenceLoaded, VQX3ContactAvatarDidChangeNotification}) {
        m_observers.push_back(center.addObserver(name, [this](const Notification&) { redrawAll(); }));
    }
}

VQX3QIBTabbedConversationDataProvider::~VQX3QIBTabbedConversationDataProvider() = default;

int VQX3QIBTabbedConversationDataProvider::numberOfRows() const {
    return m_manager ? int(m_manager->openedConversationArray().size()) : 0;
}

std::shared_ptr<VQX3MessagingConversation> VQX3QIBTabbedConversationDataProvider::conversationAtRow(int row) const {
    if (!m_manager) {
        return nullptr;
    }
    const auto opened = m_manager->openedConversationArray();
    return row >= 0 && row < opened.size() ? opened.at(row) : nullptr;
}

VQX3QIBTabbedConversationRowView* VQX3QIBTabbedConversationDataProvider::rowViewAtRow(int row) const {
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].get() : nullptr;
}

void VQX3QIBTabbedConversationDataProvider::configureRow(
    int row, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    auto& tab = m_rows[size_t(row)];
    if (!tab) {
        tab = std::make_unique<VQX3QIBTabbedConversationRowView>();
    }
    tab->setDelegate(m_relay);
    tab->configureWithConversation(conversation, windowIsKey());
}

void VQX3QIBTabbedConversationDataProvider::reloadData() {
    beginResetModel();
    const auto opened =
        m_manager ? m_manager->openedConversationArray() : QList<std::shared_ptr<VQX3MessagingConversation>>();
    m_rows.resize(size_t(opened.size()));
    for (int row = 0; row < opened.size(); ++row) {
        configureRow(row, opened.at(row));
    }
    endResetModel();
}

void VQX3QIBTabbedConversationDataProvider::updateConversations(
    const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations) {
    const int rows = int(m_rows.size());
    for (int row = 0; row < rows; ++row) {
        configureRow(row, row < conversations.size() ? conversations.at(row) : nullptr);
    }
    if (rows > 0) {
        emit dataChanged(index(0), index(rows - 1));
    }
}

void VQX3QIBTabbedConversationDataProvider::selectionDidChange(int row) {
    // No row, or a row the shrunken list no longer has: nothing changes, the tabs keep
    // their looks.
    if (!shouldSelectRow(row) || row < 0 || row >= numberOfRows()) {
        return;
    }
    if (auto delegate = m_delegate.lock(); delegate) {
        if (auto conversation = conversationAtRow(row)) {
            delegate->didChangeConversation(conversation);
        }
    }
    // Every tab learns whether it is the selected one; its ground follows.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]) {
            m_rows[i]->setSelected(int(i) == row);
        }
    }
    if (!m_rows.empty()) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
}

void VQX3QIBTabbedConversationDataProvider::didRightClickOnConversation(
    const QPoint& windowPoint, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (auto delegate = m_delegate.lock()) {
        delegate->didRightClickOnConversation(windowPoint, conversation);
    }
}

int VQX3QIBTabbedConversationDataProvider::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VQX3QIBTabbedConversationDataProvider::data(const QModelIndex& index, int role) const {
    const VQX3QIBTabbedConversationRowView* tab = rowViewAtRow(index.row());
    if (!tab || index.parent().isValid()) {
        return QVariant();
    }
    const auto conversation = tab->conversation();
    const QString name = conversation && !conversation->messagingConversationName().isEmpty()
                             ? conversation->messagingConversationName()
                             : tab->displayName();
    switch (role) {
    case Qt::DisplayRole:
        return name;
    case Qt::AccessibleTextRole:
        // Read out with its unread count, which the badge shows.
        if (tab->messageBadgeHidden() || !conversation) {
            return name;
        }
        return QStringLiteral("%1, %2").arg(
            name, cocoaFormat(VQX3LocalizedString("VQX3QIBToolTipUnreadMessages", "%li unread messages"),
                              qint64(conversation->unreadMessageCount())));
    case Qt::UserRole:
        return conversation ? conversation->conversationId() : QString();
    case VQX3QIBTabbedConversationRowDelegate::RowViewRole:
        return QVariant::fromValue(static_cast<const void*>(tab));
    default:
        return QVariant();
    }
}

void VQX3QIBTabbedConversationDataProvider::redrawRowsOf(const void* conversation) {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i] && m_rows[i]->conversation().get() == conversation) {
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}

void VQX3QIBTabbedConversationDataProvider::redrawAll() {
    if (!m_rows.empty()) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
}
