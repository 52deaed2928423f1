#pragma once

#include "VQX3CallLogItem.h"

#include "Platform/VornuKexcore/CallLogs/KXCallLogServiceDelegate.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/VQX3CallLogNotifications.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KXCallLogService;
class ObserverToken;
class VQX3AlertHandler;
class VQX3Contact;
struct Notification;

inline const QString VQX3CallLogManagerDidUpdateCallLogsNotification =
    QStringLiteral("VQX3CallLogManagerDidUpdateCallLogsNotification");
inline const QString VQX3CallLogManagerDidChangeCapabilitiesNotification =
    QStringLiteral("VQX3CallLogManagerDidChangeCapabilitiesNotification");

// The groups a list of SDK entries makes, in one pass keyed by owner, number, kind and
// day: each entry joins the first matching group of the list (front first) or starts a
// new group at the front. The groups are left unsorted.
class VQX3CallLogGrouping {
public:
    // Starts from the given groups, in list order (front first); the groups it starts
    // reach the given contacts.
    explicit VQX3CallLogGrouping(QList<VQX3CallLogItemPtr> groups = {}, VQX3CallLogContactsPtr contacts = {});
    // Answers whether the entry joined a group.
    bool add(const KXCallLogItemPtr& item);
    // Front first.
    QList<VQX3CallLogItemPtr> groups() const;

    // Owner (absent as empty), number, kind and the group's start day (0 for none).
    struct Key {
        QString owner;
        QString number;
        KXCallLogActionType kind = KXCallLogActionType::None;
        qint64 day = 0;
        bool operator==(const Key& other) const = default;
    };

private:
    static Key keyOf(const VQX3CallLogItem& group);
    void index(const VQX3CallLogItemPtr& group, qint64 rank);
    std::vector<std::pair<VQX3CallLogItemPtr, qint64>> m_ranked; // creation order; rank grows to the front
    QHash<Key, QList<qsizetype>> m_byKey;
    qint64 m_nextRank = 0;
    const VQX3CallLogContactsPtr m_contacts;
};

size_t qHash(const VQX3CallLogGrouping::Key& key, size_t seed = 0);

// The signed-in user's call history; one for the process. Groups the SDK's entries,
// sorts them newest first, filters them by call kind and line owner, counts the new
// missed calls and removes entries. Main thread only.
class VQX3CallLogsManager : public KXCallLogServiceDelegate, public std::enable_shared_from_this<VQX3CallLogsManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogsManager");
    enum class State : quint64 { Loading = 0, Loaded = 1, NotAvailable = 2 };

    // The session (weak: it owns the manager) answers the client whose last sign-out
    // the entries are counted from. The rows reach the user's contacts through
    // `contacts` (none: no row finds a contact). A removal that fails is told through
    // `alerts`.
    VQX3CallLogsManager(std::weak_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts,
                        VQX3CallLogContacts contacts = {});
    ~VQX3CallLogsManager() override;
    VQX3CallLogsManager(const VQX3CallLogsManager&) = delete;
    VQX3CallLogsManager& operator=(const VQX3CallLogsManager&) = delete;

    void updateCallLogService(const std::shared_ptr<KXCallLogService>& service);
    // The user signs out: the user's service is let go, the entries and the missed-call
    // count are forgotten and the lists, told of it, show none until the next user's
    // service has loaded.
    void endCallLogService();
    std::shared_ptr<KXCallLogService> callLogService() const { return m_callLogService; }

    State state() const { return m_state; }
    quint64 missedCallLogs() const { return m_missedCallLogs; }
    void setMissedCallLogs(quint64 count);
    qint64 callLogActionFilter() const { return m_callLogActionFilter; }
    void setCallLogActionFilter(qint64 filter);
    qint64 callLogOwnerFilter() const { return m_callLogOwnerFilter; }
    void setCallLogOwnerFilter(qint64 filter);
    const QList<VQX3CallLogItemPtr>& vqx3LogsArray() const { return m_groups; }
    const std::optional<QList<VQX3CallLogItemPtr>>& filteredLogItemsArray() const { return m_filtered; }
    const QList<KXCallLogItemPtr>& kxCallLogItemsArray() const { return m_entries; }
    QString sipUsername() const { return m_sipUsername; }
    // What the manager's session's configuration says now.
    std::shared_ptr<const VQX3CallEngineSettings> callEngineSettings() const;
    QDateTime lastCallLogServiceAvailabilityDate() const { return m_referenceDate; }

    quint64 callLogsCount() const { return m_filtered ? quint64(m_filtered->size()) : 0; }
    VQX3CallLogItemPtr callLogItemForRow(quint64 row) const;
    VQX3CallLogItemPtr itemContainingCallLog(const KXCallLogItemPtr& item) const;

    bool removeCallLogAllowed() const;
    void removeCallLog(const VQX3CallLogItemPtr& item);
    void removeAllCallLogs();

    // The newest group whose remote party resolves to the contact (compared by its
    // contact id, else by a phone endpoint matching the group's number); the handler
    // runs once, on the main thread, with nil when none does.
    void latestCallLogItemForContact(const std::shared_ptr<VQX3Contact>& contact,
                                     std::function<void(const VQX3CallLogItemPtr&)> completion);

    // --- KXCallLogServiceDelegate ----------------------------------------------------
    void callLogServiceDidLoad(const std::shared_ptr<KXCallLogService>& service, const QList<KXCallLogItemPtr>& items,
                               int status) override;
    void callLogServiceDidAddCallLogs(const std::shared_ptr<KXCallLogService>& service,
                                      const QList<KXCallLogItemPtr>& items) override;
    void callLogServiceDidUpdateCallLogs(const std::shared_ptr<KXCallLogService>& service,
                                         const QList<KXCallLogItemPtr>& items) override;
    void callLogServiceDidRemoveCallLogs(const std::shared_ptr<KXCallLogService>& service,
                                         const QList<KXCallLogItemPtr>& items) override;
    void callLogServiceDidChangeCapabilities(const std::shared_ptr<KXCallLogService>& service) override;

    // The filter bits a group's kind and owner answer to.
    static qint64 actionFilterBitForType(KXCallLogActionType actionType);
    bool isValidCallLogAction(const VQX3CallLogItem& item) const;
    bool isValidCallLogOwner(const VQX3CallLogItem& item) const;

    // Tests answer the client library's last sign-out date; an empty function restores it.
    static void setLastLogoutDateProvider(std::function<QDateTime()> provider);

private:
    struct ContactSearch {
        QList<VQX3CallLogItemPtr> groups;
        std::shared_ptr<VQX3Contact> contact;
        QString contactId;
        QList<VQX3ContactEndpoint> endpoints;
        std::function<void(const VQX3CallLogItemPtr&)> completion;
    };
    static void runContactSearch(const std::shared_ptr<ContactSearch>& search, qsizetype index);
    void observe();
    void addMatchedCallLogItem(const QList<KXCallLogItemPtr>& items);
    void filterAndSortArrays();
    void updateNewMissedCallLogsFromArray(const QList<KXCallLogItemPtr>& items);
    void incrementMissedCallLogsCountFromArray(const QList<KXCallLogItemPtr>& items);
    void showQVJCallLogsFetchErrorInCenterError();
    void removeQVJCallLogsFetchErrorFromCenterError();
    void updateCallLogsFromNotification();
    void connectionStateManagerDidChangeConnectionStatusNotification(const Notification& notification);
    void errorCenterNotification(const Notification& notification);
    void initializeLastCallLogsServiceAvailabilityDate();
    void postUpdate();

    QList<VQX3CallLogItemPtr> m_groups;
    quint64 m_missedCallLogs = 0;
    qint64 m_callLogActionFilter = -1;
    qint64 m_callLogOwnerFilter = -1;
    State m_state = State::Loading;
    std::shared_ptr<KXCallLogService> m_callLogService;
    QList<KXCallLogItemPtr> m_entries;
    std::optional<QList<VQX3CallLogItemPtr>> m_filtered;
    QString m_sipUsername;
    const std::weak_ptr<VQX3CallsSession> m_session;
    VQX3AlertHandler& m_alerts;
    const VQX3CallLogContactsPtr m_contacts;
    QDateTime m_referenceDate;
    std::vector<std::unique_ptr<ObserverToken>> m_observers;
    std::shared_ptr<void> m_clockSubscription;
};
