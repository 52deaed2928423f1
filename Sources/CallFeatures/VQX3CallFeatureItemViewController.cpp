#include "VQX3CallFeatureItemViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureItemEditViewController.h"
#include "VQX3CallFeatureItemExtensionRequestViewController.h"
#include "VQX3CallFeatureManager.h"
#include "VQX3FeaturePictures.h"
#include "VQX3FeatureRowSpinner.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesSession.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>

namespace {

QColor rowColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

// A picture button of the row, with its words for the accessibility tree.
VQX3HoverButton* rowButton(const QString& name, const QString& title, const QString& image, QWidget* parent) {
    auto* button = new VQX3HoverButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setToolTip(title);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(image + QStringLiteral("-n")));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(image + QStringLiteral("-h")));
    button->setFixedSize(20, 20);
    return button;
}

constexpr qint64 AutodialOrigination = 9;

// First letter upper case, the rest lower case.
QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower();
}

// The texts' colour at rest.
const QString RestTextColor = QStringLiteral("VQX3White");

} // namespace

// The item holds its row weakly; the row owns this relay.
class VQX3CallFeatureItemViewController::Relay : public VQX3CallFeatureItemViewDelegate {
public:
    explicit Relay(VQX3CallFeatureItemViewController* row) : m_row(row) {}
    void updateFeatureState() override {
        if (m_row) {
            m_row->updateFeatureState();
        }
    }
    void updateCallPickUpFeature(const std::shared_ptr<KXFeatureStatusParameters>& status) override {
        if (m_row) {
            m_row->updateCallPickUpFeature(status);
        }
    }

private:
    QPointer<VQX3CallFeatureItemViewController> m_row;
};

VQX3CallFeatureItemViewController::VQX3CallFeatureItemViewController(std::shared_ptr<VQX3CallFeaturesSession> session,
                                                                     std::shared_ptr<VQX3CallFeatureItem> item,
                                                                     QWidget* parent)
    : VQX3HoverView(parent), m_session(std::move(session)), m_featureItem(std::move(item)),
      m_relay(std::make_shared<Relay>(this)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationFeatureRowIdentifier + QString::number(m_featureItem->featureType()));
    setHoverBeginAction([this](VQX3HoverView*) { hoverBegan(); });
    setHoverEndAction([this](VQX3HoverView*) { hoverEnded(); });
    setFixedHeight(RowHeight);
    setMouseTracking(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(6);
    m_statusImageView = new QLabel(this);
    m_statusImageView->setFixedSize(14, 14);
    row->addWidget(m_statusImageView);
    m_titleTextField = new VQX3TextLabel(QString(), this);
    m_titleTextField->setObjectName(VQX3AutomationFeatureRowTitleIdentifier);
    row->addWidget(m_titleTextField, 1);
    // The platform's spinner made white, as the brightness filter of its content does.
    m_stateProgressView = new VQX3FeatureRowSpinner(rowColor(QStringLiteral("VQX3White")), this);
    m_stateProgressView->setObjectName(VQX3AutomationFeatureRowSpinnerIdentifier);
    m_stateProgressView->hide();
    row->addWidget(m_stateProgressView);

    m_rightContentView = new QStackedWidget(this);
    m_emptyView = new QWidget(m_rightContentView);
    m_rightContentView->addWidget(m_emptyView);
    m_stateTitleView = new QWidget(m_rightContentView);
    auto* stateRow = new QHBoxLayout(m_stateTitleView);
    stateRow->setContentsMargins(0, 0, 0, 0);
    m_stateTitleTextField = new VQX3TextLabel(QString(), m_stateTitleView);
    m_stateTitleTextField->setObjectName(VQX3AutomationFeatureRowStateIdentifier);
    m_stateTitleTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stateRow->addWidget(m_stateTitleTextField);
    m_rightContentView->addWidget(m_stateTitleView);
    m_callActionsView = new QWidget(m_rightContentView);
    auto* actions = new QHBoxLayout(m_callActionsView);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    m_audioCallButton = rowButton(VQX3AutomationFeatureRowAudioCallButtonIdentifier,
                                  VQX3LocalizedString("VQX3FeaturesManager.audioCall", "Call"),
                                  QStringLiteral("features-manager-audiocall"), m_callActionsView);
    m_videoCallButton = rowButton(VQX3AutomationFeatureRowVideoCallButtonIdentifier,
                                  VQX3LocalizedString("VQX3FeaturesManager.videoCall", "Video"),
                                  QStringLiteral("features-manager-videocall"), m_callActionsView);
    m_editFeatureButton =
        rowButton(VQX3AutomationFeatureRowEditButtonIdentifier, VQX3LocalizedString("VQX3FeaturesManager.edit", "Edit"),
                  QStringLiteral("features-manager-editfeature"), m_callActionsView);
    actions->addWidget(m_audioCallButton);
    actions->addWidget(m_videoCallButton);
    actions->addWidget(m_editFeatureButton);
    m_rightContentView->addWidget(m_callActionsView);
    m_callPickupView = new QWidget(m_rightContentView);
    auto* pickupRow = new QHBoxLayout(m_callPickupView);
    pickupRow->setContentsMargins(0, 0, 0, 0);
    m_callPickupButton = rowButton(VQX3AutomationFeatureRowPickupButtonIdentifier,
                                   VQX3LocalizedString("VQX3FeaturesManager.pickup", "Pick Up"),
                                   QStringLiteral("features-manager-call-pickup"), m_callPickupView);
    pickupRow->addWidget(m_callPickupButton);
    m_rightContentView->addWidget(m_callPickupView);
    m_rightContentView->setFixedHeight(RowHeight - 4);
    row->addWidget(m_rightContentView);

    connect(m_audioCallButton, &QAbstractButton::clicked, this, [this] { startAudioCall(); });
    connect(m_videoCallButton, &QAbstractButton::clicked, this, [this] { startVideoCall(); });
    connect(m_editFeatureButton, &QAbstractButton::clicked, this, [this] { editFeature(); });
    connect(m_callPickupButton, &QAbstractButton::clicked, this, [this] { pickupCall(); });
    // A connection failure ends a hunt-group toggle that is waiting for its answer.
    QPointer<VQX3CallFeatureItemViewController> self(this);
    m_connectionToken = NotificationCenter::defaultCenter().addObserver(
        VQX3ConnectionStateChangeNotification, [self](const Notification& notification) {
            if (self && notification.userInfo.contains(QStringLiteral("VQXNotificationUserInfoErrorKey")) &&
                self->m_featureItem->featureType() == VQX3CallFeatureManager::HuntGroupBusyPosition &&
                self->m_statusChangeInProgress) {
                self->m_statusChangeInProgress = false;
                self->showFeatureUpdateFinished();
            }
        });
    bindItem();
}

VQX3CallFeatureItemViewController::~VQX3CallFeatureItemViewController() {
    // A sheet must not outlive the row it edits.
    if (m_sheetViewController) {
        m_sheetViewController->close();
    }
}

void VQX3CallFeatureItemViewController::setFeatureItem(std::shared_ptr<VQX3CallFeatureItem> item) {
    if (!item || m_updateInProgress || m_statusChangeInProgress) {
        return;
    }
    m_featureItem = std::move(item);
    bindItem();
}

void VQX3CallFeatureItemViewController::bindItem() {
    m_featureItem->setDelegate(m_relay);
    const auto& item = *m_featureItem;
    setAccessibleName(item.title().isEmpty() ? item.numberString() : item.title());
    setupTitleTextField();
    QFont small = font();
    small.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    m_stateTitleTextField->setFont(small);
    updateFeatureState();
    if (item.isStateCapabilityAllowed() || item.isCallCapabilityAllowed()) {
        setupEditButton();
    }
    if (item.isCallCapabilityAllowed()) {
        updateCallButtons();
        m_audioCallButton->setToolTip(item.numberString());
        m_videoCallButton->setToolTip(item.numberString());
    }
    // Without call capability the call buttons have no pictures, and the edit button
    // takes their place at the leading edge.
    m_audioCallButton->setVisible(item.isCallCapabilityAllowed());
    m_videoCallButton->setVisible(item.isCallCapabilityAllowed());
    if (item.isCallPickUpCapabilityAllowed()) {
        auto manager = VQX3CallFeatureManager::ofSession(*m_session);
        m_callPickupButton->setVisible(manager && manager->callPickUpStatusAlerting());
    }
    if (item.featureType() == VQX3CallFeatureManager::AutomaticCallback) {
        m_stateTitleTextField->setTextColor(rowColor(RestTextColor));
        m_stateTitleTextField->hide();
    }
    showRightContent();
}

void VQX3CallFeatureItemViewController::setupTitleTextField() {
    QFont titleFont = font();
    titleFont.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    QString text = m_featureItem->title();
    if (text.isEmpty()) {
        text = m_featureItem->numberString();
    }
    if (text.isEmpty()) {
        text = VQX3LocalizedString("VQX3FeaturesManager.noSetupAutodial", "Not set up autodial");
        titleFont.setFamilies({QStringLiteral("Helvetica Neue")});
        titleFont.setItalic(true);
    }
    m_titleTextField->setFont(titleFont);
    m_titleTextField->setText(text);
    m_titleTextField->setToolTip(text);
    setTitleColorKey(m_updateInProgress ? QStringLiteral("VQX3MidGray")
                                        : (m_hover ? QStringLiteral("VQX3MidOrange") : RestTextColor));
}

void VQX3CallFeatureItemViewController::setupEditButton() {
    const bool editable = m_featureItem->isTitleEditable();
    m_editFeatureButton->setNormalImage(
        VQX3ToolkitImages::imageNamed(editable ? QStringLiteral("features-manager-editfeature-n")
                                               : QStringLiteral("features-manager-editfeature-d")));
    m_editFeatureButton->setDisabledImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-editfeature-d")));
    m_editFeatureButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-editfeature-h")));
    m_editFeatureButton->setEnabled(editable);
}

void VQX3CallFeatureItemViewController::updateCallButtons() {
    const bool hasNumber = !m_featureItem->numberString().isEmpty();
    m_audioCallButton->setEnabled(hasNumber && m_session->audioFeatureManager().audioCallCanBeStarted());
    m_videoCallButton->setEnabled(hasNumber && m_session->videoFeatureManager().videoCallCanBeStarted());
}

// What the right-hand area holds at rest or under the pointer.
void VQX3CallFeatureItemViewController::showRightContent() {
    const auto& item = *m_featureItem;
    const bool actions = item.isCallCapabilityAllowed() || item.isStateCapabilityAllowed();
    if (m_hover && actions) {
        updateCallButtons();
        m_rightContentView->setCurrentWidget(m_callActionsView);
    } else if (item.isStateCapabilityAllowed() || item.featureType() == VQX3CallFeatureManager::AutomaticCallback) {
        m_rightContentView->setCurrentWidget(m_stateTitleView);
    } else if (item.isCallPickUpCapabilityAllowed()) {
        m_rightContentView->setCurrentWidget(m_callPickupView);
    } else {
        m_rightContentView->setCurrentWidget(m_emptyView);
    }
}

void VQX3CallFeatureItemViewController::setTitleColorKey(const QString& key) {
    m_titleTextField->setTextColor(rowColor(key));
}

void VQX3CallFeatureItemViewController::updateFeatureState() {
    const auto& item = *m_featureItem;
    const QImage image = VQX3FeaturePictures::imageNamed(item.stateImage());
    m_statusImageView->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image.scaled(14, 14)));
    m_statusImageView->setToolTip(item.tooltipText());
    m_stateTitleTextField->setText(item.stateTitle());
    if (!item.stateTitleColor().isEmpty() && item.featureType() != VQX3CallFeatureManager::AutomaticCallback) {
        m_stateTitleTextField->setTextColor(rowColor(item.stateTitleColor()));
    }
    update();
}

void VQX3CallFeatureItemViewController::updateCallPickUpFeature(
    const std::shared_ptr<KXFeatureStatusParameters>& status) {
    m_callPickupButton->setVisible(status && status->status() == KXFeatureStatus::Alerting);
}

void VQX3CallFeatureItemViewController::hoverBegan() {
    m_hover = true;
    if (m_updateInProgress) {
        return;
    }
    if (m_featureItem->featureType() == VQX3CallFeatureManager::AutomaticCallback) {
        if (m_featureItem->isAutomaticCallbackEnabled()) {
            m_stateTitleTextField->setTextColor(rowColor(QStringLiteral("VQX3MidOrange")));
            m_stateTitleTextField->show();
            setTitleColorKey(QStringLiteral("VQX3MidOrange"));
        }
    } else {
        setTitleColorKey(QStringLiteral("VQX3MidOrange"));
    }
    showRightContent();
}

void VQX3CallFeatureItemViewController::hoverEnded() {
    m_hover = false;
    if (m_featureItem->featureType() == VQX3CallFeatureManager::AutomaticCallback) {
        m_stateTitleTextField->setTextColor(rowColor(RestTextColor));
        m_stateTitleTextField->hide();
    }
    if (!m_updateInProgress) {
        setTitleColorKey(RestTextColor);
    }
    showRightContent();
}

void VQX3CallFeatureItemViewController::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        featureItemSingleClickAction();
    }
}

void VQX3CallFeatureItemViewController::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        featureItemDoubleClickAction();
    }
}

void VQX3CallFeatureItemViewController::paintEvent(QPaintEvent*) {
    if (m_hover) {
        QPainter painter(this);
        QColor shade = rowColor(QStringLiteral("VQX3White"));
        shade.setAlpha(20);
        painter.fillRect(rect(), shade);
    }
}

void VQX3CallFeatureItemViewController::featureItemSingleClickAction() {
    switch (m_featureItem->featureType()) {
    case VQX3CallFeatureManager::Unpark:
    case VQX3CallFeatureManager::ExtendedGroupPickup:
    case VQX3CallFeatureManager::DirectedPickup:
        showExtensionRequest();
        break;
    case VQX3CallFeatureManager::HuntGroupBusyPosition:
        changeHuntGroupStatusIfNeeded();
        break;
    default:
        break;
    }
}

void VQX3CallFeatureItemViewController::featureItemDoubleClickAction() {
    switch (m_featureItem->featureType()) {
    case VQX3CallFeatureManager::AutomaticCallback:
        m_featureItem->automaticCallbackAction();
        break;
    case VQX3CallFeatureManager::GroupCallPickup:
        if (auto manager = VQX3CallFeatureManager::ofSession(*m_session);
            manager && manager->callPickUpStatusAlerting()) {
            pickupCall();
        }
        break;
    case VQX3CallFeatureManager::Autodials:
        editFeature();
        break;
    default:
        break;
    }
}

void VQX3CallFeatureItemViewController::startAudioCall() { startCall(false); }

void VQX3CallFeatureItemViewController::startVideoCall() { startCall(true); }

void VQX3CallFeatureItemViewController::startCall(bool video) {
    const QString number = m_featureItem->numberString();
    auto calls = m_session->callSessionManager();
    if (number.isEmpty() || !calls) {
        return;
    }
    const qint64 type = m_featureItem->featureType();
    if (type == VQX3CallFeatureManager::BusyIndicators || type == VQX3CallFeatureManager::Autodials) {
        if (video) {
            calls->startVideoCallWithNumberAndFeatureType(number, int(type));
        } else {
            calls->startCallWithNumberAndFeatureType(number, int(type));
        }
    } else if (video) {
        calls->startVideoCallWithNumber(number);
    } else {
        calls->startCallWithNumber(number);
    }
    VQX3Analytics::reportCallOrigination(AutodialOrigination);
}

void VQX3CallFeatureItemViewController::editFeature() {
    if (!m_featureItem->isTitleEditable()) {
        return;
    }
    QPointer<VQX3CallFeatureItemViewController> guard(this);
    m_sheetViewController = VQX3CallFeatureItemEditViewController::showSheet(
        m_featureItem, window(), [guard](const QString& title, const QString& number) {
            if (guard) {
                guard->updateFeatureItemWithTitle(title, number);
            }
        });
}

void VQX3CallFeatureItemViewController::pickupCall() { m_featureItem->pickupCall(); }

void VQX3CallFeatureItemViewController::updateFeatureItemWithTitle(const QString& title, const QString& numberString) {
    showFeatureUpdateInProgress();
    QPointer<VQX3CallFeatureItemViewController> guard(this);
    auto item = m_featureItem;
    item->updateFeatureItemWithTitle(title, numberString, [guard, item](const std::optional<Error>& error) {
        if (!guard) {
            return;
        }
        guard->showFeatureUpdateFinished();
        if (!error) {
            guard->setupTitleTextField();
            guard->setAccessibleName(guard->titleText());
            return;
        }
        if (item->featureType() == VQX3CallFeatureManager::HuntGroupBusyPosition) {
            VQX3Log::error("[%@] VQX3CallFeatureItemViewController - updateHuntGroupBusyPositionLabel error = %@",
                           ClassName, error->localizedDescription());
            guard->changeHuntGroupFailedWithMessage(
                error->code() == 1409
                    ? VQX3LocalizedString("VQX3FeaturesManagerHuntGroupBusyPositionNotFoundErrorMessage",
                                          "The Hunt Group could not be found. Try signing in again to refresh the "
                                          "list.")
                    : VQX3LocalizedString("VQX3FeaturesManagerHuntGroupBusyPositionChangeLabelErrorMessage",
                                          "The Hunt Group label could not be changed at this time."));
            return;
        }
        VQX3Log::error("[%@] VQX3CallFeatureItemViewController - updateAutodial error = %@", ClassName,
                       error->localizedDescription());
        guard->m_session->alertHandler().showAlertWithMessage(
            VQX3LocalizedString("VQX3FeaturesManagerEditAutodialErrorMessage",
                                "The autodial label could not be changed"),
            VQX3AlertImageType::Error,
            QStringList{VQX3LocalizedString("VQX3RetryButton", "RETRY"),
                        VQX3LocalizedString("VQX3Common.cancel", "Cancel").toUpper()},
            VQX3MainWindowIdentifier, QRect(), VQX3FeaturesManagerAlertIdentifier, [guard](qint64 index) {
                if (guard && index == 0) {
                    guard->editFeature();
                }
            });
    });
}

void VQX3CallFeatureItemViewController::showExtensionRequest() {
    QPointer<VQX3CallFeatureItemViewController> guard(this);
    const qint64 type = m_featureItem->featureType();
    m_sheetViewController =
        VQX3CallFeatureItemExtensionRequestViewController::showSheet(type, window(), [guard, type](const QString& ext) {
            if (!guard) {
                return;
            }
            if (type == VQX3CallFeatureManager::Unpark) {
                guard->unparkCallWithExtension(ext);
            } else if (type == VQX3CallFeatureManager::ExtendedGroupPickup ||
                       type == VQX3CallFeatureManager::DirectedPickup) {
                guard->pickupCallWithExtension(ext);
            }
        });
}

void VQX3CallFeatureItemViewController::pickupCallWithExtension(const QString& extension) {
    QPointer<VQX3CallFeatureItemViewController> guard(this);
    m_featureItem->pickupCallWithExtension(extension, [guard, extension](const std::optional<Error>& error) {
        if (guard && error) {
            guard->offerRetry(
                VQX3LocalizedString("VQX3FeaturesManagerPickupCallErrorMessage", "The call could not be picked up."),
                [guard, extension] {
                    if (guard) {
                        guard->pickupCallWithExtension(extension);
                    }
                });
        }
    });
}

void VQX3CallFeatureItemViewController::unparkCallWithExtension(const QString& extension) {
    QPointer<VQX3CallFeatureItemViewController> guard(this);
    m_featureItem->unparkCallAtExtension(extension, [guard, extension](const std::optional<Error>& error) {
        if (guard && error) {
            guard->offerRetry(
                VQX3LocalizedString("VQX3FeaturesManagerUnparkCallErrorMessage", "The call could not be unparked."),
                [guard, extension] {
                    if (guard) {
                        guard->unparkCallWithExtension(extension);
                    }
                });
        }
    });
}

void VQX3CallFeatureItemViewController::offerRetry(const QString& message, std::function<void()> retry) {
    m_session->alertHandler().showAlertWithMessage(
        message, VQX3AlertImageType::None,
        QStringList{capitalised(VQX3LocalizedString("VQX3RetryButton", "RETRY")),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
        VQX3MainWindowIdentifier, [retry = std::move(retry)](qint64 index) {
            if (index == 0 && retry) {
                retry();
            }
        });
}

void VQX3CallFeatureItemViewController::changeHuntGroupStatusIfNeeded() {
    if (m_statusChangeInProgress) {
        return;
    }
    m_statusChangeInProgress = true;
    showFeatureUpdateInProgress();
    QPointer<VQX3CallFeatureItemViewController> guard(this);
    m_featureItem->huntGroupChangeStatusOnCompletion([guard](bool success) {
        if (!guard) {
            return;
        }
        if (success) {
            guard->updateFeatureState();
        } else {
            guard->changeHuntGroupFailedWithMessage(
                VQX3LocalizedString("VQX3FeaturesManagerHuntGroupBusyPositionChangeStatusErrorMessage",
                                    "The Hunt Group status could not be changed at this time."));
        }
        guard->showFeatureUpdateFinished();
        guard->m_statusChangeInProgress = false;
    });
}

void VQX3CallFeatureItemViewController::changeHuntGroupFailedWithMessage(const QString& message) {
    m_session->alertHandler().showAlertWithMessage(
        message, VQX3AlertImageType::Error,
        QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
        VQX3MainWindowIdentifier, QRect(), VQX3FeaturesManagerAlertIdentifier, [](qint64) {});
}

void VQX3CallFeatureItemViewController::showFeatureUpdateInProgress() {
    m_updateInProgress = true;
    m_stateTitleTextField->hide();
    m_statusImageView->hide();
    m_rightContentView->hide();
    setTitleColorKey(QStringLiteral("VQX3MidGray"));
    m_stateProgressView->show();
}

void VQX3CallFeatureItemViewController::showFeatureUpdateFinished() {
    m_updateInProgress = false;
    if (m_featureItem->featureType() != VQX3CallFeatureManager::AutomaticCallback) {
        m_stateTitleTextField->show();
    }
    m_statusImageView->show();
    m_rightContentView->show();
    setTitleColorKey(m_hover ? QStringLiteral("VQX3MidOrange") : RestTextColor);
    m_stateProgressView->hide();
    showRightContent();
}

QString VQX3CallFeatureItemViewController::titleText() const { return m_titleTextField->text(); }
QString VQX3CallFeatureItemViewController::stateText() const { return m_stateTitleTextField->text(); }
