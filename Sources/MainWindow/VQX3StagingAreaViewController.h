#pragma once

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3ParticipantViewController.h"
#include "Sources/MainWindow/VQX3StagedContactModel.h"
#include "Sources/MainWindow/VQX3StagingAreaMessaging.h"
#include "Sources/MainWindow/VQX3StagingAreaState.h"

#include "Platform/Foundation/Notifications.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QHash>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationStagingAreaClearGroupNameButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaClearGroupNameButtonIdentifier");
inline const QString VQX3AutomationStagingAreaCollectionViewIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaCollectionViewIdentifier");
inline const QString VQX3AutomationStagingAreaDropOverlayIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaDropOverlayIdentifier");
inline const QString VQX3AutomationStagingAreaDisabledOverlayIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaDisabledOverlayIdentifier");
inline const QString VQX3AutomationStagingAreaGroupNameFieldIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaGroupNameFieldIdentifier");
inline const QString VQX3AutomationStagingAreaGroupNameRowIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaGroupNameRowIdentifier");
inline const QString VQX3AutomationStagingAreaHintIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaHintIdentifier");
inline const QString VQX3AutomationStagingAreaPeopleCountIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaPeopleCountIdentifier");
inline const QString VQX3AutomationStagingAreaAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaAudioButtonIdentifier");
inline const QString VQX3AutomationStagingAreaCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaCancelButtonIdentifier");
inline const QString VQX3AutomationStagingAreaChatButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaChatButtonIdentifier");
inline const QString VQX3AutomationStagingAreaCreateGroupButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaCreateGroupButtonIdentifier");
inline const QString VQX3AutomationStagingAreaPresentationButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaPresentationButtonIdentifier");
inline const QString VQX3AutomationStagingAreaVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaVideoButtonIdentifier");
inline const QString VQX3AutomationStagingDialPadButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingDialPadButtonIdentifier");
inline const QString VQX3AutomationStagingAreaViewIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaViewIdentifier");

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QResizeEvent;
class QShowEvent;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class VQX3ContactsManager;
class VQX3ContactDragandDropView;
class VQX3StagingAreaDragDestinationDelegate;
class VQX3OverlayView;
class QLineEdit;
class QPushButton;
class VQX3HoverButton;
class VQX3ToggleButton;
class VQX3TooltipPresenter;
class VQX3TextLabel;

class VQX3StagingAreaViewControllerDelegate {
public:
    virtual ~VQX3StagingAreaViewControllerDelegate() = default;
    virtual void hideStagingArea() = 0;
    virtual VQX3StagingAreaState stagingAreaState() const = 0;
    virtual QVariant selectedContactsGroup() const = 0;
    virtual void clearSelectedGroup() = 0;
    virtual void startAudioConferenceWithNumbers(const QStringList& numbers) = 0;
    virtual void startVideoConferenceWithNumbers(const QStringList& numbers) = 0;
};

using VQX3StagedContactPtr = std::shared_ptr<VQX3StagedContactModel>;

// The strip in which the user gathers people (contacts or plain numbers) for a call
// or a conference, or names a new contact group, before acting: each entry shows as
// an item with a remove button; the audio and video buttons call one entry or start
// an ad-hoc conference with all of them.
class VQX3StagingAreaViewController : public QWidget,
                                      public VQX3DialPadWindowDelegate,
                                      public VQX3ParticipantViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3StagingAreaViewController");
    inline static const QString NibName = QStringLiteral("VQX3StagingArea");
    // The result of adding a number from a link.
    enum AddResult { Added = 0, AlreadyStaged = 1, Invalid = 2 };

    // The contacts staged are named as the session's contacts order them, unless a
    // contacts manager is set.
    explicit VQX3StagingAreaViewController(std::shared_ptr<VQX3MainWindowSession> session, QWidget* parent = nullptr);
    ~VQX3StagingAreaViewController() override;

    void setDelegate(VQX3StagingAreaViewControllerDelegate* delegate) { m_delegate = delegate; }
    VQX3StagingAreaViewControllerDelegate* delegate() const { return m_delegate; }
    // Where the contacts of a drag come from; the container's manager unless given.
    void setContactsManager(const std::shared_ptr<VQX3ContactsManager>& manager) { m_contactsManager = manager; }
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;

    // Contacts dragged onto the strip (the contacts manager's dragged contacts): 1
    // (copy) when the strip takes them, 0 when it refuses them.
    int draggingEntered();
    void draggingExited();
    void draggingEnded();
    // Stages the dragged contacts not staged yet; false when nothing was taken.
    bool performDragOperation();
    // Whether the drop highlight is (or is fading) in.
    bool isDropOverlayShown() const { return m_dropOverlayShown; }
    VQX3OverlayView* dropOverlay() const { return m_dropOverlay; }
    // The disabled look laid over the whole area, made on first use.
    VQX3OverlayView* disabledOverlayView();
    // The drop target over the strip: it answers the contacts' drags through the
    // operations above and shows the staging drop image the drag carries.
    VQX3ContactDragandDropView* contactDropView() const { return m_contactDropView; }
    // The selected group's members, while people are added to it.
    bool isContactAlreadyInGroup(const VQX3ContactPtr& contact) const;
    QList<VQX3ContactPtr> removeContactsAlreadyMembers(const QList<VQX3ContactPtr>& contacts) const;

    QList<VQX3StagedContactPtr> stagedContacts() const { return m_stagedContacts; }
    // The staged people as given: a contact (VQX3ContactPtr) or a number (text).
    QVariantList participants() const;
    // The numbers a call dials, in staging order (entries without one are left out).
    QStringList numbers() const { return stagedContactsPhoneNumbers(); }
    QStringList stagedContactsPhoneNumbers() const;
    bool stagedAtLeastOneNumber() const;
    // The names of the staged contacts without a phone number.
    QStringList invalidPhoneContactsNames() const;

    // Stages the contacts not staged yet, in order; false when all were staged already.
    bool addParticipantsToStagingArea(const QList<VQX3ContactPtr>& contacts);
    // The same for a drag's or a list's data: contacts (VQX3ContactPtr), numbers
    // (text) or maps with a "number".
    bool addParticipantsToStagingArea(const QVariantList& participants);
    // Stages a number (with its contact, when it has one); true when it was staged
    // already (then nothing changes).
    bool addParticipantToStagingArea(const QString& number, const VQX3ContactPtr& contact);
    // Adds the link's number to the staged people (who stay: a link from outside does
    // not take away what the user gathered): Added or AlreadyStaged; Invalid when the
    // link is not a telephone link or gives no usable number.
    int addParticipantToStagingAreaFromURL(const QUrl& url);
    // Removes every entry equal to this one.
    void removeParticipant(const VQX3StagedContactPtr& entry) override;
    // Takes the number the user picked for an entry's contact.
    void updateParticipant(const VQX3StagedContactPtr& entry) override;
    void clearStagingArea();
    // A telephone link ("tel", "callto", any case): the only links staged, whether
    // dragged in or opened with the program.
    static bool isURLSupported(const QUrl& url);
    // The number of a telephone link: the decoded text after the scheme, its colon and
    // any slashes, up to the first ";", trimmed. Links come from any page or program, so
    // the number must pass the dial-string rule and stay within MaximumLinkNumberLength
    // characters; a null text otherwise.
    static constexpr int MaximumLinkNumberLength = 64;
    static QString dialStringFromURL(const QUrl& url);
    // The call buttons in the default state, the group-name field while a group is made.
    void setupStagingAreaVisibilityForMode();
    // The create button's look: its title, "VQX3MidBlue" (0.7 under the pointer),
    // "VQX3MidGray" when disabled, cut at the tail.
    static void setupButton(VQX3HoverButton* button, const QString& label);
    void updateAudioButtonState();
    void updateVideoButtonState();
    // Both call buttons again, after the settings were saved and the user signed in anew.
    void recheckAVCallButtonsState();
    QString callButtonTooltipOnVideoMode(bool video) const;
    QString callButtonTooltip() const { return callButtonTooltipOnVideoMode(false); }
    QString videoCallButtonTooltip() const { return callButtonTooltipOnVideoMode(true); }
    // What the call buttons' tooltips say when they are shown: why the desk-phone or
    // other-phone mode keeps them off, otherwise the rule above.
    QString audioButtonTooltip() const;
    QString videoButtonTooltip() const;

    // The dial pad of the strip adds the typed number.
    void dialPadDidSelectDialButton(int) override {}
    void audioCallWithNumber(const QString& number) override;
    void dialPadDidShow() override;
    void dialPadDidHide() override;
    void addPeer(const QString& number) override;
    // The strip's pad only adds numbers: the other requests are only logged.
    void videoCallWithNumber(const QString& number) override;
    void addPeerToCallWithId(const QString& number, qint64 callId) override;
    void transferCallWithNumberToCallWithId(const QString& number, qint64 callId) override;
    VQX3DialPadWindowController* dialPadWindowController() const { return m_dialPad; }

    // Messaging with the staged people: each entry's messaging address is validated
    // once; the chat button opens a conversation with the entries the best provider
    // reaches.
    void validateContact(const VQX3StagedContactPtr& entry);
    void validateQIBAddresses();
    void clearValidQIBAddresses();
    VQX3StagingAreaMessaging::ValidMessagingInfo validMessagingInfo();
    void updateChatButtonState();
    QStringList invalidStagedContactNames() const;
    std::optional<Error> startMessagingConversationError() const { return m_startMessagingConversationError; }
    void chatCallButtonClicked();
    void startChat();

    // Contact-group editing: the name of a new group, the member count and the button
    // that creates the group or adds the staged contacts to the selected one.
    bool isValidContactGroup() const;
    void updateContactGroupNumberLabelWithNumber(int count);
    void enableCreateGroupButton(bool enable);
    void setViewEnabled(bool enabled);
    bool isViewDisabled() const { return m_viewDisabled; }
    void contactsGroupButtonAction();
    void clearGroupNameField();
    static bool isAGroupNameRelatedError(const Error& error);
    VQX3HoverButton* createGroupButton() const { return m_createGroupButton; }
    VQX3HoverButton* clearGroupNameButton() const { return m_clearGroupNameButton; }
    // Fades the name field's clear button in or out over 0.2 s, unless it was last
    // asked for the same already.
    void setClearGroupNameButtonVisibility(bool visible);
    VQX3TextLabel* peopleCountLabel() const { return m_peopleCountLabel; }

    // Members of a server-side group are enterprise contacts: staged address-book
    // contacts and directory results are replaced by their enterprise twins, or, with
    // the user's consent, turned into enterprise contacts (directly, or through the
    // edit form one contact at a time); the ones that cannot be turned leave the area.
    inline static const QString ContactsNeedingConversionKey = QStringLiteral("VQX3ContactsNeedingConversionKey");
    inline static const QString ContactsNeedingConversionAndEditionKey =
        QStringLiteral("VQX3ContactsNeedingConversionAndEditionKey");
    inline static const QString AllContactsForConversionKey = QStringLiteral("VQX3AllContactsForConversionKey");
    void processAddedContactsForGroup(const QList<VQX3ContactPtr>& contacts);
    QHash<QString, QList<VQX3ContactPtr>> segmentContacts(const QList<VQX3ContactPtr>& contacts);
    void showMessagesToMakeContactsLocal(const QList<VQX3ContactPtr>& contacts, int batchSize,
                                         std::function<void(bool agreed)> completion);
    void processAddedContactsWithEdition();
    void replaceContactsIfNeeded(const QHash<QString, VQX3ContactPtr>& replacements);
    void removeContactsNotNeeded(const QList<VQX3ContactPtr>& contacts);
    void removeContactsNotAdded(const QList<VQX3ContactPtr>& contacts, bool showAlert);
    void showContactNotAddedAlert(const VQX3ContactPtr& contact, std::function<void()> completion);
    int peopleCountOnEdition() const { return m_peopleCountOnEdition; }
    // The contacts still to go through the edit form (the open one included), and
    // whether a form of this area is open.
    QList<VQX3ContactPtr> localContactsNeedingEdition() const { return m_localContactsNeedingEdition; }
    bool isEditingLocalContact() const { return m_editFormOpen; }

    // A single new entry appears: the strip scrolls so that the last four items are
    // in view when they do not all fit, then the new item fades in.
    void contactAdded();
    bool isItemAppearing() const { return m_itemAppearance; }
    QScrollArea* scroller() const { return m_scroller; }
    // The empty-area hint fades in when the area empties and out when entries come.
    QLabel* hintLabel() const { return m_hintLabel; }
    double hintAlpha() const;
    bool isHintFading() const { return m_hintFade; }
    // The group-name row: shown while a group is named; while people are added to a
    // group it is hidden but keeps its height.
    QWidget* contactGroupNameView() const { return m_contactGroupNameView; }
    static constexpr int ContactsGroupNameRowHeight = 32;

    VQX3HoverButton* audioCallButton() const { return m_audioCallButton; }
    VQX3HoverButton* presentationButton() const { return m_presentationButton; }
    VQX3HoverButton* chatButton() const { return m_chatButton; }
    VQX3HoverButton* videoCallButton() const { return m_videoCallButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    VQX3ToggleButton* dialpadButton() const { return m_dialpadButton; }
    QLineEdit* groupNameField() const { return m_groupNameField; }
    // The item of an entry, by its place in the list.
    QWidget* participantItem(int index) const;
    std::shared_ptr<VQX3ParticipantViewController> participantViewController(int index) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Each time the strip appears: a new group's name is typed first.
    void showEvent(QShowEvent* event) override;

private:
    // The buttons' targets, and what the area follows: the contacts, the settings and the call features.
    void connectButtonsAndObservers();
    // The row of the people count, the keypad and the action buttons.
    void buildButtonRow(QVBoxLayout* column);
    // The strip of entries that scrolls sideways, with its hint while empty.
    void buildEntriesStrip(QVBoxLayout* column);
    void setupDropDestination();
    void setupMessaging();
    void setupContactGroupEditing();
    void setupContactConversion();
    void convertContactsForGroup(const QList<VQX3ContactPtr>& direct, const QList<VQX3ContactPtr>& edition);
    void showPeopleCountOnEdition();
    void fadeHint(bool shown);
    void setDragDropOverlayHidden(bool hidden);
    bool isGroupState() const;
    void appendEntry(const VQX3ContactPtr& contact, const QString& number);
    void reloadItems();
    void refreshButtons();
    void callButtonClicked(bool video);
    void handleUpdatedOrDeletedContact(const Notification& notification);
    int similarContactIndexInGroup(const VQX3Contact& contact) const;
    QStringList currentNumbers() const;
    QStringList currentContactIds() const;
    VQX3StagingAreaViewControllerDelegate* m_delegate = nullptr;
    QList<VQX3StagedContactPtr> m_stagedContacts;
    QLabel* m_hintLabel = nullptr;
    VQX3TextLabel* m_peopleCountLabel = nullptr;
    QWidget* m_collectionView = nullptr;
    QHBoxLayout* m_itemsLayout = nullptr;
    QLineEdit* m_groupNameField = nullptr;
    VQX3ToggleButton* m_dialpadButton = nullptr;
    VQX3HoverButton* m_audioCallButton = nullptr;
    VQX3HoverButton* m_videoCallButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPointer<VQX3DialPadWindowController> m_dialPad;
    std::vector<ObserverToken> m_observers;
    std::vector<std::shared_ptr<VQX3ParticipantViewController>> m_items;
    std::weak_ptr<VQX3ContactsManager> m_contactsManager;
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    VQX3OverlayView* m_dropOverlay = nullptr;
    QPointer<VQX3OverlayView> m_disabledOverlayView;
    VQX3ContactDragandDropView* m_contactDropView = nullptr;
    std::shared_ptr<VQX3StagingAreaDragDestinationDelegate> m_contactDropDelegate;
    bool m_dropOverlayShown = false;
    QPointer<QTimer> m_dragTooltipTimer;
    // Shows the refused drag's explanation; made on first use.
    std::shared_ptr<VQX3TooltipPresenter> m_dragTooltips;
    VQX3HoverButton* m_presentationButton = nullptr;
    VQX3HoverButton* m_chatButton = nullptr;
    QWidget* m_contactGroupNameView = nullptr;
    VQX3HoverButton* m_clearGroupNameButton = nullptr;
    bool m_clearGroupNameButtonShown = false;
    QPointer<QAbstractAnimation> m_clearGroupNameButtonFade;
    VQX3HoverButton* m_createGroupButton = nullptr;
    bool m_viewDisabled = false;
    int m_peopleCountOnEdition = 0;
    // Consent prompts and direct conversions under way; while any runs, or contacts
    // wait for their edit form, the member count is the count on edition.
    int m_conversionsUnderWay = 0;
    QList<VQX3ContactPtr> m_localContactsNeedingEdition;
    int m_editPosition = -1;
    bool m_editFormOpen = false;
    bool m_editFormEnded = false;
    QScrollArea* m_scroller = nullptr;
    QPointer<QAbstractAnimation> m_itemAppearance;
    QPointer<QAbstractAnimation> m_hintFade;
    bool m_hintShown = true;
    // The drop highlight the dial pad hid, to come back when the dial pad goes.
    bool m_dropOverlayHiddenByDialPad = false;
    bool m_chatButtonCollapsed = false;
    std::optional<Error> m_startMessagingConversationError;
    QHash<const VQX3StagedContactModel*, std::weak_ptr<VQX3StagedContactModel>> m_validationsUnderWay;
};
