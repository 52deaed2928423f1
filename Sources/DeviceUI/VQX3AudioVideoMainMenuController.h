#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationAudioVideoMainMenuPreferredDevicesMenuItemIdentifier =
    QStringLiteral("VQX3AutomationAudioVideoMainMenuPreferredDevicesMenuItemIdentifier");
inline const QString VQX3AutomationAudioVideoMainMenuVideoCallingMenuItemIdentifier =
    QStringLiteral("VQX3AutomationAudioVideoMainMenuVideoCallingMenuItemIdentifier");

class VQX3AlertHandler;
class QAction;
class VQX3CallsSession;
class VQXLClient;
class VQXLXSDConfigurationData;

// The main menu's Audio/Video menu: for the microphone, the speaker, the ringer, the
// notification sound and the camera a heading and an item whose submenu lists the
// devices with a check mark on the chosen one, and the Video Calling switch. A choice
// takes effect at once in the device model and is saved in the local preferences.
class VQX3AudioVideoMainMenuController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3AudioVideoMainMenuController");
    enum Kind : int { Microphone = 0, Speaker = 1, Ringer = 2, Notifications = 3, Camera = 4 };

    // Fills the menu (and lives as its child) with the devices and calls of `session`
    // (non-null) and the video setting of `client`'s configuration (without a client the
    // switch stays off); the relogin question is asked through `alerts`.
    VQX3AudioVideoMainMenuController(QMenu* audioVideoMenu, std::shared_ptr<VQX3CallsSession> session,
                                     std::shared_ptr<VQXLClient> client, VQX3AlertHandler& alerts);
    ~VQX3AudioVideoMainMenuController() override;

    QMenu* audioVideoMenu() const { return m_menu; }
    // The item of a kind whose submenu lists the devices.
    QAction* devicesListMenuItem(int kind) const { return m_deviceItems[kind]; }
    QAction* videoCallingMenuItem() const { return m_videoCallingItem; }
    QAction* preferredDevicesMenuItem() const { return m_preferredDevicesItem; }

    void setupDeviceMenu(int kind);
    void setupVideoCallingMenuItem();
    // Moves the check mark to a name (a placeholder title clears every mark).
    void updateSubmenuForMenuItem(int kind, const QString& title);
    void changeDevice(int kind, const QString& name);
    void changeVideoCalling();
    void toggleVideoEnabled();

    // Signs in again after video calling was switched during calls; installed by the
    // application, whose client delegate signs in.
    static void setRelogin(std::function<void()> relogin);

private:
    std::shared_ptr<VQXLXSDConfigurationData> clientConfiguration() const;

    const std::shared_ptr<VQX3CallsSession> m_session;
    VQX3AlertHandler& m_alerts;
    const std::shared_ptr<VQXLClient> m_client;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_deviceItems[5];
    QPointer<QAction> m_videoCallingItem;
    QPointer<QAction> m_preferredDevicesItem;
    std::vector<ObserverToken> m_observers;
};
