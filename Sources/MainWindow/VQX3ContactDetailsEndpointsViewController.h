#pragma once

#include "VQX3ContactDetailsEndpoints.h"
#include "VQX3ContactDetailsSectionEditView.h"
#include "VQX3ContactDetailsSectionRowView.h"
#include "VQX3ContactDetailsSectionTextRow.h"

#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

inline const QString VQX3AutomationContactDetailsEndpointTypesMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsEndpointTypesMenuWindowIdentifier");
inline const QString VQX3AutomationContactDetailsGroupsHeaderIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsGroupsHeaderIdentifier");
inline const QString VQX3AutomationContactDetailsNotesFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsNotesFieldIdentifier");
inline const QString VQX3AutomationContactDetailsEndpointsViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsEndpointsViewIdentifier");
inline const QString VQX3AutomationContactDetailsGroupRowIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsGroupRowIdentifier");
inline const QString VQX3AutomationContactDetailsAddCallButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddCallButtonIdentifier");
inline const QString VQX3AutomationContactDetailsAddMailButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddMailButtonIdentifier");
inline const QString VQX3AutomationContactDetailsAddMessageButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddMessageButtonIdentifier");
inline const QString VQX3AutomationContactDetailsCallRowIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsCallRowIdentifier");
inline const QString VQX3AutomationContactDetailsMailRowIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsMailRowIdentifier");
inline const QString VQX3AutomationContactDetailsMessageRowIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsMessageRowIdentifier");

class ContactGroup;
class QLineEdit;
class VQX3ContactDetailsView;
class QTimer;
class QVBoxLayout;
class VQX3ContactDetailsSectionNotesView;
class VQX3ContactSourceSectionTextView;
class VQX3ContactsManager;
class VQX3MainWindowSession;

// The embedding screen of the endpoint sections (the contact details pane, the call
// details screen): the actions of the view mode's rows and the edit form's changes.
class VQX3ContactDetailsSectionRowView;

class VQX3ContactDetailsEndpointsViewControllerDelegate {
public:
    virtual ~VQX3ContactDetailsEndpointsViewControllerDelegate() = default;
    virtual void didClickedAudioButtonWithAddress(const QString& address) = 0;
    virtual void didClickedVideoButtonWithAddress(const QString& address) = 0;
    virtual void didClickMessagingButtonWithAddress(const QString& address, unsigned providerType) = 0;
    virtual void didClickedEmailButtonWithAddress(const QString& address) = 0;
    // The endpoint to mark as the default among a list: by default the contact's rule
    // (the only one, else the flagged one, else the best by the number-type priority).
    virtual std::optional<VQX3ContactEndpoint>
    didRequestPreferedEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints);
    // Each time an address row is configured.
    virtual void didCreateContactDetailsSectionRowView(VQX3ContactDetailsSectionRowView*) {}
    virtual void didChangeEndpointFields() {}
};

// The lower half of a contact's details, one section under the other: "Make a call",
// "Send a message", "Send an email", the notes and, in view mode, the contact's sources
// and groups. A section without rows takes no room. In view mode each address
// row offers its actions; in edit mode the rows are fields with a type menu, a default
// marker and a remove button, and each section an add button within its limit. The
// embedding screen reads the lists and the notes when it saves.
class VQX3ContactDetailsEndpointsViewController : public QWidget,
                                                  private VQX3ContactDetailsSectionRowViewDelegate,
                                                  private VQX3ContactDetailsSectionRowViewActionDelegate,
                                                  private VQX3ContactDetailsSectionEditViewDelegate,
                                                  private VQX3ContactDetailsSectionTextRowDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactDetailsEndpointsViewController");

    // View mode over a contact. The session (non-null) answers the type names of the
    // user's contacts, whether calls may be placed and whether the desk phone is there.
    VQX3ContactDetailsEndpointsViewController(const VQX3ContactPtr& contact,
                                              std::shared_ptr<VQX3MainWindowSession> session,
                                              std::weak_ptr<VQX3ContactDetailsEndpointsViewControllerDelegate> delegate,
                                              QWidget* parent = nullptr);
    // Edit mode over the edited lists.
    VQX3ContactDetailsEndpointsViewController(VQX3ContactDetailsEndpoints endpoints, const QString& notes,
                                              bool notesEditable, std::shared_ptr<VQX3MainWindowSession> session,
                                              std::weak_ptr<VQX3ContactDetailsEndpointsViewControllerDelegate> delegate,
                                              QWidget* parent = nullptr);

    ~VQX3ContactDetailsEndpointsViewController() override;

    const VQX3ContactDetailsEndpoints& endpoints() const { return m_endpoints; }
    bool inEditMode() const { return m_endpoints.isEditMode(); }
    bool checkRequiredFields() const { return m_endpoints.checkRequiredFields(); }
    QList<VQX3ContactEndpoint> callEndpoints() const { return m_endpoints.endpoints(VQX3ContactEndpoint::Phone); }
    QList<VQX3ContactEndpoint> mailEndpoints() const { return m_endpoints.endpoints(VQX3ContactEndpoint::Mail); }
    QList<VQX3ContactEndpoint> messageEndpoints() const {
        return m_endpoints.endpoints(VQX3ContactEndpoint::Messaging);
    }
    QString contactNotes() const;
    // Whether the messaging section shows its rows (a messaging provider is enabled).
    void setMessagingEnabled(bool enabled);
    // The supported type names of a list, as the type menu offers them.
    void setSupportedTypeNames(VQX3ContactEndpoint::Type type, const QStringList& names);

    // The groups the contact could join or leave are computed from the manager's
    // groups (without showing the groups section).
    void setContactGroupsManager(std::weak_ptr<VQX3ContactsManager> manager);

    // --- Groups (view mode; not for a contact of the local address book only) ---
    // Shows the server-side groups that hold the contact, each with a button that takes
    // the contact out after asking.
    void showContactGroupsSection(std::weak_ptr<VQX3ContactsManager> manager);
    // The groups that hold the contact and let members go; those that do not hold it
    // and take members.
    QList<std::shared_ptr<ContactGroup>> contactGroups() const { return m_contactGroups; }
    QList<std::shared_ptr<ContactGroup>> contactGroupsToAdd() const { return m_contactGroupsToAdd; }
    // The groups changed: the lists at once, the section 0.1 s later (calls in between
    // lead to one refresh).
    void refreshContactGroups();
    static QString contactGroupsTitle(qsizetype count);

    // The sections as they stand (rebuilt with the rows).
    VQX3ContactDetailsSectionEditView* sectionForType(VQX3ContactEndpoint::Type type) const { return m_sections[type]; }
    VQX3ContactDetailsSectionNotesView* notesSection() const;
    VQX3ContactSourceSectionTextView* contactSourceSection() const;
    VQX3ContactSourceSectionTextView* contactGroupsSection() const;
    // A group row's button: asks, then takes the contact out of the group.
    void removeContactFromGroup(const std::shared_ptr<ContactGroup>& group);
    // Whether the details show the notes section when there are notes (on at first).
    void setShowNotesSection(bool show);
    bool showNotesSection() const { return m_showNotesSection; }
    // The pane's details view, whose fields the Tab chain leaves from and wraps to.
    void setDetailsView(VQX3ContactDetailsView* view);
    // The endpoint shown as a list's default: the delegate's answer for the list.
    std::optional<VQX3ContactEndpoint> preferedEndpoint(VQX3ContactEndpoint::Type type) const;
    // The type names a row's endpoint can take, as the contacts manager offers them for
    // the list as it is now.
    QStringList supportedTypesForEndpointType(VQX3ContactEndpoint::Type type) const;
    // The type pop-up of the row being edited; none while closed.
    VQX3MenuWindow* endpointsListMenuWindow() const { return m_endpointsListMenuWindow; }
    std::shared_ptr<VQX3MenuFlowController> endpointsListMenuFlowController() const {
        return m_endpointsListMenuFlowController;
    }
    // The fields Tab goes through, in order.
    QList<QWidget*> keyViewChain() const;

private:
    void didClickedAddEndpointInTableView(QWidget* endpointsTableView) override;
    void contactDetailsSectionTextRow(VQX3ContactDetailsSectionTextRow* row, const std::any& object) override;
    void contactDetailsSectionRowDidClickRemoveEndpoint(VQX3ContactDetailsSectionRowView* row) override;
    void contactDetailsSectionRowDidClickMakeDefault(VQX3ContactDetailsSectionRowView* row) override;
    void contactDetailsSectionRowDidClickShowEndpointType(VQX3ContactDetailsSectionRowView* row) override;
    void contactDetailsSectionRowDidChangeSectionField(VQX3ContactDetailsSectionRowView* row) override;
    QList<unsigned> messagingActionsForContactAddress(const QString& address) override;
    bool isSharedControlEnabled() const override;
    bool isSharedControlConnectedToEndpoint() const override;
    bool isOtherPhoneActivated() const override;
    bool isCallingAllowed() const override;
    void contactDetailsSectionRowDidClickAudioButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                const QString& address) override;
    void contactDetailsSectionRowDidClickVideoButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                const QString& address) override;
    void contactDetailsSectionRowDidClickMessagingButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                    const QString& address,
                                                                    unsigned providerType) override;
    void contactDetailsSectionRowDidClickEmailButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                const QString& address) override;
    void rebuild();
    void addSection(VQX3ContactEndpoint::Type type);
    void updateRequiredHints();
    void changed();
    void refreshContactGroupsInfo();
    void addGroupsSection();
    void addSourcesSection();
    void addNotesSection();
    void updateKeyViewChain();
    void showEndpointTypesPopupRelativeToRow(VQX3ContactDetailsSectionRowView* row);

    VQX3ContactDetailsEndpoints m_endpoints;
    VQX3ContactPtr m_contact;
    std::shared_ptr<VQX3MainWindowSession> m_session;
    std::weak_ptr<VQX3ContactDetailsEndpointsViewControllerDelegate> m_delegate;
    QString m_notes;
    bool m_notesEditable = false;
    bool m_messagingEnabled = true;
    QStringList m_typeNames[3];
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    QList<QPointer<QLineEdit>> m_requiredFields;
    std::weak_ptr<VQX3ContactsManager> m_groupsManager;
    bool m_showContactGroupsSection = false;
    bool m_showNotesSection = true;
    QList<std::shared_ptr<ContactGroup>> m_contactGroups;
    QList<std::shared_ptr<ContactGroup>> m_contactGroupsToAdd;
    QTimer* m_refreshGroupsTimer = nullptr;
    QPointer<VQX3ContactDetailsSectionEditView> m_sections[3];
    QPointer<VQX3ContactDetailsSectionNotesView> m_notesSection;
    QPointer<VQX3ContactSourceSectionTextView> m_contactSourceSection;
    QPointer<VQX3ContactSourceSectionTextView> m_contactGroupsSection;
    QPointer<VQX3ContactDetailsView> m_detailsView;
    QList<QPointer<VQX3ContactDetailsSectionRowView>> m_rows;
    std::shared_ptr<VQX3MenuFlowController> m_endpointsListMenuFlowController;
    QPointer<VQX3MenuWindow> m_endpointsListMenuWindow;
};
