#include "VQX3AudioVideoMainMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QAction>

namespace {

const QString EnableVideoKeyPath = QStringLiteral("videoConfiguration.enableVideo");

std::shared_ptr<VQX3Config> preferences(VQX3CallsSession& session) {
    auto factory = session.configFactory();
    return factory ? factory->currentConfig() : nullptr;
}

struct KindInfo {
    const char* headingKey;
    const char* heading;
    const char* placeholderKey;
    const char* placeholder;
    const char* identifier;
};

const KindInfo kinds[5] = {{"VQX3MainMenuMicrophoneItemTitle", "Microphone", "VQX3AudioVideoMainMenuNoInputDevice",
                            "No Microphone available", "microphoneDevicesListMenuItem"},
                           {"VQX3MainMenuSpeakerItemTitle", "Speaker", "VQX3AudioVideoMainMenuNoSpeakerDevice",
                            "No Speaker available", "speakerDevicesListMenuItem"},
                           {"VQX3MainMenuRingerItemTitle", "Ringer", "VQX3AudioVideoMainMenuNoRingerDevice",
                            "No Ringing device available", "ringerDevicesListMenuItem"},
                           {"VQX3MainMenuNotificationsItemTitle", "Notifications",
                            "VQX3AudioVideoMainMenuNoNotificationDevice", "No Notification device available",
                            "notificationDevicesListMenuItem"},
                           {"VQX3MainMenuCameraItemTitle", "Camera", "VQX3AudioVideoMainMenuNoCameraDevice",
                            "No Camera available", "cameraDevicesListMenuItem"}};

QString placeholderOf(int kind) { return VQX3LocalizedString(kinds[kind].placeholderKey, kinds[kind].placeholder); }

QString chosenName(const VQX3Config& config, int kind) {
    switch (kind) {
    case VQX3AudioVideoMainMenuController::Microphone:
        return config.devices().microphone();
    case VQX3AudioVideoMainMenuController::Speaker:
        return config.devices().speaker();
    case VQX3AudioVideoMainMenuController::Ringer:
        return config.devices().ringingDevice();
    case VQX3AudioVideoMainMenuController::Notifications:
        return config.devices().notificationDevice();
    default:
        return config.devices().camera();
    }
}

void setChosenName(VQX3Config& config, int kind, const QString& name) {
    switch (kind) {
    case VQX3AudioVideoMainMenuController::Microphone:
        config.devices().setMicrophone(name);
        break;
    case VQX3AudioVideoMainMenuController::Speaker:
        config.devices().setSpeaker(name);
        break;
    case VQX3AudioVideoMainMenuController::Ringer:
        config.devices().setRingingDevice(name);
        break;
    case VQX3AudioVideoMainMenuController::Notifications:
        config.devices().setNotificationDevice(name);
        break;
    default:
        config.devices().setCamera(name);
        break;
    }
}

std::function<void()>& reloginHandler() {
    static SharedSlot<std::function<void()>> relogin;
    return *relogin;
}

} // namespace

void VQX3AudioVideoMainMenuController::setRelogin(std::function<void()> relogin) {
    reloginHandler() = std::move(relogin);
}

VQX3AudioVideoMainMenuController::VQX3AudioVideoMainMenuController(QMenu* audioVideoMenu,
                                                                   std::shared_ptr<VQX3CallsSession> session,
                                                                   std::shared_ptr<VQXLClient> client,
                                                                   VQX3AlertHandler& alerts)
    : QObject(audioVideoMenu), m_session(std::move(session)), m_alerts(alerts), m_client(std::move(client)),
      m_menu(audioVideoMenu) {
    Q_ASSERT(m_session);
    for (int kind = Microphone; kind <= Camera; ++kind) {
        auto* heading = m_menu->addAction(VQX3LocalizedString(kinds[kind].headingKey, kinds[kind].heading));
        heading->setEnabled(false);
        auto* item = m_menu->addAction(placeholderOf(kind));
        item->setObjectName(QString::fromLatin1(kinds[kind].identifier));
        item->setMenu(new QMenu(m_menu));
        m_deviceItems[kind] = item;
        m_menu->addSeparator();
    }
    m_preferredDevicesItem =
        m_menu->addAction(VQX3LocalizedString("VQX3MainMenuPreferredDevicesItemTitle", "Preferred Devices..."));
    m_preferredDevicesItem->setObjectName(VQX3AutomationAudioVideoMainMenuPreferredDevicesMenuItemIdentifier);
    m_videoCallingItem = m_menu->addAction(VQX3LocalizedString("VQX3MainMenuVideoCallingItemTitle", "Video Calling"));
    m_videoCallingItem->setObjectName(VQX3AutomationAudioVideoMainMenuVideoCallingMenuItemIdentifier);
    m_videoCallingItem->setCheckable(true);
    connect(m_videoCallingItem, &QAction::triggered, this, [this] { changeVideoCalling(); });

    auto& center = NotificationCenter::defaultCenter();
    QPointer<VQX3AudioVideoMainMenuController> guard(this);
    auto on = [&](const QString& name, std::function<void(const Notification&)> reaction) {
        m_observers.push_back(center.addObserver(name, [guard, reaction](const Notification& n) {
            if (guard) {
                reaction(n);
            }
        }));
    };
    on(QStringLiteral("VQXLClientDidLoginNotification"), [this](const Notification&) {
        for (int kind = Microphone; kind <= Camera; ++kind) {
            setupDeviceMenu(kind);
        }
        setupVideoCallingMenuItem();
    });
    const QList<std::pair<QString, int>> lists = {{VQX3MicrophoneDeviceListChanged, Microphone},
                                                  {VQX3SpeakerDeviceListChanged, Speaker},
                                                  {VQX3RingingDeviceListChanged, Ringer},
                                                  {VQX3CameraDeviceListChanged, Camera}};
    for (const auto& [name, kind] : lists) {
        on(name, [this, kind = kind](const Notification&) { setupDeviceMenu(kind); });
    }
    const QList<std::pair<QString, int>> changes = {{VQX3MicrophoneDeviceChanged, Microphone},
                                                    {VQX3SpeakerDeviceChanged, Speaker},
                                                    {VQX3RingingDeviceChanged, Ringer},
                                                    {VQX3DevicesDidChangeCameraNotification, Camera}};
    for (const auto& [name, kind] : changes) {
        on(name, [this, kind = kind](const Notification& n) {
            const QString device = n.object.typeId() == QMetaType::QString ? n.object.toString() : QString();
            updateSubmenuForMenuItem(kind, device.isEmpty() ? placeholderOf(kind) : device);
        });
    }
    on(QStringLiteral("VQXLClientReceivedNewConfiguration"),
       [this](const Notification&) { setupVideoCallingMenuItem(); });
    for (int kind = Microphone; kind <= Camera; ++kind) {
        setupDeviceMenu(kind);
    }
    setupVideoCallingMenuItem();
}

VQX3AudioVideoMainMenuController::~VQX3AudioVideoMainMenuController() = default;

std::shared_ptr<VQXLXSDConfigurationData> VQX3AudioVideoMainMenuController::clientConfiguration() const {
    auto manager = m_client ? m_client->configurationManager() : nullptr;
    return manager ? manager->configurationData() : nullptr;
}

void VQX3AudioVideoMainMenuController::setupDeviceMenu(int kind) {
    QAction* item = m_deviceItems[kind];
    if (!item) {
        return;
    }
    auto devices = m_session->devices();
    QStringList names;
    if (devices) {
        names = kind == Microphone ? devices->inputDeviceNames()
                : kind == Camera   ? devices->cameraDeviceNames()
                                   : devices->outputDeviceNames();
    }
    // The chosen device is the one the local preferences name.
    auto config = preferences(*m_session);
    const QString chosen = config ? chosenName(*config, kind) : QString();
    const int chosenIndex = names.indexOf(chosen);
    delete item->menu();
    auto* submenu = new QMenu(chosen.isEmpty() ? placeholderOf(kind) : chosen, m_menu);
    QPointer<VQX3AudioVideoMainMenuController> guard(this);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto* device = submenu->addAction(name);
        device->setShortcut(QKeySequence());
        device->setCheckable(true);
        device->setChecked(i == chosenIndex);
        connect(device, &QAction::triggered, this, [guard, kind, name] {
            if (guard) {
                guard->changeDevice(kind, name);
            }
        });
    }
    item->setText(submenu->title());
    item->setMenu(submenu);
}

void VQX3AudioVideoMainMenuController::updateSubmenuForMenuItem(int kind, const QString& title) {
    QAction* item = m_deviceItems[kind];
    if (!item || !item->menu()) {
        return;
    }
    item->menu()->setTitle(title);
    item->setText(title);
    for (auto* device : item->menu()->actions()) {
        device->setChecked(device->text() == title);
    }
}

void VQX3AudioVideoMainMenuController::changeDevice(int kind, const QString& name) {
    if (auto devices = m_session->devices()) {
        switch (kind) {
        case Microphone:
            devices->changeMicrophoneDevice(name);
            break;
        case Speaker:
            devices->changeSpeakerDevice(name);
            break;
        case Ringer:
            devices->changeRingingDevice(name);
            break;
        case Camera:
            devices->changeCameraDevice(name);
            break;
        default:
            break; // the notification sound is only a preference
        }
    }
    // The menu toggles the item it triggers: the marks follow the device in use (the
    // model's notification has named it by now), or the notification sound chosen.
    if (QAction* item = m_deviceItems[kind]; item && item->menu()) {
        updateSubmenuForMenuItem(kind, kind == Notifications ? name : item->menu()->title());
    }
    auto config = preferences(*m_session);
    if (config && chosenName(*config, kind) != name) {
        setChosenName(*config, kind, name);
        if (!config->save()) {
            VQX3Log::error("[%@] The device choice could not be saved", ClassName);
        }
    }
}

void VQX3AudioVideoMainMenuController::setupVideoCallingMenuItem() {
    if (!m_videoCallingItem) {
        return;
    }
    auto connection = m_session->connectionManager();
    auto user = connection ? connection->user() : nullptr;
    auto callService = user ? user->callService() : nullptr;
    const bool allowed = callService && KXCapability::isAllowed(callService->videoCapability());
    auto data = clientConfiguration();
    auto item = data ? data->itemForKeyPath(EnableVideoKeyPath) : nullptr;
    // A setting the administrator locked is not the user's to change.
    m_videoCallingItem->setEnabled(allowed && !(item && item->locked()));
    m_videoCallingItem->setChecked(data && data->valueForKeyPath(EnableVideoKeyPath).toBool());
}

void VQX3AudioVideoMainMenuController::changeVideoCalling() {
    auto calls = m_session->callSessionManager();
    auto connection = m_session->connectionManager();
    auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    const bool deskPhone = sharedControl && sharedControl->isSharedControlEnabled();
    if (m_client && m_client->state() == VQXLClientState::SignedIn && calls && calls->logoutAffectingCallsExist() &&
        !deskPhone) {
        QPointer<VQX3AudioVideoMainMenuController> guard(this);
        m_alerts.showAlertWithTitle(
            VQX3LocalizedString("VQX3ConfigurationViewController.reloginRequired", "Relogin required"),
            VQX3LocalizedString("VQX3PresenceView.logoutCallAlertMessage", "All active calls will be disconnected"),
            QStringList{VQX3LocalizedString("VQX3ConfigurationViewController.reloginAlertButton", "Relogin"),
                        VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
            VQX3MainWindowIdentifier, QString(), [guard](qint64 index) {
                if (!guard || index != 0) {
                    return;
                }
                guard->toggleVideoEnabled();
                if (auto manager = guard->m_session->callSessionManager()) {
                    manager->endAllCalls();
                }
                if (const auto& relogin = reloginHandler()) {
                    relogin();
                }
            });
        setupVideoCallingMenuItem();
        return;
    }
    toggleVideoEnabled();
}

void VQX3AudioVideoMainMenuController::toggleVideoEnabled() {
    auto data = clientConfiguration();
    auto item = data ? data->itemForKeyPath(EnableVideoKeyPath) : nullptr;
    if (!item || item->locked()) {
        VQX3Log::warn("[%@] Video calling cannot be changed here", ClassName);
        setupVideoCallingMenuItem();
        return;
    }
    data->setValueForKeyPath(EnableVideoKeyPath, data->valueForKeyPath(EnableVideoKeyPath).toBool() ? 0 : 1);
    m_client->configurationManager()->setConfigurationData(data);
    setupVideoCallingMenuItem();
}
