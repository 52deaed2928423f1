/*
 * Shows past calls as rows and starts calls back from them. The section provider keeps the log as
 * a list, makes or reuses one widget for each content row and gives itself to the row as its
 * delegate. A row knows its entry and its number, counted from 1; its call buttons and menu send
 * back that number, which the provider turns into an entry again. From there an entry with a
 * conference ID goes to the meeting joiner and one without to the call starter. A change of the
 * logs reloads the list before the section's delegate is told, while rows watch the audio and
 * video gates themselves.
 */
#include "VQX3NexboardCallLogsSectionDataProvider.h"

#include "Sources/Core/VQX3Analytics.h"

#include "VQX3CallHistoryPresence.h"
#include "VQX3CallHistoryImages.h"
#include "VQX3CallLogMeetingJoin.h"

#include "VQX3CallLogsListView.h"
#include "VQX3CallLogsManager.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3NexboardSettingsNotifications.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>

// --- The light row -------------------------------------------------------------------

namespace {

// One slot shared by all rows, holding a replacement for the session's answer. While it is empty,
// preferredVideoType asks the session's video feature manager.
std::function<VQX3VideoType()>& preferredVideoTypeProvider() {
    static SharedSlot<std::function<VQX3VideoType()>> provider;
    return *provider;
}

// The same kind of shared slot for the desk-phone state. The pair is read as shared control
// enabled first, endpoint connected second.
std::function<std::pair<bool, bool>()>& sharedControlProvider() {
    static SharedSlot<std::function<std::pair<bool, bool>()>> provider;
    return *provider;
}

VQX3VideoType preferredVideoType(VQX3CallsSession& session) {
    const auto& provider = preferredVideoTypeProvider();
    return provider ? provider() : session.videoFeatureManager().preferredVideoType();
}

} // namespace

// Desk-phone mode on, and whether the desk phone is connected, as the row's owner says.
std::pair<bool, bool> VQX3LightCallLogRowView::sharedControlState() const {
    // Without a delegate the row counts as not in desk-phone mode, so the tooltip does not report
    // an unavailable desk phone.
    if (!m_delegate) {
        return {false, false};
    }
    return {m_delegate->isSharedControlEnabled(), m_delegate->isSharedControlConnectedToEndpoint()};
}

void VQX3LightCallLogRowView::setPreferredVideoTypeProvider(std::function<VQX3VideoType()> provider) {
    preferredVideoTypeProvider() = std::move(provider);
}

// Makes the child widgets and connections once; the configure methods refill them for each entry.
// The button handlers read m_row, m_contact and m_delegate when clicked, so after the row is
// reused they act on the entry it shows then.
VQX3LightCallLogRowView::VQX3LightCallLogRowView(std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationLightCallLogRowViewIdentifier);
    setFixedHeight(VQX3FontExtension::scaledLength(42));
    m_callType = new VQX3HoverButton(this);
    m_callType->setObjectName(VQX3AutomationLightCallLogRowViewCallTypeIdentifier);
    m_callType->setButtonTitle(QString());
    m_callType->setFocusPolicy(Qt::NoFocus);
    m_callType->setFixedSize(16, 16);
    m_avatar = new VQX3RoundImageView(this);
    m_avatar->setObjectName(VQX3AutomationLightCallLogRowViewAvatarIdentifier);
    m_avatar->setFixedSize(28, 28);
    m_presence = new VQX3RoundImageView(m_avatar);
    m_presence->setObjectName(VQX3AutomationLightCallLogRowViewPresenceIdentifier);
    // The presence dot is a child of the avatar and sits in its top right corner: 28 wide minus 11
    // for the dot gives x = 17.
    m_presence->setGeometry(17, 0, 11, 11);
    m_presence->hide();
    m_name = new QLabel(this);
    m_name->setObjectName(VQX3AutomationLightCallLogRowViewDisplayNameIdentifier);
    m_date = new QLabel(this);
    m_date->setObjectName(VQX3AutomationLightCallLogRowViewDateIdentifier);
    m_duration = new QLabel(this);
    m_duration->setObjectName(VQX3AutomationLightCallLogRowViewDurationIdentifier);
    m_duration->hide();
    m_moreInfo = new VQX3HoverButton(this);
    m_moreInfo->setObjectName(VQX3AutomationLightCallLogRowViewMoreInfoIdentifier);
    m_moreInfo->setButtonTitle(QString());
    m_moreInfo->setNormalImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("contact-action-more-normal")));
    m_moreInfo->setHoverImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("contact-action-more-hover")));
    m_moreInfo->setAccessibleName(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."));
    m_moreInfo->setFixedSize(26, 26);
    m_moreInfo->hide();
    connect(m_moreInfo, &QAbstractButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->showMoreInfoForCallLogWithContact(m_contact, quint64(m_row));
        }
    });
    m_redial = new VQX3HoverButton(this);
    m_redial->setObjectName(VQX3AutomationNexboardCallLogsRedialButtonIdentifier);
    m_redial->setHoverImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("nexboard-redial-hover")));
    m_redial->setNormalImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("nexboard-redial-normal")));
    m_redial->setAccessibleName(VQX3LocalizedString("VQX3LightCallLogRowView.redialButton.accessibility", "Call back"));
    m_redial->setFixedSize(32, 32);
    connect(m_redial, &QAbstractButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->audioCallForCallLogWithIndex(quint64(m_row));
        }
    });
    m_redial->setRightAction([this](VQX3HoverButton*) { rightClickCallMenu(); });
    m_redial->setCustomTooltipConditionBlock([this] { return redialTooltipCondition(); });
    m_redial->setCustomTooltipMessageBlock([this] { return redialTooltipMessage(); });
    // The call button follows the audio gate and the dashboard's video setting as they change.
    const QPointer<VQX3LightCallLogRowView> guard(this);
    // The guard makes a notification that arrives after the row is gone do nothing. One that
    // arrives before the first entry is set is harmless too, since updateRedialButton returns
    // without an item.
    const auto gateChanged = [guard](const Notification&) {
        if (guard) {
            guard->updateRedialButton();
        }
    };
    m_videoCallingObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3NexboardSettingsDidChangeVideoCallingNotification, gateChanged, this));
    // These two registrations are made under this row's address and must be taken back by the
    // destructor with the same names; the one above is held by a token that the row owns.
    m_session->audioFeatureManager().addObserver(this, gateChanged, VQX3NotificationAudioCallCanBeStarted);
    m_session->videoFeatureManager().addObserver(this, gateChanged, VQX3NotificationVideoCallCanBeStarted);
    m_separator = new QWidget(this);
    m_separator->setFixedHeight(1);
    m_separator->setAutoFillBackground(true);
    QPalette line = m_separator->palette();
    line.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_separator->setPalette(line);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_name);
    texts->addWidget(m_date);
    auto* content = new QHBoxLayout;
    // The call-type icon's leading space.
    content->setContentsMargins(13, 0, 8, 0);
    content->addWidget(m_callType);
    content->addWidget(m_avatar);
    content->addLayout(texts, 1);
    content->addWidget(m_duration);
    content->addWidget(m_moreInfo);
    content->addWidget(m_redial);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(content, 1);
    layout->addWidget(m_separator);
}

// The part both forms of the row share. It stores the new entry first, then shows it without a
// contact, starts the contact lookup and sets the date, colours and icons. A null entry is stored
// and nothing more is drawn.
void VQX3LightCallLogRowView::configureWithCallLogItem(const VQX3CallLogItemPtr& item, qsizetype row,
                                                       VQX3CallLogViewDelegate* delegate) {
    m_contact.reset();
    m_item = item;
    m_row = row;
    m_delegate = delegate;
    if (!item) {
        return;
    }
    // Each entry starts without a contact until its own lookup answers.
    showNoContact();
    // showNoContact has to come before this lookup: were the handler to run during the call, a
    // later reset would wipe out the contact it had just shown.
    QPointer<VQX3LightCallLogRowView> guard(this);
    item->remoteContactFromParticipantWithCompletionHandler([guard, item](const std::shared_ptr<VQX3Contact>& c) {
        // The row may have been given another entry while the lookup ran. If it was started for
        // entry A and the row now holds B, A's answer is dropped, so A's name and avatar never
        // land on B. The handler's own copy of the pointer keeps A alive for this comparison.
        if (!guard || guard->m_item != item) {
            return;
        }
        if (c) {
            guard->showText(guard->m_name, item->recipientDisplayNameForContact(c));
            guard->showContact(c);
        } else {
            guard->showNoContact();
        }
    });
    showText(m_date, item->startDate().isValid() ? VQX3NSDate::formattedDateTimeStringForCallLog(item->startDate())
                                                 : QString());
    // Kept as a member because toggleHover returns to this colour when the pointer leaves, and the
    // history form uses it for the duration as well.
    m_textColor = VQX3ColorExtension::colorForKeyPath(item->actionType() == KXCallLogActionType::Missed
                                                          ? QStringLiteral("VQX3PresenceRed")
                                                          : QStringLiteral("VQX3BlueGray"));
    for (QLabel* label : {m_name, m_date}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, m_textColor);
        label->setPalette(p);
        label->setFont(
            VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    }
    updateRedialButton();
    const QString image = VQX3CallLogItem::imageForCallLogItemType(item->actionType()) + QStringLiteral("-n");
    // The key joins the image name with the appearance, so a switch from light to dark changes the
    // key even when the call type stays the same, and the icon is set again. With name and
    // appearance both unchanged, the step is skipped.
    const QString drawnFor = image + (VQX3ColorExtension::currentAppearance() == VQX3ColorExtension::Appearance::Dark
                                          ? QStringLiteral(" dark")
                                          : QStringLiteral(" light"));
    if (drawnFor != m_callTypeDrawnFor) {
        showNormalImage(m_callType, VQX3CallHistoryImages::imageNamed(image));
        m_callTypeDrawnFor = drawnFor;
    }
    const QString type = VQX3CallLogItem::descriptionForCallLogItemType(item->actionType());
    if (m_callType->accessibleName() != type) {
        m_callType->setAccessibleName(type);
    }
}

// The entry as no contact matched it: its own name, the plain avatar, no presence.
void VQX3LightCallLogRowView::showNoContact() {
    m_contact.reset();
    // The former contact's observers go first, so that a later presence or avatar change of that
    // contact can no longer draw on this row.
    m_presenceObserver.reset();
    m_avatarObserver.reset();
    showText(m_name, m_item->recipientDisplayNameForContact(nullptr));
    m_presence->hide();
    // An entry that can be joined as a meeting gets the group picture, any other the single
    // default one.
    const QImage avatar = VQX3CallHistoryImages::imageNamed(m_item->isVerdakConferenceAvailable()
                                                                ? QStringLiteral("avatar-multiuser-56-n")
                                                                : QStringLiteral("default-avatar-n"));
    if (m_avatar->image() != avatar) {
        m_avatar->setImage(avatar);
    }
}

// The setters below change only what differs, so that a row given the data it shows
// draws nothing anew.
void VQX3LightCallLogRowView::showText(QLabel* label, const QString& text) {
    // QLabel itself ignores a text it already holds. The accessible name has no such check here,
    // so it is compared by hand, and only the name label gets one.
    label->setText(text);
    if (label == m_name && label->accessibleName() != text) {
        label->setAccessibleName(text);
    }
}

void VQX3LightCallLogRowView::showNormalImage(VQX3HoverButton* button, const QImage& image) {
    if (button->normalImage() != image) {
        button->setNormalImage(image);
    }
}

// The dashboard form: no hover look, the call button always in view and the duration hidden. The
// separator is left out where the caller says that nothing follows the row.
void VQX3LightCallLogRowView::configureForNXBWithCallLogItem(const VQX3CallLogItemPtr& item, qsizetype row,
                                                             bool hideSeparator, VQX3CallLogViewDelegate* delegate) {
    // Before the common part, whose call button takes the form's image.
    m_hoverEnabled = false;
    configureWithCallLogItem(item, row, delegate);
    m_separator->setVisible(!hideSeparator);
    m_redial->show();
    m_duration->hide();
}

// The history list's form: the duration is in view, and the call and more buttons replace it while
// the pointer is on the row. After the common part it adds the hover icon and the duration, which
// the dashboard form does not need.
void VQX3LightCallLogRowView::configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, qsizetype row,
                                                                 VQX3CallLogViewDelegate* delegate) {
    configureWithCallLogItem(item, row, delegate);
    // The common part has already chosen the call button's image by the old value of this flag.
    // For a row that was not in the history form before, that was the normal image, so the button
    // is updated again below to get the highlighted one.
    m_hoverEnabled = true;
    m_separator->hide();
    updateRedialButton();
    // The call button shows under the pointer.
    m_redial->hide();
    if (!item) {
        return;
    }
    const QString image = VQX3CallLogItem::imageForCallLogItemType(item->actionType());
    m_callType->setHoverImage(VQX3CallHistoryImages::imageNamed(image + QStringLiteral("-h")));
    QPalette p = m_duration->palette();
    p.setColor(QPalette::WindowText, m_textColor);
    m_duration->setPalette(p);
    m_duration->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                       QStringLiteral("VQX3DefaultMediumFontSize")));
    // A missed call shows the word instead of a length. Otherwise the length is shown for a single
    // call only: a merged count of 1 gives the entry's duration, a count of 3 leaves the label
    // empty, as one duration would not describe three calls.
    if (item->actionType() == KXCallLogActionType::Missed) {
        m_duration->setText(VQX3LocalizedString("VQX3CallLogActionTypeMissed", "Missed"));
    } else if (item->mergedCount() < 2) {
        m_duration->setText(item->durationDescription());
    } else {
        m_duration->clear();
    }
    m_duration->show();
    update();
}

// The ground colour is chosen in paintEvent, so a repaint is enough to show the change there.
void VQX3LightCallLogRowView::setSelected(bool selected) {
    m_selected = selected;
    update();
}

// Only the history form reacts to the pointer. In the dashboard form m_hovered stays false, so the
// call button is not hidden when the pointer leaves.
void VQX3LightCallLogRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_hoverEnabled) {
        m_hovered = true;
        toggleHover();
    }
}

void VQX3LightCallLogRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_hoverEnabled) {
        m_hovered = false;
        toggleHover();
    }
}

// Despite its name this flips nothing: it applies the current m_hovered to the row, so callers set
// that flag first. Hover wins over selection, and selection over the entry's own colour; a
// selected missed call, for example, turns from red to the selection colours and to white under
// the pointer.
void VQX3LightCallLogRowView::toggleHover() {
    const auto colour = [](const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); };
    const auto paint = [](QLabel* label, const QColor& color) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    };
    paint(m_name, m_hovered ? colour("VQX3White") : m_selected ? colour("VQX3BlueGray") : m_textColor);
    paint(m_date, m_hovered ? colour("VQX3White") : m_selected ? colour("VQX3MidGray") : m_textColor);
    m_callType->setHover(m_hovered);
    m_callType->updateTitleAndImage();
    // The two buttons and the duration take turns: exactly one side is visible, by the same flag.
    m_moreInfo->setVisible(m_hovered);
    m_redial->setVisible(m_hovered);
    m_duration->setVisible(!m_hovered);
    update();
}

void VQX3LightCallLogRowView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The same precedence as the text colours in toggleHover, hover before selection; the two must
    // agree, or white text could end up on the white ground.
    const char* ground = m_hovered ? "VQX3MidOrange" : m_selected ? "VQX3LightGray" : "VQX3White";
    painter.fillRect(event->rect(), VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(ground)));
    // A white line along the row's bottom edge.
    painter.fillRect(QRect(0, height() - 1, event->rect().right() + 1, 1),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
}

// The body runs before the members are destroyed, so m_session still reaches the managers here.
// The observers have to be removed now, because they are registered under an address that is about
// to become invalid.
VQX3LightCallLogRowView::~VQX3LightCallLogRowView() {
    m_session->audioFeatureManager().removeObserver(this, VQX3NotificationAudioCallCanBeStarted);
    m_session->videoFeatureManager().removeObserver(this, VQX3NotificationVideoCallCanBeStarted);
    delete m_alternateCallMethodMenuWindow;
}

// Storing the new observers in the members replaces those of the former contact, so the row
// follows one contact at a time, and no longer than the row itself lives.
void VQX3LightCallLogRowView::showContact(const std::shared_ptr<VQX3Contact>& contact) {
    m_contact = contact;
    m_presenceObserver = VQX3CallHistoryPresence::showPresenceOfContact(contact, m_presence, this);
    m_avatarObserver = VQX3CallHistoryPresence::showAvatarOfContact(contact, m_avatar, this);
}

// Tells whether the call button has anything to explain. A desk phone that is switched on but not
// connected needs the tooltip whatever the video setting; otherwise the tooltip shows only when a
// right click would open the video menu.
bool VQX3LightCallLogRowView::redialTooltipCondition() const {
    const auto [sharedControl, connected] = sharedControlState();
    if (sharedControl && !connected) {
        return true;
    }
    return preferredVideoType(*m_session) != VQX3VideoType::NoVideo;
}

// Tests the desk phone first, as redialTooltipCondition does. If the two orders differed, a
// tooltip shown for the missing desk phone could advise a right click instead.
QString VQX3LightCallLogRowView::redialTooltipMessage() const {
    const auto [sharedControl, connected] = sharedControlState();
    if (sharedControl && !connected) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                   "Desk phone is not available, switch to computer mode to enable calling");
    }
    return VQX3LocalizedString("VQX3NexboardRightClickForMoreOptionsTooltip", "right click for more options");
}

VQX3NexboardCallContextMenuWindow* VQX3LightCallLogRowView::alternateCallMethodMenuWindow() const {
    return m_alternateCallMethodMenuWindow;
}

// Opens the menu for calling with video. It does nothing when no video is preferred, the same test
// by which the tooltip leaves out its right-click hint.
void VQX3LightCallLogRowView::rightClickCallMenu() {
    if (preferredVideoType(*m_session) == VQX3VideoType::NoVideo) {
        return;
    }
    // A menu left from an earlier right click is removed first, so a row has at most one, and the
    // member refers to the newest.
    delete m_alternateCallMethodMenuWindow;
    // One button: "Call using Video".
    m_alternateCallMethodMenuWindow = new VQX3NexboardCallContextMenuWindow(true, this);
    m_alternateCallMethodMenuWindow->showRelativeToRect(QRectF(m_redial->rect()), m_redial);
}

void VQX3LightCallLogRowView::nexboardCallContextMenuWindowDidRequestCalling(
    VQX3NexboardCallContextMenuWindow* window) {
    // The window is calling from its own code, so it must not be deleted on the spot; deleteLater
    // waits for the event loop. The member is cleared first so that neither the next right click
    // nor the destructor deletes the same window.
    if (window == m_alternateCallMethodMenuWindow) {
        m_alternateCallMethodMenuWindow = nullptr;
        window->deleteLater();
    }
    if (m_delegate) {
        m_delegate->videoCallForCallLogWithIndex(quint64(m_row));
    }
}

void VQX3LightCallLogRowView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The dashboard handles single clicks; a double click asks for the details.
    if (event->button() == Qt::LeftButton) {
        if (m_delegate) {
            m_delegate->showCallLogDetails(quint64(m_row));
        }
        // The history form drops its hover look at once instead of waiting for leaveEvent; the
        // next enterEvent brings it back.
        if (m_hoverEnabled) {
            m_hovered = false;
            toggleHover();
        }
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void VQX3LightCallLogRowView::updateRedialButton() {
    if (!m_item) {
        return;
    }
    // A meeting entry can be joined whatever the audio gate says and even with a private caller
    // ID. Any other entry needs both an open gate and a caller ID that is not private: with the
    // gate open, a private caller without a meeting still gives a disabled button.
    const bool enabled =
        m_item->isVerdakConferenceAvailable() ||
        (VQX3CallLogItem::audioCallCanBeStarted(m_session->audioFeatureManager()) && !m_item->isCallerIdPrivate());
    // The button redraws whenever it is told.
    if (m_redial->testAttribute(Qt::WA_ForceDisabled) == enabled) {
        m_redial->setEnabled(enabled);
    }
    const QImage hover = VQX3CallHistoryImages::imageNamed(QStringLiteral("nexboard-redial-hover"));
    if (m_redial->hoverImage() != hover) {
        m_redial->setHoverImage(hover);
    }
    // On the orange ground of a lit history row the call button is drawn light.
    showNormalImage(m_redial,
                    VQX3CallHistoryImages::imageNamed(m_hoverEnabled ? QStringLiteral("nexboard-redial-highlight")
                                                                     : QStringLiteral("nexboard-redial-normal")));
}

// --- The section ---------------------------------------------------------------------

VQX3NexboardCallLogsSectionDataProvider::VQX3NexboardCallLogsSectionDataProvider(
    std::shared_ptr<VQX3CallLogsManager> manager, std::shared_ptr<VQX3CallHistorySession> session,
    VQX3NexboardSectionModel sectionModel, std::weak_ptr<VQX3NexboardSectionDelegate> delegate)
    : VQX3NexboardSectionDataProvider(sectionModel, std::move(delegate)), m_givenManager(std::move(manager)),
      m_session(std::move(session)) {
    Q_ASSERT(m_session);
    // The default way to place a call, kept in a member so that it can be replaced. It captures
    // the session and not the provider, and does nothing when the session has no call manager.
    // NoVideo selects the plain audio call.
    m_callStarter = [session = m_session](const QString& number, bool applyDialingRules, VQX3VideoType videoType) {
        auto calls = session->callSessionManager();
        if (!calls) {
            return;
        }
        if (videoType == VQX3VideoType::NoVideo) {
            calls->startCallWithNumberAndApplyDialingRulesFlag(number, applyDialingRules);
        } else {
            calls->startVideoCallWithNumberAndApplyDialingRulesFlag(number, applyDialingRules, videoType, 1);
        }
    };
    // The provider owns the flag behind this weak pointer, so it expires together with the
    // provider. Callbacks that may come late test it before they touch any member.
    std::weak_ptr<bool> alive = m_alive;
    // The default way to join a meeting. It passes on a test of the same flag, by which the join
    // can find out whether the provider still exists.
    m_meetingJoiner = [alive, session = m_session](const VQX3VerdakDialRequest& request) {
        VQX3CallLogMeetingJoin::joinVerdakCallWithRequest(session, session->alertHandler(), request, ClassName,
                                                          [alive] { return !alive.expired(); });
    };
    // The helper's callback looks up m_meetingJoiner when it runs, so a joiner set later is used
    // here too. The captured this is touched only after the flag was found alive.
    m_meetingJoin = std::make_shared<VQX3CallLogMeetingJoin>(
        ClassName,
        [this, alive](const VQX3VerdakDialRequest& request) {
            if (!alive.expired() && m_meetingJoiner) {
                m_meetingJoiner(request);
            }
        },
        m_session->alertHandler(), nullptr);
    m_meetingJoin->setCallbackNumberLog([](const QString&) {
        VQX3Log::debug("[%@] Called method: %@", ClassName,
                       QStringLiteral("presentationOnlyModeCallBackDidCallActionWithCallbackNumber:forItem:"));
    });
    // Loads the list now, so that the section has its rows before the first notification about the
    // logs.
    updateWithSectionModel(sectionModel);
    m_updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3CallLogManagerDidUpdateCallLogsNotification,
        [this](const Notification&) {
            // The list is reloaded before the delegate is told, because the delegate may ask for
            // rows at once. The explicit this-> takes the current section model; the bare name
            // would mean the constructor's argument.
            updateWithSectionModel(this->sectionModel());
            if (auto delegate = sectionDelegate()) {
                delegate->sectionDataDidUpdate();
            }
        },
        this));
}

VQX3NexboardCallLogsSectionDataProvider::~VQX3NexboardCallLogsSectionDataProvider() = default;

void VQX3NexboardCallLogsSectionDataProvider::setAnchorView(QWidget* view) { m_meetingJoin->setAnchor(view); }

void VQX3NexboardCallLogsSectionDataProvider::setSharedControlProvider(
    std::function<std::pair<bool, bool>()> provider) {
    sharedControlProvider() = std::move(provider);
}

// A provider set from outside answers alone. Otherwise the state comes from the session's
// connection, and a missing connection or shared control manager reads as off and not connected.
std::pair<bool, bool> VQX3NexboardCallLogsSectionDataProvider::sharedControlState() const {
    if (const auto& provider = sharedControlProvider()) {
        return provider();
    }
    auto connection = m_session->connectionManager();
    auto shared = connection ? connection->sharedControlManager() : nullptr;
    return {shared && shared->isSharedControlEnabled(), shared && shared->isConnectedToEndpoint()};
}

bool VQX3NexboardCallLogsSectionDataProvider::isSharedControlEnabled() const { return sharedControlState().first; }

bool VQX3NexboardCallLogsSectionDataProvider::isSharedControlConnectedToEndpoint() const {
    return sharedControlState().second;
}

// A missing connection or other-phone manager counts as not activated.
bool VQX3NexboardCallLogsSectionDataProvider::isOtherPhoneActivated() const {
    auto connection = m_session->connectionManager();
    auto otherPhones = connection ? connection->otherPhoneManager() : nullptr;
    return otherPhones && otherPhones->isOtherPhoneActivated();
}

// The given manager is held weakly, so the logs are looked up anew on each call: the given one
// while it lives, after that the session's, which may be null. Callers check the result.
std::shared_ptr<VQX3CallLogsManager> VQX3NexboardCallLogsSectionDataProvider::manager() const {
    if (auto given = m_givenManager.lock()) {
        return given;
    }
    return m_session->callLogsManager();
}

// Takes a fresh copy of the log list, empty without a manager. The base part goes first, so that
// the new model is in place when the content rows are counted.
void VQX3NexboardCallLogsSectionDataProvider::updateWithSectionModel(const VQX3NexboardSectionModel& sectionModel) {
    VQX3NexboardSectionDataProvider::updateWithSectionModel(sectionModel);
    const auto logs = manager();
    m_items = logs ? logs->vqx3LogsArray() : QList<VQX3CallLogItemPtr>();
    // The footer counts the entries that have no row of their own: 12 entries with 5 content rows
    // give 7.
    setFooterCount(m_items.size() - numberOfContentRows());
}

QString VQX3NexboardCallLogsSectionDataProvider::placeholderText() const {
    const auto logs = manager();
    return VQX3CallLogsListView::placeholderTextForState(logs ? quint64(logs->state()) : 0);
}

void VQX3NexboardCallLogsSectionDataProvider::configureRowView(VQX3LightCallLogRowView& view, qsizetype row) {
    // The last content row has no line below it unless the footer follows: with 5 rows and no
    // footer, row 5 hides its separator.
    const bool hideSeparator = row == numberOfContentRows() && !isFooterVisible();
    // Rows count from 1 and the list from 0, so row 1 shows m_items.at(0). A row outside the list
    // is logged and the view left as it is.
    if (row > 0 && row - 1 < m_items.size()) {
        view.configureForNXBWithCallLogItem(m_items.at(row - 1), row, hideSeparator, this);
    } else {
        VQX3Log::debug("[%@] could not configure conversation row '%lu', because it's out of model array's bounds",
                       ClassName, quint64(row));
    }
}

// With an empty list, the requested row becomes the placeholder text instead of a call row.
QWidget* VQX3NexboardCallLogsSectionDataProvider::contentViewForRow(qsizetype row, QWidget* parent) {
    if (m_items.isEmpty()) {
        return placeholderViewWithText(placeholderText(), parent);
    }
    auto* view = new VQX3LightCallLogRowView(m_session, parent);
    configureRowView(*view, row);
    return view;
}

// Refills an existing widget, or returns null if it is of the wrong kind, which tells
// updateContentViews to make a new one. That happens when the list becomes empty or gets its first
// entries, as placeholder and call rows are different classes.
QWidget* VQX3NexboardCallLogsSectionDataProvider::reuseContentView(QWidget* view, qsizetype row) {
    if (m_items.isEmpty()) {
        auto* placeholder = qobject_cast<VQX3PlaceholderView*>(view);
        const QString text = placeholder ? placeholderText() : QString();
        if (placeholder && placeholder->text() != text) {
            placeholder->setText(text);
        }
        return placeholder;
    }
    auto* rowView = qobject_cast<VQX3LightCallLogRowView*>(view);
    if (rowView) {
        configureRowView(*rowView, row);
    }
    return rowView;
}

// Brings the column in line with the list while keeping as many widgets as it can. With 5 old call
// rows and 3 content rows now, rows 1 to 3 are refilled and the last two retired. The made
// callback runs only for newly made widgets, before they enter the layout.
void VQX3NexboardCallLogsSectionDataProvider::updateContentViews(
    QBoxLayout* column, QList<QPointer<QWidget>>& views, QWidget* parent,
    const std::function<void(QWidget* view, qsizetype row)>& made) {
    // Hiding takes the widget out of view at once, but the deletion waits for the event loop, so a
    // row whose own click led to this update outlives its handler.
    const auto retire = [](QWidget* view) {
        view->hide();
        view->deleteLater();
    };
    QList<QPointer<QWidget>> shown;
    for (qsizetype row = 1; row <= numberOfContentRows(); ++row) {
        // The list holds guarded pointers, so a widget deleted elsewhere reads as null and is
        // treated like a row that never had one.
        QWidget* old = row - 1 < views.size() ? views.at(row - 1).data() : nullptr;
        QWidget* view = old ? reuseContentView(old, row) : nullptr;
        if (!view) {
            view = contentViewForRow(row, parent);
            if (made) {
                made(view, row);
            }
            // The new widget goes in at the old one's index, which keeps the order of the rows;
            // the old one has to be in the layout still when the index is looked up. Without an
            // old widget, -1 makes the layout append at its end.
            const int at = old ? column->indexOf(old) : -1;
            column->insertWidget(at, view);
            if (old) {
                retire(old);
            }
        }
        shown.append(view);
    }
    for (qsizetype i = shown.size(); i < views.size(); ++i) {
        if (QWidget* view = views.at(i)) {
            retire(view);
        }
    }
    // Replaced only at the end, since both loops above read the old list.
    views = std::move(shown);
}

// The row sends its number as it was when last configured, and the list may have become shorter
// since, so the range is checked again. Zero is ruled out first because entry numbers start at 1.
void VQX3NexboardCallLogsSectionDataProvider::audioCallForCallLogWithIndex(quint64 row) {
    if (row > 0 && qsizetype(row) - 1 < m_items.size()) {
        callFromCallLogItem(m_items.at(qsizetype(row) - 1), VQX3VideoType::NoVideo);
        return;
    }
    VQX3Log::debug("[%@] could not redial for row '%lu', because it's out of model array's bounds", ClassName, row);
}

// Asks for video explicitly, whatever video type is preferred; that preference only decides
// whether the row offers the menu leading here.
void VQX3NexboardCallLogsSectionDataProvider::videoCallForCallLogWithIndex(quint64 row) {
    if (row > 0 && qsizetype(row) - 1 < m_items.size()) {
        callFromCallLogItem(m_items.at(qsizetype(row) - 1), VQX3VideoType::VideoEnabled);
        return;
    }
    VQX3Log::debug("[%@] could not redial for row '%lu', because it's out of model array's bounds", ClassName, row);
}

// Picks the number for a video call back. When the flag is on and both numbers are there, they are
// compared in normalised form, so a difference in spelling does not matter; on a match the
// configured voicemail number is dialled as written in the settings. In all other cases the
// entry's own number is returned unchanged.
QString VQX3NexboardCallLogsSectionDataProvider::numberForVideoCallBack(const QString& remoteNumber, bool mirrowel,
                                                                        const QString& voicemailNumber) {
    if (!mirrowel || voicemailNumber.isEmpty() || remoteNumber.trimmed().isEmpty()) {
        return remoteNumber;
    }
    return VQX3CallSessionManager::normalizedOwnerNumber(voicemailNumber) ==
                   VQX3CallSessionManager::normalizedOwnerNumber(remoteNumber)
               ? voicemailNumber
               : remoteNumber;
}

// The common end of audio and video call backs. A conference ID decides first: such an entry is
// joined as a meeting and its remote number is not dialled. Everything else is called by number,
// and both paths report the same call origin.
void VQX3NexboardCallLogsSectionDataProvider::callFromCallLogItem(const VQX3CallLogItemPtr& item,
                                                                  VQX3VideoType videoType) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callFromCallLogItem:videoType:"));
    if (!item) {
        VQX3Log::error("[%@] Call log item is nil!. { Called from: %@ }", ClassName,
                       QStringLiteral("callFromCallLogItem:videoType:"));
        return;
    }
    if (!item->conferenceId().isEmpty()) {
        // A presentation-only entry asks the user first, and the join goes on from the alert's
        // callback.
        if (item->isPresentationOnlyMode()) {
            // The answer may come after the provider is gone, so the flag is tested before this is
            // used; the entry itself is kept alive by the captured pointer.
            std::weak_ptr<bool> alive = m_alive;
            m_meetingJoin->showAlertForPresentationOnlyModeForItem(item, [this, alive, item, videoType] {
                if (!alive.expired()) {
                    joinMeetingWithCallLogItem(item, videoType);
                }
            });
        } else {
            joinMeetingWithCallLogItem(item, videoType);
        }
        VQX3Analytics::reportCallOrigination(NexboardHistoryCallOrigination);
        return;
    }
    // Dialing rules apply to every type except outgoing: the number of a missed call goes through
    // them, while that of an outgoing call is dialled with the rules off.
    const bool applyDialingRules = item->actionType() != KXCallLogActionType::Outgoing;
    QString number = item->remoteNumber();
    // Only video calls go through the voicemail number check; an audio call keeps the entry's
    // number.
    if (videoType != VQX3VideoType::NoVideo) {
        number =
            numberForVideoCallBack(number, m_session->callEngineSettings().isMirrowelEnabled(),
                                   m_session->callEngineSettings()
                                       .configurationValue(QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"))
                                       .toString());
    }
    if (m_callStarter) {
        m_callStarter(number, applyDialingRules, videoType);
    }
    VQX3Analytics::reportCallOrigination(NexboardHistoryCallOrigination);
}

void VQX3NexboardCallLogsSectionDataProvider::joinMeetingWithCallLogItem(const VQX3CallLogItemPtr& item,
                                                                         VQX3VideoType videoType) {
    VQX3Log::debug("[%@] Trying to join audio/video call with localUserName:'%@' from call logs. { Called from: %@ }",
                   ClassName, item->username(), QStringLiteral("joinMeetingWithCallLogItem:"));
    auto request = item->verdakDialRequestWithCallbackNumber(QString());
    // Overrides the mode the entry's request carries: an entry from a presentation-only meeting
    // that gets here joins as a call, with the video type the caller asked for.
    request.presentationOnlyMode = false;
    request.videoType = videoType;
    if (m_meetingJoiner) {
        m_meetingJoiner(request);
    }
}
