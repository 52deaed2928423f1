#pragma once

#include "VQX3ContactDetailsEditableFieldView.h"

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include <QPointer>
#include <QWidget>

inline const QString VQX3AutomationContactDetailsSectionRowViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionRowViewIdentifier");

class VQX3AudioFeatureManager;
class VQX3VideoFeatureManager;
class QLabel;
class QToolButton;
class VQX3ContactDetailsSectionRowView;
class VQX3HoverButton;
class VQX3ToggleButton;

// Model requests of a row and the state it asks about.
class VQX3ContactDetailsSectionRowViewDelegate {
public:
    virtual ~VQX3ContactDetailsSectionRowViewDelegate() = default;
    virtual void contactDetailsSectionRowDidClickRemoveEndpoint(VQX3ContactDetailsSectionRowView* row) = 0;
    virtual void contactDetailsSectionRowDidClickMakeDefault(VQX3ContactDetailsSectionRowView* row) = 0;
    virtual void contactDetailsSectionRowDidClickShowEndpointType(VQX3ContactDetailsSectionRowView* row) = 0;
    virtual void contactDetailsSectionRowDidChangeSectionField(VQX3ContactDetailsSectionRowView* row) = 0;
    // The messaging actions an address offers, in order (0 messaging, 1 cloud messaging).
    virtual QList<unsigned> messagingActionsForContactAddress(const QString& address) = 0;
    virtual bool isSharedControlEnabled() const = 0;
    virtual bool isSharedControlConnectedToEndpoint() const = 0;
    virtual bool isOtherPhoneActivated() const = 0;
    // Whether the user's calls may be placed at all (the call and video buttons show).
    virtual bool isCallingAllowed() const = 0;
};

// Calls, messages and mails asked for from a row, with the row's address.
class VQX3ContactDetailsSectionRowViewActionDelegate {
public:
    virtual ~VQX3ContactDetailsSectionRowViewActionDelegate() = default;
    virtual void contactDetailsSectionRowDidClickAudioButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                        const QString& address) = 0;
    virtual void contactDetailsSectionRowDidClickVideoButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                        const QString& address) = 0;
    virtual void contactDetailsSectionRowDidClickMessagingButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                            const QString& address,
                                                                            unsigned providerType) = 0;
    virtual void contactDetailsSectionRowDidClickEmailButtonWithAddress(VQX3ContactDetailsSectionRowView* row,
                                                                        const QString& address) = 0;
};

// One endpoint of a contact's call, messaging or e-mail section, 44 points high, in
// one of two modes fixed at creation. View mode: the type name above the address, the
// call and video buttons (phone), the e-mail button or the messaging buttons on the
// right, and a marker at the left on the section's preferred endpoint. Edit mode: a
// remove button, the type name with a button that opens the list of types, the
// editable address and the toggle that makes the endpoint its section's default.
// The row changes the model in one place only: an edited address is written into the
// endpoint on every keystroke; everything else is asked of its delegates.
class VQX3ContactDetailsSectionRowView : public QWidget, private VQX3ContactDetailsEditableFieldViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactDetailsSectionRowView");
    static constexpr int RowHeight = 44;
    static constexpr int AddressMaxLength = 256;
    enum MessagingAction : unsigned { QIBConversation = 0, CloudConversation = 1 };

    // The call buttons follow the given audio and video gates (non-null).
    VQX3ContactDetailsSectionRowView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                     std::shared_ptr<VQX3VideoFeatureManager> videoGates, bool inEditMode,
                                     QWidget* parent = nullptr);
    ~VQX3ContactDetailsSectionRowView() override;

    void configureWithEndpoint(const VQX3ContactEndpoint& endpoint, bool prefered);

    bool inEditMode() const { return m_inEditMode; }
    const VQX3ContactEndpoint& endpoint() const { return m_endpoint; }
    unsigned endpointType() const { return m_endpointType; }
    bool prefered() const { return m_prefered; }
    unsigned rowType() const { return m_rowType; }
    void setRowType(unsigned type) { m_rowType = type; }
    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int index) { m_rowIndex = index; }
    void setDelegate(VQX3ContactDetailsSectionRowViewDelegate* delegate) { m_delegate = delegate; }
    void setActionDelegate(VQX3ContactDetailsSectionRowViewActionDelegate* delegate) { m_actionDelegate = delegate; }

    VQX3ToggleButton* removeEndpointButton() const { return m_removeEndpointButton; }
    QLabel* endpointTypeLabel() const { return m_endpointTypeLabel; }
    VQX3HoverButton* showEndpointTypesButton() const { return m_showEndpointTypesButton; }
    VQX3ContactDetailsEditableFieldView* endpointField() const { return m_endpointField; }
    VQX3ToggleButton* defaultEndpointButton() const { return m_defaultEndpointButton; }
    VQX3HoverButton* actionFirstButton() const { return m_actionFirstButton; }
    VQX3HoverButton* actionSecondButton() const { return m_actionSecondButton; }
    // The image names each action button shows (normal, hover), for what it offers.
    QString actionImageName(const VQX3HoverButton* button, bool hover = false) const;
    // The messaging provider a messaging button reports; -1 for another button.
    int providerTypeOfButton(const VQX3HoverButton* button) const;

    void updateAudioButtonState();
    void updateVideoButtonState();
    // A call-history endpoint whose caller withheld the number.
    bool isPhoneEndpointPrivate() const { return m_endpoint.isCallerIdPrivate(); }

    // The Tab-key chain.
    bool keyNavigationEnabled() const;
    QWidget* firstKeyView() const;
    void setNextKeyNavigatableObject(VQX3ContactDetailsSectionRowView* next);

    // The buttons' actions.
    void removeEndpoint();
    void showEndpointTypes();
    void makeEndpointDefault();
    void audioCall();
    void videoCall();
    void sendMail();
    void startQIBConversation();
    void startCloudConversation();

private:
    // The row's layout for the mode: the editing controls, or the address with its action buttons.
    void layoutEndpointRow();
    // The remove (or preferred) marker, the type label and button and the default button, with their targets.
    void configureEndpointButtons(const VQX3ContactEndpoint& endpoint, bool prefered, bool addressEditable);
    void didchangedValueInField() override;
    void setupMessagingButtons();
    void setAction(VQX3HoverButton* button, const QString& normal, const QString& hover, const QString& title,
                   void (VQX3ContactDetailsSectionRowView::*action)());

    const std::shared_ptr<VQX3AudioFeatureManager> m_audioGates;
    const std::shared_ptr<VQX3VideoFeatureManager> m_videoGates;
    bool m_inEditMode = false;
    VQX3ContactEndpoint m_endpoint;
    unsigned m_endpointType = VQX3ContactEndpoint::Phone;
    bool m_prefered = false;
    unsigned m_rowType = 0;
    int m_rowIndex = 0;
    VQX3ContactDetailsSectionRowViewDelegate* m_delegate = nullptr;
    VQX3ContactDetailsSectionRowViewActionDelegate* m_actionDelegate = nullptr;
    QPointer<VQX3ContactDetailsSectionRowView> m_next;
    VQX3ToggleButton* m_removeEndpointButton = nullptr;
    QLabel* m_endpointTypeLabel = nullptr;
    VQX3HoverButton* m_showEndpointTypesButton = nullptr;
    VQX3ContactDetailsEditableFieldView* m_endpointField = nullptr;
    VQX3ToggleButton* m_defaultEndpointButton = nullptr;
    VQX3HoverButton* m_actionFirstButton = nullptr;
    VQX3HoverButton* m_actionSecondButton = nullptr;
};
