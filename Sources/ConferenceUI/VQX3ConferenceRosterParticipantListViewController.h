#pragma once

#include "VQX3ConferenceRosterParticipantListItemView.h"
#include "VQX3ConferenceRosterParticipantListView.h"
#include "VQX3ConferenceRosterParticipantTableView.h"
#include "VQX3ParticipantListFilter.h"
#include "VQX3ParticipantsFilterMenuController.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3ConferenceParticipantsDelegate.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"

#include <QPointer>

#include <functional>
#include <vector>

class KXActiveParticipant;
class VQX3AlertHandler;
class VQX3CallSession;
class VQX3CallMenusSession;
class VQX3CollaborationSession;
class VQX3ContactsManager;
class VQX3MainWindowSession;
class VQX3ParticipantsAdmissionMenuController;
class VQX3ParticipantsSortingMenuController;
class VQX3SelectedParticipantsContextMenuController;
class VQX3SingleParticipantContextMenuController;

// The roster of a conference window's left panel: keeps the participant list in step
// with the conference, carries out the rows' moderation buttons, opens the menus and
// dials in contacts dropped on it. Its view is the list view; it lives as long as the
// panel holds it and keeps its call session alive.
class VQX3ConferenceRosterParticipantListViewController
    : public VQX3ConferenceParticipantsDelegate,
      public VQX3ParticipantListFilterDelegate,
      public VQX3ConferenceRosterParticipantListViewDelegate,
      public VQX3ConferenceRosterParticipantListRowViewDelegate,
      public VQX3ParticipantsFilterMenuControllerDelegate,
      public VQX3ConferenceRosterParticipantTableDataSource,
      public std::enable_shared_from_this<VQX3ConferenceRosterParticipantListViewController> {
protected:
    struct Token {};

public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceRosterParticipantListViewController");
    using Participants = QList<std::shared_ptr<KXParticipant>>;

    // The call's participants; drops and rows ask the session's contacts.
    static std::shared_ptr<VQX3ConferenceRosterParticipantListViewController>
    make(std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CollaborationSession> collaborations,
         std::shared_ptr<VQX3CallMenusSession> menus, const std::shared_ptr<VQX3CallSession>& callSession,
         QWidget* parentView = nullptr);
    VQX3ConferenceRosterParticipantListViewController(Token, std::shared_ptr<VQX3MainWindowSession> session,
                                                      std::shared_ptr<VQX3CollaborationSession> collaborations,
                                                      std::shared_ptr<VQX3CallMenusSession> menus,
                                                      std::shared_ptr<VQX3CallSession> callSession);
    ~VQX3ConferenceRosterParticipantListViewController() override;

    VQX3ConferenceRosterParticipantListView* listView() const { return m_listView; }
    VQX3ConferenceRosterParticipantTableView* tableView() const;
    std::shared_ptr<VQX3ParticipantListFilter> participantsFilter() const { return m_participantsFilter; }
    QList<std::shared_ptr<KXActiveParticipant>> selectedParticipants() const { return m_selectedParticipants; }
    bool videoDetachedFromRoster() const { return m_videoDetachedFromRoster; }
    void setVideoDetachedFromRoster(bool detached) { m_videoDetachedFromRoster = detached; }
    // 0 for a conference's roster, 1 for a two-party call's.
    virtual qint64 type() const { return 0; }
    std::shared_ptr<VQX3ParticipantsFilterMenuController> filtersMenuController() const {
        return m_filtersMenuController;
    }
    std::shared_ptr<VQX3ParticipantsSortingMenuController> sortingMenuController() const {
        return m_sortingMenuController;
    }
    std::shared_ptr<VQX3ParticipantsAdmissionMenuController> admissionMenuController() const {
        return m_admissionMenuController;
    }
    std::shared_ptr<VQX3SingleParticipantContextMenuController> singleParticipantContextMenuController() const {
        return m_singleParticipantContextMenuController;
    }
    std::shared_ptr<VQX3SelectedParticipantsContextMenuController> selectedParticipantsContextMenuController() const {
        return m_selectedParticipantsContextMenuController;
    }

    // Conference participants (the call session's relay).
    void didUpdateActiveParticipants(const Participants& participants) override;
    void didChangeActiveParticipants() override;
    void didChangeDroppedParticipants() override;
    void didChangePendingParticipants() override;
    void didChangeActiveTalkerParticipants(const Participants& participants) override;
    void didChangeRecentTalkerParticipants() override;

    void refreshList();
    void filterDataDidChange() override;
    void updateFilterCount();
    void refreshRowsForParticipants(const Participants& participants);
    void closeAllMenus();

    // Views, rows and menus.
    std::shared_ptr<VQX3CallSession> conferenceCallSession() const override { return m_callSession; }
    bool localUserIsModerator() const override;
    bool callAcceptsDropWithDraggingInfo(const QMimeData* data) override;
    bool performDragOperation(const QMimeData* data) override;
    void showFiltersMenuRelativeToView(QWidget* button) override;
    void showSortingMenuRelativeToView(QWidget* button) override;
    void showAdmissionMenuRelativeToView(QWidget* button) override;
    void startChatWithParticipant(const std::shared_ptr<KXActiveParticipant>& participant) override;
    void blockUnblockVideoOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) override;
    void blockUnblockAudioOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) override;
    void showParticipantContextMenuForView(QWidget* view, const QPoint& mousePosition) override;
    // The menu of the row's participant, or the moderation menu of the selection, at the
    // point in the row.
    void showContextMenuForSingleParticipantRelativeToView(VQX3ConferenceRosterParticipantListItemView* cell,
                                                           const QPoint& point);
    void showModerationMenuForSelectedParticipantsRelativeToView(VQX3ConferenceRosterParticipantListItemView* cell,
                                                                 const QPoint& point);
    void cancelDialoutOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) override;

    // The table.
    int numberOfRowsInTableView() const override;
    QString identifierForRow(int row) const override;
    VQX3ConferenceRosterParticipantListItemView*
    viewForRow(int row, VQX3ConferenceRosterParticipantListItemView* reusable) override;
    bool shouldSelectRow(int row) const override;
    void tableViewSelectionDidChange() override;
    void contextMenuRequestedForRow(int row) override;
    // A participant row dragged onto the video pins that participant there (a Verdak
    // conference only, one row at a time).
    bool tableViewWriteRowsWithIndexes(const QList<int>& rows, QMimeData* pasteboard) override;
    void tableViewDraggingSessionWillBegin(QDrag* session, const QPoint& point, const QList<int>& rows) override;
    void tableViewDraggingSessionEnded() override;
    // The picture a dragged participant shows: the round avatar beside the name.
    static QImage participantDragImage(const QImage& avatar, const QString& name);
    // Where the list's refused and failed moderation requests are shown: the session's.
    VQX3AlertHandler& alertHandler() const;

protected:
    void wire(QWidget* parentView);
    // The contacts the rows show names and pictures from.
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;

private:
    void setAdmissionControlsVisibility();
    void conferenceCapabilitiesDidChange();
    void conferenceDidChangePendingParticipants(const Notification& notification);
    void refreshParticipantItem(const Notification& notification);
    void reselectSelectedParticipants();
    int rowOfParticipant(const QString& participantId) const;
    void showMenu(const std::shared_ptr<class VQX3ConferenceMenuController>& controller, VQX3MenuWindow* window,
                  QWidget* view, const QRectF& rect);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CollaborationSession> m_collaborations;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    std::shared_ptr<VQX3CallSession> m_callSession;
    QPointer<VQX3ConferenceRosterParticipantListView> m_listView;
    std::shared_ptr<VQX3ParticipantListFilter> m_participantsFilter;
    QList<std::shared_ptr<KXActiveParticipant>> m_selectedParticipants;
    bool m_videoDetachedFromRoster = false;
    std::shared_ptr<VQX3ParticipantsFilterMenuController> m_filtersMenuController;
    std::shared_ptr<VQX3ParticipantsSortingMenuController> m_sortingMenuController;
    std::shared_ptr<VQX3ParticipantsAdmissionMenuController> m_admissionMenuController;
    std::shared_ptr<VQX3SingleParticipantContextMenuController> m_singleParticipantContextMenuController;
    std::shared_ptr<VQX3SelectedParticipantsContextMenuController> m_selectedParticipantsContextMenuController;
    // Row of each participant id in the current list.
    QHash<QString, int> m_rowOfParticipant;
    std::vector<ObserverToken> m_tokens;
    // Closes the menus whenever a window of the application closes.
    std::unique_ptr<QObject> m_windowCloseWatch;
};

// The roster of a two-party call whose content sharing moved it into a conference
// window: two fixed rows, the local user and the remote party, that cannot be selected.
class VQX3BFCPConferenceRosterParticipantListViewController : public VQX3ConferenceRosterParticipantListViewController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3BFCPConferenceRosterParticipantListViewController");

    static std::shared_ptr<VQX3BFCPConferenceRosterParticipantListViewController>
    make(std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CollaborationSession> collaborations,
         std::shared_ptr<VQX3CallMenusSession> menus, const std::shared_ptr<VQX3CallSession>& callSession,
         QWidget* parentView = nullptr);
    VQX3BFCPConferenceRosterParticipantListViewController(Token, std::shared_ptr<VQX3MainWindowSession> session,
                                                          std::shared_ptr<VQX3CollaborationSession> collaborations,
                                                          std::shared_ptr<VQX3CallMenusSession> menus,
                                                          std::shared_ptr<VQX3CallSession> callSession);

    std::shared_ptr<VQX3CallSession> callSession() const { return m_bfcpCallSession; }
    qint64 type() const override { return 1; }
    int numberOfRowsInTableView() const override { return 2; }
    QString identifierForRow(int row) const override;
    VQX3ConferenceRosterParticipantListItemView*
    viewForRow(int row, VQX3ConferenceRosterParticipantListItemView* reusable) override;
    bool shouldSelectRow(int) const override { return false; }

private:
    std::shared_ptr<VQX3CallSession> m_bfcpCallSession;
};
