#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Toolkit/VQX3HoverTracking.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ContactGroup;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class VQX3CallsSession;
class VQX3Contact;
class VQX3HoverButton;
class VQX3MessagingConversation;
class VQX3MessagingParticipant;
class VQX3Tap2CallContextMenuController;

inline const QString VQX3AutomationTap2CallMenuRowViewIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuRowViewIdentifier");
inline const QString VQX3AutomationTap2CallMenuRowSelectionMarkIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuRowSelectionMarkIdentifier");
inline const QString VQX3AutomationTap2CallMenuViewControllerIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuViewControllerIdentifier");
inline const QString VQX3AutomationTap2CallMenuTitleIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuTitleIdentifier");
inline const QString VQX3AutomationTap2CallMenuTableViewIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuTableViewIdentifier");
inline const QString VQX3AutomationTap2CallMenuScrollViewIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuScrollViewIdentifier");
inline const QString VQX3AutomationTap2CallMenuButtonsSeparatorIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuButtonsSeparatorIdentifier");
inline const QString VQX3AutomationTap2CallMenuTitleTableSeparatorIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuTitleTableSeparatorIdentifier");
inline const QString VQX3AutomationTap2CallMenuTableButtonSeparatorIdentifier =
    QStringLiteral("VQX3AutomationTap2CallMenuTableButtonSeparatorIdentifier");

// One person of the participant list: the selection mark, the picture, the name, the
// number that will be called and the button that opens the number menu. A person
// without a phone number is listed but cannot be selected.
class VQX3Tap2CallMenuRowView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3Tap2CallMenuRowViewIdentifier");
    inline static const QString PhoneNumberIdentifier =
        QStringLiteral("VQX3AutomationQIBTapToCallPhoneNumberIdentifier");
    inline static const QString ContactNameIdentifier =
        QStringLiteral("VQX3AutomationQIBTapToCallContactNameIdentifier");
    inline static const QString MoreButtonIdentifier = QStringLiteral("VQX3AutomationQIBTapToCallMoreButtonIdentifier");
    inline static const QString SelectionMarkIdentifier = QStringLiteral("VQX3Tap2CallMenuRowSelectionMark");
    static constexpr int RowHeight = 38;
    static constexpr int AvatarSize = 29;
    // The name label's identifier for a person shown by that name: "identifier > name".
    static QString contactNameIdentifierForName(const QString& name);

    explicit VQX3Tap2CallMenuRowView(QWidget* parent = nullptr);

    // A conversation's participant: its display name, picture and preferred phone number.
    void configureForParticipant(const std::shared_ptr<VQX3MessagingParticipant>& participant);
    // A group member, named in the contacts manager's display order.
    void configureForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned displayOrder);
    std::shared_ptr<VQX3MessagingParticipant> participant() const { return m_participant; }
    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    // The numbers the row's menu offers.
    QList<VQX3ContactEndpoint> phoneEndpoints() const { return m_phoneEndpoints; }

    void enableRow(bool enabled);
    bool isRowEnabled() const { return m_enabled; }
    bool isSelected() const;
    QString phoneNumber() const;
    void setPhoneNumber(const QString& number);
    QString contactName() const;
    QLabel* phoneNumberLabel() const { return m_phoneNumberLabel; }
    VQX3HoverButton* moreButton() const { return m_moreButton; }

    // The row's delegates: its selection changed; its more button was pressed.
    std::function<void()> didChangeSelection;
    std::function<void(VQX3Tap2CallMenuRowView*)> showContextMenuForRow;
    void showContextMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hoverDidBegin() override;
    void hoverDidEnd() override;

private:
    void configure(const QString& name, const QString& number, bool hasPhone, const QImage& avatar);
    void updateLook();

    std::shared_ptr<VQX3MessagingParticipant> m_participant;
    std::shared_ptr<VQX3Contact> m_contact;
    QList<VQX3ContactEndpoint> m_phoneEndpoints;
    bool m_enabled = false;
    QWidget* m_selectImageView = nullptr;
    QLabel* m_avatarImageView = nullptr;
    QLabel* m_contactNameLabel = nullptr;
    QLabel* m_phoneNumberLabel = nullptr;
    VQX3HoverButton* m_moreButton = nullptr;
};

// The content of the tap-to-call popover for several people: every remote participant
// of a conversation, or every member of a contact group, with one number each. Start
// calls the selected numbers: a plain call for one number, an ad-hoc conference for
// more, with video when allowed. Every row is made at once, so rows scrolled out of
// view keep their selection and take part in Start.
class VQX3Tap2CallMenuViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3Tap2CallMenuViewController");
    inline static const QString StartButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBTapToCallStartNewConferencButtonIdentifier");
    inline static const QString CancelButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBTapToCallCancelButtonIdentifier");
    inline static const QString TitleIdentifier = QStringLiteral("VQX3Tap2CallMenuTitle");
    static constexpr int MaximumTableHeight = 205;
    static constexpr int Width = 300;

    // Calls go through the call sessions of `session` (non-null).
    explicit VQX3Tap2CallMenuViewController(std::shared_ptr<VQX3CallsSession> session, QWidget* parent = nullptr);
    ~VQX3Tap2CallMenuViewController() override;

    void configureWithConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void configureWithContactGroup(const std::shared_ptr<ContactGroup>& group);
    void configureLabelsForTap2CallMenu(bool videoCallAllowed);
    bool videoCallAllowed() const { return m_videoCallAllowed; }
    // A deleted contact leaves a group's list; answers whether the list is empty now.
    bool removeContact(const std::shared_ptr<VQX3Contact>& contact);
    int participantsCount() const;
    QStringList selectedPhoneNumbers() const;
    QList<VQX3Tap2CallMenuRowView*> rows() const { return m_rows; }
    int tableHeight() const;
    std::shared_ptr<VQX3Tap2CallContextMenuController> contextMenu() const { return m_contextMenu; }
    void setCompletionBlock(std::function<void()> completion) { m_completionBlock = std::move(completion); }

    // Start and Cancel.
    void makeConferenceCall();
    void closeTap2CallMenu();
    void startAudioConferenceWithNumbers(const QStringList& numbers);
    void startVideoConferenceWithNumbers(const QStringList& numbers);

    // The row delegate.
    void showParticipantContextMenuForRow(VQX3Tap2CallMenuRowView* row);
    void didChangeSelection();

private:
    void clearRows();
    VQX3Tap2CallMenuRowView* makeRow();
    void resizeTable();

    QList<std::shared_ptr<VQX3MessagingParticipant>> m_participants;
    QList<std::shared_ptr<VQX3Contact>> m_contactGroupMembers;
    bool m_isGroup = false;
    bool m_videoCallAllowed = false;
    std::function<void()> m_completionBlock;
    const std::shared_ptr<VQX3CallsSession> m_session;
    std::shared_ptr<VQX3Tap2CallContextMenuController> m_contextMenu;
    QList<VQX3Tap2CallMenuRowView*> m_rows;
    QLabel* m_callMenuTitle = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QWidget* m_tableView = nullptr;
    QVBoxLayout* m_tableLayout = nullptr;
    VQX3HoverButton* m_startNewConferenceButton = nullptr;
    VQX3HoverButton* m_cancelButton = nullptr;
};
