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
class QMenu;
class QVBoxLayout;
class VQX3HoverButton;

// The "Bridged Lines" section: one row per bridged line the server gives the user, with
// the calls on each line. Rows follow the call engine's groups whenever the connection
// changes (matched by owner, so a line that stays keeps its row), and each row reads
// its calls again when calls come, start or end.
class VQX3BLADisclosureViewController : public VQX3DisclosureViewController, public VQX3BLAItemViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BLADisclosureViewController");

    VQX3BLADisclosureViewController(const QString& title, VQX3FeaturePanelSection section, void* delegate,
                                    QWidget* parent = nullptr);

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

    // VQX3BLAItemViewControllerDelegate
    void setTemporaryLineAppearanceGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) override;
    void showContactDetailsForOwner(const QString& ownerAddress) override;
    void requestContentViewSizeUpdateWithAdditionalSizeUpdate(std::function<void()> update) override;

protected:
    // A click on the auto-revert entry toggles it and leaves the menu open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_stack = nullptr;
    QList<QPointer<VQX3BLAItemViewController>> m_rows;
    std::vector<ObserverToken> m_tokens;
    int m_popupRequests = 0;
    QMenu* m_menu = nullptr;
    VQX3HoverButton* m_popupButton = nullptr;
    QList<QAction*> m_lineAppearanceMenuItems;
    QAction* m_autoRevertMenuItem = nullptr;
};
