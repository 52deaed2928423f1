#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>

class KXParticipant;
class QLineEdit;
class QListWidget;
class QPushButton;
class VQX3Collaboration;

inline const QString VQX3AutomationRemoteControlGrantListIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListIdentifier");
inline const QString VQX3AutomationRemoteControlGrantListSearchIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListSearchIdentifier");
inline const QString VQX3AutomationRemoteControlGrantListTableIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListTableIdentifier");
inline const QString VQX3AutomationRemoteControlGrantListTryAgainIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantListTryAgainIdentifier");
inline const QString VQX3AutomationRemoteControlGrantButtonIdentifier =
    QStringLiteral("VQX3AutomationRemoteControlGrantButtonIdentifier");

// The list from which the presenter gives one participant control of the shared area:
// the collaboration's participants, a search that ignores case and accents, one tick
// and GRANT CONTROL; TRY AGAIN when the list cannot be fetched.
class VQX3RemoteControlGrantListViewController : public QWidget {
    Q_OBJECT

public:
    inline static const QString ClassName = QStringLiteral("VQX3RemoteControlGrantListViewController");
    explicit VQX3RemoteControlGrantListViewController(std::shared_ptr<VQX3Collaboration> collaboration,
                                                      QWidget* parent = nullptr);

    void reloadParticipants();
    void grantSelected();
    QListWidget* participantList() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    // Case and accents do not count: "Zoë" is found with "zoe".
    static QString searchKey(const QString& text);

signals:
    void granted();

private:
    void filter();

    std::shared_ptr<VQX3Collaboration> m_collaboration;
    QList<std::shared_ptr<KXParticipant>> m_participants;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_grant = nullptr;
    QPushButton* m_retry = nullptr;
};
