#include "VQX3CallFeaturesMenuController.h"

#include "VQX3CallFeatureManager.h"
#include "VQX3CallFeatureMenuConfiguration.h"
#include "VQX3IncomingCallFeaturesMenuDelegate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidgetAction>

#include <mutex>

namespace {

// The entries after the title item, in menu order.
const int FeatureOrder[] = {VQX3CallFeatureManager::SendAllCalls, VQX3CallFeatureManager::CallForwarding,
                            VQX3CallFeatureManager::CallForwardingBusyNoAnswer,
                            VQX3CallFeatureManager::EnhancedCallForwarding, VQX3CallFeatureManager::QV900};

// A user info as log lines print it: "{ key = value; ... }".
QString describedUserInfo(const QVariantMap& userInfo) {
    QStringList pairs;
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it) {
        pairs << QStringLiteral("%1 = %2").arg(it.key(), it.value().toString());
    }
    return QStringLiteral("{ %1 }").arg(pairs.join(QStringLiteral("; ")));
}

} // namespace

int VQX3CallFeaturesMenuController::menuItemTypeForFeatureType(int featureType) {
    static std::once_flag once;
    static QHash<int, int> table;
    std::call_once(once, [] {
        table = {{VQX3CallFeatureManager::SendAllCalls, SendAllCallsItem},
                 {VQX3CallFeatureManager::CallForwarding, CallForwardingItem},
                 {VQX3CallFeatureManager::CallForwardingBusyNoAnswer, CallForwardingBusyNoAnswerItem},
                 {VQX3CallFeatureManager::EnhancedCallForwarding, EnhancedCallForwardingItem},
                 {VQX3CallFeatureManager::QV900, QV900Item}};
    });
    return table.value(featureType, PlaceholderItem);
}

QString VQX3CallFeaturesMenuController::stringWithVQX3CallFeatureMenuItemType(int itemType) {
    switch (itemType) {
    case PlaceholderItem:
        return QStringLiteral("PlaceholderItem");
    case SendAllCallsItem:
        return QStringLiteral("VQX3SendAllCallsItem");
    case CallForwardingItem:
        return QStringLiteral("VQX3CallForwardingItem");
    case CallForwardingBusyNoAnswerItem:
        return QStringLiteral("VQX3CallForwardingBusyNoAnswerItem");
    case EnhancedCallForwardingItem:
        return QStringLiteral("VQX3EnhancedCallForwardngItem");
    case QV900Item:
        return QStringLiteral("VQX3QV900Item");
    default:
        return QStringLiteral("Unknown");
    }
}

std::shared_ptr<VQX3CallFeaturesMenuController>
VQX3CallFeaturesMenuController::create(std::shared_ptr<VQX3CallFeatureManager> manager, const QString& extension,
                                       std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> delegate) {
    std::shared_ptr<VQX3CallFeaturesMenuController> controller(
        new VQX3CallFeaturesMenuController(std::move(manager), extension, std::move(delegate)));
    controller->setupCallFeaturesView();
    controller->updatePopupButtonView();
    controller->subscribe();
    return controller;
}

VQX3CallFeaturesMenuController::VQX3CallFeaturesMenuController(
    std::shared_ptr<VQX3CallFeatureManager> manager, QString extension,
    std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> delegate)
    : m_manager(std::move(manager)), m_extension(std::move(extension)), m_delegate(std::move(delegate)) {
    m_configuration = VQX3CallFeatureMenuConfiguration::configurationWithCallFeatureManager(m_manager, m_extension);
}

VQX3CallFeaturesMenuController::~VQX3CallFeaturesMenuController() = default;

void VQX3CallFeaturesMenuController::subscribe() {
    std::weak_ptr<VQX3CallFeaturesMenuController> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : m_configuration->featureStateAffectingNotificationNames()) {
        m_tokens.push_back(center.addObserver(
            name, guardedObserver(weak, &VQX3CallFeaturesMenuController::callFeaturesDidChangeState)));
    }
    m_tokens.push_back(
        center.addObserver(VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification,
                           guardedObserver(weak, &VQX3CallFeaturesMenuController::setupCallFeaturesView)));
}

QMenu* VQX3CallFeaturesMenuController::optionsMenu() {
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        m_menu->setObjectName(VQX3AutomationIncomingCallFeaturesMenuIdentifier);
        m_menu->setTitle(QString());
        std::weak_ptr<VQX3CallFeaturesMenuController> weak = weak_from_this();
        QObject::connect(m_menu.get(), &QMenu::aboutToShow, m_menu.get(), [weak] {
            if (auto self = weak.lock()) {
                self->menuWillOpen();
            }
        });
        QObject::connect(m_menu.get(), &QMenu::aboutToHide, m_menu.get(), [weak] {
            if (auto self = weak.lock()) {
                self->menuDidClose();
            }
        });
    }
    return m_menu.get();
}

QAction* VQX3CallFeaturesMenuController::addEntry(int itemType, const QString& title, const QString& image,
                                                  const QString& alternateImage,
                                                  void (VQX3CallFeaturesMenuController::*action)()) {
    QAction* entry = nullptr;
    if (itemType == PlaceholderItem) {
        entry = optionsMenu()->addAction(title);
    } else {
        // The feature entries draw themselves: setupCallFeaturesView gives the entry its
        // view and then adds it, for the menu takes up an entry's view when it is added.
        entry = new QWidgetAction(optionsMenu());
        entry->setText(title);
    }
    entry->setIcon(QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(image))));
    entry->setObjectName(stringWithVQX3CallFeatureMenuItemType(itemType));
    entry->setProperty(ItemTypeProperty, itemType);
    entry->setProperty(ImageNameProperty, image);
    entry->setProperty(QByteArray(ImageNameProperty).append("Alternate").constData(), alternateImage);
    std::weak_ptr<VQX3CallFeaturesMenuController> weak = weak_from_this();
    QObject::connect(entry, &QAction::triggered, entry, [weak, entry, action] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The check mark follows the server's reports, not the click.
        if (entry->isCheckable()) {
            const int type = entry->property(ItemTypeProperty).toInt();
            for (int feature : FeatureOrder) {
                if (menuItemTypeForFeatureType(feature) == type) {
                    entry->setChecked(self->m_configuration->isEnabledFeatureOfType(feature));
                }
            }
        }
        (self.get()->*action)();
    });
    return entry;
}

void VQX3CallFeaturesMenuController::setupCallFeaturesView() {
    QMenu* menu = optionsMenu();
    menu->clear();
    // The title item: shown by the host's button while the menu is closed, never in it.
    QAction* placeholder = addEntry(
        PlaceholderItem, VQX3LocalizedString("VQX3UserPopupWindow.callFeatures.selectLabel", "Select a feature..."),
        QStringLiteral("icf-default-n"), QStringLiteral("icf-default-h"),
        &VQX3CallFeaturesMenuController::displayProperItemAsDefault);
    placeholder->setVisible(false);
    struct Entry {
        const char* key;
        const char* text;
        const char* image;
        const char* alternate;
        void (VQX3CallFeaturesMenuController::*action)();
    };
    const Entry entries[] = {
        {"VQX3IncomingCallFeaturesMenuFactory.sendAllItem.prefix", "Send All Calls", "icf-sac-n", "icf-sac-h",
         &VQX3CallFeaturesMenuController::sendAllCalls},
        {"VQX3IncomingCallFeaturesMenuFactory.forwardAllItem.prefix", "Call Forward", "icf-cf-n", "icf-cf-h",
         &VQX3CallFeaturesMenuController::forwardAllCalls},
        {"VQX3IncomingCallFeaturesMenuFactory.forwardWhenBusyOrNoAnswerItem.prefix", "Call Forward Busy / No Answer",
         "icf-cf-n", "icf-cf-h", &VQX3CallFeaturesMenuController::forwardBusyNoAnswerCalls},
        {"VQX3IncomingCallFeaturesMenuFactory.enhancedForwardItem.selectorPrefix", "Enhanced Call Forwarding...",
         "icf-cf-n", "icf-cf-h", &VQX3CallFeaturesMenuController::enhancedCallForwarding},
        {"VQX3IncomingCallFeaturesMenuFactory.QV900Item.prefix", "QV900", "icf-qv900-n", "icf-qv900-h",
         &VQX3CallFeaturesMenuController::enableQV900},
    };
    for (int i = 0; i < 5; ++i) {
        const int feature = FeatureOrder[i];
        if (!m_configuration->isAvailableFeatureOfType(feature)) {
            continue;
        }
        const Entry& e = entries[i];
        QAction* entry = addEntry(menuItemTypeForFeatureType(feature), VQX3LocalizedString(e.key, e.text),
                                  QString::fromLatin1(e.image), QString::fromLatin1(e.alternate), e.action);
        entry->setCheckable(true);
        entry->setChecked(m_configuration->isEnabledFeatureOfType(feature));
        auto* view = new VQX3CallFeaturesMenuItemView(
            entry->text(), VQX3ToolkitImages::imageNamed(QString::fromLatin1(e.image)),
            VQX3ToolkitImages::imageNamed(QString::fromLatin1(e.alternate)), menuItemTypeForFeatureType(feature),
            std::weak_ptr<VQX3CallFeaturesMenuItemViewDelegate>(shared_from_this()), entry->isChecked());
        view->setAction(entry);
        static_cast<QWidgetAction*>(entry)->setDefaultWidget(view);
        menu->addAction(entry);
    }
}

void VQX3CallFeaturesMenuController::updatePopupButtonView() {
    if (m_menuOpen) {
        return;
    }
    displayProperItemAsDefault();
}

void VQX3CallFeaturesMenuController::displayProperItemAsDefault() {
    struct Choice {
        int feature;
        const char* key;
        const char* text;
        const char* image;
    };
    // The first feature that is on names the closed menu.
    static const Choice choices[] = {
        {VQX3CallFeatureManager::SendAllCalls, "VQX3IncomingCallFeaturesMenuFactory.sendAllItem.prefix",
         "Send All Calls", "icf-sac-n"},
        {VQX3CallFeatureManager::EnhancedCallForwarding,
         "VQX3IncomingCallFeaturesMenuFactory.enhancedForwardItem.prefix", "Enhanced Call Forwarding is ON",
         "icf-cf-n"},
        {VQX3CallFeatureManager::CallForwarding, "VQX3IncomingCallFeaturesMenuFactory.forwardAllItem.prefix",
         "Call Forward", "icf-cf-n"},
        {VQX3CallFeatureManager::CallForwardingBusyNoAnswer,
         "VQX3IncomingCallFeaturesMenuFactory.forwardWhenBusyOrNoAnswerItem.prefix", "Call Forward Busy / No Answer",
         "icf-cf-n"},
        {VQX3CallFeatureManager::QV900, "VQX3IncomingCallFeaturesMenuFactory.QV900Item.prefix", "QV900", "icf-qv900-n"},
    };
    QString title = VQX3LocalizedString("VQX3UserPopupWindow.callFeatures.selectLabel", "Select a feature...");
    QString image = QStringLiteral("icf-default-n");
    for (const Choice& c : choices) {
        if (m_configuration->isEnabledFeatureOfType(c.feature)) {
            title = VQX3LocalizedString(c.key, c.text);
            image = QString::fromLatin1(c.image);
            break;
        }
    }
    if (QAction* placeholder = optionsMenu()->actions().value(0)) {
        placeholder->setText(title);
        placeholder->setProperty(ImageNameProperty, image);
        placeholder->setIcon(QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(image))));
    }
    if (m_titleItemChanged) {
        m_titleItemChanged();
    }
}

QString VQX3CallFeaturesMenuController::placeholderTitle() const {
    QAction* placeholder = m_menu ? m_menu->actions().value(0) : nullptr;
    return placeholder ? placeholder->text() : QString();
}

QString VQX3CallFeaturesMenuController::placeholderImageName() const {
    QAction* placeholder = m_menu ? m_menu->actions().value(0) : nullptr;
    return placeholder ? placeholder->property(ImageNameProperty).toString() : QString();
}

void VQX3CallFeaturesMenuController::menuWillOpen() { m_menuOpen = true; }

void VQX3CallFeaturesMenuController::menuDidClose() {
    m_menuOpen = false;
    displayProperItemAsDefault();
}

QAction* VQX3CallFeaturesMenuController::menuItemViewForFeatureType(int featureType) const {
    const int itemType = menuItemTypeForFeatureType(featureType);
    if (!m_menu || itemType == PlaceholderItem) {
        return nullptr;
    }
    for (QAction* entry : m_menu->actions()) {
        if (entry->property(ItemTypeProperty).toInt() == itemType) {
            return entry;
        }
    }
    return nullptr;
}

VQX3CallFeaturesMenuItemView* VQX3CallFeaturesMenuController::itemViewForFeatureType(int featureType) const {
    auto* entry = qobject_cast<QWidgetAction*>(menuItemViewForFeatureType(featureType));
    return entry ? qobject_cast<VQX3CallFeaturesMenuItemView*>(entry->defaultWidget()) : nullptr;
}

bool VQX3CallFeaturesMenuController::isDescriptionVisibleForItemType(int itemType) const {
    if (itemType == CallForwardingItem) {
        return m_configuration->isEnabledFeatureOfType(VQX3CallFeatureManager::CallForwarding);
    }
    if (itemType == CallForwardingBusyNoAnswerItem) {
        return m_configuration->isEnabledFeatureOfType(VQX3CallFeatureManager::CallForwardingBusyNoAnswer);
    }
    return false;
}

QString VQX3CallFeaturesMenuController::descriptionForItemType(int itemType) const {
    if (itemType == CallForwardingItem) {
        return m_configuration->destinationExtensionForFeatureOfType(VQX3CallFeatureManager::CallForwarding);
    }
    if (itemType == CallForwardingBusyNoAnswerItem) {
        return m_configuration->destinationExtensionForFeatureOfType(
            VQX3CallFeatureManager::CallForwardingBusyNoAnswer);
    }
    return QString();
}

void VQX3CallFeaturesMenuController::callFeaturesDidChangeState(const Notification& notification) {
    const QString owner = notification.userInfo.value(VQX3FeatureOwnerExtensionKey).toString();
    if (owner != m_extension) {
        return; // another extension's change, or the own one for a menu of another
    }
    updatePopupButtonView();
    const QVariant type = notification.userInfo.value(VQX3FeatureTypeKey);
    const QVariant enabled = notification.userInfo.value(VQX3FeatureEnabledKey);
    if (!type.isValid() || !enabled.isValid()) {
        VQX3Log::debug("[%@] Notification: %@ does not contain expected updated feature type or state in user info: "
                       "'%@)'",
                       ClassName, notification.name, describedUserInfo(notification.userInfo));
        return;
    }
    if (QAction* entry = menuItemViewForFeatureType(type.toInt())) {
        entry->setChecked(enabled.toBool());
    }
    if (VQX3CallFeaturesMenuItemView* view = itemViewForFeatureType(type.toInt())) {
        view->markEnabled(enabled.toBool());
    }
}

void VQX3CallFeaturesMenuController::sendAllCalls() {
    m_manager->enableSendAllCalls(!m_configuration->isEnabledFeatureOfType(VQX3CallFeatureManager::SendAllCalls),
                                  m_extension);
}

void VQX3CallFeaturesMenuController::askForDestination(int featureType, const QString& title) {
    if (m_configuration->isEnabledFeatureOfType(featureType)) {
        const QString destination = m_configuration->destinationExtensionForFeatureOfType(featureType);
        if (featureType == VQX3CallFeatureManager::CallForwarding) {
            m_manager->enableCallForwarding(false, m_extension, destination);
        } else {
            m_manager->enableCallForwardingBusyNoAnswer(false, m_extension, destination);
        }
        return;
    }
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    std::weak_ptr<VQX3CallFeaturesMenuController> weak = weak_from_this();
    delegate->showCallForwardingPopupWithTitle(title, [weak, featureType](const QString& destination) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (featureType == VQX3CallFeatureManager::CallForwarding) {
            self->m_manager->enableCallForwarding(true, self->m_extension, destination);
        } else {
            self->m_manager->enableCallForwardingBusyNoAnswer(true, self->m_extension, destination);
        }
    });
}

void VQX3CallFeaturesMenuController::forwardAllCalls() {
    askForDestination(VQX3CallFeatureManager::CallForwarding,
                      VQX3LocalizedString("VQX3IncomingCallFeaturesDestinationViewController.title.forwardAll",
                                          "Forward all incoming calls to:"));
}

void VQX3CallFeaturesMenuController::forwardBusyNoAnswerCalls() {
    askForDestination(
        VQX3CallFeatureManager::CallForwardingBusyNoAnswer,
        VQX3LocalizedString("VQX3IncomingCallFeaturesDestinationViewController.title.forwardWhenBustOrNoAnswer",
                            "Forward incoming calls when busy or no answer to:"));
}

void VQX3CallFeaturesMenuController::enhancedCallForwarding() {
    // The popup the menu was opened from goes, so that it does not stand over the
    // dialog; a main window or the detached panel, which the dialog is a sheet of, stays.
    if (QWidget* key = QApplication::activeWindow();
        key && (key->windowType() == Qt::Tool || key->windowType() == Qt::Popup)) {
        key->hide();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->showEnhancedCallForwardingPopupForExtension(m_extension);
    }
}

void VQX3CallFeaturesMenuController::enableQV900() {
    m_manager->enableQV900(!m_configuration->isEnabledFeatureOfType(VQX3CallFeatureManager::QV900));
}
