#pragma once

#include "VQX3BLAItemViewController.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/CallFeatures/VQX3FeaturePanelSection.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"

#include <QList>
#include <QPointer>

#include <vector>

inline const QString VQX3AutomationBLAAutoRevertItemIdentifier =
    QStringLiteral("VQX3AutomationBLAAutoRevertItemIdentifier");
inline const QString VQX3AutomationBLACallAsButtonIdentifier =
    QStringLiteral("VQX3AutomationBLACallAsButtonIdentifier");
inline const QString VQX3AutomationBLACallAsMenuIdentifier = QStringLiteral("VQX3AutomationBLACallAsMenuIdentifier");
inline const QString VQX3AutomationBLALineItemIdentifier = QStringLiteral("VQX3AutomationBLALineItemIdentifier");
inline const QString VQX3AutomationBLAOwnLineItemIdentifier = QStringLiteral("VQX3AutomationBLAOwnLineItemIdentifier");

class QAction;
class VQX3CallFeaturesSession;
class QMenu;
class QVBoxLayout;
class VQX3HoverButton;
class VQX3LineAppearanceMenuItemViewDelegate;
class VQX3StatefulIconMenuItemView;

// The "Bridged Lines" section: one row per bridged line the server gives the user, with
// the calls on each line. Rows follow the call engine's groups whenever the connection
// changes (matched by owner, so a line that stays keeps its row), and each row reads
// its calls again when calls come, start or end.
class VQX3BLADisclosureViewController : public VQX3DisclosureViewController, public VQX3BLAItemViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BLADisclosureViewController");

    // The session's call sessions give the lines and their calls.
    VQX3BLADisclosureViewController(std::shared_ptr<VQX3CallFeaturesSession> session, const QString& title,
                                    VQX3FeaturePanelSection section, void* delegate, QWidget* parent = nullptr);

    QList<VQX3BLAItemViewController*> bridgedLineViewControllers() const;
    // 42 plus the rows' heights.
    double contentViewHeight() const override;
    void setupBridgedLineAppearanceItemViews();
    void updateLineAppearanceCalls();
    int lineAppearancePopupRequests() const { return m_popupRequests; }
    // Opens the "Call as" menu: the own line, each bridged line (usable while one of its
    // appearances is free) and the setting that returns to the own line after one call.
    void openLineAppearancePopup();
    QMenu* lineAppearanceMenu() const { return m_menu; }
    VQX3HoverButton* lineAppearancePopupButton() const { return m_popupButton; }
    void setupPopupButtonMenu();
    void updateMenuItemsStates();
    // The view an entry of the "Call as" menu shows: check mark, icon and title.
    static VQX3StatefulIconMenuItemView* menuItemView(QAction* item);
    // What the entry views ask on a click: every entry but auto-revert closes the menu.
    bool shouldCloseMenuOnMenuItemClick(QAction* item) const { return item != m_autoRevertMenuItem; }

    // VQX3BLAItemViewControllerDelegate
    void setTemporaryLineAppearanceGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) override;
    void showContactDetailsForOwner(const QString& ownerAddress) override;
    void requestContentViewSizeUpdateWithAdditionalSizeUpdate(std::function<void()> update) override;

private:
    QAction* lineAppearanceMenuItem(const QString& title, const QImage& icon, const QImage& alternateIcon,
                                    QObject* owner);
    const std::shared_ptr<VQX3CallFeaturesSession> m_session;
    QVBoxLayout* m_stack = nullptr;
    QList<QPointer<VQX3BLAItemViewController>> m_rows;
    std::vector<ObserverToken> m_tokens;
    int m_popupRequests = 0;
    QMenu* m_menu = nullptr;
    VQX3HoverButton* m_popupButton = nullptr;
    QList<QAction*> m_lineAppearanceMenuItems;
    QAction* m_autoRevertMenuItem = nullptr;
    std::shared_ptr<VQX3LineAppearanceMenuItemViewDelegate> m_menuItemViewDelegate;
};
