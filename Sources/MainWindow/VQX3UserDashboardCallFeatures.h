#pragma once

#include "Sources/CallFeatures/VQX3IncomingCallFeaturesMenuDelegate.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class VQX3CallsSession;
class QMenu;
class VQX3CallFeaturesMenuController;
class VQX3EnhancedCallForwardingViewController;

// The user dashboard's part in the call features of the user's own extension: the
// call-features menu the strip offers and the prompts that menu asks of its host. The
// forwarding prompt and the enhanced forwarding dialog (270 by 440, always for the
// user's own extension) open as sheets on the strip's window.
class VQX3UserDashboardCallFeatures : public VQX3IncomingCallFeaturesMenuDelegate,
                                      public std::enable_shared_from_this<VQX3UserDashboardCallFeatures> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserDashboardCallFeatures");
    static constexpr int EnhancedCallForwardingWidth = 270;
    static constexpr int EnhancedCallForwardingHeight = 440;
    static constexpr int CallForwardingPromptWidth = 350;
    static constexpr int CallForwardingPromptSpacing = 44;

    // The menu and dialogs act through the session's call features manager.
    VQX3UserDashboardCallFeatures(std::shared_ptr<VQX3CallsSession> session, QWidget* strip);
    ~VQX3UserDashboardCallFeatures() override;

    // The menu for the signed-in user's extension, made at first use; none before the
    // call-feature manager exists.
    std::shared_ptr<VQX3CallFeaturesMenuController> callFeaturesMenuController();
    // Pops the call-features menu up under the strip; false when there is none.
    bool showCallFeaturesMenu();

    // Asks for a forwarding destination in a prompt on the strip's window, starting
    // from the last destination used; only a dial string can be confirmed.
    bool showCallForwardingPopupWithTitle(const QString& title,
                                          std::function<void(const QString& destination)> completion) override;
    VQX3EnhancedCallForwardingViewController* showEnhancedCallForwardingPopup();
    // The menu names no extension on the dashboard: the dialog edits the user's own.
    bool showEnhancedCallForwardingPopupForExtension(const QString& extension) override;

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
    QPointer<QWidget> m_strip;
    std::shared_ptr<VQX3CallFeaturesMenuController> m_menuController;
};
