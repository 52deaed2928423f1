#pragma once

#include <tuple>

#include "VQX3ContactDetailsEditableFieldView.h"
#include "VQX3ContactDetailsView.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

inline const QString VQX3AutomationContactDetailsAddToGroupMenuIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddToGroupMenuIdentifier");
inline const QString VQX3AutomationContactDetailsFormIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsFormIdentifier");
inline const QString VQX3AutomationContactDetailsNameIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsNameIdentifier");
inline const QString VQX3AutomationContactDetailsPaneIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsPaneIdentifier");
inline const QString VQX3AutomationContactDetailsProgressShadeIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsProgressShadeIdentifier");
inline const QString VQX3AutomationContactDetailsScrollViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsScrollViewIdentifier");
inline const QString VQX3AutomationContactDetailsAddressFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddressFieldIdentifier");
inline const QString VQX3AutomationContactDetailsCityFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsCityFieldIdentifier");
inline const QString VQX3AutomationContactDetailsCompanyFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsCompanyFieldIdentifier");
inline const QString VQX3AutomationContactDetailsCountryFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsCountryFieldIdentifier");
inline const QString VQX3AutomationContactDetailsDepartmentFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsDepartmentFieldIdentifier");
inline const QString VQX3AutomationContactDetailsFirstNameFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsFirstNameFieldIdentifier");
inline const QString VQX3AutomationContactDetailsLastNameFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsLastNameFieldIdentifier");
inline const QString VQX3AutomationContactDetailsLocationFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsLocationFieldIdentifier");
inline const QString VQX3AutomationContactDetailsManagerFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsManagerFieldIdentifier");
inline const QString VQX3AutomationContactDetailsNickNameFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsNickNameFieldIdentifier");
inline const QString VQX3AutomationContactDetailsPostcodeFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsPostcodeFieldIdentifier");
inline const QString VQX3AutomationContactDetailsStateFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsStateFieldIdentifier");

class ContactGroup;
class KXContact;
class KXEditableContact;
class QLabel;
class QScrollArea;
class QTimer;
class VQX3ContactDetailsEndpointsViewController;
class VQX3MainWindowSession;
class VQX3ContactsManager;

class VQX3ContactDetailsViewControllerDelegate {
public:
    virtual ~VQX3ContactDetailsViewControllerDelegate() = default;
    virtual void contactDetailsRequiredFieldsFilled(bool filled, const QString& errorMessage) = 0;
    virtual void didProperSavedContact(const std::shared_ptr<KXContact>& contact) = 0;
    virtual void didFailSavingContact() = 0;
    virtual void willChangeContactFavorite() {}
    virtual void didChangeContactFavorite() {}
    virtual void switchToPreviouslyOpenedListOfContacts(bool) {}
};

// One contact in the main window's data area: its details read-only (picture,
// presence, names, company, address, manager, the last call and message, the address
// sections and the buttons at the bottom), or the form that creates or edits it. The
// form writes into its editable contact as the user types, so a form left for another
// tab comes back as it was. Saving goes through the contacts manager, which answers
// later; the pane reports the outcome to its delegate once. While a favourite change,
// a group addition or a save runs, a shade with a spinner blocks the pane.
class VQX3ContactDetailsViewController : public QWidget,
                                         private VQX3ContactDetailsViewDelegate,
                                         private VQX3ContactDetailsEditableFieldViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactDetailsViewController");
    // Field limits of the form.
    static constexpr int NickNameMaxLength = 64;
    // The groups list opened by the add-to-group button.
    static constexpr double AddToGroupListWidth = 120;

    // What the pane asks of the subsystems above the main window; the contacts' screens
    // install the answers. Each answer is given later, on the main thread. These are the
    // neutral answers: nothing is looked up, nothing started.
    class Services {
    public:
        virtual ~Services() = default;
        // The last call with the contact: its date text and the image name of its kind;
        // an empty text when there is none.
        virtual void latestCall(const VQX3ContactPtr& /*contact*/,
                                std::function<void(const QString& dateText, const QString& imageName)> /*completion*/) {
        }
        // The last-conversation controller of the contact (the messaging layer's), which
        // the screen keeps while it shows the contact: it looks the conversation up at
        // once, and each answer its delegate hears reaches didUpdate with the text to
        // show (empty when the conversation shows none). A lookup that fails or finds no
        // conversation tells nothing: the pane keeps what it shows.
        virtual std::shared_ptr<void>
        lastConversationController(const VQX3ContactPtr& /*contact*/,
                                   std::function<void(const QString& text)> /*didUpdate*/) {
            return nullptr;
        }
        // Tells the kept last-conversation controller which address and provider type
        // the user messages, so that it follows that conversation.
        virtual void setMessagingAddress(const std::shared_ptr<void>& /*lastConversationController*/,
                                         const QString& /*address*/, unsigned /*providerType*/) {}
        // Opens a conversation with the address on the provider type.
        virtual void startMessaging(const QString& /*address*/, unsigned /*providerType*/) {}
    };
    static Services& services();
    // Installs the answers until the shared instances are reset; none brings back the
    // neutral ones.
    static void installServices(std::shared_ptr<Services> services);

    // The details of a contact (none gives an empty pane), with the contacts manager it
    // edits and the user's session (non-null) whose call sessions place its calls.
    VQX3ContactDetailsViewController(const VQX3ContactPtr& contact, std::weak_ptr<VQX3ContactsManager> manager,
                                     std::shared_ptr<VQX3MainWindowSession> session, QWidget* parent = nullptr);
    // The form over an editable contact: a new one, or the copy of a contact edited.
    VQX3ContactDetailsViewController(const std::shared_ptr<KXEditableContact>& newContact,
                                     std::weak_ptr<VQX3ContactsManager> manager,
                                     std::shared_ptr<VQX3MainWindowSession> session, QWidget* parent = nullptr);
    ~VQX3ContactDetailsViewController() override;

    void setDelegate(VQX3ContactDetailsViewControllerDelegate* delegate) { m_delegate = delegate; }
    bool isForm() const { return m_editMode; }
    bool inEditMode() const { return m_editMode; }
    bool isExtendedContactDetailsAvailable() const { return m_extended; }
    VQX3ContactPtr contact() const { return m_contact; }
    std::shared_ptr<KXEditableContact> editableContact() const { return m_editable; }
    VQX3ContactDetailsView* detailView() const { return m_detailView; }
    VQX3ContactDetailsEndpointsViewController* endpointsViewController() const { return m_endpointsViewController; }
    QScrollArea* scrollView() const { return m_scrollView; }
    // The input of the first name line, which takes the focus when the form opens.
    QWidget* contactNameField1() const;

    // Tells the delegate whether the fields a contact needs are filled: a first and a
    // last name, then a number or an e-mail address. Only the form checks.
    void validateRequiredFields();
    // Saves the form (or, from the details, the shown contact) as a new contact / the
    // changes of the edited one.
    void saveCurrentContactData();
    void updateCurrentContactData();
    // The form copied into the editable contact.
    std::shared_ptr<KXEditableContact> currentEditableContact();
    void updateEditableContactWithFieldsProperties();

    // The blocking shade of long operations.
    void startProgressAnimation();
    void stopProgressAnimation();
    bool isProgressAnimationRunning() const { return m_progressTimer != nullptr; }
    // The spinner frame shown now (0 to 7) and the shade that blocks the pane meanwhile.
    int progressFrame() const { return m_progressFrame; }
    QWidget* progressShade() const { return m_shade; }

    // The view's buttons, as the pane's owner may press them.
    void didClickRemoveContact() override;
    void didClickAddContactToFavorites() override;
    void didClickRemoveContactFromFavorites() override;
    void didClickFavoriteButton() override;
    void didClickAddToContacts() override;
    void didClickAddToGroup() override;
    // The groups the shown contact may be added to (not holding it, taking members).
    QList<std::shared_ptr<ContactGroup>> contactGroupsToAdd() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Relay;
    void initializeObjects();
    void setupScrollView();
    void setupShadeView();
    void embedEndpoints(VQX3ContactDetailsEndpointsViewController* endpoints);
    void setupAvatarContent();
    void setupTextContent();
    void setupEditContent();
    void setupRecentContentWithLogItem(const QString& dateText, const QString& imageName);
    void lastConversationDidUpdate(const QString& lastMessage);
    void updateRemoveContactButton();
    void updateFavoriteButtons();
    void setFavoriteButtonState(bool favorite);
    void updateAddToGroupButton();
    void updateAddToContactsButton();
    bool shouldShowContactGroup() const;
    void setFavoriteFlag(bool flag);
    void observeNotifications();
    void finishSaving(const std::shared_ptr<KXContact>& saved, bool failed);
    void addContactToGroup(const std::shared_ptr<ContactGroup>& group);
    // Makes the contact's last-conversation controller when messaging is on and there is
    // none yet.
    void updateLastConversationController();
    void startMessagingWithAddress(const QString& address, unsigned providerType);
    std::function<void(const std::shared_ptr<KXContact>&, const std::optional<Error>&)> saveHandler();
    void endpointChanged();
    void didchangedValueInField() override;
    bool messagingEnabled() const;
    std::shared_ptr<VQX3ContactsManager> manager() const { return m_manager.lock(); }

    bool m_editMode = false;
    bool m_extended = false;
    VQX3ContactPtr m_contact;
    std::shared_ptr<KXEditableContact> m_editable;
    std::weak_ptr<VQX3ContactsManager> m_manager;
    std::shared_ptr<VQX3MainWindowSession> m_session;
    VQX3ContactDetailsViewControllerDelegate* m_delegate = nullptr;
    std::shared_ptr<Relay> m_relay;
    VQX3ContactDetailsView* m_detailView = nullptr;
    QScrollArea* m_scrollView = nullptr;
    VQX3ContactDetailsEndpointsViewController* m_endpointsViewController = nullptr;
    QWidget* m_shade = nullptr;
    QLabel* m_spinner = nullptr;
    QTimer* m_progressTimer = nullptr;
    int m_progressFrame = 0;
    int m_progressCount = 0;
    bool m_conversationReported = false;
    // The contact's last-conversation controller, kept while the contact is shown.
    std::shared_ptr<void> m_lastConversationController;
    std::vector<ObserverToken> m_observers;
};
