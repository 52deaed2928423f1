#pragma once

#include "VQX3CallStackDragAndDropItemView.h"
#include "VQX3CallStackRules.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QObject>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

inline const QString VQX3AutomationCallStackMidCallMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationCallStackMidCallMenuWindowIdentifier");
inline const QString VQX3AutomationCallStackItemViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemViewIdentifier");
inline const QString VQX3AutomationCallStackItemViewAvatarViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemViewAvatarViewIdentifier");
inline const QString VQX3AutomationCallStackItemViewLineAppearanceHeaderTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemViewLineAppearanceHeaderTitleTextFieldIdentifier");
inline const QString VQX3AutomationCallStackItemViewLineAppearanceHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemViewLineAppearanceHeaderViewIdentifier");
inline const QString VQX3AutomationCallStackItemViewParticipantCountIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemViewParticipantCountIdentifier");
inline const QString VQX3AutomationCallStackItemViewRemoteCallIndicatorImageViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackItemViewRemoteCallIndicatorImageViewIdentifier");

class QHBoxLayout;
class QLabel;
class QVariantAnimation;
class VQX3RoundImageView;
struct VQX3RemoteAvatarFollow;
class VQX3CallSession;
class VQX3CallSessionManager;
class VQX3ContactsManager;
class VQX3MainWindowSession;
class VQX3CallMenusSession;
class VQX3CallStackItemSubView;
class VQX3MenuFlowController;
class VQX3ToggleButton;
class VQX3MenuNode;
class VQX3MenuWindow;
class VQX3PreparativeCallSession;

// The view of a plain row: avatar, the bridged line's header and the content.
class VQX3CallStackItemView : public VQX3CallStackDragAndDropItemView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackItemView");
    VQX3CallStackItemView(const QString& remoteName, VQX3CallStackDragDelegate* dragDelegate,
                          QWidget* parent = nullptr);

    VQX3RoundImageView* avatarView() const { return m_avatar; }
    // The parts few calls show are made when first asked for (or shown), hidden.
    QLabel* participantCount();
    bool hasParticipantCount() const { return m_participantCount != nullptr; }
    void showParticipantCount(bool shown);
    QLabel* remoteCallIndicatorImageView();
    QWidget* lineAppearanceHeaderView();
    QLabel* lineAppearanceHeaderTitleTextField();
    // The header's title; empty while it has none.
    QString lineAppearanceTitle() const;
    VQX3CallStackItemSubView* contentSubView() const { return m_content; }
    QString remoteName() const { return m_remoteName; }
    void setRemoteName(const QString& name) { m_remoteName = name; }
    void setContentSubView(VQX3CallStackItemSubView* content);
    void showRemoteCallIndicator(bool shown);
    void updateDisplayNameDropDownButtonTitle();
    // An empty title collapses the header; animated, the header grows or shrinks to its
    // height instead of jumping.
    void updateLineAppearanceWithTitle(const QString& title, bool animated = false);

    // Where the participant count stands for an avatar at `avatar` (both in the same
    // view, from the top left): 30 x 30, centred on the avatar across and 20 points
    // below the avatar's centre, so that its number shows over the avatar's lower part.
    static QRect participantCountFrameForAvatar(const QRect& avatar);
    // The top of the remote-call indicator: 5 points below the bridged line's header
    // (which starts `headerTop` from the row's top and is `headerHeight` high).
    static int remoteCallIndicatorTop(int headerTop, int headerHeight) { return headerTop + headerHeight + 5; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int LineAppearanceHeaderHeight = 24;
    static constexpr int LineAppearanceMargin = 5;
    static constexpr int LineAppearanceAnimationMilliseconds = 250;
    static constexpr int ContentFadeMilliseconds = 250;
    void placeParticipantCount();
    void placeRemoteCallIndicator();
    void crossFadeContent(QWidget* old, QWidget* content);
    QPointer<QVariantAnimation> m_contentFade;
    QString m_remoteName;
    VQX3RoundImageView* m_avatar = nullptr;
    // The header's own margins: 5 on the sides, and 5 above it while it shows.
    QHBoxLayout* m_headerBox = nullptr;
    int m_headerTop = 0;
    void setHeaderTop(int top);
    QPointer<QVariantAnimation> m_headerAnimation;
    QLabel* m_participantCount = nullptr;
    QLabel* m_remoteIndicator = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_headerIcon = nullptr;
    QLabel* m_headerTitle = nullptr;
    QWidget* m_body = nullptr;
    VQX3CallStackItemSubView* m_content = nullptr;
};

// One row of the call stack for one call, or for a call still being set up (a
// preparative call). Its content follows the call's state; its buttons go to the call
// engine; it answers the drops of its view. The active row is a subclass; a row never
// changes its class: the list replaces it.
class VQX3CallStackItemViewController : public QObject, public VQX3CallStackDragDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackItemViewController");
    static constexpr double RowHeight = 44;
    static constexpr double BridgedLineRowHeight = 73;

    // The row asks the session for its call, the contacts and the windows, and the
    // menus' session for the call's menus.
    VQX3CallStackItemViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                    std::shared_ptr<VQX3CallMenusSession> menus, qint64 callId);
    struct Preparative {};
    VQX3CallStackItemViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                    std::shared_ptr<VQX3CallMenusSession> menus, Preparative, qint64 preparativeCallId);
    ~VQX3CallStackItemViewController() override;

    std::optional<qint64> callID() const { return m_callId; }
    std::optional<qint64> preparativeCallID() const { return m_preparativeCallId; }
    bool isPreparativeCall() const { return m_preparativeCallId.has_value(); }
    virtual bool isActiveRow() const { return false; }
    std::shared_ptr<VQX3CallSession> callSession();
    std::shared_ptr<VQX3PreparativeCallSession> preparativeCallSession();

    // The row's view, built on first use.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    virtual double expectedViewHeight();
    VQX3CallStackItemSubView* contentSubView() const;

    // Button actions.
    void ignoreOrEndCall();
    void answerCallButtonPressed();
    void answerVideoCallButtonPressed();
    void joinCallButtonPressed();
    void pauseCallButtonPressed();
    void muteCallButtonPressed();
    virtual void refreshPauseCallButtonState();
    static void namePauseButton(VQX3ToggleButton* button, bool held);

    // The mid-call menu: the conference tree for a conference, else the call tree.
    void setupMidCallMenu();
    std::shared_ptr<VQX3MenuNode> midCallMenuTree() const { return m_menuTree; }
    void showMidCallMenu(QWidget* sender);
    void showMidCallMenuRelativeToRect(const QRect& rect);
    void closeMidCallMenu();
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }

    // The list let go of the row: it stops following the call at once.
    void retire();

    // Rebuilds the content for the call's state; the notification that asked is logged.
    void refreshCallStackItem(const QString& notificationName = QString());

    // The far end's contact picture once the contacts found it, else the default one:
    // the picture a dragged call shows.
    QImage remoteAvatarImage() const;

    bool callAcceptsDropWithDraggingInfo(const VQX3CallStackDraggingInfo& info) override;
    bool performCallDropOperation(const VQX3CallStackDraggingInfo& info, QWidget* window) override;

protected:
    // A row of a subclass that follows notifications of its own: none of the plain
    // row's are registered.
    struct OwnObservers {};
    VQX3CallStackItemViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                    std::shared_ptr<VQX3CallMenusSession> menus, OwnObservers, qint64 callId);
    virtual QWidget* loadView();
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    // Whether the user answers calls on another phone now.
    bool otherPhonesActive() const;
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;
    // The row's call looked up afresh (drops act on the call as it is now).
    std::shared_ptr<VQX3CallSession> currentSession() const;
    void postResize() const;
    void observe(const QString& name, bool thisCallOnly, std::function<void(VQX3CallStackItemViewController&)> work);
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    std::vector<ObserverToken> m_tokens;
    QPointer<QWidget> m_view;
    QImage m_remoteAvatar;
    // The far end's contact while the row follows its picture.
    std::shared_ptr<VQX3RemoteAvatarFollow> m_avatarFollow;

private:
    void observePlainRowNotifications();
    VQX3CallStackItemSubView* callStackItemSubviewForContentView();
    void updateAvatarViewForContentView();
    // The participant count's text, from the call's conference as it is now.
    void updateParticipantCount();
    void setupCallStackItemSubview(VQX3CallStackItemSubView* content);
    void refreshMuteButton();
    void refreshJoinButton();
    void refreshAnswerButton();
    void callDisplayNameChanged();
    void updateLineAppearanceTitleWithAnimation(bool animated = false);
    void showLineAppearanceTitle(const QString& title, bool animated);
    // Rebuilds only when the content the call now needs is another than shown.
    void refreshIfContentChanged(const QString& notificationName);
    void showMergeTransferCallsAlertWithDroppedItemName(const QString& droppedItemName, const QString& draggedItemName,
                                                        bool transferAllowed, bool mergeAllowed,
                                                        std::function<void(int)> handler);

    std::optional<qint64> m_callId;
    std::optional<qint64> m_preparativeCallId;
    // The bridged line's owner as the contacts name it, once they have answered.
    std::optional<QString> m_lineOwnerName;
    std::shared_ptr<VQX3CallSession> m_callSession;
    std::shared_ptr<VQX3PreparativeCallSession> m_preparativeCallSession;
    std::shared_ptr<VQX3MenuNode> m_menuTree;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
};
