#include "VQX3RoomSystemListWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <limits>

namespace {

QFont roomSystemFont() {
    QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    const QVariant size = VQX3FontExtension::fontNameForKeyPath(QStringLiteral("VQX3DefaultMediumFontSize"));
    if (size.toInt() > 0) {
        font.setPixelSize(VQX3FontExtension::scaledPixelSize(size.toInt()));
    }
    return font;
}

// Twelve spokes, the leading one solid, the step following the clock.
void paintSpinner(QPainter& painter, const QRectF& rect, const QColor& colour) {
    const int step = int((QDateTime::currentMSecsSinceEpoch() / 80) % 12);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    const double side = std::min(rect.width(), rect.height());
    for (int spoke = 0; spoke < 12; ++spoke) {
        QColor shade = colour;
        shade.setAlphaF(std::max(0.15, 1.0 - ((step - spoke + 12) % 12) / 12.0));
        painter.setPen(QPen(shade, side / 10.0, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(spoke * 30.0);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.restore();
    }
    painter.restore();
}

// Paints a room-system row: its title in the colour of its state (0 normal, 1 under
// the pointer, 2 disabled) and, while it is being connected or disconnected, a
// progress mark.
class RoomSystemRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), VQX3FontExtension::scaledLength(30)};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using State = VQX3RoomSystemListWindowController::RowState;
        const auto state = State(index.data(VQX3RoomSystemListWindowController::StateRole).toInt());
        static const char* const colours[] = {"VQX3White", "VQX3MidOrange", "VQX3MidGray"};
        painter->save();
        painter->setFont(roomSystemFont());
        painter->setPen(
            VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(colours[std::clamp(int(state), 0, 2)])));
        QRect text = option.rect.adjusted(14, 0, -14, 0);
        if (index.data(VQX3RoomSystemListWindowController::ProgressRole).toBool()) {
            // The spinner at the row's right end, turning with the window's timer.
            const QRectF wheel(text.right() - 16, text.center().y() - 8, 16, 16);
            paintSpinner(*painter, wheel, painter->pen().color());
            text.adjust(0, 0, -24, 0);
        }
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

std::shared_ptr<VQX3RoomSystemListWindowController>
VQX3RoomSystemListWindowController::tovrelSharingWindowController() {
    auto controller = std::make_shared<VQX3RoomSystemListWindowController>(Token{});
    controller->setManager(VQX3RoomSystemSharingManager::tovrelManagerWithDelegate(controller));
    return controller;
}

std::shared_ptr<VQX3RoomSystemListWindowController>
VQX3RoomSystemListWindowController::roomSystemSharingWindowControllerWithManager(
    std::shared_ptr<VQX3RoomSystemSharingManager> manager) {
    if (!manager) {
        return nullptr;
    }
    auto controller = std::make_shared<VQX3RoomSystemListWindowController>(Token{});
    manager->setDelegate(controller);
    controller->setManager(std::move(manager));
    return controller;
}

VQX3RoomSystemListWindowController::VQX3RoomSystemListWindowController(Token) { setUpWindow(); }

VQX3RoomSystemListWindowController::~VQX3RoomSystemListWindowController() {
    // The window's own teardown sends events; none of them may reach this filter once
    // the window is no longer one.
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

void VQX3RoomSystemListWindowController::setManager(std::shared_ptr<VQX3RoomSystemSharingManager> manager) {
    m_retrieveActionController->setDelegate(weak_from_this());
    m_list->setTableViewDelegate(weak_from_this());
    m_manager = std::move(manager);
    updateUI();
}

void VQX3RoomSystemListWindowController::setUpWindow() {
    m_window = new VQX3BaseWindow;
    m_window->setObjectName(VQX3RoomSystemWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3TovrelWindowTitle", "Tovrel"));
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->resize(340, 360);
    QPalette palette = m_window->palette();
    QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.99);
    palette.setColor(QPalette::Window, background);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_window->installEventFilter(this);

    auto* column = new QVBoxLayout(m_window);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);

    m_retrieveActionController = new VQX3ContinuousActionController(m_window);
    m_retrieveActionController->setObjectName(VQX3AutomationRoomSystemSearchButtonIdentifier);
    m_retrieveActionController->setTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_retrieveActionController->setDisabledTitleColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_retrieveActionController->setTitleFont(roomSystemFont());
    m_retrieveActionController->setActionTitle(
        VQX3LocalizedString("VQX3SearchForRoomSystemsButtonTitle", "Search for Endpoints"));
    m_retrieveActionController->setProgressTitle(
        VQX3LocalizedString("VQX3SearchForRoomSystemsProgressTitle", "Searching for Endpoints..."));
    m_retrieveActionController->setFixedHeight(30);
    m_retrieveActionController->setContentsMargins(12, 0, 12, 0);
    column->addWidget(m_retrieveActionController);

    buildEndpointList(column);
    buildManualEntry(column);
}

// The endpoints found; a click or Return connects to one.
void VQX3RoomSystemListWindowController::buildEndpointList(QBoxLayout* column) {
    m_model = new QStandardItemModel(0, 1, this);
    m_list = new VQX3ClickableTableView(m_window);
    m_list->setObjectName(VQX3AutomationRoomSystemListIdentifier);
    m_list->setAccessibleName(VQX3LocalizedString("VQX3RoomSystemList.accessibilityName", "Endpoints"));
    m_list->setItemDelegate(new RoomSystemRowDelegate(m_list));
    m_list->setModel(m_model);
    // One column that fills the table and may grow without limit; rows of 30 points.
    m_list->horizontalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setMaximumSectionSize(std::numeric_limits<int>::max());
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(VQX3FontExtension::scaledLength(30));
    m_list->setShowGrid(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("background: transparent;"));
    m_list->setReportsHoverEvents(true);
    m_list->installEventFilter(this);
    m_spinnerTimer = new QTimer(this);
    m_spinnerTimer->setInterval(80);
    QObject::connect(m_spinnerTimer, &QTimer::timeout, m_list, [this] { m_list->viewport()->update(); });
    column->addWidget(m_list, 1);
}

void VQX3RoomSystemListWindowController::tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) {
    connectToRow(int(row));
}

void VQX3RoomSystemListWindowController::setRowState(qint64 row, RowState state) {
    // Only an enabled room-system row changes: no row, the placeholder and rows past the
    // list are left as they are.
    if (row < 0 || row >= m_itemList.size() || row >= m_model->rowCount() || !m_itemList[row].enabled()) {
        return;
    }
    m_model->item(int(row))->setData(int(state), StateRole);
}

void VQX3RoomSystemListWindowController::tableViewMouseDidHoverAtRowIndex(VQX3ClickableTableView*, qint64 row,
                                                                          qint64 previousRow) {
    setRowState(previousRow, RowState::Idle);
    setRowState(row, RowState::Hovered);
}

void VQX3RoomSystemListWindowController::buildManualEntry(QBoxLayout* column) {
    // The manual entry: a title that expands an address field with its Connect button.
    m_manualContainer = new QWidget(m_window);
    m_manualContainer->setObjectName(VQX3AutomationRoomSystemManualEntryIdentifier);
    m_manualContainer->setAutoFillBackground(true);
    auto* manualColumn = new QVBoxLayout(m_manualContainer);
    manualColumn->setContentsMargins(0, 4, 0, 4);
    manualColumn->setSpacing(4);
    column->addWidget(m_manualContainer);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(14, 0, 14, 0);
    m_toggle = new VQX3ToggleButton(m_manualContainer);
    m_toggle->setObjectName(VQX3AutomationRoomSystemManualEntryToggleIdentifier);
    m_toggle->setButtonTitle(
        VQX3LocalizedString("VQX3MainMenuEnterManualLocationItemTitle", "Enter a Manual Location"));
    m_toggle->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_toggle->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_toggle->setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_toggle->setFont(roomSystemFont());
    m_toggle->setFixedHeight(26);
    QObject::connect(m_toggle, &QAbstractButton::clicked, this,
                     [this] { setManualEndpointInputViewExpanded(!m_manualExpanded); });
    titleRow->addWidget(m_toggle);
    titleRow->addStretch(1);
    manualColumn->addLayout(titleRow);

    m_manualArea = new QWidget(m_manualContainer);
    auto* entryRow = new QHBoxLayout(m_manualArea);
    entryRow->setContentsMargins(14, 0, 14, 0);
    m_addressField = new QLineEdit(m_manualArea);
    m_addressField->setObjectName(VQX3AutomationRoomSystemAddressFieldIdentifier);
    m_addressField->setAccessibleName(VQX3LocalizedString("VQX3RoomSystemAddressField.accessibilityName", "Address"));
    m_addressField->setFont(roomSystemFont());
    m_addressField->setText(VQX3AccountDefaults::lastUsedRoomSystemIP());
    QObject::connect(m_addressField, &QLineEdit::returnPressed, this, [this] { connectToManualAddress(); });
    m_connectButton = new VQX3HoverButton(m_manualArea);
    m_connectButton->setObjectName(VQX3AutomationRoomSystemConnectButtonIdentifier);
    m_connectButton->setButtonTitle(VQX3LocalizedString("VQX3ConnectButtonTitle", "Connect"));
    m_connectButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_connectButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_connectButton->setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_connectButton->setFixedSize(80, 26);
    QObject::connect(m_connectButton, &QAbstractButton::clicked, this, [this] { connectToManualAddress(); });
    entryRow->addWidget(m_addressField, 1);
    entryRow->addWidget(m_connectButton);
    m_manualArea->hide();
    manualColumn->addWidget(m_manualArea);
    updateManualEntryLook();
}

void VQX3RoomSystemListWindowController::updateManualEntryLook() {
    // Expanded, the area lies on a near-black ground; its texts grey out without input.
    QPalette palette = m_manualContainer->palette();
    QColor ground = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black"));
    ground.setAlphaF(m_manualExpanded ? 0.9 : 0.0);
    palette.setColor(QPalette::Window, ground);
    m_manualContainer->setPalette(palette);
    QPalette field = m_addressField->palette();
    const QColor text = VQX3ColorExtension::colorForKeyPath(
        m_addressField->isEnabled() ? QStringLiteral("VQX3White") : QStringLiteral("VQX3MidGray"));
    field.setColor(QPalette::Text, text);
    // White type needs the window's dark ground behind it.
    field.setColor(QPalette::Base, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    field.setColor(QPalette::Disabled, QPalette::Text,
                   VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_addressField->setPalette(field);
}

bool VQX3RoomSystemListWindowController::connected() const {
    return m_manager && m_manager->connectionStatus() == VQX3RoomSystemConnectionStatus::Connected;
}

bool VQX3RoomSystemListWindowController::activityInProgress() const {
    if (!m_manager) {
        return false;
    }
    const auto status = m_manager->connectionStatus();
    return m_manager->discoveryInProgress() || status == VQX3RoomSystemConnectionStatus::Connecting ||
           status == VQX3RoomSystemConnectionStatus::Disconnecting;
}

bool VQX3RoomSystemListWindowController::allowsSimultaneousRequests() const {
    return !m_manager || m_manager->connectionStatus() == VQX3RoomSystemConnectionStatus::Disconnected;
}

void VQX3RoomSystemListWindowController::setManualEndpointInputViewExpanded(bool expanded) {
    m_manualExpanded = expanded;
    m_manualArea->setVisible(expanded);
    m_toggle->setState(expanded);
    if (expanded && allowsSimultaneousRequests()) {
        m_addressField->setFocus(Qt::OtherFocusReason);
    }
    updateManualEntryLook();
}

void VQX3RoomSystemListWindowController::showWindow() {
    if (!m_window->isVisible()) {
        m_window->show();
        if (const QScreen* screen = m_window->screen()) {
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
        }
    }
    m_window->raise();
    m_window->activateWindow();
}

void VQX3RoomSystemListWindowController::initiateEndpointRetrieval() {
    if (m_manager && m_manager->discoveryInProgress()) {
        return;
    }
    m_deviceRetrievalCompleted = false;
    if (m_manager) {
        m_manager->requestRetrieveRoomSystems();
    }
    updateUI();
}

void VQX3RoomSystemListWindowController::cancelRoomSystemsRetrieval() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cancelRoomSystemsRetrieval"));
    if (m_manager) {
        m_manager->cancelRetrieveRoomSystems();
    }
}

void VQX3RoomSystemListWindowController::disconnectIncludingRoomSystem(bool includingRoomSystem) {
    if (m_manager) {
        m_manager->requestDisconnectIncludingRoomSystem(includingRoomSystem);
    }
    updateUI();
}

void VQX3RoomSystemListWindowController::continuousActionControllerDidTriggerAction(VQX3ContinuousActionController*) {
    initiateEndpointRetrieval();
}

void VQX3RoomSystemListWindowController::cleanUp() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cleanUp"));
    if (m_manager) {
        m_manager->cleanUp();
    }
}

void VQX3RoomSystemListWindowController::updateUI() {
    if (!m_manager) {
        return;
    }
    const auto status = m_manager->connectionStatus();
    VQX3Log::info("Current Room System sharing connection status: %d.", static_cast<int>(status));
    const bool searching = m_manager->discoveryInProgress();
    m_retrieveActionController->setUserInteractionEnabled(!activityInProgress());
    m_retrieveActionController->setInProgress(searching);
    const bool idle = allowsSimultaneousRequests();
    // Clicks and hovering are reported only while no request runs; the rows then take
    // no keyboard either.
    m_list->setUserInteractionEnabled(idle);
    m_list->setEnabled(idle);
    m_toggle->setEnabled(idle);
    m_addressField->setEnabled(idle);
    m_connectButton->setEnabled(idle);
    updateManualEntryLook();
    if (m_window->windowFlags().testFlag(Qt::WindowCloseButtonHint) != idle) {
        // Changing a window's flags hides it; a shown window comes back at once.
        const bool shown = m_window->isVisible();
        m_window->setWindowFlag(Qt::WindowCloseButtonHint, idle);
        if (shown) {
            m_window->show();
        }
    }

    m_itemList.clear();
    const auto available = m_manager->availabeRoomSystemInfoList();
    for (const auto& info : available) {
        m_itemList.append(VQX3RoomSystemInfoViewModel(info));
    }
    if (available.isEmpty() && m_deviceRetrievalCompleted) {
        m_itemList.append(VQX3RoomSystemInfoViewModel(
            VQX3LocalizedString("VQX3NoRoomSystemPlaceholderTitle", "No endpoint detected"), false));
    }
    m_model->clear();
    const bool busy =
        status == VQX3RoomSystemConnectionStatus::Connecting || status == VQX3RoomSystemConnectionStatus::Disconnecting;
    for (const auto& row : m_itemList) {
        auto* item = new QStandardItem(row.title());
        item->setEditable(false);
        item->setData(row.enabled(), EnabledRole);
        item->setData(busy && row.underlyingObject() && row.underlyingObject() == m_manager->currentRoomSystemInfo(),
                      ProgressRole);
        item->setData(int(!row.enabled() || !idle ? RowState::Dimmed : RowState::Idle), StateRole);
        if (!row.enabled()) {
            item->setFlags(Qt::ItemIsEnabled);
        }
        m_model->appendRow(item);
    }
    const bool spinning = busy && m_manager->currentRoomSystemInfo();
    if (spinning && !m_spinnerTimer->isActive()) {
        m_spinnerTimer->start();
    } else if (!spinning) {
        m_spinnerTimer->stop();
    }
}

void VQX3RoomSystemListWindowController::connectToRow(int row) {
    if (!allowsSimultaneousRequests() || row < 0 || row >= m_itemList.size()) {
        return;
    }
    if (auto info = m_itemList[row].underlyingObject()) {
        connectToRoomSystem(info);
    }
}

void VQX3RoomSystemListWindowController::connectToManualAddress() {
    if (!allowsSimultaneousRequests()) {
        return;
    }
    const QString address = m_addressField->text();
    VQX3AccountDefaults::setLastUsedRoomSystemIP(address);
    connectToRoomSystem(VQX3RoomSystemInfo::withAddress(address));
}

void VQX3RoomSystemListWindowController::connectToRoomSystem(const VQX3RoomSystemInfoPtr& info) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("connectToRoomSystem"));
    auto delegate = m_delegate.lock();
    const bool ask = delegate && delegate->roomSystemListWindowControllerShouldAskPermissionToConnect(this);
    if (!ask) {
        VQX3Log::info("Delegate '%@' does not require connection confirmation. Requesting to connect",
                      delegate ? QStringLiteral("set") : QStringLiteral("(null)"));
        m_manager->requestConnectToRoomSystemWithInfo(info);
        updateUI();
        return;
    }
    VQX3Log::info("Asking for connection confirmation");
    std::weak_ptr<VQX3RoomSystemListWindowController> weak = weak_from_this();
    VQX3AlertHandler::sharedInstance().showAlertWithMessage(
        m_connectionPermissionAlertTitle, VQX3AlertImageType::None,
        QStringList{VQX3LocalizedString("VQX3ConnectButtonTitle", "Connect").toUpper(),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel").toUpper()},
        VQX3RoomSystemWindowIdentifier, [weak, info](qint64 index) {
            auto self = weak.lock();
            if (!self || index != 0) {
                return;
            }
            self->m_manager->requestConnectToRoomSystemWithInfo(info);
            self->updateUI();
        });
}

void VQX3RoomSystemListWindowController::roomSystemManagerDidRequestUnmutePermission(VQX3RoomSystemSharingManager*,
                                                                                     std::function<void(bool)> block) {
    std::weak_ptr<VQX3RoomSystemListWindowController> weak = weak_from_this();
    VQX3AlertHandler::sharedInstance().showAlertWithMessage(
        VQX3LocalizedString("VQX3RoomSystemSpeakerUnmuteAlertMessage",
                            "Your speaker seems to be muted or silenced. Tovrel needs to use your speakers for "
                            "automatic pairing. Press OK to unmute the speakers."),
        VQX3AlertImageType::Caution, QList<VQX3AlertButtonType>{VQX3AlertButtonType(0), VQX3AlertButtonType(2)},
        VQX3RoomSystemWindowIdentifier, [weak, block](qint64 index) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            block(index == 0);
            self->updateUI();
        });
}

void VQX3RoomSystemListWindowController::roomSystemManagerDidCompleteRetrieval(VQX3RoomSystemSharingManager*) {
    m_deviceRetrievalCompleted = true;
    updateUI();
}

void VQX3RoomSystemListWindowController::roomSystemManagerDidFailToRetrieveAvailableRoomSystemList(
    VQX3RoomSystemSharingManager*, const Error& error) {
    presentErorrIfNeeded(error);
    m_deviceRetrievalCompleted = true;
    updateUI();
}

void VQX3RoomSystemListWindowController::roomSystemManagerDidRequestPasscode(
    VQX3RoomSystemSharingManager*, std::function<void(bool, const QString&)> block) {
    const auto current = m_manager ? m_manager->currentRoomSystemInfo() : nullptr;
    showPasswordInputAlertForEndpointName(current ? current->name() : QString(), std::move(block));
}

void VQX3RoomSystemListWindowController::showPasswordInputAlertForEndpointName(
    const QString& name, std::function<void(bool, const QString&)> block) {
    if (m_manager && m_manager->discoveryInProgress()) {
        // A prompt during a running search is answered as cancelled, so the attempt
        // ends instead of waiting for an answer that never comes.
        block(false, QString());
        return;
    }
    const QString title =
        VQX3LocalizedString("VQX3RoomSystemInputAlertEnterPinTitle", "Enter PIN presented by\nEndpoint %@")
            .replace(QStringLiteral("%@"), name);
    m_window->requestShadeView();
    std::weak_ptr<VQX3RoomSystemListWindowController> weak = weak_from_this();
    VQX3InputAlert alert(300, title);
    alert.showInWindow(
        m_window, QString(),
        [weak, block](const QString& value) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_window->dismissShadeView();
            block(true, value);
        },
        [weak, block] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_window->dismissShadeView();
            block(false, QString());
        });
}

void VQX3RoomSystemListWindowController::roomSystemManagerDidConnectToRoomSystem(VQX3RoomSystemSharingManager*) {
    updateUI();
    m_window->close();
}

void VQX3RoomSystemListWindowController::roomSystemManagerDidFailToConnectToRoomSystem(VQX3RoomSystemSharingManager*,
                                                                                       const VQX3RoomSystemInfoPtr&,
                                                                                       const Error& error) {
    presentErorrIfNeeded(error);
    updateUI();
}

void VQX3RoomSystemListWindowController::roomSystemManagerDidFailToDisconnectFromRoomSystem(
    VQX3RoomSystemSharingManager*, const Error& error) {
    presentErorrIfNeeded(error);
    updateUI();
}

bool VQX3RoomSystemListWindowController::shouldPresentError(const Error& error) {
    if (error.domain() == VQX3RoomSystemSharingManager::ErrorDomain &&
        error.code() == VQX3RoomSystemSharingManager::OperationCancelledByUserCode) {
        return false;
    }
    return !(error.domain() == KXErrorDomain && error.code() == 9);
}

void VQX3RoomSystemListWindowController::presentErorrIfNeeded(const Error& error) {
    if (shouldPresentError(error)) {
        VQX3AlertHandler::sharedInstance().handleError(error, VQX3RoomSystemWindowIdentifier, {});
    }
}

bool VQX3RoomSystemListWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            // Return on the current row connects to it, as a click does.
            if (m_list->userInteractionEnabled()) {
                connectToRow(m_list->currentIndex().row());
            }
            return true;
        }
    }
    // Only a live window is compared: the pointer's cast is no good while one is torn down.
    if (event->type() == QEvent::Close && qobject_cast<VQX3BaseWindow*>(watched) && watched == m_window) {
        if (!allowsSimultaneousRequests() && m_manager &&
            m_manager->connectionStatus() != VQX3RoomSystemConnectionStatus::Connected) {
            event->ignore();
            return true;
        }
        // Closing cancels a running search; it does not disconnect.
        if (m_manager && m_manager->discoveryInProgress()) {
            cancelRoomSystemsRetrieval();
        }
        updateUI();
    }
    return QObject::eventFilter(watched, event);
}
