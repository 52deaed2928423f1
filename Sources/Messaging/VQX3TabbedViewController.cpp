#include "VQX3TabbedViewController.h"

#include "VQX3MessagingConversation.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3TabbedView.h"

#include "Sources/Toolkit/VQX3RowList.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>

// Right clicks on the table (and the menu key) reach the row under them.
class VQX3TabbedViewController::RightClicks : public QObject {
public:
    RightClicks(VQX3RowListView* table, VQX3QIBTabbedConversationDataProvider* provider)
        : QObject(table), m_table(table), m_provider(provider) {
        table->viewport()->installEventFilter(this);
        table->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu || !m_table || !m_provider) {
            return QObject::eventFilter(watched, event);
        }
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QModelIndex index;
        QPoint point;
        if (menuEvent->reason() == QContextMenuEvent::Mouse) {
            point = m_table->viewport()->mapFrom(static_cast<QWidget*>(watched), menuEvent->pos());
            index = m_table->indexAt(point);
        } else {
            index = m_table->currentIndex();
            point = m_table->visualRect(index).center();
        }
        if (auto* tab = index.isValid() ? m_provider->rowViewAtRow(index.row()) : nullptr) {
            tab->rightMouseUp(m_table->viewport()->mapTo(m_table->window(), point));
        }
        return true;
    }

private:
    QPointer<VQX3RowListView> m_table;
    QPointer<VQX3QIBTabbedConversationDataProvider> m_provider;
};

std::shared_ptr<VQX3TabbedViewController>
VQX3TabbedViewController::create(const std::shared_ptr<VQX3QIBMessagingManager>& manager) {
    auto controller = std::make_shared<VQX3TabbedViewController>(manager);
    controller->setupDelegates();
    return controller;
}

VQX3TabbedViewController::VQX3TabbedViewController(std::shared_ptr<VQX3QIBMessagingManager> manager)
    : m_messagingManager(std::move(manager)) {
    m_tabbedView = new VQX3TabbedView();
    m_dataProvider = new VQX3QIBTabbedConversationDataProvider(m_messagingManager, m_tabbedView);
    m_dataProvider->setWindowIsKeyTest([view = QPointer<VQX3TabbedView>(m_tabbedView)] {
        return view && view->isVisible() && view->window()->isActiveWindow();
    });
}

VQX3TabbedViewController::~VQX3TabbedViewController() {
    if (m_dataProvider) {
        m_dataProvider->setDelegate({});
    }
    // The window owns the view when it took it; a view never shown goes with the controller.
    if (m_tabbedView && !m_tabbedView->parent()) {
        delete m_tabbedView.data();
    }
}

VQX3RowListView* VQX3TabbedViewController::tableView() const {
    return m_tabbedView ? m_tabbedView->tableView() : nullptr;
}

void VQX3TabbedViewController::setupDelegates() {
    VQX3RowListView* table = tableView();
    table->setModel(m_dataProvider);
    m_dataProvider->setDelegate(weak_from_this());
    m_rightClicks = new RightClicks(table, m_dataProvider);
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, table, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->selectionChanged();
        }
    });
}

void VQX3TabbedViewController::selectionChanged() {
    if (m_reloading) {
        return;
    }
    m_dataProvider->selectionDidChange(selectedRow());
}

bool VQX3TabbedViewController::selectRowAtIndex(qsizetype index) {
    VQX3RowListView* table = tableView();
    if (!table || index < 0 || index >= numberOfRows() || index >= m_dataProvider->rowCount()) {
        return false;
    }
    if (selectedRow() == index) {
        return false;
    }
    const QModelIndex row = m_dataProvider->index(int(index));
    table->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    return true;
}

void VQX3TabbedViewController::updateConversations(
    const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations) {
    m_dataProvider->updateConversations(conversations);
}

void VQX3TabbedViewController::reloadData() {
    const int selected = selectedRow();
    m_reloading = true;
    m_dataProvider->reloadData();
    if (selected >= 0 && selected < m_dataProvider->rowCount()) {
        tableView()->selectionModel()->setCurrentIndex(m_dataProvider->index(selected),
                                                       QItemSelectionModel::ClearAndSelect);
    }
    m_reloading = false;
    // The tabs learn which of them is selected now; nothing is reported.
    const int now = selectedRow();
    for (int row = 0; row < m_dataProvider->rowCount(); ++row) {
        m_dataProvider->rowViewAtRow(row)->setSelected(row == now);
    }
}

int VQX3TabbedViewController::numberOfRows() const { return m_dataProvider ? m_dataProvider->rowCount() : 0; }

int VQX3TabbedViewController::selectedRow() const {
    VQX3RowListView* table = tableView();
    if (!table || !table->selectionModel()) {
        return -1;
    }
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void VQX3TabbedViewController::didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (auto delegate = m_delegate.lock()) {
        delegate->didChangeConversation(conversation);
    }
}

void VQX3TabbedViewController::didRightClickOnConversation(
    const QPoint& windowPoint, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (auto delegate = m_delegate.lock()) {
        delegate->didRightClickOnConversation(windowPoint, conversation);
    }
}
