#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationOtherExtensionFeaturesButtonIdentifier =
    QStringLiteral("VQX3AutomationOtherExtensionFeaturesButtonIdentifier");
inline const QString VQX3AutomationOtherExtensionRowIdentifier =
    QStringLiteral("VQX3AutomationOtherExtensionRowIdentifier");

class VQX3CallFeatureManager;
class VQX3CallFeaturesMenuController;
class VQX3CallFeaturesSession;
class VQX3HoverButton;
class VQX3IncomingCallFeatureSet;
class VQX3TextLabel;

// One other extension whose incoming-call features the user may manage: the extension
// and a button that opens the feature menu for it. Turning forwarding on asks for the
// destination in a prompt that takes dial strings only.
class VQX3CallFeaturesForThirdPartyExtensionViewController : public QWidget {
    Q_OBJECT
public:
    inline static constexpr int RowHeight = 30;
    inline static constexpr int EnhancedCallForwardingWidth = 270;
    inline static constexpr int EnhancedCallForwardingHeight = 464;

    // The extension's features go through the session's call-feature manager, read from
    // it at each use.
    VQX3CallFeaturesForThirdPartyExtensionViewController(std::shared_ptr<VQX3CallFeaturesSession> session,
                                                         std::shared_ptr<VQX3IncomingCallFeatureSet> set,
                                                         QWidget* parent = nullptr);
    ~VQX3CallFeaturesForThirdPartyExtensionViewController() override;

    std::shared_ptr<VQX3IncomingCallFeatureSet> featureItem() const { return m_featureItem; }
    // Keeps the set and shows its extension ("" for none); the menu stays the one made
    // for the extension this view was made with.
    void setFeatureItem(std::shared_ptr<VQX3IncomingCallFeatureSet> set);
    std::shared_ptr<VQX3CallFeaturesMenuController> menuController() const { return m_menuController; }
    // The manager the extension's features go through now, or none without one.
    std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() const;
    VQX3TextLabel* extensionTextField() const { return m_extensionTextField; }
    VQX3HoverButton* callFeaturesPopupButton() const { return m_popupButton; }
    bool showCallForwardingPopupWithTitle(const QString& title, std::function<void(const QString&)> completion);
    // The enhanced forwarding dialog of the extension, 270 by 464, as a sheet of this
    // view's window.
    void showEnhancedCallForwardingPopupForExtension(const QString& extension);
    QWidget* separatorLine() const { return m_separatorLine; }

private:
    // The menu's title item on the button's face.
    void showTitleItem();
    void showExtension();
    class Relay;
    const std::shared_ptr<VQX3CallFeaturesSession> m_session;
    std::shared_ptr<VQX3IncomingCallFeatureSet> m_featureItem;
    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<VQX3CallFeaturesMenuController> m_menuController;
    VQX3TextLabel* m_extensionTextField = nullptr;
    VQX3HoverButton* m_popupButton = nullptr;
    QWidget* m_separatorLine = nullptr;
};
