#pragma once

#include "VQX3ErrorNotification.h"

#include <QString>
#include <QVariant>

// What the engines post to the error centre: the entries they add and take away, and
// which entry stands for a service's refused or missing credentials. The error centre
// answers it; the managers that post are handed it by whatever makes them. Main thread
// only.
class VQX3ErrorPosting {
public:
    virtual ~VQX3ErrorPosting() = default;
    // At most one entry per type: a second add updates the first.
    virtual void addNotification(VQX3ErrorNotificationType type, const QVariant& data = QVariant()) = 0;
    virtual void removeNotification(VQX3ErrorNotificationType type) = 0;
    virtual VQX3ErrorNotificationType errorNotificationForCredentialService(const QString& service) = 0;
};

// Posts that go nowhere, for a manager made without a session to post to (a test's).
inline VQX3ErrorPosting& droppedErrorPosts() {
    class Dropped final : public VQX3ErrorPosting {
    public:
        void addNotification(VQX3ErrorNotificationType, const QVariant&) override {}
        void removeNotification(VQX3ErrorNotificationType) override {}
        VQX3ErrorNotificationType errorNotificationForCredentialService(const QString&) override {
            return VQX3ErrorNotificationTypes::UnifiedLoginCredentials;
        }
    };
    static Dropped dropped;
    return dropped;
}
