#pragma once

#include "VQX3CallLogItem.h"

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class ContactGroup;
class QLabel;
class VQX3Contact;
class VQX3HoverButton;
class VQX3ToggleButton;

inline const QString VQX3AutomationCallLogEndpointRowViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogEndpointRowViewIdentifier");
inline const QString VQX3AutomationCallLogsEndpointTypeIdentifier =
    QStringLiteral("VQX3AutomationCallLogsEndpointTypeIdentifier");
inline const QString VQX3AutomationCallLogsEndpointAddressIdentifier =
    QStringLiteral("VQX3AutomationCallLogsEndpointAddressIdentifier");
inline const QString VQX3AutomationCallLogsEndpointMarkIdentifier =
    QStringLiteral("VQX3AutomationCallLogsEndpointMarkIdentifier");
inline const QString VQX3AutomationCallLogEndpointsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationCallLogEndpointsViewControllerIdentifier");
inline const QString VQX3AutomationCallLogEndpointSectionTitleIdentifier =
    QStringLiteral("VQX3AutomationCallLogEndpointSectionTitleIdentifier");
inline const QString VQX3AutomationCallLogsEndpointAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsEndpointAudioButtonIdentifier");
inline const QString VQX3AutomationCallLogsEndpointVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsEndpointVideoButtonIdentifier");
inline const QString VQX3AutomationCallLogsEndpointEmailButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsEndpointEmailButtonIdentifier");
inline const QString VQX3AutomationCallLogsEndpointMessageButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsEndpointMessageButtonIdentifier");

// One address row of the call details: the type name, the address, the call, video,
// message or e-mail buttons that fit it, and the mark of the address the call used.
class VQX3CallLogEndpointRowView : public QWidget {
    Q_OBJECT
public:
    VQX3CallLogEndpointRowView(const VQX3ContactEndpoint& endpoint, bool prefered, QWidget* parent = nullptr);
    const VQX3ContactEndpoint& endpoint() const { return m_endpoint; }
    bool isPrefered() const { return m_prefered; }
    bool inEditMode() const { return false; }
    VQX3ToggleButton* removeEndpointButton() const { return m_removeEndpointButton; }
    VQX3HoverButton* audioButton() const { return m_audioButton; }
    VQX3HoverButton* videoButton() const { return m_videoButton; }
    VQX3HoverButton* messageButton() const { return m_messageButton; }
    VQX3HoverButton* emailButton() const { return m_emailButton; }
    QLabel* addressLabel() const { return m_addressLabel; }

private:
    VQX3HoverButton* makeButton(const QString& title, const QString& automationId, const QString& accessibleName);

    VQX3ContactEndpoint m_endpoint;
    bool m_prefered = false;
    VQX3ToggleButton* m_removeEndpointButton = nullptr;
    QLabel* m_addressLabel = nullptr;
    VQX3HoverButton* m_audioButton = nullptr;
    VQX3HoverButton* m_videoButton = nullptr;
    VQX3HoverButton* m_messageButton = nullptr;
    VQX3HoverButton* m_emailButton = nullptr;
};

// What the address sections ask of the details screen.
class VQX3CallLogEndpointsViewControllerDelegate {
public:
    virtual ~VQX3CallLogEndpointsViewControllerDelegate() = default;
    virtual void didClickedAudioButtonWithAddress(const QString& address) = 0;
    virtual void didClickedVideoButtonWithAddress(const QString& address) = 0;
    virtual void didClickMessagingButtonWithAddress(const QString& address, unsigned providerType) = 0;
    virtual void didClickedEmailButtonWithAddress(const QString& address) = 0;
    virtual std::optional<VQX3ContactEndpoint>
    didRequestPreferedEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints) = 0;
    virtual void didCreateContactDetailsSectionRowView(VQX3CallLogEndpointRowView* row) = 0;
};

// The address sections of a history party in the call details: its numbers, its
// e-mail addresses and its messaging addresses, each with the buttons that fit it.
// A party that is no contact shows the entry's number alone.
class VQX3CallLogEndpointsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogEndpointsViewController");

    // The delegate owns the sections and outlives them.
    VQX3CallLogEndpointsViewController(std::shared_ptr<VQX3Contact> contact, VQX3CallLogItemPtr item,
                                       VQX3CallLogEndpointsViewControllerDelegate* delegate, QWidget* parent = nullptr);
    ~VQX3CallLogEndpointsViewController() override;

    // The call endpoints of the contact, or the entry's number as a work number.
    static QList<VQX3ContactEndpoint> callEndpointsForContact(const std::shared_ptr<VQX3Contact>& contact,
                                                              const VQX3CallLogItemPtr& item);
    // The user's server-side groups that do not hold the contact and take new members.
    QList<std::shared_ptr<ContactGroup>> contactGroupsToAdd() const { return m_contactGroupsToAdd; }
    void refreshContactGroups();
    // Notes are not shown in the history's address sections.
    void setShowNotesSection(bool) {}
    QList<VQX3CallLogEndpointRowView*> rows() const { return m_rows; }

private:
    void addSection(const QString& title, const QList<VQX3ContactEndpoint>& endpoints,
                    const std::optional<VQX3ContactEndpoint>& prefered);

    std::shared_ptr<VQX3Contact> m_contact;
    VQX3CallLogItemPtr m_item;
    VQX3CallLogEndpointsViewControllerDelegate* m_delegate = nullptr;
    QList<VQX3CallLogEndpointRowView*> m_rows;
    QList<std::shared_ptr<ContactGroup>> m_contactGroupsToAdd;
};
