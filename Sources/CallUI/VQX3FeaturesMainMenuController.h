#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "Platform/Foundation/Notifications.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class VQX3CallFeatureManager;
class VQX3MainWindowSession;

// The menu bar's Features menu: call forwarding, QV900, send all calls and extending the
// active call. It shows the features the call server allows, checks the ones that are
// on, and switches them through the call-feature manager; the items follow that
// manager's notifications only, so a refused switch leaves the check mark as it was.
class VQX3FeaturesMainMenuController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3FeaturesMainMenuController");

    // What it asks of the rest of the program: the user's call features, the client's
    // mode and the main window's prompt. A test derives to answer anew.
    class Services {
    public:
        virtual ~Services() = default;
        virtual std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() = 0;
        virtual std::optional<VQXLApplicationMode> applicationMode() = 0; // none while no client exists
        // Asks for the forwarding destination over the main window; the completion gets
        // the confirmed text and is not called when the prompt is cancelled.
        virtual void showForwardingPrompt(const QString& title, std::function<void(const QString&)> completion) = 0;
    };

    // The signed-in user's call features and main window, and the client's mode.
    class SessionServices final : public Services {
    public:
        explicit SessionServices(std::shared_ptr<VQX3MainWindowSession> session);
        std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() override;
        std::optional<VQXLApplicationMode> applicationMode() override;
        void showForwardingPrompt(const QString& title, std::function<void(const QString&)> completion) override;

    private:
        const std::shared_ptr<VQX3MainWindowSession> m_session;
    };

    explicit VQX3FeaturesMainMenuController(std::shared_ptr<Services> services, QObject* parent = nullptr);
    ~VQX3FeaturesMainMenuController() override;

    void attachToMenu(QMenu* menu);

    QAction* featuresMenuItem() const;
    QAction* callForwardMenuItem() const { return m_callForward; }
    QAction* qv900MenuItem() const { return m_qv900; }
    QAction* sendAllCallsMenuItem() const { return m_sendAllCalls; }
    QAction* extendCallMenuItem() const { return m_extendCall; }
    QAction* transferToVoicemailMenuItem() const { return m_transferToVoicemail; }

    void callForward();
    void qv900();
    void sendAllCalls();
    void extendCall();
    void transferToVoicemail();

    void setupCallForwardMenuItem();
    void setupQV900MenuItem();
    void setupSendAllCallsMenuItem();
    void setupExtendCallMenuItem();
    void setupMenuItemsVisibility();

private:
    // Shows or hides the entry; a hidden one is taken out of the menu.
    void setShown(QAction* item, bool shown);
    QAction* addItem(QMenu* menu, const QString& field, const char* key, const char* english,
                     void (VQX3FeaturesMainMenuController::*action)(), bool checkable);
    std::shared_ptr<VQX3CallFeatureManager> manager() const;

    std::shared_ptr<Services> m_services;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_callForward, m_qv900, m_sendAllCalls, m_extendCall, m_transferToVoicemail;
    std::vector<ObserverToken> m_observers;
};
