#include "VQX3RoomSystemControlsViewController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QColor themeColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }
} // namespace

std::shared_ptr<VQX3RoomSystemControlsViewController>
VQX3RoomSystemControlsViewController::controlsWithRoomSystemController(
    std::shared_ptr<VQX3RoomSystemListWindowController> roomSystemController,
    std::weak_ptr<VQX3RoomSystemControlsViewControllerDelegate> delegate) {
    if (!roomSystemController) {
        return nullptr;
    }
    auto controls =
        std::make_shared<VQX3RoomSystemControlsViewController>(Token{}, roomSystemController, std::move(delegate));
    roomSystemController->setDelegate(controls);
    return controls;
}

VQX3RoomSystemControlsViewController::VQX3RoomSystemControlsViewController(
    Token, std::shared_ptr<VQX3RoomSystemListWindowController> controller,
    std::weak_ptr<VQX3RoomSystemControlsViewControllerDelegate> delegate)
    : m_roomSystemController(std::move(controller)), m_delegate(std::move(delegate)) {
    setUpView();
}

VQX3RoomSystemControlsViewController::~VQX3RoomSystemControlsViewController() {
    if (m_roomSystemController) {
        m_roomSystemController->cleanUp();
    }
    delete m_view.data();
}

void VQX3RoomSystemControlsViewController::setUpView() {
    m_view = new QWidget();
    m_view->setObjectName(VQX3AutomationRoomSystemControlsIdentifier);
    m_view->installEventFilter(this);
    auto* outer = new QVBoxLayout(m_view);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(m_view);
    outer->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    m_titleLabel = new QLabel(m_body);
    m_titleLabel->setObjectName(VQX3AutomationRoomSystemControlsTitleIdentifier);
    m_messageLabel = new QLabel(m_body);
    m_messageLabel->setObjectName(VQX3AutomationRoomSystemControlsMessageIdentifier);
    m_messageLabel->setWordWrap(true);
    for (QLabel* label : {m_titleLabel, m_messageLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, themeColor("VQX3White"));
        label->setPalette(palette);
    }
    m_titleLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                         QStringLiteral("VQX3DefaultSubtitleFontSize")));
    m_messageLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                           QStringLiteral("VQX3DefaultSubtitleFontSize")));

    m_button = new VQX3HoverButton(m_body);
    m_button->setObjectName(VQX3AutomationRoomSystemControlsButtonIdentifier);
    m_button->setAlternateDisabledMode(false);
    m_button->setLayerCornerRadius(12.5);
    m_button->setTitleBaselineOffset(1.0);
    m_button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                     QStringLiteral("VQX3DefaultFontSize")));
    m_button->setNormalTitleColor(themeColor("VQX3White"));
    m_button->setHoverTitleColor(themeColor("VQX3White"));
    m_button->setDisabledTitleColor(themeColor("VQX3White"));
    m_button->setHorizontalTitleMargin(25);
    m_button->setFixedHeight(25);
    QObject::connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_connectedLook) {
            stopRoomSystemSahringSharing();
        } else {
            searchForEndpoints();
        }
    });

    column->addWidget(m_titleLabel);
    column->addWidget(m_messageLabel);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    m_body->setVisible(m_viewExpanded);
    updateUI();
}

bool VQX3RoomSystemControlsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show) {
        updateUI();
    }
    return QObject::eventFilter(watched, event);
}

void VQX3RoomSystemControlsViewController::setControlTitle(const QString& title) {
    m_controlTitle = title;
    m_titleLabel->setText(title);
}

void VQX3RoomSystemControlsViewController::setControlDescription(const QString& description) {
    m_controlDescription = description;
    m_messageLabel->setText(description);
}

void VQX3RoomSystemControlsViewController::setViewExpanded(bool expanded) {
    m_viewExpanded = expanded;
    m_body->setVisible(expanded);
}

void VQX3RoomSystemControlsViewController::updateUI() {
    m_connectedLook = m_roomSystemController->connected();
    const QColor color = m_connectedLook ? themeColor("VQX3PresenceRed") : themeColor("VQX3Green");
    const QString title = m_connectedLook ? m_stopTitle : m_searchTitle;
    m_button->setButtonTitle(title.isNull() ? QString() : title);
    m_button->setAccessibleName(title);
    m_button->setNormalBackgroundColor(color);
    m_button->setHoverBackgroundColor(VQX3ColorExtension::lightenColorByValue(color, 0.1f));
    QColor disabled = color;
    disabled.setAlphaF(0.4);
    m_button->setDisabledBackgroundColor(disabled);
    m_button->setEnabled(!m_roomSystemController->activityInProgress());
    m_messageLabel->adjustSize();
}

void VQX3RoomSystemControlsViewController::cancelRoomSystemsRetrieval() {
    m_roomSystemController->cancelRoomSystemsRetrieval();
}

void VQX3RoomSystemControlsViewController::closeRoomSystemWindow() {
    if (VQX3BaseWindow* window = m_roomSystemController->window()) {
        window->hide();
        window->close();
    }
}

void VQX3RoomSystemControlsViewController::searchForEndpoints() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("searchForEndpoints"));
    if (VQX3BaseWindow* window = m_roomSystemController->window()) {
        window->setWindowTitle(m_controlTitle);
    }
    m_roomSystemController->showWindow();
    m_roomSystemController->initiateEndpointRetrieval();
    updateUI();
}

void VQX3RoomSystemControlsViewController::stopRoomSystemSahringSharing() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("stopRoomSystemSahringSharing"));
    const auto delegate = m_delegate.lock();
    if (!delegate || !delegate->answersStopConnection()) {
        disconnectIncludingRoomSystem(true);
        return;
    }
    std::weak_ptr<VQX3RoomSystemControlsViewController> weak = weak_from_this();
    delegate->roomSystemControlsViewControllerDidRequestStopConnectionWithCompletion(this, [weak](int option) {
        const auto self = weak.lock();
        if (!self || (option != 1 && option != 2)) {
            return;
        }
        self->disconnectIncludingRoomSystem(option == 2);
    });
}

void VQX3RoomSystemControlsViewController::disconnectIncludingRoomSystem(bool includingRoomSystem) {
    m_roomSystemController->disconnectIncludingRoomSystem(includingRoomSystem);
    updateUI();
}

bool VQX3RoomSystemControlsViewController::roomSystemListWindowControllerShouldAskPermissionToConnect(
    VQX3RoomSystemListWindowController*) {
    VQX3Log::info("[%@] Called method: %@", ClassName,
                  QStringLiteral("roomSystemListWindowControllerShouldAskPermissionToConnect:"));
    const auto delegate = m_delegate.lock();
    return delegate && delegate->answersPermissionToConnect() &&
           delegate->roomSystemControlsViewControllerShouldAskPermissionToConnect(this);
}
