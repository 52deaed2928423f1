#pragma once

#include <QHash>
#include <QString>

#include <any>
#include <memory>

class VQXLChallenge;

inline const QString VQX3ErrorCenterDidAddNotification = QStringLiteral("VQX3ErrorCenterDidAddNotification");
inline const QString VQX3ErrorCenterDidUpdateNotification = QStringLiteral("VQX3ErrorCenterDidUpdateNotification");
inline const QString VQX3ErrorCenterDidRemoveNotification = QStringLiteral("VQX3ErrorCenterDidRemoveNotification");
inline const QString VQX3ErrorCenterNotificationObjectKey = QStringLiteral("VQX3ErrorCenterNotificationObjectKey");

// One entry of the error center: its type and what was added with it.
struct VQX3ErrorNotification {
    int type = 0;
    std::any data;
};

// The process-wide list of error notifications, at most one per type.
class VQX3ErrorCenter {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorCenter");

    static VQX3ErrorCenter& sharedInstance();

    void addNotification(int type, std::any data = {});
    bool hasNotification(int type) const;
    const VQX3ErrorNotification* notification(int type) const;
    void removeNotification(int type);
    void clearNotifications();
    // The entry type of a credential challenge, by its service.
    int errorNotificationForChallenge(const VQXLChallenge& challenge) const;
    int errorNotificationForCredentialService(const QString& service) const;
    // Removes the entries of an answered challenge's service.
    void removeChallengeErrorNotification(const VQXLChallenge& challenge);

    int count() const { return static_cast<int>(m_entries.size()); }

private:
    void postChange(const QString& name, int type);
    QHash<int, VQX3ErrorNotification> m_entries;
};
