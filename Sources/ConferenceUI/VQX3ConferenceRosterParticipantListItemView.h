#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class KXActiveParticipant;
class KXDroppedParticipant;
class KXParticipant;
class QLabel;
class VQX3CallSession;
class VQX3ContactsManager;
class VQX3HoverButton;
class VQX3ParticipantActionButton;
class VQX3Timer;

inline const QString VQX3AutomationConferenceRosterParticipantRoleImageIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantRoleImageIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantAvatarImageIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantAvatarImageIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantNameLabeldentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantNameLabeldentifier");
inline const QString VQX3AutomationConferenceRosterParticipantCancelDialoutIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantCancelDialoutIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantCellIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantCellIdentifier");
inline const QString VQX3AutomationConferenceRosterParticipantImButtondentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantImButtondentifier");
inline const QString VQX3AutomationConferenceRosterParticipantVideoButtondentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantVideoButtondentifier");
inline const QString VQX3AutomationConferenceRosterParticipantAudioButtondentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantAudioButtondentifier");
inline const QString VQX3AutomationConferenceRosterParticipantMoreButtondentifier =
    QStringLiteral("VQX3AutomationConferenceRosterParticipantMoreButtondentifier");

// What a roster row asks of its roster; the roster checks capabilities and calls the SDK.
class VQX3ConferenceRosterParticipantListRowViewDelegate {
public:
    virtual ~VQX3ConferenceRosterParticipantListRowViewDelegate() = default;
    virtual std::shared_ptr<VQX3CallSession> conferenceCallSession() const = 0;
    virtual bool localUserIsModerator() const = 0;
    virtual void startChatWithParticipant(const std::shared_ptr<KXActiveParticipant>& participant) = 0;
    virtual void blockUnblockVideoOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) = 0;
    virtual void blockUnblockAudioOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) = 0;
    virtual void showParticipantContextMenuForView(QWidget* view, const QPoint& mousePosition) = 0;
    virtual void cancelDialoutOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) = 0;
};

// One participant of the roster: role icon, avatar, name and, on the right, the audio,
// video and more controls; participants not (or no longer) connected get a translucent
// cover, with a loading animation while they are being connected.
class VQX3ConferenceRosterParticipantListItemView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceRosterParticipantListItemView");
    static constexpr int SlotWidth = 28;

    // The row's names and pictures come from the contacts.
    VQX3ConferenceRosterParticipantListItemView(
        std::weak_ptr<VQX3ConferenceRosterParticipantListRowViewDelegate> delegate,
        std::weak_ptr<VQX3ContactsManager> contacts, QWidget* parent = nullptr);
    ~VQX3ConferenceRosterParticipantListItemView() override;

    void configureWithActiveParticipant(const std::shared_ptr<KXActiveParticipant>& participant, bool isActiveTalker);
    void configureWithPendingParticipant(const std::shared_ptr<KXActiveParticipant>& participant);
    void configureWithDroppedParticipant(const std::shared_ptr<KXDroppedParticipant>& participant);
    // A row of a two-party call's roster: type 0 the local user, any other the remote
    // party (the call's remote participant). Neither buttons nor cover.
    void configureWithBFCPParticipant(const std::shared_ptr<KXParticipant>& participant, qint64 participantType);
    void addSeparators(bool isLastRow);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);

    std::shared_ptr<KXActiveParticipant> participant() const { return m_participant; }
    std::shared_ptr<KXDroppedParticipant> droppedParticipant() const { return m_droppedParticipant; }
    QImage participantImage() const { return m_avatar; }
    QString participantName() const;
    // The image name of the role icon now, empty for none.
    QString roleImageName() const { return m_roleImageName; }
    bool isCovered() const;
    bool isLoading() const;
    qint64 loadingIndicatorImageIndex() const { return m_loadingIndicatorImageIndex; }
    VQX3ParticipantActionButton* audioButton() const { return m_audioButton; }
    VQX3ParticipantActionButton* videoButton() const { return m_videoButton; }
    VQX3HoverButton* moreButton() const { return m_moreButton; }
    VQX3HoverButton* cancelDialout() const { return m_cancelDialout; }
    // The slot widths of the no-audio indicator, video, audio and more, in that order.
    QList<int> slotWidths() const;

    void refreshRoleImageHovered(bool hovered);
    void localParticipantDidChangeRole();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The constructor's steps: role, avatar and name; the buttons bar; the row; the
    // cover shown while a participant is dialled out; the buttons' actions; and the
    // local participant's role changes.
    void buildIdentity();
    void buildButtonsBar();
    void layOutRow();
    void buildCoverView();
    void connectButtons();
    void observeLocalParticipantRole();
    void setupForNonActiveParticipant(bool loading);
    void hideButtons();
    void applyButtonConstraints(bool hovered);
    void highlight();
    void matchContactForParticipant(const std::shared_ptr<KXParticipant>& participant);
    void startLoadingIndicatorTimer();
    void stopLoadingIndicatorTimer();
    void setSlot(QWidget* widget, int width);
    void showAvatar(const QImage& image);
    // The row takes the contact's name (by the display order, or its plain display name)
    // and picture once the address resolves to one, and follows the picture after that.
    void showResolvedContact(VQX3ContactsManager& manager, const QString& address, bool byDisplayOrder);

    std::weak_ptr<VQX3ConferenceRosterParticipantListRowViewDelegate> m_delegate;
    const std::weak_ptr<VQX3ContactsManager> m_contacts;
    std::shared_ptr<KXActiveParticipant> m_participant;
    std::shared_ptr<KXDroppedParticipant> m_droppedParticipant;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_activeTalker = false;
    bool m_localUser = false;
    bool m_noAudioShown = false;
    QString m_roleImageName;
    QImage m_avatar;
    QLabel* m_participantRoleImageView = nullptr;
    QLabel* m_participantAvatarImageView = nullptr;
    QLabel* m_participantNameLabel = nullptr;
    QWidget* m_buttonsBar = nullptr;
    QLabel* m_noAudioIndicatorImageView = nullptr;
    VQX3HoverButton* m_imButton = nullptr;
    VQX3ParticipantActionButton* m_videoButton = nullptr;
    VQX3ParticipantActionButton* m_audioButton = nullptr;
    VQX3HoverButton* m_moreButton = nullptr;
    QWidget* m_coverView = nullptr;
    QLabel* m_loadingIndicator = nullptr;
    VQX3HoverButton* m_cancelDialout = nullptr;
    QWidget* m_topSeparator = nullptr;
    QWidget* m_bottomSeparator = nullptr;
    QList<QImage> m_loadingIndicatorImages;
    std::unique_ptr<VQX3Timer> m_loadingIndicatorTimer;
    qint64 m_loadingIndicatorImageIndex = 0;
    ObserverToken m_roleToken;
    ObserverToken m_avatarToken;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
