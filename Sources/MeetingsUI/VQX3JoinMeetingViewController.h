/*
 * Declares a navigable widget that keeps the pieces of the meeting-joining screen as plain
 * pointers, null at first, and lends them out through const accessors. It is also the delegate of
 * the start-my-meeting item, so it overrides the delegate's request for the room's details and
 * answers it itself. The call history session is passed in once and shared for the object's whole
 * life.
 */
#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MeetingsUI/VQX3VerdakStartMyMeetingItemViewController.h"

#include <QString>
#include <memory>

// A forward declaration is enough for the shared_ptr member: its deleter is stored when the
// pointer is created, so this header never needs the full type.
class VQX3CallHistorySession;

class QPushButton;
class QVBoxLayout;
class VQX3ContentTabSectionHeaderView;
class VQX3ContentTabSectionView;
class VQX3VerdakJoinMeetingViewController;
class VQX3VerdakStartMyMeetingItemViewController;

// As inline variables these identifiers are one object each in the whole program, even when
// several sources include this header.
inline const QString VQX3AutomationJoinMeetingViewControllerIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingViewControllerIdentifier");
inline const QString VQX3AutomationJoinMeetingRootStackViewIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingRootStackViewIdentifier");
inline const QString VQX3AutomationJoinMeetingBackButtonIdentifier =
    QStringLiteral("VQX3AutomationJoinMeetingBackButtonIdentifier");

// The Join Meeting tab: "Start My Meeting" under "Lorimel Meetings" while the own portal
// has rooms for the user, the join-other-meeting form (under "Other Meeting Room" when
// the own room shows), and in guest meeting-only mode a Back button that signs out and
// brings back the sign-in steps.
class VQX3JoinMeetingViewController : public VQX3NavigatingViewController,
                                      public VQX3VerdakStartMyMeetingItemViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3JoinMeetingViewController");
    explicit VQX3JoinMeetingViewController(std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent = nullptr);
    ~VQX3JoinMeetingViewController() override;

    bool virtualRoomAccessAllowed() const { return m_virtualRoomAccessAllowed; }
    void setVirtualRoomAccessAllowed(bool allowed);
    // The pointers handed out below are borrowed. They start as null, so a caller should check
    // them before use and must not delete them.
    VQX3VerdakJoinMeetingViewController* joinMeetingViewController() const { return m_joinMeetingViewController; }
    VQX3VerdakStartMyMeetingItemViewController* startMyMeetingViewController() const {
        return m_startMyMeetingViewController;
    }
    VQX3ContentTabSectionHeaderView* startMyMeetingHeaderView() const { return m_startMyMeetingHeaderView; }
    VQX3ContentTabSectionHeaderView* joinMeetingHeaderView() const { return m_joinMeetingHeaderView; }
    VQX3ContentTabSectionView* startMyMeetingSection() const { return m_startMyMeetingSection; }
    VQX3ContentTabSectionView* joinMeetingSection() const { return m_joinMeetingSection; }
    QPushButton* backButton() const { return m_backButton; }
    void backButtonClicked();
    // Pushes the own room's details.
    void showMyMeetingRoomDetails() override;

private:
    void setupViews();

    // Access counts as allowed until setVirtualRoomAccessAllowed says otherwise.
    bool m_virtualRoomAccessAllowed = true;
    QVBoxLayout* m_rootStackView = nullptr;
    VQX3VerdakJoinMeetingViewController* m_joinMeetingViewController = nullptr;
    VQX3VerdakStartMyMeetingItemViewController* m_startMyMeetingViewController = nullptr;
    VQX3ContentTabSectionHeaderView* m_startMyMeetingHeaderView = nullptr;
    VQX3ContentTabSectionHeaderView* m_joinMeetingHeaderView = nullptr;
    VQX3ContentTabSectionView* m_startMyMeetingSection = nullptr;
    VQX3ContentTabSectionView* m_joinMeetingSection = nullptr;
    ObserverToken m_resourcesToken;
    QPushButton* m_backButton = nullptr;
    // The const fixes the pointer and not the session: the controller cannot switch to another
    // session, yet may still change the state of this one.
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
