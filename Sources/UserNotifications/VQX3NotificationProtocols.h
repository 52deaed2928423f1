#pragma once

#include "VQX3UserNotification.h"

#include <QString>

#include <functional>

class VQX3ContactsManager;

// The small protocols between the notification windows, their providers and rows.

// The window, told the total height of its rows.
class VQX3UserNotificationDataProviderDelegate {
public:
    virtual ~VQX3UserNotificationDataProviderDelegate() = default;
    virtual void resizeNotificationWindowToHeight(double height) = 0;
};
using VQX3CustomScreenNotificationDataProviderDelegate = VQX3UserNotificationDataProviderDelegate;

// A row asks to go.
class VQX3AbstractNotificationControlDelegate {
public:
    virtual ~VQX3AbstractNotificationControlDelegate() = default;
    virtual void discardUserNotification(const VQX3UserNotificationPtr& notification) = 0;
};

// A device row asks to make its device the selected one.
class VQX3DevicesNotificationViewDelegate {
public:
    virtual ~VQX3DevicesNotificationViewDelegate() = default;
    virtual void changeDevice(const VQX3UserNotificationPtr& notification) = 0;
};

// The buttons of the incoming-call and pickup panels, by notification id (the row).
class VQX3IncomingCallNotificationControlDelegate {
public:
    virtual ~VQX3IncomingCallNotificationControlDelegate() = default;
    virtual void acceptCallForNotificationID(quint64 notificationId) = 0;
    virtual void acceptVideoCallForNotificationID(quint64 notificationId) = 0;
    virtual void ignoreCallForNotificationID(quint64 notificationId) = 0;
    virtual bool isSharedControlEnabled() const = 0;
    virtual bool isOtherPhoneActivated() const = 0;
    // The user's calls, preparative ones included, less those asked to end.
    virtual int callsInProgress() const = 0;
    // What answering does while an other phone is in use; a null text when none is.
    virtual QString otherPhoneAnswerTooltip() const { return {}; }
};

// What the incoming-call and pickup panels show, by notification id.
class VQX3IncomingCallNotificationViewDataSource {
public:
    virtual ~VQX3IncomingCallNotificationViewDataSource() = default;
    virtual QString remoteParticipantAddressForNotificationID(quint64 notificationId) = 0;
    virtual void lineAppearanceDisplayNameForNotificationID(quint64 notificationId,
                                                            std::function<void(const QString&)> completionHandler) = 0;
    virtual QString titleForNotificationID(quint64 notificationId) = 0;
    virtual QString displayNameForNotificationID(quint64 notificationId) = 0;
    virtual QString displayNumberForNotificationID(quint64 notificationId) = 0;
    virtual qint64 notificationTypeForNotificationID(quint64 notificationId) = 0;
    virtual qint64 callIDForNotificationID(quint64 notificationId) = 0;
    virtual bool canAcceptVideoCallForNotificationID(quint64 notificationId) = 0;
    virtual bool isConferenceCallForNotificationID(quint64 notificationId) = 0;
    virtual std::shared_ptr<VQX3ContactsManager> contactsManager() = 0;
    virtual void increaseHeightBy(double extra, quint64 notificationId) = 0;
    virtual QString callForwarderDisplayNameForNortificationID(quint64 notificationId) = 0;
    virtual qint64 callForwarderCauseForNortificationID(quint64 notificationId) = 0;
};
