#include "VQX3CallStackViewController.h"

#include "VQX3CallStackActiveItemViewController.h"
#include "VQX3CallStackItemViewController.h"
#include "VQX3CallStackRules.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Toolkit/VQX3RetiredWidget.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Contacts/Model/VQX3ContactDragImage.h"
#include "Sources/Support/VQX3AttributedString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Tables.h"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

std::optional<qint64> numericCallIdOf(const Notification& notification) {
    bool ok = false;
    const qint64 id = notification.object.toLongLong(&ok);
    if (!ok || !notification.object.isValid() || notification.object.typeId() == QMetaType::QString) {
        return std::nullopt;
    }
    return id;
}

bool hiddenByAlertMode(const VQX3CallSession& session) {
    const VQX3CallAlertMode mode = session.progress().callAlertMode();
    return mode == VQX3CallAlertMode::SharedControlNotConnected || mode == VQX3CallAlertMode::RemoteBridgedLine;
}

} // namespace

VQX3CallStackViewController::VQX3CallStackViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                         std::shared_ptr<VQX3CallMenusSession> menus, QWidget* parent)
    : VQX3CallStackView(parent), m_session(std::move(session)), m_menus(std::move(menus)) {
    Q_ASSERT(m_session && m_menus);
    auto& center = NotificationCenter::defaultCenter();
    QPointer<VQX3CallStackViewController> self(this);
    const auto on = [&](const QString& name, void (VQX3CallStackViewController::*handler)(const Notification&)) {
        m_tokens.push_back(center.addObserver(name, [self, handler](const Notification& notification) {
            if (self) {
                (self->*handler)(notification);
            }
        }));
    };
    for (const QString& name : VQX3CallStackRules::rowNotifications()) {
        on(name, &VQX3CallStackViewController::createCallStackItem);
    }
    on(VQX3CallDidEndNotification, &VQX3CallStackViewController::removeItemViewControllerForCallID);
    on(VQX3CallSessionManagerDidCreatePreparativeCallNotification,
       &VQX3CallStackViewController::createCallStackItemForPreparativeCallID);
    on(VQX3CallSessionManagerDidRemovePreparativeCallNotification,
       &VQX3CallStackViewController::removeItemViewControllerForPreparativeCallID);
}

VQX3CallStackViewController::~VQX3CallStackViewController() {
    m_tokens.clear();
    m_itemViewControllers.clear();
    m_callIDToItemViewControllerMap.clear();
    m_preparativeCallIDToItemViewControllerMap.clear();
}

std::shared_ptr<VQX3CallSessionManager> VQX3CallStackViewController::callSessionManager() const {
    return m_session->callSessionManager();
}

VQX3CallStackItemViewController* VQX3CallStackViewController::itemViewControllerForCallID(qint64 callId) const {
    auto found = m_callIDToItemViewControllerMap.find(callId);
    return found == m_callIDToItemViewControllerMap.end() ? nullptr : found->second.get();
}

VQX3CallStackItemViewController*
VQX3CallStackViewController::itemViewControllerForPreparativeCallID(qint64 preparativeCallId) const {
    auto found = m_preparativeCallIDToItemViewControllerMap.find(preparativeCallId);
    return found == m_preparativeCallIDToItemViewControllerMap.end() ? nullptr : found->second.get();
}

// --- Rows ---------------------------------------------------------------------------------------

void VQX3CallStackViewController::createCallStackItem(const Notification& notification) {
    const auto callId = numericCallIdOf(notification);
    if (!callId) {
        VQX3Log::error("[%@] createCallStackItem: got notification without call id", ClassName);
        return;
    }
    VQX3Log::debug("[%@] createCallStackItem: got notification '%@' for call id '%lu'.", ClassName, notification.name,
                   *callId);
    if (notification.name == VQX3NotificationRemoteCallJoinDidFinish &&
        notification.userInfo.contains(VQXNotificationUserInfoErrorKey)) {
        return;
    }
    auto sessions = callSessionManager();
    auto session = sessions ? sessions->callSessionWithID(*callId) : nullptr;
    if (session && hiddenByAlertMode(*session)) {
        return;
    }
    RowPtr row = viewControllerForCallID(*callId, notification.name);
    if (!row) {
        return;
    }
    addTableViewIfNeeded();
    store(m_callIDToItemViewControllerMap, *callId, std::move(row));
    reloadData();
    if (notification.name == VQX3CallSessionManagerDidCreateCallNotification && window() && window()->isVisible()) {
        window()->raise(); // to the front, without taking the keyboard
    }
    NotificationCenter::defaultCenter().post(VQX3CallStackViewWillResizeNotification);
}

VQX3CallStackViewController::RowPtr VQX3CallStackViewController::viewControllerForCallID(qint64 callId,
                                                                                         const QString& name) {
    auto sessions = callSessionManager();
    auto session = sessions ? sessions->callSessionWithID(callId) : nullptr;
    VQX3CallStackRules::CallFacts facts;
    if (session) {
        facts.callState = session->callState();
        facts.callIsRemote = session->callIsRemote();
        facts.canAutoAnswer = session->canAutoAnswer();
        facts.isBLACall = session->identity().isBLACall();
    }
    facts.sharedControlConnected = m_session->callEngineSettings().isConnectedToDeskPhone();
    facts.otherPhoneActive = m_session->audioFeatureManager().isOtherPhoneActivated();
    if (auto* existing = itemViewControllerForCallID(callId)) {
        facts.existing =
            existing->isActiveRow() ? VQX3CallStackRules::ExistingRow::Active : VQX3CallStackRules::ExistingRow::Plain;
    }
    switch (VQX3CallStackRules::rowForNotification(name, facts)) {
    case VQX3CallStackRules::RowKind::Plain:
        return std::make_unique<VQX3CallStackItemViewController>(m_session, m_menus, callId);
    case VQX3CallStackRules::RowKind::Active:
        return std::make_unique<VQX3CallStackActiveItemViewController>(m_session, m_menus, callId);
    case VQX3CallStackRules::RowKind::None:
        break;
    }
    return nullptr;
}

void VQX3CallStackViewController::store(std::map<qint64, RowPtr>& map, qint64 key, RowPtr row) {
    auto& slot = map[key];
    if (slot) {
        retire(std::move(slot));
    }
    slot = std::move(row);
}

void VQX3CallStackViewController::retire(RowPtr row) {
    if (!row) {
        return;
    }
    m_itemViewControllers.removeAll(row.get());
    if (row->isViewLoaded()) {
        QWidget* view = row->view();
        if (tableRows()) {
            tableRows()->removeWidget(view);
        }
        VQX3RetiredWidget::takeOffScreen(view);
    }
    // The row may be inside its own button's click: it hears nothing more from now on
    // and goes once control is back in the event loop.
    row->retire();
    row.release()->deleteLater();
}

void VQX3CallStackViewController::removeItemViewControllerForCallID(const Notification& notification) {
    const auto callId = numericCallIdOf(notification);
    if (!callId) {
        VQX3Log::error("[%@] removeItemViewControllerForCallID: got notification without call id", ClassName);
        return;
    }
    VQX3Log::debug("[%@] removeItemViewControllerForCallID: got notification '%@' for call id '%lu'.", ClassName,
                   notification.name, *callId);
    if (auto found = m_callIDToItemViewControllerMap.find(*callId); found != m_callIDToItemViewControllerMap.end()) {
        RowPtr row = std::move(found->second);
        m_callIDToItemViewControllerMap.erase(found);
        retire(std::move(row));
    }
    if (!removeTableViewIfNeeded()) {
        reloadData();
    }
    NotificationCenter::defaultCenter().post(VQX3CallStackViewWillResizeNotification);
}

void VQX3CallStackViewController::createCallStackItemForPreparativeCallID(const Notification& notification) {
    const auto id = numericCallIdOf(notification);
    if (!id) {
        VQX3Log::error("[%@] createCallStackItemForPreparativeCallID: got notification without call id", ClassName);
        return;
    }
    VQX3Log::debug("[%@] createCallStackItemForPreparativeCallID: got notification '%@' for call id '%lu'.", ClassName,
                   notification.name, *id);
    if (itemViewControllerForPreparativeCallID(*id)) {
        return;
    }
    addTableViewIfNeeded();
    store(m_preparativeCallIDToItemViewControllerMap, *id,
          std::make_unique<VQX3CallStackItemViewController>(m_session, m_menus,
                                                            VQX3CallStackItemViewController::Preparative{}, *id));
    reloadData();
    NotificationCenter::defaultCenter().post(VQX3CallStackViewWillResizeNotification);
}

void VQX3CallStackViewController::removeItemViewControllerForPreparativeCallID(const Notification& notification) {
    const auto id = numericCallIdOf(notification);
    if (!id) {
        VQX3Log::error("[%@] removeItemViewControllerForPreparativeCallID: got notification without call id",
                       ClassName);
        return;
    }
    VQX3Log::debug("[%@] removeItemViewControllerForPreparativeCallID: got notification '%@' for call id '%lu'.",
                   ClassName, notification.name, *id);
    if (auto found = m_preparativeCallIDToItemViewControllerMap.find(*id);
        found != m_preparativeCallIDToItemViewControllerMap.end()) {
        RowPtr row = std::move(found->second);
        m_preparativeCallIDToItemViewControllerMap.erase(found);
        retire(std::move(row));
    }
    if (!removeTableViewIfNeeded()) {
        reloadData();
    }
    NotificationCenter::defaultCenter().post(VQX3CallStackViewWillResizeNotification);
}

bool VQX3CallStackViewController::addTableViewIfNeeded() {
    if (tableView()) {
        return false;
    }
    addTableView();
    return true;
}

bool VQX3CallStackViewController::removeTableViewIfNeeded() {
    if (!m_callIDToItemViewControllerMap.empty() || !m_preparativeCallIDToItemViewControllerMap.empty() ||
        !tableView()) {
        return false;
    }
    removeTableView();
    m_itemViewControllers.clear();
    return true;
}

QList<VQX3CallStackItemViewController*> VQX3CallStackViewController::itemViewControllers() {
    const size_t stored = m_callIDToItemViewControllerMap.size() + m_preparativeCallIDToItemViewControllerMap.size();
    bool current = size_t(m_itemViewControllers.size()) == stored;
    if (current) {
        for (auto* row : m_itemViewControllers) {
            const bool known =
                (row->callID() && itemViewControllerForCallID(*row->callID()) == row) ||
                (row->preparativeCallID() && itemViewControllerForPreparativeCallID(*row->preparativeCallID()) == row);
            if (!known) {
                current = false;
                break;
            }
        }
    }
    if (current) {
        return m_itemViewControllers;
    }
    m_itemViewControllers.clear();
    if (auto sessions = callSessionManager()) {
        for (const auto& session : sessions->sortedCallSessions()) {
            if (hiddenByAlertMode(*session)) {
                continue;
            }
            if (auto* row = itemViewControllerForCallID(session->callId())) {
                m_itemViewControllers << row;
            }
        }
        for (const auto& preparative : sessions->preparativeCallSessions()) {
            if (auto* row = itemViewControllerForPreparativeCallID(preparative->callId())) {
                m_itemViewControllers << row;
            }
        }
    }
    return m_itemViewControllers;
}

void VQX3CallStackViewController::reloadData() {
    if (!tableView()) {
        return;
    }
    ++m_reloads;
    const auto rows = itemViewControllers();
    if (size_t(rows.size()) !=
        m_callIDToItemViewControllerMap.size() + m_preparativeCallIDToItemViewControllerMap.size()) {
        auto sessions = callSessionManager();
        auto active = sessions ? sessions->findActiveCall() : nullptr;
        VQX3Log::warn("[%@] itemViewControllers has different size than callIDToViewControllerMap and "
                      "preparativeCallIdToItemViewControllerMap. Rows: %lu, calls: %lu, preparative calls: %lu, "
                      "active call: %lu, sessions: %@",
                      ClassName, qint64(rows.size()), qint64(m_callIDToItemViewControllerMap.size()),
                      qint64(m_preparativeCallIDToItemViewControllerMap.size()), active ? active->callId() : 0,
                      callSessionManagerSortedCallsString());
    }
    // Rows that stay keep their widgets; only their order and heights are set again.
    int index = 0;
    for (auto* row : rows) {
        QWidget* view = row->view();
        double height = row->expectedViewHeight();
        if (height <= 0) {
            VQX3Log::error("[%@] avoided returning 0 height in call stack for row '%lu'! %@", ClassName, index,
                           callSessionManagerSortedCallsString());
            height = 1;
        }
        view->setFixedHeight(int(height));
        if (tableRows()->indexOf(view) != index) {
            tableRows()->removeWidget(view);
            tableRows()->insertWidget(index, view);
            view->installEventFilter(this);
        }
        if (view->isHidden()) {
            // A row shown for the first time is laid out once, at the width the table
            // gives it, not first at a widget's default width and then again.
            const bool resized = view->testAttribute(Qt::WA_Resized);
            view->resize(tableView()->width(), view->height());
            view->setAttribute(Qt::WA_Resized, resized);
        }
        view->show();
        ++index;
    }
}

float VQX3CallStackViewController::expectedCallStackViewHeight() {
    QList<double> heights;
    for (auto* row : itemViewControllers()) {
        heights << row->expectedViewHeight();
    }
    return float(VQX3CallStackRules::listHeight(heights, RowSpacing));
}

void VQX3CallStackViewController::updateViewHeightWithCompletionHandler(std::function<void()> completion,
                                                                        bool animated) {
    QPointer<VQX3CallStackViewController> self(this);
    updateViewHeight(expectedCallStackViewHeight(), animated, [self, completion] {
        if (!self) {
            return;
        }
        self->reloadData();
        if (completion) {
            completion();
        }
    });
}

void VQX3CallStackViewController::toggleDialPadForCallStackActiveItem() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("toggleDialPadForCallStackActiveItem"));
    auto sessions = callSessionManager();
    auto active = sessions ? sessions->findActiveCall() : nullptr;
    auto* row = active ? itemViewControllerForCallID(active->callId()) : nullptr;
    if (!row) {
        VQX3Log::info("[%@] No active call stack item found to open dial pad. { Called from: %@ }", ClassName,
                      ClassName);
        return;
    }
    if (row->isActiveRow()) {
        static_cast<VQX3CallStackActiveItemViewController*>(row)->toggleDialPad();
    }
}

QString VQX3CallStackViewController::callSessionManagerSortedCallsString() const {
    QString text = QStringLiteral("(");
    auto sessions = callSessionManager();
    const auto sorted = sessions ? sessions->sortedCallSessions() : QList<std::shared_ptr<VQX3CallSession>>();
    for (const auto& session : sorted) {
        text += cocoaFormat(QStringLiteral("\n\tCall ID '%lu', can be presented '%ld';"), session->callId(),
                            qint64(session->progress().callAlertMode()));
    }
    text += sorted.isEmpty() ? QStringLiteral(")") : QStringLiteral("\n)");
    return text;
}

// --- Dragging a call ----------------------------------------------------------------------------

namespace {
QByteArray pngData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The badge of a dragged call: its far end's picture and name, framed blue while it is
// dragged and orange over a row that takes it.
QImage callDragImage(const QImage& avatar, const QString& name, const QString& borderKey) {
    return VQX3ContactDragImage::contactImageWithAvatar(
        avatar, 28, VQX3AttributedString(name), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")),
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")),
        VQX3ColorExtension::colorForKeyPath(borderKey));
}
} // namespace

QMimeData* VQX3CallStackViewController::mimeDataForRowIndexes(const QList<int>& rowIndexes) {
    const auto rows = itemViewControllers();
    auto sessions = callSessionManager();
    for (int index : rowIndexes) {
        if (index < 0 || index >= rows.size() || !sessions) {
            continue;
        }
        // The row's call id is the key its controller is kept under; a preparative row
        // has none.
        qint64 callId = -1;
        for (const auto& [key, controller] : m_callIDToItemViewControllerMap) {
            if (controller.get() == rows[index]) {
                callId = key;
            }
        }
        auto session = sessions->callSessionWithID(callId);
        if (!session || !session->transfers().canBeDragged()) {
            continue;
        }
        // A drag carries one call: the first dragged row whose call may be dragged.
        auto* data = new QMimeData();
        data->setData(VQX3CallStackRules::CallIdPasteboardType, VQX3CallStackRules::encodedCallId(callId));
        const QImage avatar = rows[index]->remoteAvatarImage();
        const QString name = session->identity().remoteDisplayName();
        data->setData(VQX3CallStackRules::CallDragImagePasteboardType,
                      pngData(callDragImage(avatar, name, QStringLiteral("VQX3MidBlue"))));
        data->setData(VQX3CallStackRules::CallDropImagePasteboardType,
                      pngData(callDragImage(avatar, name, QStringLiteral("VQX3MidOrange"))));
        return data;
    }
    return nullptr;
}

void VQX3CallStackViewController::startDrag(VQX3CallStackItemViewController* row, const QPoint& pressPoint) {
    const int index = itemViewControllers().indexOf(row);
    QMimeData* data = mimeDataForRowIndexes({index});
    if (!data) {
        return;
    }
    VQX3Log::debug("[%@] Dragging a call", ClassName);
    auto* drag = new QDrag(row->view());
    drag->setMimeData(data);
    QPixmap picture;
    picture.loadFromData(data->data(VQX3CallStackRules::CallDragImagePasteboardType), "PNG");
    drag->setPixmap(picture);
    // The badge is centred on the row's height wherever the row was taken; across, it
    // is centred on the pointer.
    const int rowMiddle = row->view()->height() / 2;
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2 + pressPoint.y() - rowMiddle));
    // The pointer is hidden for the whole drag, wherever it goes: the badge stands for
    // it. Only a call row that refuses the call shows the not-allowed pointer, for as
    // long as the drag is over it.
    QPixmap hidden(1, 1);
    hidden.fill(Qt::transparent);
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::IgnoreAction}) {
        drag->setDragCursor(hidden, action);
    }
    VQX3DragAndDropTableView::execRowDrag(drag);
    VQX3Log::debug("[%@] Drag ended", ClassName);
}

bool VQX3CallStackViewController::eventFilter(QObject* watched, QEvent* event) {
    auto* view = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            m_pressPoint = press->position().toPoint();
            m_pressedRow = view;
        }
    } else if (event->type() == QEvent::MouseMove && m_pressedRow == view && view) {
        auto* move = static_cast<QMouseEvent*>(event);
        if ((move->buttons() & Qt::LeftButton) &&
            (move->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressedRow = nullptr;
            for (auto* row : itemViewControllers()) {
                if (row->isViewLoaded() && row->view() == view) {
                    startDrag(row, m_pressPoint);
                    return true;
                }
            }
        }
    }
    return VQX3CallStackView::eventFilter(watched, event);
}
