#pragma once

#include "VQX3BLACallView.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationBLACallAsOnceItemIdentifier =
    QStringLiteral("VQX3AutomationBLACallAsOnceItemIdentifier");
inline const QString VQX3AutomationBLAContactDetailsItemIdentifier =
    QStringLiteral("VQX3AutomationBLAContactDetailsItemIdentifier");
inline const QString VQX3AutomationBLARowCallAsMenuIdentifier =
    QStringLiteral("VQX3AutomationBLARowCallAsMenuIdentifier");
inline const QString VQX3AutomationBLARowCallCountIdentifier =
    QStringLiteral("VQX3AutomationBLARowCallCountIdentifier");
inline const QString VQX3AutomationBLARowCallsIdentifier = QStringLiteral("VQX3AutomationBLARowCallsIdentifier");
inline const QString VQX3AutomationBLARowHeaderIdentifier = QStringLiteral("VQX3AutomationBLARowHeaderIdentifier");
inline const QString VQX3AutomationBLARowIdentifier = QStringLiteral("VQX3AutomationBLARowIdentifier");
inline const QString VQX3AutomationBLARowMoreOptionsButtonIdentifier =
    QStringLiteral("VQX3AutomationBLARowMoreOptionsButtonIdentifier");
inline const QString VQX3AutomationBLARowMoreOptionsMenuIdentifier =
    QStringLiteral("VQX3AutomationBLARowMoreOptionsMenuIdentifier");
inline const QString VQX3AutomationBLARowNameIdentifier = QStringLiteral("VQX3AutomationBLARowNameIdentifier");
inline const QString VQX3AutomationBLARowOptionsIdentifier = QStringLiteral("VQX3AutomationBLARowOptionsIdentifier");
inline const QString VQX3AutomationBLARowPresenceIdentifier = QStringLiteral("VQX3AutomationBLARowPresenceIdentifier");
inline const QString VQX3AutomationBLARowStartConversationButtonIdentifier =
    QStringLiteral("VQX3AutomationBLARowStartConversationButtonIdentifier");
inline const QString VQX3AutomationBLARowToggleButtonIdentifier =
    QStringLiteral("VQX3AutomationBLARowToggleButtonIdentifier");

class QAction;
class QMenu;
class QVBoxLayout;
class VQX3CallSession;
class VQX3CallFeaturesSession;
class VQX3HoverButton;
class VQX3ImageView;
class VQX3LineAppearanceGroup;
class VQX3TextLabel;
class VQX3ToggleButton;

// The bridged-lines section, for its rows.
class VQX3BLAItemViewControllerDelegate {
public:
    virtual ~VQX3BLAItemViewControllerDelegate() = default;
    // "Call as... (One-time only)": this line for the next call, then back to the own.
    virtual void setTemporaryLineAppearanceGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) = 0;
    virtual void showContactDetailsForOwner(const QString& ownerAddress) = 0;
    // The row's height changed: the section follows it, running the row's own update.
    virtual void requestContentViewSizeUpdateWithAdditionalSizeUpdate(std::function<void()> update) = 0;
};

// One bridged line: a header with the owner's presence, name and number of calls, the
// start-conversation and more-options buttons (under the pointer) and the toggle, over
// the collapsible list of the calls on the line. A call belongs to the line when its
// line owner is the line's owner (the two addresses compared once normalised, never
// as parts of each other) and it runs on one of the line's appearances.
class VQX3BLAItemViewController : public QWidget, public VQX3BLACallViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BLAItemViewController");
    inline static constexpr int HeaderHeight = 39;

    // The line's calls come from the session's call sessions.
    VQX3BLAItemViewController(std::shared_ptr<VQX3CallFeaturesSession> session,
                              std::shared_ptr<VQX3LineAppearanceGroup> group,
                              VQX3BLAItemViewControllerDelegate* delegate, QWidget* parent = nullptr);
    ~VQX3BLAItemViewController() override;

    std::shared_ptr<VQX3LineAppearanceGroup> lineAppearanceGroup() const { return m_group; }
    QList<VQX3BLACallView*> callViews() const { return m_callViews; }
    QList<std::shared_ptr<VQX3CallSession>> lineAppearanceCalls() const { return m_calls; }
    // YES collapses the call list.
    bool disclosed() const { return m_disclosed; }
    bool hover() const { return m_hover; }
    void setHover(bool hover);
    // 39 when collapsed, else 39 plus the calls' rows.
    double contentViewHeight() const;
    double callsTableViewHeight() const { return VQX3BLACallView::RowHeight * double(m_calls.size()); }
    static bool sessionBelongsToGroup(const VQX3CallSession& session, const VQX3LineAppearanceGroup& group);
    // Reads the calls on the line again; true when they changed.
    bool updateLineAppearanceCalls() { return updateCallListWithForceUpdate(false); }
    bool updateCallListWithForceUpdate(bool force);
    void updateLineOwnerData();
    void updateStartConversationButton();

    QWidget* headerView() const { return m_headerView; }
    QWidget* topSeparatorView() const { return m_topSeparatorView; }
    VQX3ImageView* presenceImageView() const { return m_presenceImageView; }
    QString presenceImageName() const { return m_presenceImageName; }
    VQX3TextLabel* nameTitleField() const { return m_nameTitleField; }
    VQX3TextLabel* callCountTextField() const { return m_callCountTextField; }
    QWidget* optionsContainerView() const { return m_optionsContainerView; }
    VQX3HoverButton* startConversationButton() const { return m_startConversationButton; }
    VQX3HoverButton* moreOptionsButton() const { return m_moreOptionsButton; }
    VQX3ToggleButton* toggleButton() const { return m_toggleButton; }
    QWidget* callsView() const { return m_callsView; }
    // The tooltip of the start-conversation button, asked when it is shown.
    QString startConversationTooltip() const;
    // The menus, as made for the last more-options click and right click.
    QMenu* moreOptionsMenu() const { return m_moreOptionsMenu; }
    QMenu* callAsMenu() const { return m_callAsMenu; }

    void toggleCallStack();
    void startConversation();
    void showMoreOptions();
    void showCallAsMenu();

    // VQX3BLACallViewDelegate
    void performPrimaryCallActionForCallSession(const std::shared_ptr<VQX3CallSession>& session) override;
    void performSecondaryCallActionForCallSession(const std::shared_ptr<VQX3CallSession>& session) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps: the header row, the list of the line's calls, the buttons'
    // actions and the notifications heard.
    void buildHeader(QVBoxLayout* column);
    void buildCallsView(QVBoxLayout* column);
    void connectButtons();
    void observeNotifications();
    void updateOptionsContainerWidth();
    void applyHighlight();
    void updateContentViewSize();
    // A menu entry drawn by the entry view, with its icon and hover icon.
    QAction* addMenuEntry(QMenu* menu, const QString& title, const QString& icon);

    const std::shared_ptr<VQX3CallFeaturesSession> m_session;
    std::shared_ptr<VQX3LineAppearanceGroup> m_group;
    // The entry views ask the row whether a click closes the menu: it always does.
    std::shared_ptr<VQX3LineAppearanceMenuItemViewDelegate> m_menuItemViewDelegate =
        std::make_shared<VQX3LineAppearanceMenuItemViewDelegate>();
    VQX3BLAItemViewControllerDelegate* m_delegate = nullptr;
    bool m_disclosed = false;
    bool m_hover = false;
    bool m_hasContact = false;
    QString m_presenceImageName;
    QList<std::shared_ptr<VQX3CallSession>> m_calls;
    QList<VQX3BLACallView*> m_callViews;
    QWidget* m_topSeparatorView = nullptr;
    QWidget* m_headerView = nullptr;
    VQX3ImageView* m_presenceImageView = nullptr;
    VQX3TextLabel* m_nameTitleField = nullptr;
    VQX3TextLabel* m_callCountTextField = nullptr;
    QWidget* m_optionsContainerView = nullptr;
    VQX3HoverButton* m_startConversationButton = nullptr;
    VQX3HoverButton* m_moreOptionsButton = nullptr;
    VQX3ToggleButton* m_toggleButton = nullptr;
    QWidget* m_callsSeparatorView = nullptr;
    QWidget* m_callsView = nullptr;
    QVBoxLayout* m_callsLayout = nullptr;
    QMenu* m_moreOptionsMenu = nullptr;
    QMenu* m_callAsMenu = nullptr;
    std::vector<ObserverToken> m_tokens;
};
