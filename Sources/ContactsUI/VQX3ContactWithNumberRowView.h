#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class VQX3Contact;
class VQX3ContactsManager;
class VQX3HoverButton;
class VQX3TooltipPresenter;
class ObserverToken;

inline const QString VQX3AutomationContactWithNumberRowViewIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewIdentifier");
inline const QString VQX3AutomationContactWithNumberRowViewAvatarImageIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewAvatarImageIdentifier");
inline const QString VQX3AutomationContactWithNumberRowViewPresenceImageIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewPresenceImageIdentifier");
inline const QString VQX3AutomationContactWithNumberRowViewDisplayNameLabelIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewDisplayNameLabelIdentifier");
inline const QString VQX3AutomationContactWithNumberRowViewDefaultNumberContainerIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewDefaultNumberContainerIdentifier");
inline const QString VQX3AutomationContactWithNumberRowViewDefaultNumberLabelIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewDefaultNumberLabelIdentifier");
inline const QString VQX3AutomationContactWithNumberRowViewMoreButtonIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewMoreButtonIdentifier");
inline const QString VQX3AutomationContactWithNumberRowViewOverlayViewIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberRowViewOverlayViewIdentifier");
inline const QString VQX3AutomationContactWithNumberMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationContactWithNumberMenuWindowIdentifier");

// One row of the lists in which a person is picked to add to a call: a contact (avatar,
// presence, name and, while hovered or selected, the number that will be dialled) or a
// typed number or address. A contact without a phone number is dimmed, cannot be
// highlighted and says why when the pointer rests on it. The more button and a right
// click open the contact's numbers, from which the user chooses the one to dial.
class VQX3ContactWithNumberRowView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactWithNumberRowView");
    inline static const QString NumberMenuItemAutomationIdentifier =
        QStringLiteral("VQX3AutomationContactListContextMenuSIPNumberIdentifier");
    static constexpr int NumberContainerWidth = 196;

    // The theme keys of the row's look, first match wins: a disabled row never highlights.
    static QString backgroundColorKey(bool disabled, bool hovered, bool selected);
    static QString textColorKey(bool hovered);

    // Names and sorts as the user's `manager` says (held weakly; the default orders
    // without one).
    explicit VQX3ContactWithNumberRowView(std::shared_ptr<VQX3ContactsManager> manager, QWidget* parent = nullptr);
    ~VQX3ContactWithNumberRowView() override;

    VQX3ContactWithNumberRowView* configureWithContact(const std::shared_ptr<VQX3Contact>& contact, qint64 index);
    VQX3ContactWithNumberRowView* configureWithString(const QString& text, qint64 index);

    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    const std::optional<VQX3ContactEndpoint>& preferedContactEndpoint() const { return m_preferedContactEndpoint; }
    void setpreferedContactEndpoint(const std::optional<VQX3ContactEndpoint>& endpoint);
    QString preferedContactNumber() const;
    QString preferedContactWithPrefix() const;
    QString stringForPreferedContactEndpoint(const std::optional<VQX3ContactEndpoint>& endpoint) const;
    QString validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const;
    bool shouldMarkEndpointAsDefault(const VQX3ContactEndpoint& endpoint) const;

    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool isDisabled() const { return m_disabled; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void applyProperHighlight();
    void moreButtonAction();
    void handleMouseEntered();
    void handleMouseExited();
    void cancelTooltip();
    // The tooltip handler, made on first use; a test may give its own.
    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler();
    void setTooltipHandler(std::shared_ptr<VQX3TooltipPresenter> handler) { m_tooltipHandler = std::move(handler); }

    QLabel* displayNameLabel() const { return m_displayNameLabel; }
    QLabel* avatarImage() const { return m_avatarImage; }
    QLabel* presenceImage() const { return m_presenceImage; }
    QWidget* defaultNumberContainer() const { return m_defaultNumberContainer; }
    QLabel* defaultNumberLabel() const { return m_defaultNumberLabel; }
    VQX3HoverButton* moreButton() const { return m_moreButton; }
    QWidget* overlayView() const { return m_overlayView; }
    std::shared_ptr<VQX3MenuFlowController> menuFlowController() const { return m_menuFlowController; }
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateDefaultNumber();
    void showAvatarAndPresence();
    void setTextColor(const QString& key);

    const std::weak_ptr<VQX3ContactsManager> m_manager;
    std::shared_ptr<VQX3Contact> m_contact;
    std::optional<VQX3ContactEndpoint> m_preferedContactEndpoint;
    bool m_hovered = false;
    bool m_disabled = false;
    bool m_selected = false;
    QLabel* m_displayNameLabel = nullptr;
    QLabel* m_avatarImage = nullptr;
    QLabel* m_presenceImage = nullptr;
    QWidget* m_defaultNumberContainer = nullptr;
    QLabel* m_defaultNumberLabel = nullptr;
    VQX3HoverButton* m_moreButton = nullptr;
    QWidget* m_overlayView = nullptr;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
    std::shared_ptr<VQX3TooltipPresenter> m_tooltipHandler;
    std::unique_ptr<ObserverToken> m_presenceObserver;
    std::unique_ptr<ObserverToken> m_avatarObserver;
};
