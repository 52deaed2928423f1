#pragma once

#include "VQX3CallFeaturesMenuItemView.h"

#include "Platform/Foundation/Notifications.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationIncomingCallFeaturesMenuIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallFeaturesMenuIdentifier");

class QAction;
class QMenu;
class VQX3CallFeatureManager;
class VQX3CallFeatureMenuConfiguration;
class VQX3IncomingCallFeaturesMenuDelegate;

// The menu through which the user switches the features that act on the incoming
// calls of one extension (the own one when none is given): send all calls, call
// forwarding, forwarding when busy or not answered, enhanced forwarding and QV900.
// Entry 0 is the title item the host's pop-up button shows while the menu is closed:
// the feature that is on, or an invitation to choose one. The other entries are
// there while their feature is offered, checked while it is on; choosing one asks for
// the opposite state, and the menu changes only when the server's change is reported.
class VQX3CallFeaturesMenuController : public std::enable_shared_from_this<VQX3CallFeaturesMenuController>,
                                       public VQX3CallFeaturesMenuItemViewDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeaturesMenuController");

    enum MenuItemType : int {
        PlaceholderItem = 0,
        SendAllCallsItem = 1,
        CallForwardingItem = 2,
        CallForwardingBusyNoAnswerItem = 3,
        EnhancedCallForwardingItem = 4,
        QV900Item = 5,
    };
    // The property of each entry's QAction that names its image; the alternate image
    // (shown under the pointer) is under ImageNameProperty + "Alternate".
    static constexpr const char* ImageNameProperty = "imageName";
    static constexpr const char* ItemTypeProperty = "menuItemType";

    static std::shared_ptr<VQX3CallFeaturesMenuController>
    create(std::shared_ptr<VQX3CallFeatureManager> manager, const QString& extension,
           std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> delegate);
    ~VQX3CallFeaturesMenuController() override;
    VQX3CallFeaturesMenuController(const VQX3CallFeaturesMenuController&) = delete;
    VQX3CallFeaturesMenuController& operator=(const VQX3CallFeaturesMenuController&) = delete;

    static int menuItemTypeForFeatureType(int featureType);
    // The name log lines print for an item type; "Unknown" outside the table.
    static QString stringWithVQX3CallFeatureMenuItemType(int itemType);

    QString extension() const { return m_extension; }
    std::shared_ptr<VQX3CallFeatureMenuConfiguration> configuration() const { return m_configuration; }
    QMenu* optionsMenu();
    bool isMenuOpen() const { return m_menuOpen; }

    // The title item the closed menu shows; the handler is told whenever it is set again.
    QString placeholderTitle() const;
    void setTitleItemChangedHandler(std::function<void()> handler) { m_titleItemChanged = std::move(handler); }
    QString placeholderImageName() const;

    void setupCallFeaturesView();
    void updatePopupButtonView();
    void displayProperItemAsDefault();
    void menuWillOpen();
    void menuDidClose();
    // The entry of a feature type, or nothing.
    QAction* menuItemViewForFeatureType(int featureType) const;
    bool isDescriptionVisibleForItemType(int itemType) const override;
    QString descriptionForItemType(int itemType) const override;
    // The view that shows the entry of a feature type, or nothing.
    VQX3CallFeaturesMenuItemView* itemViewForFeatureType(int featureType) const;
    void callFeaturesDidChangeState(const Notification& notification);

    // The entries' actions.
    void sendAllCalls();
    void forwardAllCalls();
    void forwardBusyNoAnswerCalls();
    void enhancedCallForwarding();
    void enableQV900();

private:
    VQX3CallFeaturesMenuController(std::shared_ptr<VQX3CallFeatureManager> manager, QString extension,
                                   std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> delegate);
    void subscribe();
    QAction* addEntry(int itemType, const QString& title, const QString& image, const QString& alternateImage,
                      void (VQX3CallFeaturesMenuController::*action)());
    void askForDestination(int featureType, const QString& title);

    std::shared_ptr<VQX3CallFeatureManager> m_manager;
    QString m_extension;
    std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> m_delegate;
    std::shared_ptr<VQX3CallFeatureMenuConfiguration> m_configuration;
    std::unique_ptr<QMenu> m_menu;
    bool m_menuOpen = false;
    std::function<void()> m_titleItemChanged;
    std::vector<ObserverToken> m_tokens;
};
