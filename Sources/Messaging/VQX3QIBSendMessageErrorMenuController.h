#pragma once

#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QPointer>
#include <QString>

#include <memory>

class KXMessage;
class QWidget;
class VQX3MenuNode;
class VQX3MessagingConversation;

// The menu of a message that failed: "Try again" and "Delete" for a message that was
// not sent, "Try again" alone for a file that could not be downloaded. A second
// request while it is open closes it; a request for another state shows the new
// entries in the same window. One per message row (or per table that paints them).
class VQX3QIBSendMessageErrorMenuController
    : public VQX3MenuFlowControlerDelegate,
      public std::enable_shared_from_this<VQX3QIBSendMessageErrorMenuController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBSendMessageErrorMenuController");
    inline static const QString WindowIdentifier = QStringLiteral("VQX3AutomationQibSendMessageErrorMenuIdentifier");
    inline static const QString TryAgainIdentifier =
        QStringLiteral("VQX3AutomationQibSendMessageErrorMenuTryAgainMenuItemIdentifier");
    inline static const QString DeleteIdentifier =
        QStringLiteral("VQX3AutomationQibSendMessageErrorMenuDeleteMenuItemIdentifier");
    static constexpr int ItemWidth = 130;

    static std::shared_ptr<VQX3QIBSendMessageErrorMenuController> create();
    ~VQX3QIBSendMessageErrorMenuController() override;

    // Toggles the menu next to the anchor's rectangle (the whole anchor when empty).
    void showMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                 const std::shared_ptr<KXMessage>& message, QWidget* view,
                                 bool failedDownloadAttachment, const QRect& rect = QRect());
    // The entries a message in that state gets, with their actions bound to it.
    static std::shared_ptr<VQX3MenuNode> menuForMessage(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                        const std::shared_ptr<KXMessage>& message,
                                                        bool failedDownloadAttachment);

    std::shared_ptr<VQX3MenuFlowController> menuFlowController() const { return m_menuFlowController; }
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }
    bool isMenuOpen() const { return m_menuFlowController && m_menuFlowController->menuOpen(); }
    void closeMenu();

    void menuDidClose() override {}

private:
    VQX3QIBSendMessageErrorMenuController() = default;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
};
