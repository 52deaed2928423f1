#include "VQX3NexboardMessagingSectionView.h"

#include "VQX3MessagingConversation.h"
#include "VQX3NexboardConversationRowView.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Toolkit/VQX3Containers.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>

VQX3NexboardMessagingSectionView::VQX3NexboardMessagingSectionView(ManagerSource managerSource, QWidget* parent)
    : QWidget(parent), m_managerSource(std::move(managerSource)) {
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3NexboardMessaging", "Messages"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The section's title row is the dashboard's.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    layout->addLayout(m_rowsLayout);
    layout->addStretch(1);

    // Observed from any sender; the handlers hold the section through its widget.
    auto& center = NotificationCenter::defaultCenter();
    const QPointer<VQX3NexboardMessagingSectionView> guard(this);
    m_observers.push_back(
        center.addObserver(VQX3QIBMessagingManager::DidUpdateConversationsListNotification,
                           guardedObserver(guard, &VQX3NexboardMessagingSectionView::updateWithSectionModel)));
    m_observers.push_back(center.addObserver(
        VQX3MessagingConversation::DidAddMessagesNotification, [guard](const Notification& notification) {
            if (!guard) {
                return;
            }
            // The first row stays where it is and follows its conversation's newest message.
            const void* first = guard->m_sectionData.isEmpty() ? nullptr : guard->m_sectionData.first().get();
            if (notification.object.value<void*>() != first) {
                guard->updateWithSectionModel();
            } else if (!guard->m_rows.isEmpty() && guard->m_rows.first()) {
                guard->m_rows.first()->refresh();
            }
        }));
    for (const QString& name : {VQX3ContactReloadedNotification, VQX3PresenceManager::DidBecomeAvailableNotification,
                                VQX3PresenceManager::DidBecomeUnavailableNotification,
                                VQX3MessagingConversation::ParticipantDidUpdateNotification,
                                VQX3QIBMessagingManager::UnreadCountDidChangeNotification}) {
        m_observers.push_back(
            center.addObserver(name, guardedObserver(guard, &VQX3NexboardMessagingSectionView::redrawRows)));
    }
    updateWithSectionModel();
}

VQX3NexboardMessagingSectionView::~VQX3NexboardMessagingSectionView() = default;

QString VQX3NexboardMessagingSectionView::placeholderText(VQX3MessagingManagerState state) {
    switch (state) {
    case VQX3MessagingManagerState::Loaded:
        return VQX3LocalizedString("VQX3NexboardMessagingPlaceholder", "Your recent messages will appear here");
    case VQX3MessagingManagerState::Unavailable:
        return VQX3LocalizedString("VQX3NexboardMessagingErrorPlaceholder", "Messages are not available");
    default:
        return VQX3LocalizedString("VQX3NexboardMessagingLoadingPlaceholder", "Loading Messages...");
    }
}

std::shared_ptr<VQX3QIBMessagingManager> VQX3NexboardMessagingSectionView::messagingManager() const {
    return m_managerSource ? m_managerSource() : nullptr;
}

qsizetype VQX3NexboardMessagingSectionView::numberOfContentRows() const {
    return std::min(m_sectionData.size(), MaximumContentRows);
}

QList<VQX3NexboardConversationRowView*> VQX3NexboardMessagingSectionView::rowViews() const {
    QList<VQX3NexboardConversationRowView*> rows;
    for (const auto& row : m_rows) {
        if (row) {
            rows.append(row);
        }
    }
    return rows;
}

void VQX3NexboardMessagingSectionView::updateWithSectionModel() {
    const auto manager = messagingManager();
    m_sectionData =
        manager ? manager->conversationsWithoutDrafts() : QList<std::shared_ptr<VQX3MessagingConversation>>();
    m_footerCount = m_sectionData.size() - numberOfContentRows();
    sectionDataDidUpdate();
}

void VQX3NexboardMessagingSectionView::sectionDataDidUpdate() {
    ++m_reloadCount;
    const qsizetype shown = numberOfContentRows();
    if (shown == 0) {
        for (const auto& row : m_rows) {
            delete row.data();
        }
        m_rows.clear();
        const auto manager = messagingManager();
        const QString text = placeholderText(manager ? manager->state() : VQX3MessagingManagerState::Loading);
        if (!m_placeholder) {
            m_placeholder = new VQX3PlaceholderView(text, this);
            m_placeholder->setObjectName(PlaceholderIdentifier);
            m_placeholder->setMinimumHeight(HeightOfContentRow);
            m_rowsLayout->addWidget(m_placeholder);
        }
        m_placeholder->setText(text);
        m_placeholder->setAccessibleName(text);
        return;
    }
    delete m_placeholder.data();
    // Rows are kept and configured again; only the surplus goes.
    while (m_rows.size() > shown) {
        delete m_rows.takeLast().data();
    }
    while (m_rows.size() < shown) {
        auto* row = new VQX3NexboardConversationRowView(this);
        row->setFixedHeight(HeightOfContentRow);
        QObject::connect(row, &QPushButton::clicked, this, [this, row] { openConversationOfRow(row); });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype index = 0; index < shown; ++index) {
        const qsizetype row = index + 1; // row 0 is the header
        if (row - 1 < m_sectionData.size()) {
            m_rows[index]->configureWithConversation(m_sectionData[row - 1], row,
                                                     row == numberOfContentRows() && !isFooterVisible());
        } else {
            VQX3Log::debug("[%@] could not configure conversation row '%lu', because it's out of model array's bounds",
                           ClassName, quint64(row));
        }
    }
}

void VQX3NexboardMessagingSectionView::redrawRows() {
    ++m_redrawCount;
    for (const auto& row : m_rows) {
        if (row) {
            row->refresh();
        }
    }
}

void VQX3NexboardMessagingSectionView::openConversationOfRow(VQX3NexboardConversationRowView* row) {
    const auto manager = messagingManager();
    if (manager && row && row->conversation()) {
        manager->openConversationWindowForConversation(row->conversation());
    }
}
