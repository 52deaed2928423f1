#pragma once

#include "VQX3CallHistorySession.h"
#include "VQX3CallLogDetailsView.h"
#include "Sources/MainWindow/VQX3ContactDetailsEndpointsViewController.h"
#include "VQX3CallLogItem.h"

#include "Platform/Foundation/Notifications.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class ContactGroup;
class KXContact;
class KXEditableContact;
class QLabel;
class VQX3CallLogDetailsTableViewController;
class VQX3Contact;
class VQX3CallLogsManager;
class VQX3ContactsManager;
class VQX3LineView;
class VQX3Timer;

inline const QString VQX3AutomationCallLogDetailsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsViewControllerIdentifier");
inline const QString VQX3AutomationCallLogDetailsProgressShadeIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsProgressShadeIdentifier");

// What the details screen tells the main window.
class VQX3CallLogDetailsViewControllerDelegate {
public:
    virtual ~VQX3CallLogDetailsViewControllerDelegate() = default;
    // "Create new contact": the form is to open filled with the contact.
    virtual void didClickedCreateNewContactWithAddress(const std::shared_ptr<KXEditableContact>&) {}
    virtual void didProperSavedContact(const std::shared_ptr<KXContact>&) {}
    virtual void didFailSavingContact() {}
    // The entry is gone from the history: the screen should close.
    virtual void didRemoveCallLogItem() {}
};

// The details screen of one ordinary history entry: the party (avatar with presence,
// name, number and its type), the owner of a bridged line, one line per grouped call,
// the party's addresses with their call, video, message and e-mail buttons, and
// "Create new contact", "Add to Group" and "Remove from call history". Everything that
// depends on the remote contact is filled in when its lookup answers. It closes
// itself (through its delegate) once the history no longer holds the entry.
class VQX3CallLogDetailsViewController : public QWidget, public VQX3CallLogDetailsViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogDetailsViewController");
    // The place a call from the details counts as in the usage analytics.
    static constexpr qint64 RecentsDetailsCallOrigination = 7;
    static constexpr double ProgressAnimationTickInterval = 0.18;
    static QStringList progressAnimationFrames();

    // The contacts, the calls and the history the screen works on are the session's.
    VQX3CallLogDetailsViewController(VQX3CallLogItemPtr logItem, std::shared_ptr<VQX3CallHistorySession> session,
                                     QWidget* parent = nullptr);
    ~VQX3CallLogDetailsViewController() override;

    void setDelegate(VQX3CallLogDetailsViewControllerDelegate* delegate) { m_delegate = delegate; }
    const VQX3CallLogItemPtr& logItem() const { return m_logItem; }
    VQX3CallLogDetailsView* callLogDetailsView() const { return m_callLogDetailsView; }
    VQX3ContactDetailsEndpointsViewController* endpointsViewController() const { return m_endpointsViewController; }
    VQX3CallLogDetailsTableViewController* logsTableViewController() const { return m_logsTableViewController; }
    const std::shared_ptr<VQX3Contact>& contact() const { return m_contact; }
    const std::shared_ptr<KXEditableContact>& editableContact() const { return m_editableContact; }
    // The remote contact's lookup has answered and the screen is filled in.
    bool isContentReady() const { return m_contentReady; }

    // --- VQX3CallLogDetailsViewDelegate ---
    void didClickRemoveCallLog() override;
    void didClickCreateNewContact() override;
    void didClickAddToGroup() override;
    QWidget* logsView() override;
    bool removeCallLogsAllowed() override;
    bool createNewContactAllowed() override;

    // --- Address sections (the contact details' own, this screen their delegate) ---
    void didClickedAudioButtonWithAddress(const QString& address);
    void didClickedVideoButtonWithAddress(const QString& address);
    void didClickMessagingButtonWithAddress(const QString& address, unsigned providerType);
    void didClickedEmailButtonWithAddress(const QString& address);
    std::optional<VQX3ContactEndpoint>
    didRequestPreferedEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints);
    // The address the calls used shows the call-type picture in its row's marker.
    void didCreateContactDetailsSectionRowView(VQX3ContactDetailsSectionRowView* row);

    // --- Groups ---
    void itemSelected(const std::shared_ptr<ContactGroup>& group);
    static constexpr double PopoverWidth = 120;

    // --- Saving (told by the contacts manager) ---
    void didProperSaveContact(const std::shared_ptr<KXContact>& contact);
    void didFailSavingContact();

    // --- Busy indicator ---
    void startProgressAnimation();
    void stopProgressAnimation();
    bool isProgressAnimationRunning() const { return m_progressAnimationTimer != nullptr; }
    QWidget* progressAnimationShadeView() const;
    QLabel* progressAnimationImageView() const { return m_progressAnimationImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<VQX3ContactsManager> contactsManager() const { return m_session->contactsManager(); }
    std::shared_ptr<VQX3CallLogsManager> callLogsManager() const { return m_session->callLogsManager(); }
    bool addContactAllowed() const;
    class Bridge;

    void setupContent();
    void setupContentWithContact(const std::shared_ptr<VQX3Contact>& contact, const QString& recipientDisplayName);
    void prepareContentWithEndpointController(VQX3ContactDetailsEndpointsViewController* controller);
    void prepareEditableContact();
    void updateAddToGroupButton();
    void updateAddToGroupButtonWithContact(const std::shared_ptr<VQX3Contact>& contact);
    void setAddToGroupButtonVisible(bool visible);
    void addContactToGroup(const std::shared_ptr<VQX3Contact>& contact, const std::shared_ptr<ContactGroup>& group);
    void setupShadeView();
    void showProgressFrame();
    void callLogsDidUpdate();
    void bindPresence(const std::shared_ptr<VQX3Contact>& contact);

    VQX3CallLogItemPtr m_logItem;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
    VQX3CallLogDetailsViewControllerDelegate* m_delegate = nullptr;
    // The last-conversation lookup of the latest message click.
    std::shared_ptr<void> m_lastConversationController;
    VQX3CallLogDetailsView* m_callLogDetailsView = nullptr;
    std::shared_ptr<VQX3Contact> m_contact;
    VQX3ContactDetailsEndpointsViewController* m_endpointsViewController = nullptr;
    std::shared_ptr<KXEditableContact> m_editableContact;
    VQX3CallLogDetailsTableViewController* m_logsTableViewController = nullptr;
    std::unique_ptr<VQX3Timer> m_progressAnimationTimer;
    VQX3LineView* m_progressAnimationShadeView = nullptr;
    QLabel* m_progressAnimationImageView = nullptr;
    int m_progressFrame = 0;
    bool m_contentReady = false;
    std::shared_ptr<Bridge> m_bridge;
    std::vector<ObserverToken> m_observers;
    std::unique_ptr<ObserverToken> m_presenceObserver;
    std::unique_ptr<ObserverToken> m_avatarObserver;
};
