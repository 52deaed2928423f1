/*
 * Shows one participant in the roster and switches the row between active, pending, dropped and
 * BFCP modes. A configure call stores the participant, sets the buttons bar and the cover, fills
 * in name and picture, and normally ends in highlight, which picks the name colour and role
 * picture. Hover and role changes later rework the same widgets from the stored m_participant.
 * Clicks go to the delegate, which is held weakly and locked for each use. Contact lookups and
 * notifications may arrive after the row is gone, so their callbacks hold a QPointer to it.
 */
#include "VQX3ConferenceRosterParticipantListItemView.h"

#include "VQX3ParticipantActionButton.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "VQX3RosterSupport.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXDroppedParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

using namespace VQX3RosterSupport;

// The clip is set before the image is drawn, so the corners outside the circle keep the
// transparent fill. A null image gives a fully transparent pixmap of the requested size, not a
// null pixmap.
QPixmap roundPixmap(const QImage& source, int size) {
    QPixmap result(size, size);
    result.fill(Qt::transparent);
    if (source.isNull()) {
        return result;
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, size, size);
    painter.setClipPath(circle);
    painter.drawImage(QRect(0, 0, size, size), source);
    return result;
}

// The button belongs to parent through Qt's object tree, so callers keep a plain pointer and need
// not delete it. Both sides are fixed to SlotWidth; a caller that wants another size sets it
// afterwards, as buildCoverView does with 20 by 20 for the cancel button.
VQX3HoverButton* iconButton(const QString& normal, const QString& hover, const QString& accessibleName,
                            const QString& automation, QWidget* parent) {
    auto* button = new VQX3HoverButton(parent);
    button->setNormalImage(image(normal));
    button->setHoverImage(image(hover));
    button->setAccessibleName(accessibleName);
    button->setObjectName(automation);
    button->setFixedSize(VQX3ConferenceRosterParticipantListItemView::SlotWidth,
                         VQX3ConferenceRosterParticipantListItemView::SlotWidth);
    return button;
}

} // namespace

// The order of the build steps matters: layOutRow places widgets made by buildIdentity and
// buildButtonsBar, and connectButtons needs the cancel button from buildCoverView. A step moved
// ahead of its source would work on pointers that are not set yet.
VQX3ConferenceRosterParticipantListItemView::VQX3ConferenceRosterParticipantListItemView(
    std::weak_ptr<VQX3ConferenceRosterParticipantListRowViewDelegate> delegate,
    std::weak_ptr<VQX3ContactsManager> contacts, QWidget* parent)
    : QWidget(parent), m_delegate(std::move(delegate)), m_contacts(std::move(contacts)) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // Loads frames ParticipantRowLoadingIndicator.0 to .3 once, so the timer callback only has to
    // pick from the list.
    for (int i = 0; i < 4; ++i) {
        m_loadingIndicatorImages.append(image(QStringLiteral("ParticipantRowLoadingIndicator.%1").arg(i)));
    }
    buildIdentity();
    buildButtonsBar();
    layOutRow();
    buildCoverView();
    connectButtons();
    observeLocalParticipantRole();
}

void VQX3ConferenceRosterParticipantListItemView::buildIdentity() {
    m_participantRoleImageView = new QLabel(this);
    m_participantRoleImageView->setFixedSize(SlotWidth, SlotWidth);
    m_participantRoleImageView->setObjectName(VQX3AutomationConferenceRosterParticipantRoleImageIdentifier);
    m_participantRoleImageView->setAccessibleName(VQX3LocalizedString(
        "VQX3ConferenceRosterParticipantListItemView.roleImageView.accessibility", "Participant role"));
    // Described by the role its picture shows, once it shows one.
    m_participantAvatarImageView = new QLabel(this);
    m_participantAvatarImageView->setFixedSize(SlotWidth, SlotWidth);
    m_participantAvatarImageView->setObjectName(VQX3AutomationConferenceRosterParticipantAvatarImageIdentifier);
    m_participantAvatarImageView->setAccessibleName(VQX3LocalizedString(
        "VQX3ConferenceRosterParticipantListItemView.avatarImageView.accessibility", "Participant's picture"));
    // Goes through showAvatar so that m_avatar and the label agree even before a participant is
    // set.
    showAvatar(image(QStringLiteral("default-avatar-n")));
    m_participantNameLabel = new VQX3ElidedLabel(this);
    m_participantNameLabel->setObjectName(VQX3AutomationConferenceRosterParticipantNameLabeldentifier);
    // The floor below which the layout may not squeeze the name when buttons open to its right.
    m_participantNameLabel->setMinimumWidth(20);
    QFont nameFont = m_participantNameLabel->font();
    nameFont.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    m_participantNameLabel->setFont(nameFont);
}

// The bar starts hidden, and configureWithActiveParticipant is what shows it. Until then
// applyButtonConstraints returns early, so hovering an unconfigured row opens no buttons.
void VQX3ConferenceRosterParticipantListItemView::buildButtonsBar() {
    m_buttonsBar = new QWidget(this);
    m_buttonsBar->setFixedHeight(34);
    auto* bar = new QHBoxLayout(m_buttonsBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    m_noAudioIndicatorImageView = new QLabel(m_buttonsBar);
    m_noAudioIndicatorImageView->setPixmap(pixmap(QStringLiteral("ic_conference_nomedia"), SlotWidth));
    m_noAudioIndicatorImageView->setAlignment(Qt::AlignCenter);
    m_noAudioIndicatorImageView->setAccessibleName(QStringLiteral("No audio"));
    m_imButton =
        iconButton(QStringLiteral("conf-roster-chat-h"), QStringLiteral("conf-roster-chat-dh"),
                   VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.imButton.accessibility", "Chat"),
                   VQX3AutomationConferenceRosterParticipantImButtondentifier, m_buttonsBar);
    m_imButton->hide();
    // The kind is inserted into four image names: "audio" gives conf-roster-audio-d,
    // conf-roster-audio-dby, conf-roster-audio-h and conf-roster-audio-dh. Only the height is
    // fixed here, because setSlot assigns the width later.
    auto makeAction = [&](const QString& kind, const QString& accessibleName, const QString& automation) {
        auto* button = new VQX3ParticipantActionButton(m_buttonsBar);
        button->setImages(
            image(QStringLiteral("conf-roster-%1-d").arg(kind)), image(QStringLiteral("conf-roster-%1-dby").arg(kind)),
            image(QStringLiteral("conf-roster-%1-h").arg(kind)), image(QStringLiteral("conf-roster-%1-dh").arg(kind)));
        // Stays off until a configure call has read the participant's capabilities.
        button->setClickable(false);
        button->setAccessibleName(accessibleName);
        button->setObjectName(automation);
        button->setFixedHeight(SlotWidth);
        return button;
    };
    m_videoButton = makeAction(
        QStringLiteral("video"),
        VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.videoButton.accessibility", "Video"),
        VQX3AutomationConferenceRosterParticipantVideoButtondentifier);
    m_audioButton = makeAction(
        QStringLiteral("audio"),
        VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.audioButton.accessibility", "Audio"),
        VQX3AutomationConferenceRosterParticipantAudioButtondentifier);
    m_moreButton = iconButton(
        QStringLiteral("conf-roster-contact-card-n"), QStringLiteral("conf-roster-contact-card-h"),
        VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.moreButton.accessibility", "More options"),
        VQX3AutomationConferenceRosterParticipantMoreButtondentifier, m_buttonsBar);
    m_moreButton->setToolTip(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."));
    bar->addWidget(m_noAudioIndicatorImageView);
    bar->addWidget(m_imButton);
    bar->addWidget(m_videoButton);
    bar->addWidget(m_audioButton);
    bar->addWidget(m_moreButton);
    m_buttonsBar->hide();
}

// Only the name has a stretch factor, so it takes the width left over and gives it up when slots
// in the bar open. The cover and the separators are kept out of this layout because they lie over
// the row; paintEvent and addSeparators place them.
void VQX3ConferenceRosterParticipantListItemView::layOutRow() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(2);
    row->addWidget(m_participantRoleImageView);
    row->addWidget(m_participantAvatarImageView);
    row->addWidget(m_participantNameLabel, 1);
    row->addSpacing(2);
    row->addWidget(m_buttonsBar);
}

// The leading stretch pushes the loading picture and the cancel button to the right edge. The
// cover and its cancel button start hidden; setupForNonActiveParticipant shows both, while the
// loading picture follows that method's flag.
void VQX3ConferenceRosterParticipantListItemView::buildCoverView() {
    m_coverView = new QWidget(this);
    // A white layer at 0.4 over the row.
    m_coverView->setAutoFillBackground(true);
    QPalette coverPalette = m_coverView->palette();
    QColor veil = color("VQX3White");
    veil.setAlphaF(0.4);
    coverPalette.setColor(QPalette::Window, veil);
    m_coverView->setPalette(coverPalette);
    auto* cover = new QHBoxLayout(m_coverView);
    cover->setContentsMargins(0, 0, 12, 0);
    cover->setSpacing(5);
    cover->addStretch(1);
    m_loadingIndicator = new QLabel(m_coverView);
    m_loadingIndicator->setFixedWidth(24);
    m_loadingIndicator->setAccessibleName(QStringLiteral("Connecting"));
    m_cancelDialout = iconButton(QStringLiteral("video_component_pip_close_normal"),
                                 QStringLiteral("video_component_pip_close_hover"), QStringLiteral("Cancel"),
                                 VQX3AutomationConferenceRosterParticipantCancelDialoutIdentifier, m_coverView);
    m_cancelDialout->setFixedSize(20, 20);
    cover->addWidget(m_loadingIndicator);
    cover->addWidget(m_cancelDialout);
    m_cancelDialout->hide();
    m_coverView->hide();
}

// Each handler locks the delegate at the moment of the click, because it may have gone since the
// row was built. The row is the context object of the connections, so Qt drops them when the row
// is destroyed.
void VQX3ConferenceRosterParticipantListItemView::connectButtons() {
    connect(m_cancelDialout, &QAbstractButton::clicked, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("cancelDialoutButtonAction:"));
        auto delegate = m_delegate.lock();
        if (delegate && m_participant) {
            delegate->cancelDialoutOfParticipant(m_participant);
        }
    });
    connect(m_imButton, &QAbstractButton::clicked, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startChat:"));
        if (auto delegate = m_delegate.lock()) {
            delegate->startChatWithParticipant(m_participant);
        }
    });
    connect(m_videoButton, &QAbstractButton::clicked, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("blockVideo:"));
        auto delegate = m_delegate.lock();
        // The clickable flag is tested in the handler, so a click on a button whose flag is off
        // ends here and the delegate hears nothing. The audio handler follows the same rule.
        if (delegate && m_participant && m_videoButton->clickable()) {
            delegate->blockUnblockVideoOfParticipant(m_participant);
        }
    });
    connect(m_audioButton, &QAbstractButton::clicked, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("blockAudio:"));
        auto delegate = m_delegate.lock();
        if (delegate && m_participant && m_audioButton->clickable()) {
            delegate->blockUnblockAudioOfParticipant(m_participant);
        }
    });
    connect(m_moreButton, &QAbstractButton::clicked, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("participantDetails:"));
        auto delegate = m_delegate.lock();
        // Stricter than the right click in mouseReleaseEvent: a participant who is still
        // Connecting gets no menu from this button. The cursor position is mapped into the row's
        // coordinates because the row is the view passed along with it.
        if (delegate && m_participant &&
            m_participant->connectionStatus() == KXActiveParticipantConnectionStatus::Connected) {
            delegate->showParticipantContextMenuForView(this, mapFromGlobal(QCursor::pos()));
        }
    });
}

// Called once, from the constructor, so the delegate must already offer a session with a local
// participant when the row is built; otherwise no observer is registered.
void VQX3ConferenceRosterParticipantListItemView::observeLocalParticipantRole() {
    if (auto delegate = m_delegate.lock()) {
        auto session = delegate->conferenceCallSession();
        if (auto local = session ? session->conferenceLocalParticipant() : nullptr) {
            QPointer<VQX3ConferenceRosterParticipantListItemView> guard(this);
            // Participants are compared by pointer, so role changes of anyone but the local
            // participant are ignored. The callback owns a shared pointer to local, which keeps
            // that object alive as long as the callback exists, while the QPointer turns null once
            // the row is deleted.
            m_roleToken = NotificationCenter::defaultCenter().addObserver(
                VQX3ActiveParticipantDidChangeRoleNotification, [guard, local](const Notification& notification) {
                    if (guard && notification.object.value<std::shared_ptr<KXActiveParticipant>>() == local) {
                        guard->localParticipantDidChangeRole();
                    }
                });
        }
    }
}

// Stops the repeating timer explicitly so that it does not go on ticking for a deleted row.
VQX3ConferenceRosterParticipantListItemView::~VQX3ConferenceRosterParticipantListItemView() {
    stopLoadingIndicatorTimer();
}

QString VQX3ConferenceRosterParticipantListItemView::participantName() const { return m_participantNameLabel->text(); }

// Reads the cover's own hidden flag. isVisible would also be false whenever the row or its window
// is not on screen.
bool VQX3ConferenceRosterParticipantListItemView::isCovered() const { return !m_coverView->isHidden(); }

// A visible loading picture is not enough; the timer must also be valid, so a frame that has
// stopped moving does not count as loading.
bool VQX3ConferenceRosterParticipantListItemView::isLoading() const {
    return !m_loadingIndicator->isHidden() && m_loadingIndicatorTimer && m_loadingIndicatorTimer->isValid();
}

// m_avatar keeps the picture as it was given, while the label gets a round copy scaled to
// SlotWidth.
void VQX3ConferenceRosterParticipantListItemView::showAvatar(const QImage& picture) {
    m_avatar = picture;
    m_participantAvatarImageView->setPixmap(roundPixmap(picture, SlotWidth));
}

// Opens or closes one place in the bar. Width 0 also hides the widget, so the layout leaves out
// its spacing as well. The chat button is singled out by pointer and stays hidden whatever width
// is passed.
void VQX3ConferenceRosterParticipantListItemView::setSlot(QWidget* widget, int width) {
    widget->setFixedWidth(width);
    widget->setVisible(width > 0 && widget != m_imButton);
}

// The order is no-audio picture, video, audio, more. setSlot fixes the width, so minimumWidth
// gives the assigned value even before the layout has run. A hovered active row yields 0,
// SlotWidth, SlotWidth, SlotWidth.
QList<int> VQX3ConferenceRosterParticipantListItemView::slotWidths() const {
    auto width = [](QWidget* w) { return w->isHidden() ? 0 : w->minimumWidth(); };
    return {width(m_noAudioIndicatorImageView), width(m_videoButton), width(m_audioButton), width(m_moreButton)};
}

// The bar is shown first because applyButtonConstraints skips a hidden bar, and the timer is
// stopped in case the row was pending before. The button states and m_noAudioShown must be set
// ahead of applyButtonConstraints, since the widths of a row without the pointer are derived from
// them.
void VQX3ConferenceRosterParticipantListItemView::configureWithActiveParticipant(
    const std::shared_ptr<KXActiveParticipant>& participant, bool isActiveTalker) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("configureWithActiveParticipant:isActiveTalker:"));
    m_buttonsBar->show();
    m_coverView->hide();
    m_loadingIndicator->hide();
    stopLoadingIndicatorTimer();
    m_participant = participant;
    m_droppedParticipant.reset();
    m_activeTalker = isActiveTalker;
    m_localUser = participant && participant->isLocalUser();
    if (!participant) {
        return;
    }
    m_noAudioShown = !participant->isActiveAudio();
    refreshRoleImageHovered(false);
    matchContactForParticipant(participant);

    // The state says whether the server has muted the participant, and the flag says whether the
    // local user may change that. Muted with the unmute capability gives RestrictedLiftable and
    // clickable; muted without it gives Restricted and not clickable. An unmuted participant is
    // NotRestricted, and clickable only with the mute capability.
    if (participant->isAudioMutedByServer()) {
        const bool liftable = allowed(participant->unmuteParticipantAudioCapability());
        m_audioButton->setButtonState(liftable ? VQX3ParticipantActionButtonState::RestrictedLiftable
                                               : VQX3ParticipantActionButtonState::Restricted);
        m_audioButton->setClickable(liftable);
    } else {
        m_audioButton->setButtonState(VQX3ParticipantActionButtonState::NotRestricted);
        m_audioButton->setClickable(allowed(participant->muteParticipantAudioCapability()));
    }
    // For the local user, video that is receive only counts as restricted even when the server has
    // not blocked it. The unblock capability then decides between the two restricted states.
    if (participant->isVideoBlockedByServer() ||
        (participant->isLocalUser() &&
         participant->videoStatus() == KXParticipantMediaStatus::ParticipantMediaReceiveOnly)) {
        const bool liftable = allowed(participant->unblockParticipantVideoCapability());
        m_videoButton->setButtonState(liftable ? VQX3ParticipantActionButtonState::RestrictedLiftable
                                               : VQX3ParticipantActionButtonState::Restricted);
        m_videoButton->setClickable(liftable);
    } else {
        m_videoButton->setButtonState(VQX3ParticipantActionButtonState::NotRestricted);
        m_videoButton->setClickable(allowed(participant->blockParticipantVideoCapability()));
    }
    // Uses the stored hover state because a row can be reconfigured while the pointer rests on it,
    // and no new enter event would follow.
    applyButtonConstraints(m_hovered);
    highlight();
}

// m_participant is kept here so that the cancel button knows whose dial-out to cancel and a right
// click works while the status is Connecting. Clearing m_droppedParticipant keeps the rule that at
// most one of the two pointers is set.
void VQX3ConferenceRosterParticipantListItemView::configureWithPendingParticipant(
    const std::shared_ptr<KXActiveParticipant>& participant) {
    m_participant = participant;
    m_droppedParticipant.reset();
    m_localUser = participant && participant->isLocalUser();
    setupForNonActiveParticipant(true);
    matchContactForParticipant(participant);
    highlight();
}

// m_participant is cleared first, so clicks, right clicks and the role lookup in highlight find no
// active participant. The cover goes up without loading frames, and name and picture are matched
// the same way as for an active participant.
void VQX3ConferenceRosterParticipantListItemView::configureWithDroppedParticipant(
    const std::shared_ptr<KXDroppedParticipant>& participant) {
    m_participant.reset();
    setupForNonActiveParticipant(false);
    matchContactForParticipant(participant);
    m_droppedParticipant = participant;
    m_localUser = participant && participant->isLocalUser();
    highlight();
}

// Such a row is for display only: neither participant pointer is stored, so hovering changes its
// colours but opens no buttons. Type 0 takes name and picture from the user details provider.
// Other types start from the participant's own display name, which a contact found for the address
// may replace.
void VQX3ConferenceRosterParticipantListItemView::configureWithBFCPParticipant(
    const std::shared_ptr<KXParticipant>& participant, qint64 participantType) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("configureWithBFCPParticipant:participantType:"));
    m_buttonsBar->hide();
    m_coverView->hide();
    m_loadingIndicator->hide();
    stopLoadingIndicatorTimer();
    m_participant.reset();
    m_droppedParticipant.reset();
    m_localUser = participantType == 0;
    if (participantType == 0) {
        // The signed-in user's own name, without the "Me" of the conference roster.
        QString name;
        QImage avatar = image(QStringLiteral("default-avatar-n"));
        auto manager = m_contacts.lock();
        // Without a manager or provider the name stays empty and the default picture is used.
        if (auto provider = manager ? manager->userDetailsProvider() : nullptr) {
            name = provider->displayName();
            if (const auto details = provider->userDetails(); details->hasAvatarImage()) {
                avatar = details->avatarImage();
            }
        }
        m_participantNameLabel->setText(name);
        setAccessibleName(name);
        showAvatar(avatar);
    } else {
        m_participantNameLabel->setText(participant ? participant->displayName() : QString());
        setAccessibleName(m_participantNameLabel->text());
        showAvatar(image(QStringLiteral("default-avatar-n")));
        auto manager = m_contacts.lock();
        if (participant && manager) {
            // Passing false asks for the contact's plain display name, whereas
            // matchContactForParticipant passes true to follow the display order.
            showResolvedContact(*manager, participant->address(), false);
        }
    }
    hideButtons();
    m_roleImageName.clear();
    m_participantRoleImageView->clear();
    applyButtonConstraints(m_hovered);
    highlight();
}

// raise puts the cover above siblings created after it, such as the separators that addSeparators
// makes on demand. The button slots are closed as well as the bar, so widths from an earlier
// participant do not linger.
void VQX3ConferenceRosterParticipantListItemView::setupForNonActiveParticipant(bool loading) {
    m_buttonsBar->hide();
    m_coverView->show();
    m_coverView->raise();
    hideButtons();
    m_loadingIndicator->setVisible(loading);
    m_cancelDialout->show();
    m_roleImageName.clear();
    m_participantRoleImageView->clear();
    loading ? startLoadingIndicatorTimer() : stopLoadingIndicatorTimer();
}

void VQX3ConferenceRosterParticipantListItemView::hideButtons() {
    setSlot(m_audioButton, 0);
    setSlot(m_videoButton, 0);
    setSlot(m_imButton, 0);
    setSlot(m_moreButton, 0);
    updateGeometry();
}

// Frame 0 is set at once because the first tick comes only after the interval has passed.
void VQX3ConferenceRosterParticipantListItemView::startLoadingIndicatorTimer() {
    m_loadingIndicatorImageIndex = 0;
    m_loadingIndicator->setPixmap(QPixmap::fromImage(m_loadingIndicatorImages.value(0)));
    QPointer<VQX3ConferenceRosterParticipantListItemView> guard(this);
    m_loadingIndicatorTimer = VQX3Timer::scheduledTimerWithTimeInterval(0.5, true, [guard] {
        if (!guard) {
            return;
        }
        guard->m_loadingIndicatorImageIndex += 1;
        // With four frames the index runs 0, 1, 2, 3; the next step makes it 4, equal to the list
        // size, and it returns to 0 before the picture is read.
        if (guard->m_loadingIndicatorImageIndex == guard->m_loadingIndicatorImages.size()) {
            guard->m_loadingIndicatorImageIndex = 0;
        }
        guard->m_loadingIndicator->setPixmap(
            QPixmap::fromImage(guard->m_loadingIndicatorImages.value(int(guard->m_loadingIndicatorImageIndex))));
    });
}

// May be called with no timer running. The pointer is null afterwards, so a second call does
// nothing and isLoading reports false.
void VQX3ConferenceRosterParticipantListItemView::stopLoadingIndicatorTimer() {
    if (m_loadingIndicatorTimer) {
        m_loadingIndicatorTimer->stopTimer();
        m_loadingIndicatorTimer.reset();
    }
}

// Both tests are needed: a pending row has a participant but a hidden bar, and an active row
// configured with null has a shown bar but no participant.
void VQX3ConferenceRosterParticipantListItemView::applyButtonConstraints(bool hovered) {
    if (!m_participant || m_buttonsBar->isHidden()) {
        return;
    }
    if (hovered) {
        setSlot(m_audioButton, SlotWidth);
        setSlot(m_videoButton, SlotWidth);
        setSlot(m_moreButton, SlotWidth);
        setSlot(m_noAudioIndicatorImageView, 0);
    } else {
        // Without the pointer the bar shows only what is out of the ordinary. Audio and video open
        // together: if the server has muted the audio while the video is free, both get SlotWidth,
        // so the pair keeps its places. The no-audio picture depends on m_noAudioShown alone.
        const bool unrestricted = m_audioButton->buttonState() == VQX3ParticipantActionButtonState::NotRestricted &&
                                  m_videoButton->buttonState() == VQX3ParticipantActionButtonState::NotRestricted;
        setSlot(m_audioButton, unrestricted ? 0 : SlotWidth);
        setSlot(m_videoButton, unrestricted ? 0 : SlotWidth);
        setSlot(m_moreButton, 0);
        setSlot(m_noAudioIndicatorImageView, m_noAudioShown ? SlotWidth : 0);
    }
    // The slot widths feed into the row's size hint, so the layouts above must be told to ask for
    // it again.
    updateGeometry();
}

// Picks one picture by priority: raised hand, active talker, lecturer, moderator, presenter. The
// first match wins, so a lecturer who is also a moderator shows as lecturer, and a lecturer who is
// talking shows as speaker.
void VQX3ConferenceRosterParticipantListItemView::refreshRoleImageHovered(bool hovered) {
    const QString variant = hovered ? QStringLiteral("hover") : QStringLiteral("normal");
    QString name;
    QString role; // what the picture says, for screen readers
    auto delegate = m_delegate.lock();
    const auto& p = m_participant;
    // A raised hand is shown only on the local user's own row or when the local user is a
    // moderator. For other viewers the test fails and the row falls through to the speaker and
    // role pictures.
    if (p && p->isHandRaised() && (p->isLocalUser() || (delegate && delegate->localUserIsModerator()))) {
        name = QStringLiteral("ParticipantRowRoleRaisedHand.%1");
        role = VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.role.raisedHand", "Hand raised");
    } else if (p && m_activeTalker) {
        name = p->isModerator() ? QStringLiteral("ParticipantRowRoleModeratorSpeaker.%1")
                                : QStringLiteral("ParticipantRowRoleSpeaker.%1");
        role = p->isModerator()
                   ? VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.role.moderatorSpeaking",
                                         "Moderator, speaking")
                   : VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.role.speaking", "Speaking");
    } else if (p && p->isLecturer()) {
        name = QStringLiteral("ParticipantRowRoleLecturer.%1");
        role = VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.role.lecturer", "Lecturer");
    } else if (p && p->isModerator()) {
        name = QStringLiteral("ParticipantRowRoleModerator.%1");
        role = VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.role.moderator", "Moderator");
    } else if (p && p->isPresenter()) {
        name = QStringLiteral("ParticipantRowRolePresenter.%1");
        role = VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.role.presenter", "Presenter");
    }
    m_participantRoleImageView->setAccessibleDescription(role);
    // For a moderator who is speaking in a hovered row, %1 becomes "hover" and the name is
    // ParticipantRowRoleModeratorSpeaker.hover. With no matching role the name stays empty, and
    // the empty pixmap removes the previous picture.
    m_roleImageName = name.isEmpty() ? QString() : name.arg(variant);
    m_participantRoleImageView->setPixmap(m_roleImageName.isEmpty() ? QPixmap() : pixmap(m_roleImageName, SlotWidth));
    m_participantRoleImageView->setAlignment(Qt::AlignCenter);
}

// Selection wins over hover for the name: a selected row keeps VQX3BlueGray under the pointer, and
// only an unselected hovered row turns VQX3White. The role picture, in contrast, follows hover
// alone. The configure methods call this after storing the participant, because the role is read
// from it.
void VQX3ConferenceRosterParticipantListItemView::highlight() {
    const QColor nameColor = m_selected  ? color("VQX3BlueGray")
                             : m_hovered ? color("VQX3White")
                                         : color("VQX3BlueGray");
    QPalette palette = m_participantNameLabel->palette();
    palette.setColor(QPalette::WindowText, nameColor);
    m_participantNameLabel->setPalette(palette);
    refreshRoleImageHovered(m_hovered);
    update();
}

void VQX3ConferenceRosterParticipantListItemView::setSelected(bool selected) {
    m_selected = selected;
    highlight();
}

// An unchanged value returns early, which avoids needless layout and repaint. m_hovered is stored
// before highlight and paintEvent read it.
void VQX3ConferenceRosterParticipantListItemView::setHovered(bool hovered) {
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    const auto mode =
        hovered ? VQX3ParticipantActionButtonMode::PointerOver : VQX3ParticipantActionButtonMode::PointerAway;
    m_videoButton->setButtonMode(mode);
    m_audioButton->setButtonMode(mode);
    applyButtonConstraints(hovered);
    highlight();
}

void VQX3ConferenceRosterParticipantListItemView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void VQX3ConferenceRosterParticipantListItemView::leaveEvent(QEvent* event) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("mouseExited:"));
    QWidget::leaveEvent(event);
    setHovered(false);
}

// Opens the context menu on a right click for a participant who is Connected or still Connecting;
// other buttons get the default handling. Dropped and BFCP rows have no m_participant and so show
// no menu.
void VQX3ConferenceRosterParticipantListItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    auto delegate = m_delegate.lock();
    if (delegate && m_participant &&
        (m_participant->connectionStatus() == KXActiveParticipantConnectionStatus::Connected ||
         m_participant->connectionStatus() == KXActiveParticipantConnectionStatus::Connecting)) {
        delegate->showParticipantContextMenuForView(this, event->position().toPoint());
    }
    // Accepted even when no menu was opened, so the right click does not travel on to the parent
    // widget.
    event->accept();
}

// The hover colour is painted beneath the child widgets and does not depend on selection.
void VQX3ConferenceRosterParticipantListItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_hovered) {
        painter.fillRect(rect(), color("VQX3MidOrange"));
    }
    // The cover belongs to no layout, so it is fitted to the row's current size here.
    if (!m_coverView->isHidden()) {
        m_coverView->setGeometry(rect());
    }
}

// Each line is created on first use and reused on later calls, so a recycled row does not pile up
// widgets. Positions come from the row's size at the time of the call: at a height of 34 the
// bottom line sits at y 33.
void VQX3ConferenceRosterParticipantListItemView::addSeparators(bool isLastRow) {
    auto line = [this]() {
        auto* view = new QWidget(this);
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, color("VQX3White"));
        view->setPalette(palette);
        view->setFixedHeight(1);
        // Lets clicks on the line reach the row beneath it.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        return view;
    };
    if (!m_topSeparator) {
        m_topSeparator = line();
    }
    m_topSeparator->setGeometry(0, 0, width(), 1);
    if (isLastRow && !m_bottomSeparator) {
        m_bottomSeparator = line();
    }
    // A row that is no longer the last keeps its bottom line but hides it, ready for when it
    // becomes last again.
    if (m_bottomSeparator) {
        m_bottomSeparator->setVisible(isLastRow);
        m_bottomSeparator->setGeometry(0, height() - 1, width(), 1);
    }
}

// Recomputes only whether the audio and video buttons accept clicks; their states and widths stay
// as configured. Without a session, or once the local user is no longer a moderator, both are
// switched off. For a moderator the capability matching the current state decides, such as unmute
// for a participant the server has muted.
void VQX3ConferenceRosterParticipantListItemView::localParticipantDidChangeRole() {
    auto delegate = m_delegate.lock();
    auto session = delegate ? delegate->conferenceCallSession() : nullptr;
    const bool moderator = session && session->localUserModerator();
    // A participant the local user may not act on stays not clickable whatever the role.
    m_audioButton->setClickable(moderator && m_participant &&
                                (m_participant->isAudioMutedByServer()
                                     ? allowed(m_participant->unmuteParticipantAudioCapability())
                                     : allowed(m_participant->muteParticipantAudioCapability())));
    m_videoButton->setClickable(moderator && m_participant &&
                                (m_participant->isVideoBlockedByServer()
                                     ? allowed(m_participant->unblockParticipantVideoCapability())
                                     : allowed(m_participant->blockParticipantVideoCapability())));
}

// Shows what the participant itself offers first and asks for the contact afterwards, so the row
// has a name and the default picture while the lookup runs, and keeps them if no contact is found.
// A null participant leaves the row's name and picture untouched.
void VQX3ConferenceRosterParticipantListItemView::matchContactForParticipant(
    const std::shared_ptr<KXParticipant>& participant) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("matchContactForParticipant:"));
    if (!participant) {
        return;
    }
    auto manager = m_contacts.lock();
    if (participant->isLocalUser()) {
        // The local user's picture comes from the details provider, so the token held for an
        // earlier contact's picture is given up.
        m_avatarToken = ObserverToken();
        QString name = participant->displayName();
        QImage avatar = image(QStringLiteral("default-avatar-n"));
        if (auto provider = manager ? manager->userDetailsProvider() : nullptr) {
            // The profile's name is preferred, but an empty one does not replace the name the
            // conference supplied.
            if (!provider->displayName().isEmpty()) {
                name = provider->displayName();
            }
            if (const auto details = provider->userDetails(); details->hasAvatarImage()) {
                avatar = details->avatarImage();
            }
        }
        // With the name Ann and the English text, the label reads "Ann (Me)".
        m_participantNameLabel->setText(
            cocoaFormat(QStringLiteral("%@ (%@)"), name,
                        VQX3LocalizedString("VQX3ConferenceRosterParticipantListItemView.me", "Me")));
        showAvatar(avatar);
        setAccessibleName(m_participantNameLabel->text());
        return;
    }
    m_participantNameLabel->setText(participant->displayName());
    setAccessibleName(participant->displayName());
    showAvatar(image(QStringLiteral("default-avatar-n")));
    if (!manager) {
        return;
    }
    showResolvedContact(*manager, participant->address(), true);
}

// The caller must have set a fallback name and picture already, because the answer may come later
// or bring no contact. The old avatar token is replaced first, so the row does not hold on to the
// previous contact's while it waits.
void VQX3ConferenceRosterParticipantListItemView::showResolvedContact(VQX3ContactsManager& manager,
                                                                      const QString& address, bool byDisplayOrder) {
    m_avatarToken = ObserverToken();
    QPointer<VQX3ConferenceRosterParticipantListItemView> guard(this);
    // Read once before the request, so the callback formats the name with the order in force when
    // the lookup began.
    const unsigned order = manager.contactDisplayOrder();
    manager.resolveContact(
        address, 0, [guard, order, byDisplayOrder](const VQX3ContactPtr& contact, const std::optional<Error>&) {
            // A failed lookup is recognised by the null contact; the error value is not examined,
            // and the caller's fallback stays on show.
            if (!guard || !contact) {
                return;
            }
            const QString name = byDisplayOrder ? contact->contactDisplayForCase(0, order) : contact->displayName();
            guard->m_participantNameLabel->setText(name);
            guard->setAccessibleName(name);
            // A contact without a picture leaves the default one in place.
            if (const QImage avatar = contact->avatarImage(); !avatar.isNull()) {
                guard->showAvatar(avatar);
            }
            // Bound to the contact's picture: one that arrives later shows at once.
            const std::weak_ptr<VQX3Contact> weakContact = contact;
            // The observer holds the contact weakly, so a row does not keep it alive, and compares
            // by pointer so that only this contact's changes count. Storing the token in the row
            // replaces the one from the previous lookup.
            guard->m_avatarToken = NotificationCenter::defaultCenter().addObserver(
                VQX3ContactAvatarDidChangeNotification, [guard, weakContact](const Notification& notification) {
                    auto bound = weakContact.lock();
                    if (guard && bound && notification.object.value<VQX3ContactPtr>() == bound) {
                        guard->showAvatar(bound->avatarImage());
                    }
                });
        });
}
