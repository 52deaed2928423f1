// The calling-mode section of the device popover: this computer, an other phone or
// the desk phone, chosen from a two-level menu that drops from the section's picker.
#include "VQX3DeviceSettingsViewController.h"

#include "VQX3ComboBoxAvSettings.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Error.h"
#include "VQX3CallingModeImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3TooltipHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QVariantAnimation>

namespace {

using Services = VQX3DeviceSettingsViewController::CallingModeServices;

// The user's managers as the session answers them at each ask.
Services servicesOver(const std::shared_ptr<VQX3CallsSession>& session) {
    Services services;
    std::weak_ptr<VQX3CallsSession> weak = session;
    services.sharedControlManager = [weak] {
        auto session = weak.lock();
        auto connection = session ? session->connectionManager() : nullptr;
        return connection ? connection->sharedControlManager() : nullptr;
    };
    services.otherPhoneManager = [weak] {
        auto session = weak.lock();
        auto connection = session ? session->connectionManager() : nullptr;
        return connection ? connection->otherPhoneManager() : nullptr;
    };
    services.numberOfCalls = [weak] {
        auto session = weak.lock();
        auto manager = session ? session->callSessionManager() : nullptr;
        return manager ? manager->numberOfCallsIncludingPreparativeCalls(true) : 0;
    };
    return services;
}

// What a test gives in place of the session's managers (empty: the session's).
Services& givenServices() {
    static SharedSlot<Services> given;
    return *given;
}

QString thisComputerText() {
    return VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlThisComputer", "This Computer");
}
QString otherPhonesText() { return VQX3LocalizedString("VQXConfigurationTC.title.otherPhones", "Other Phones"); }
QString deskPhoneText() {
    return VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlMyDeskphone", "My Desk Phone");
}

} // namespace

void VQX3DeviceSettingsViewController::setCallingModeServices(CallingModeServices replacement) {
    givenServices() = std::move(replacement);
}

void VQX3DeviceSettingsViewController::resetCallingModeServices() { givenServices() = Services(); }

VQX3DeviceSettingsViewController::CallingModeServices
VQX3DeviceSettingsViewController::callingModeServicesOver(const std::shared_ptr<VQX3CallsSession>& session) {
    return servicesOver(session);
}

const VQX3DeviceSettingsViewController::CallingModeServices&
VQX3DeviceSettingsViewController::callingModeServices() const {
    const Services& given = givenServices();
    return given.numberOfCalls ? given : m_callingModeServices;
}

namespace {

VQX3DeviceSettingsViewController::SettingsWindowOpener& settingsWindowOpener() {
    static SharedSlot<VQX3DeviceSettingsViewController::SettingsWindowOpener> opener;
    return *opener;
}

} // namespace

void VQX3DeviceSettingsViewController::setSettingsWindowOpener(SettingsWindowOpener opener) {
    settingsWindowOpener() = std::move(opener);
}

QString VQX3DeviceSettingsViewController::callingModeTooltip() const {
    auto provider = m_session->otherPhonesProviderIfMade();
    if (callingModeServices().numberOfCalls() > 0) {
        const QString text = provider ? provider->tooltipForActiveCalls() : QString();
        return !text.isEmpty() ? text
                               : VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlActiveCallsTooltip",
                                                     "You must end your calls before changing this setting");
    }
    auto sharedControl = callingModeServices().sharedControlManager();
    if (sharedControl && sharedControl->isSharedControlEnabled()) {
        return VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlDeskPhoneTooltip",
                                   "Place and receive calls using My Desk Phone");
    }
    auto otherPhone = callingModeServices().otherPhoneManager();
    if (otherPhone && otherPhone->isOtherPhoneActivated()) {
        return provider ? provider->tooltipForPlaceAndReceiveCalls() : QString();
    }
    return VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlComputerModeTooltip",
                               "Place and receive calls using This Computer");
}

bool VQX3DeviceSettingsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sharedControlComboBox && m_tooltipHandler) {
        if (event->type() == QEvent::Enter) {
            const QString text = callingModeTooltip();
            if (!text.isEmpty()) {
                m_tooltipHandler->showTooltipForView(m_sharedControlComboBox, text);
            }
        } else if (event->type() == QEvent::Leave) {
            m_tooltipHandler->cancelCurrentTooltip();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3DeviceSettingsViewController::openOtherPhonesConfiguration() {
    if (!settingsWindowOpener()) {
        VQX3Log::error("[%@] No settings window to open", ClassName);
        return;
    }
    settingsWindowOpener()(QStringLiteral("userPreferencesCategoryTitleKey"),
                           QStringLiteral("otherPhonesCategoryTitleKey"));
}

void VQX3DeviceSettingsViewController::openOtherPhonesConfigurationAndEdit(const QString& number) {
    m_session->otherPhonesProvider()->markPhoneAsInvalid(number);
    openOtherPhonesConfiguration();
}

void VQX3DeviceSettingsViewController::buildCallingModeSection(QGridLayout* grid, int& row) {
    m_sharedControlTitleTextField = new QLabel(
        VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlTitle", "Place and Receive Calls Using..."),
        this);
    m_sharedControlTitleTextField->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    m_sharedControlTitleTextField->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    grid->addWidget(m_sharedControlTitleTextField, row++, 0, 1, 2);
    m_sharedControlComboBox = new VQX3ComboBoxAvSettings(this);
    m_sharedControlComboBox->setObjectName(VQX3AutomationAVSettingsCallingModeIdentifier);
    m_sharedControlComboBox->setAccessibleName(QStringLiteral("Calling mode"));
    grid->addWidget(m_sharedControlComboBox, row++, 0, 1, 2);
    m_sharedControlNoticeTextField = new QLabel(
        VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlNotice",
                            "These microphone, speaker and camera settings will only be applied to your media "
                            "recordings."),
        this);
    m_sharedControlNoticeTextField->setObjectName(VQX3AutomationDeviceSettingsSharedControlNoticeIdentifier);
    m_sharedControlNoticeTextField->setWordWrap(true);
    m_sharedControlNoticeTextField->setFixedWidth(232);
    m_sharedControlNoticeTextField->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")).name()));
    m_sharedControlNoticeTextField->setFont(
        VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultSmallFontSize")));
    m_sharedControlNoticeTextField->hide();
    grid->addWidget(m_sharedControlNoticeTextField, row++, 0, 1, 2);

    m_tooltipHandler = std::make_shared<VQX3TooltipHandler>();
    m_sharedControlComboBox->installEventFilter(this);

    m_callingModeMenu = new QMenu(this);
    m_callingModeMenu->setObjectName(VQX3AutomationDeviceSettingsCallingModeMenuIdentifier);
    QPointer<VQX3DeviceSettingsViewController> guard(this);
    // The picker's own list never opens: a click drops the menu instead, unless a call exists.
    m_sharedControlComboBox->setOpenHandler([guard] {
        if (!guard || guard->callingModeServices().numberOfCalls() > 0) {
            return;
        }
        if (guard->m_callingModeMenu->isVisible()) {
            guard->m_callingModeMenu->hide();
            return;
        }
        guard->rebuildCallingModeMenu();
        auto* combo = guard->m_sharedControlComboBox.data();
        guard->m_callingModeMenu->popup(combo->mapToGlobal(QPoint(0, combo->height())));
        guard->configureNonClosingClickAreaForSharedControlComboBoxMenu();
    });
    connect(m_callingModeMenu, &QMenu::aboutToHide, this, [guard] {
        if (auto* popover = guard ? qobject_cast<VQX3ToggledPopover*>(guard->window()) : nullptr) {
            popover->setAdditionalNonClosingArea(QRectF());
        }
    });

    auto& center = NotificationCenter::defaultCenter();
    auto on = [&](const QString& name, std::function<void()> reaction) {
        m_observers.push_back(center.addObserver(name, [guard, reaction](const Notification&) {
            if (guard) {
                reaction();
            }
        }));
    };
    for (const QString& name : {VQX3SharedControlManagerDidEnableSharedControlNotification,
                                VQX3SharedControlManagerDidDisableSharedControlNotification}) {
        on(name, [this] {
            setupSharedControlComboBox();
            updateSharedControlNoticeLabelVisibility();
        });
    }
    for (const QString& name :
         {VQX3CallDidEndNotification, VQX3CallSessionManagerDidCreateCallNotification, VQX3IncomingCall}) {
        on(name, [this] { updateCallingModeEnabled(); });
    }
    on(VQX3OtherPhoneNumberDidChangeNotification, [this] { rebuildCallingModeMenu(); });
    setupSharedControlComboBox();
    updateSharedControlNoticeLabelVisibility(false);
}

void VQX3DeviceSettingsViewController::setupSharedControlComboBox() {
    if (!m_sharedControlComboBox) {
        return;
    }
    auto sharedControl = callingModeServices().sharedControlManager();
    m_selecting = true;
    m_sharedControlComboBox->clear();
    m_sharedControlComboBox->addItems({thisComputerText(), otherPhonesText()});
    if (sharedControl && sharedControl->isActiveControllableEndpointAvailable()) {
        m_sharedControlComboBox->addItem(deskPhoneText());
    }
    m_selecting = false;
    updateCallingModeEnabled();
    rebuildCallingModeMenu();
}

void VQX3DeviceSettingsViewController::updateCallingModeEnabled() {
    if (m_sharedControlComboBox) {
        m_sharedControlComboBox->setEnabled(callingModeServices().numberOfCalls() == 0);
    }
}

void VQX3DeviceSettingsViewController::rebuildCallingModeMenu() {
    if (!m_callingModeMenu) {
        return;
    }
    m_callingModeMenu->clear();
    auto sharedControl = callingModeServices().sharedControlManager();
    QPointer<VQX3DeviceSettingsViewController> guard(this);
    auto* computer = m_callingModeMenu->addAction(
        VQX3CallingModeImages::iconWithImages(QStringLiteral("shc-computer-n"), QStringLiteral("shc-computer-h")),
        thisComputerText());
    computer->setObjectName(VQX3AutomationCallingModeThisComputerItemIdentifier);
    connect(computer, &QAction::triggered, this, [guard] {
        if (guard) {
            guard->changeSharedControlMode(ThisComputerMode);
        }
    });
    showCallingMode(ThisComputerMode);
    if (sharedControl && sharedControl->isActiveControllableEndpointAvailable()) {
        auto* desk = m_callingModeMenu->addAction(
            VQX3CallingModeImages::iconWithImages(QStringLiteral("shc-deskphone-n"), QStringLiteral("shc-deskphone-h")),
            deskPhoneText());
        desk->setObjectName(VQX3AutomationCallingModeDeskPhoneItemIdentifier);
        connect(desk, &QAction::triggered, this, [guard] {
            if (guard) {
                guard->changeSharedControlMode(DeskPhoneMode);
            }
        });
        if (sharedControl->isSharedControlEnabled()) {
            showCallingMode(DeskPhoneMode);
        }
    }
    if (VQX3OtherPhonesProvider::allowOtherPhones(*m_session)) {
        auto* phones =
            m_callingModeMenu->addMenu(VQX3CallingModeImages::iconWithImages(QStringLiteral("TCmode_menu_normal"),
                                                                             QStringLiteral("TCmode_menu_hover")),
                                       otherPhonesText());
        phones->setObjectName(VQX3AutomationCallingModeOtherPhonesMenuIdentifier);
        phones->menuAction()->setObjectName(VQX3AutomationCallingModeOtherPhonesItemIdentifier);
        const auto items = m_session->otherPhonesProvider()->menuItems();
        for (const auto& item : items) {
            const QString label = item->title();
            const QString number = item->phone();
            auto* phone = phones->addAction(QStringLiteral("%1\t%2").arg(label, number));
            phone->setObjectName(VQX3AutomationCallingModeOtherPhoneItemIdentifier + number);
            phone->setCheckable(true);
            phone->setChecked(item->isActivated());
            phone->setEnabled(!item->isDirty());
            connect(phone, &QAction::triggered, this, [guard, number, label] {
                if (guard) {
                    guard->changeOtherPhoneMode(number, label);
                }
            });
            if (item->isActivated()) {
                showCallingMode(OtherPhonesMode, label);
            }
        }
        if (!items.isEmpty()) {
            phones->addSeparator();
        }
        auto* configure = phones->addAction(
            VQX3LocalizedString("VQX3ConfigurationTCConfigureOtherPhonesTitle", "Configure Other Phones..."));
        configure->setObjectName(VQX3AutomationCallingModeConfigureOtherPhonesItemIdentifier);
        connect(configure, &QAction::triggered, this, [guard] {
            if (guard) {
                guard->openOtherPhonesConfiguration();
            }
        });
    }
}

void VQX3DeviceSettingsViewController::showCallingMode(CallingMode mode, const QString& phoneLabel) {
    if (!m_sharedControlComboBox) {
        return;
    }
    m_selecting = true;
    switch (mode) {
    case DeskPhoneMode:
        m_sharedControlComboBox->setCurrentIndex(2);
        m_sharedControlComboBox->setItemText(2, deskPhoneText());
        break;
    case OtherPhonesMode:
        m_sharedControlComboBox->setCurrentIndex(1);
        m_sharedControlComboBox->setItemText(1, QStringLiteral("%1 (%2)").arg(otherPhonesText(), phoneLabel));
        break;
    default:
        if (mode != ThisComputerMode) {
            VQX3Log::warn("[%@] Event is ignored: %@. { Called from: %@ }", ClassName, QString::number(int(mode)),
                          ClassName);
        } else {
            m_sharedControlComboBox->setCurrentIndex(0);
        }
        m_sharedControlComboBox->setItemText(1, otherPhonesText());
        break;
    }
    // The picker shows the mode's picture as it looks highlighted.
    static const char* const pictures[] = {"shc-computer-h", "TCmode_menu_hover", "shc-deskphone-h"};
    const int shown = m_sharedControlComboBox->currentIndex();
    const CallingMode pictureMode = mode == OtherPhonesMode || mode == DeskPhoneMode ? mode : ThisComputerMode;
    if (shown >= 0) {
        for (int i = 0; i < m_sharedControlComboBox->count(); ++i) {
            m_sharedControlComboBox->setItemIcon(i, QIcon());
        }
        m_sharedControlComboBox->setItemIcon(shown, QPixmap::fromImage(VQX3CallingModeImages::imageNamed(
                                                        QString::fromLatin1(pictures[int(pictureMode)]))));
    }
    m_selecting = false;
    NotificationCenter::defaultCenter().post(NexboardJoinMeetingUpdateNotification);
}

void VQX3DeviceSettingsViewController::changeSharedControlMode(CallingMode mode) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("changeSharedControlMode"));
    showCallingMode(mode);
    const bool wish = mode == DeskPhoneMode;
    if (auto sharedControl = callingModeServices().sharedControlManager();
        sharedControl && wish != sharedControl->isSharedControlEnabled()) {
        sharedControl->enableSharedControl(wish);
    }
    if (auto otherPhone = callingModeServices().otherPhoneManager();
        otherPhone && otherPhone->isOtherPhoneActivated()) {
        otherPhone->deactivateOtherPhoneMode();
    }
}

void VQX3DeviceSettingsViewController::changeOtherPhoneMode(const QString& number, const QString& label) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("changeOtherPhoneMode"));
    auto otherPhone = callingModeServices().otherPhoneManager();
    if (number.isEmpty() || !otherPhone) {
        return;
    }
    QPointer<VQX3DeviceSettingsViewController> guard(this);
    otherPhone->activateOtherPhoneModeWithNumber(number, [guard, number, label](const std::optional<Error>& error) {
        if (!guard) {
            return;
        }
        if (error) {
            guard->handleOtherPhoneError(error->code(), number);
            return;
        }
        // Calls now go to the other phone, so the desk phone is let go; the saved mode
        // stays the other phone's.
        auto sharedControl = guard->callingModeServices().sharedControlManager();
        if (sharedControl && sharedControl->isConnectedToEndpoint()) {
            sharedControl->enableSharedControl(false);
            if (auto factory = guard->m_session->configFactory()) {
                if (auto config = factory->currentConfig()) {
                    config->calls().setSharedControlMode(VQX3SharedControlManager::OtherPhoneMode);
                }
            }
        }
        guard->showCallingMode(OtherPhonesMode, label);
    });
}

void VQX3DeviceSettingsViewController::handleOtherPhoneError(qint64 code, const QString& number) {
    const QString dismiss = VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper();
    QString message;
    QStringList buttons{dismiss};
    if (code == 5) {
        message = VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneErrorInvalidState",
                                      "There is a problem with the Other Phone service at this time. If the problem "
                                      "persists, please contact your support team.");
    } else if (code == 200) {
        // The characters named are the ones the other phone's number field takes.
        message = cocoaFormat(VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneErrorInvalidNumber",
                                                  "There is a problem with the phone number used for the selected "
                                                  "Other Phone.\nYou can use only:\n%@0123456789 and spaces"),
                              VQX3ConfigurationItemTelecommuter::PhoneSymbols);
        buttons = {VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneUpdateNumber", "Update number").toUpper(),
                   dismiss};
    } else {
        message = VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneErrorActivateOrDeactivateFailure",
                                      "The calling mode could not be changed at this time. If the problem persists, "
                                      "please contact your support team.");
    }
    QPointer<VQX3DeviceSettingsViewController> guard(this);
    m_alerts.showAlertWithMessage(message, VQX3AlertImageType::Error, buttons, VQX3MainWindowIdentifier, QRect(),
                                  QString(), [guard, code, number](qint64 index) {
                                      if (guard && index == 0 && code == 200) {
                                          guard->openOtherPhonesConfigurationAndEdit(number);
                                      }
                                  });
}

void VQX3DeviceSettingsViewController::configureNonClosingClickAreaForSharedControlComboBoxMenu() {
    auto* popover = qobject_cast<VQX3ToggledPopover*>(window());
    QComboBox* picker = m_sharedControlComboBox;
    if (!popover || !picker) {
        return;
    }
    if (!m_callingModeMenu || !m_callingModeMenu->isVisible()) {
        popover->setAdditionalNonClosingArea(QRectF());
        return;
    }
    // Below the picker and as wide as it; the menu's own area where it reaches further.
    const QRectF below(QPointF(picker->mapTo(this, QPoint(0, picker->height()))),
                       QSizeF(picker->width(), SharedControlMenuNonClosingHeight));
    const QRectF menu(QPointF(mapFromGlobal(m_callingModeMenu->pos())), QSizeF(m_callingModeMenu->size()));
    popover->setAdditionalNonClosingArea(below.united(menu));
}

void VQX3DeviceSettingsViewController::updateSharedControlNoticeLabelVisibility(bool withWindowAdjustment) {
    QLabel* notice = m_sharedControlNoticeTextField;
    if (!notice) {
        return;
    }
    auto sharedControl = callingModeServices().sharedControlManager();
    const bool on = sharedControl && sharedControl->isSharedControlEnabled();
    if (on == m_sharedControlNoticeShown && (m_sharedControlNoticeAnimation || notice->isVisibleTo(this) == on)) {
        return;
    }
    m_sharedControlNoticeShown = on;
    if (m_sharedControlNoticeAnimation) {
        m_sharedControlNoticeAnimation->stop();
        delete m_sharedControlNoticeAnimation;
    }
    // The notice takes its height and the layout's spacing while it shows.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int spacing = grid ? std::max(0, grid->verticalSpacing()) : 0;
    const bool visible = notice->isVisibleTo(this);
    const int from = visible ? notice->height() : 0;
    const int to = on ? SharedControlNoticeHeight : 0;
    QWidget* host = window() != this ? window() : nullptr;
    const int baseHeight = host ? host->height() - (visible ? from + spacing : 0) : 0;
    const int keptBottom = host ? host->geometry().bottom() : 0;
    notice->setFixedHeight(from);
    notice->setVisible(true);
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(SharedControlNoticeAnimationMilliseconds);
    // The window follows its content while the notice grows or shrinks; a popover
    // above its anchor grows upwards, so that its bottom stays on the anchor.
    const auto follow = [this, withWindowAdjustment, spacing, baseHeight, keptBottom](int height, bool hideAfter) {
        QLabel* field = m_sharedControlNoticeTextField;
        if (!field) {
            return;
        }
        field->setFixedHeight(height);
        if (hideAfter) {
            field->hide();
        }
        QWidget* host = window();
        if (!host || host == this) {
            return;
        }
        host->resize(host->width(), baseHeight + (hideAfter ? 0 : height + spacing));
        auto* popover = qobject_cast<VQX3Popover*>(host);
        if (withWindowAdjustment && popover && popover->chosenEdge() == VQX3PopoverPlacement::Above) {
            popover->move(popover->x(), keptBottom - popover->height() + 1);
        }
    };
    connect(animation, &QVariantAnimation::valueChanged, this,
            [follow](const QVariant& value) { follow(value.toInt(), false); });
    connect(animation, &QVariantAnimation::finished, this, [follow, to] { follow(to, to == 0); });
    m_sharedControlNoticeAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
