#pragma once

#include "Sources/SharingUI/VQX3RemoteControlParticipantListRowView.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class KXParticipant;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class VQX3HoverButton;
class VQX3Collaboration;

inline const QString VQX3AutomationRemoteControlGrantListIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListIdentifier");
inline const QString VQX3AutomationRemoteControlGrantListSearchIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListSearchIdentifier");
inline const QString VQX3AutomationRemoteControlGrantListTableIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListTableIdentifier");
inline const QString VQX3AutomationRemoteControlGrantListProgressIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListProgressIdentifier");
inline const QString VQX3AutomationRemoteControlGrantButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantButtonIdentifier");

// The list from which the presenter gives one participant control of the shared area:
// the collaboration's other participants, a search that ignores case and accents, one
// tick and GRANT CONTROL. When the list cannot be fetched, or nobody else is there, a
// message row says so and the button reads TRY AGAIN and fetches again.
class VQX3RemoteControlParticipantListViewController : public QWidget,
                                                       public VQX3RemoteControlParticipantListRowViewDelegate {
    Q_OBJECT

public:
    inline static const QString ClassName = QStringLiteral("VQX3RemoteControlParticipantListViewController");
    explicit VQX3RemoteControlParticipantListViewController(QWidget* parent = nullptr);

    // Keeps the collaboration, empties the list and fetches its participants.
    void configureForCollaboration(std::shared_ptr<VQX3Collaboration> collaboration);
    void participantsForCollaboration();
    // The grant button: fetches again after a failure or an empty collaboration, else
    // grants control to the ticked participant.
    void grantControlAction();
    // A click on a row: ticks its participant, or unticks the ticked one.
    void rowClicked(int row);
    void rowViewSelectionDidChangeForParticipant(VQX3RemoteControlParticipantListRowView* row,
                                                 const std::shared_ptr<KXParticipant>& participant) override;
    // The view of a participant's row, or nothing for a message row or past the end.
    VQX3RemoteControlParticipantListRowView* rowView(int row) const;
    // Shown and turning while the participants are being fetched.
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    void showProgressIndicatorAnimation(bool show);
    std::shared_ptr<KXParticipant> selectedParticipant() const { return m_selectedParticipant; }
    QListWidget* participantList() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    // The field's own clear picture, shown while it holds text.
    QAction* clearSearchAction() const { return m_clearSearch; }
    VQX3HoverButton* grantButton() const { return m_grant; }
    // Case and accents do not count: "Zoë" is found with "zoe".
    static QString searchKey(const QString& text);

signals:
    // Control was granted: the host closes the list.
    void granted();

private:
    void controlTextDidChange();
    void setSearchTextColour(const QString& key);
    void reloadTable();
    void setupGrantButton();
    void addMessageRow(const QString& message);
    QList<std::shared_ptr<KXParticipant>> shownParticipants() const;

    std::shared_ptr<VQX3Collaboration> m_collaboration;
    QList<std::shared_ptr<KXParticipant>> m_participantList;
    std::optional<QList<std::shared_ptr<KXParticipant>>> m_searchResult;
    std::shared_ptr<KXParticipant> m_selectedParticipant;
    bool m_getParticipantsError = false;
    bool m_noParticipantsInCollaboration = false;
    bool m_fetching = false;
    QLabel* m_menuTitleLabel = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_clearSearch = nullptr;
    QListWidget* m_list = nullptr;
    VQX3HoverButton* m_grant = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
};
