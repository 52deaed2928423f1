#include "VQX3IncomingCallNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QApplication>
#include <QBoxLayout>
#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

// A text field of the panel that wraps onto at most two lines and cuts its last line.
VQX3LineLimitedLabel* VQX3IncomingCallNotificationView::lineLimitedLabel(const QString& objectName,
                                                                         const QString& colorKey) {
    auto* label = new VQX3LineLimitedLabel(this);
    label->setObjectName(objectName);
    label->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(colorKey));
    label->setPalette(palette);
    label->setMaximumLineCount(2);
    return label;
}

VQX3IncomingCallNotificationView::VQX3IncomingCallNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationIncomingCallNotificationViewIdentifier);
    setCardColors(QStringLiteral("VQX3IncomingCallNotificationBorderColor"), QStringLiteral("VQX3White"));
    makeWidgets();

    // Reached with Tab in this order; Return presses the button that has the focus.
    for (QPushButton* button : {m_answer, m_video, m_ignore}) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(true);
    }
    setTabOrder(m_answer, m_video);
    setTabOrder(m_video, m_ignore);

    arrangeWidgets();
    connectButtons();
}

void VQX3IncomingCallNotificationView::makeWidgets() {
    m_titleBand = new QWidget(this);
    m_titleBand->setObjectName(VQX3AutomationIncomingCallTitleBandIdentifier);
    m_titleBand->setAutoFillBackground(true);
    m_title = lineLimitedLabel(VQX3AutomationIncomingCallTitleIdentifier, QStringLiteral("VQX3BlueGray"));
    m_title->setParent(m_titleBand);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_title->setFixedHeight(TitleHeight);
    m_title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                    QStringLiteral("VQX3DefaultSmallFontSize")));
    // The caller's name wraps onto at most two lines; the second line is smaller and grey.
    m_name = lineLimitedLabel(VQX3AutomationIncomingCallNameIdentifier, QStringLiteral("VQX3BlueGray"));
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueRegular"),
                                                   QStringLiteral("VQX3DefaultFontSize")));
    m_name->setWordWrap(true);
    m_name->setMaximumHeight(2 * m_name->fontMetrics().lineSpacing());
    m_number = makeTextLabel(VQX3AutomationIncomingCallNumberIdentifier, QStringLiteral("VQX3MidGray"));
    m_number->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueRegular"),
                                                     QStringLiteral("VQX3DefaultMediumFontSize")));
    m_deskPhone = new QLabel(this);
    m_deskPhone->setObjectName(VQX3AutomationIncomingCallDeskPhoneIdentifier);
    m_deskPhone->setAccessibleName(VQX3LocalizedString("VQX3IncomingCallNotificationView.deskPhone", "Desk phone"));
    m_avatar = new VQX3RoundImageView(this);
    m_avatar->setObjectName(VQX3AutomationIncomingCallAvatarIdentifier);
    m_avatar->setFixedSize(AvatarSize, AvatarSize);
    m_avatar->setAccessibleName(VQX3LocalizedString("VQX3IncomingCallNotificationView.avatar", "Caller's picture"));
    m_titleIcon = new QLabel(this);
    m_titleIcon->setObjectName(VQX3AutomationIncomingCallTitleIconIdentifier);
    m_titleIcon->setFixedSize(16, 16);
    m_titleIcon->hide();
    m_answer = makeButton(VQX3AutomationIncomingCallAnswerButtonIdentifier,
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.answer", "Answer"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.answer", "Answer"));
    m_video = makeButton(VQX3AutomationIncomingCallVideoButtonIdentifier,
                         VQX3LocalizedString("VQX3IncomingCallNotificationView.video", "Video"),
                         VQX3LocalizedString("VQX3IncomingCallNotificationView.video", "Video"));
    m_ignore = makeButton(VQX3AutomationIncomingCallIgnoreButtonIdentifier,
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.ignore", "Ignore"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.ignore", "Ignore"));
}

void VQX3IncomingCallNotificationView::arrangeWidgets() {
    auto* band = new QHBoxLayout(m_titleBand);
    band->setContentsMargins(TitleBandMargin, 0, TitleBandMargin, 0);
    band->setSpacing(TitleBandSpacing);
    m_titleIcon->setParent(m_titleBand);
    band->addWidget(m_titleIcon);
    band->addWidget(m_title, 1);
    auto* header = new QHBoxLayout;
    header->addWidget(m_titleBand, 1);
    header->addWidget(m_deskPhone);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_answer);
    buttons->addWidget(m_video);
    buttons->addWidget(m_ignore);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(1);
    layout->addLayout(header);
    // The caller beside the avatar: the name alone is centred on it, with a second
    // line the two share its centre.
    auto* caller = new QHBoxLayout;
    caller->setSpacing(8);
    caller->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addStretch(1);
    names->addWidget(m_name);
    names->addWidget(m_number);
    names->addStretch(1);
    caller->addLayout(names, 1);
    layout->addLayout(caller);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void VQX3IncomingCallNotificationView::connectButtons() {
    connect(m_answer, &QPushButton::clicked, this, [this] {
        if (m_controlDelegate) {
            m_controlDelegate->acceptCallForNotificationID(m_notificationId);
        }
    });
    connect(m_video, &QPushButton::clicked, this, [this] {
        if (m_controlDelegate) {
            m_controlDelegate->acceptVideoCallForNotificationID(m_notificationId);
        }
    });
    connect(m_ignore, &QPushButton::clicked, this, [this] {
        if (m_controlDelegate) {
            m_controlDelegate->ignoreCallForNotificationID(m_notificationId);
        }
    });
}

QString VQX3IncomingCallNotificationView::forwardingTitle(qint64 cause, const QString& forwarder) {
    const QString callFor = VQX3LocalizedString("VQX3IncomingCallNotificationView.title.forwarding", "Call for");
    switch (cause) {
    case 0:
        return QStringLiteral("%1\n %2").arg(callFor, forwarder);
    case 1:
        return QStringLiteral("%1\n %2 %3")
            .arg(callFor, forwarder,
                 VQX3LocalizedString("VQX3IncomingCallNotificationView.title.forwarding.busy", "(Busy)"));
    case 2:
        return QStringLiteral("%1\n %2 %3")
            .arg(callFor, forwarder,
                 VQX3LocalizedString("VQX3IncomingCallNotificationView.title.forwarding.unavailable", "(Unavailable)"));
    default:
        return QString();
    }
}

QString VQX3IncomingCallNotificationView::forwardingTooltip(qint64 cause, const QString& forwarder) {
    switch (cause) {
    case 0:
        return QStringLiteral("%1 %2").arg(
            VQX3LocalizedString("VQX3IncomingCallNotificationView.forwardingTooltipForwarded", "Call forwarded from"),
            forwarder);
    case 1:
        return QStringLiteral("%1 %2 %3")
            .arg(VQX3LocalizedString("VQX3IncomingCallNotificationView.forwardingTooltipTransferred",
                                     "Call transferred from"),
                 forwarder, VQX3LocalizedString("VQX3IncomingCallNotificationView.title.forwarding.busy", "(Busy)"));
    case 2:
        return QStringLiteral("%1 %2 %3")
            .arg(VQX3LocalizedString("VQX3IncomingCallNotificationView.forwardingTooltipRedirected",
                                     "Call redirected from"),
                 forwarder,
                 VQX3LocalizedString("VQX3IncomingCallNotificationView.title.forwarding.unavailable", "(Unavailable)"));
    default:
        return QString();
    }
}

void VQX3IncomingCallNotificationView::configureWithDataSource(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                                               VQX3IncomingCallNotificationControlDelegate* delegate,
                                                               quint64 notificationId) {
    m_dataSource = dataSource;
    m_controlDelegate = delegate;
    m_notificationId = notificationId;
    m_configuration = std::make_shared<int>(0);
    m_contact.reset();
    m_avatarObserver.reset();
    if (!dataSource) {
        return;
    }
    m_callId = dataSource->callIDForNotificationID(notificationId);
    showCaller(dataSource, notificationId);
    configureNotificationWithType(dataSource->canAcceptVideoCallForNotificationID(notificationId) ? 1 : 0,
                                  m_additionalInfo, false);
    m_titleBand->setToolTip(QString());
    m_titleIcon->hide();
    // The line owner's answer may come at once: the forwarding title below then wins.
    m_configuring = true;
    m_showsLineOwner = false;
    updateLineAppearanceTitle();
    m_configuring = false;

    showPhoneBadge(delegate);
    updateAcceptButton();

    showForwarding(dataSource, notificationId);
    m_title->setAccessibleName(m_title->text().simplified());
    if (isVisible()) {
        scheduleKeyboardFocus();
    }
}

// The caller: name, number or the moderator line, the default picture, and the
// contact that may bring a better name and picture.
void VQX3IncomingCallNotificationView::showCaller(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                                  quint64 notificationId) {
    m_title->setText(dataSource->titleForNotificationID(notificationId));
    const QString name = dataSource->displayNameForNotificationID(notificationId);
    const QString number = dataSource->displayNumberForNotificationID(notificationId);
    VQX3Log::debug("[%@] Incoming call notification view - remote number: %@ remote participant name: %@", ClassName,
                   number, VQX3NSString::encodeConfidentialDataWithMethod(name, 2));
    m_name->setText(name);
    m_avatar->setImage(
        VQX3NotificationImages::imageNamed(QStringLiteral("incoming-call-default-avatar"), AvatarSize).toImage());
    if (dataSource->isConferenceCallForNotificationID(notificationId)) {
        m_number->setText(
            VQX3LocalizedString("VQX3IncomingCallNotificationView.additionalInfo.moderator", "Moderator"));
        m_additionalInfo = true;
    } else {
        // Without a second line the field keeps the text it had.
        m_additionalInfo = name != number;
        if (m_additionalInfo) {
            m_number->setText(number);
        }
        // The caller's contact gives the name and picture; the answer may come when this
        // panel shows another call, and then it is dropped.
        if (auto contacts = dataSource->contactsManager()) {
            QPointer<VQX3IncomingCallNotificationView> guard(this);
            std::weak_ptr<int> configuration = m_configuration;
            const qint64 callId = m_callId;
            contacts->resolveContact(dataSource->remoteParticipantAddressForNotificationID(notificationId), 0,
                                     [guard, configuration, notificationId, callId,
                                      number](const VQX3ContactPtr& contact, const std::optional<Error>&) {
                                         if (!guard || !contact || configuration.expired() ||
                                             guard->m_notificationId != notificationId || guard->m_callId != callId) {
                                             return;
                                         }
                                         guard->contactResolved(contact, number);
                                     });
        }
    }
}

// The desk phone or other phone badge beside the title.
void VQX3IncomingCallNotificationView::showPhoneBadge(VQX3IncomingCallNotificationControlDelegate* delegate) {
    const bool otherPhone = delegate && delegate->isOtherPhoneActivated();
    m_badgeImageName = otherPhone ? QStringLiteral("tc-mode-badge-outline")
                                  : QStringLiteral("call-notification-shared-control-normal");
    m_deskPhone->setPixmap(VQX3NotificationImages::imageNamed(m_badgeImageName, 18));
    m_deskPhone->setAccessibleName(
        otherPhone ? VQX3LocalizedString("VQX3IncomingCallNotificationView.otherPhone", "Other phone")
                   : VQX3LocalizedString("VQX3IncomingCallNotificationView.deskPhone", "Desk phone"));
    setSharedControlImageViewHidden(!(otherPhone || (delegate && delegate->isSharedControlEnabled())));
}

// A forwarded, transferred or redirected call says so in the title band.
void VQX3IncomingCallNotificationView::showForwarding(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                                      quint64 notificationId) {
    const QString forwarder = dataSource->callForwarderDisplayNameForNortificationID(notificationId);
    const qint64 cause = forwarder.isEmpty() ? 3 : dataSource->callForwarderCauseForNortificationID(notificationId);
    const QString title = forwardingTitle(cause, forwarder);
    if (!title.isEmpty()) {
        static const char* const icons[] = {"ic_incomingcall_CFinfo_Forwarded", "ic_incomingcall_CFinfo_Transferred",
                                            "ic_incomingcall_CFinfo_Redirected"};
        m_titleIcon->setPixmap(VQX3NotificationImages::imageNamed(QString::fromLatin1(icons[cause]), 16));
        m_titleIcon->show();
        m_title->setText(title);
        m_titleBand->setToolTip(forwardingTooltip(cause, forwarder));
        setBandColour(QStringLiteral("VQX3OffWhite"));
        setTitleColour(QStringLiteral("VQX3DarkGrey"));
        m_title->setMaximumLineCount(2);
        m_title->setTruncation(Qt::ElideMiddle);
        m_name->setTruncation(Qt::ElideRight);
        raiseTitleOnce();
    } else if (!m_showsLineOwner) {
        setTitleColour(QStringLiteral("VQX3BlueGray"));
        m_titleIcon->hide();
        m_titleBand->setToolTip(QString());
        setBandColour(QString());
        m_title->setTruncation(Qt::ElideRight);
    }
    updateTitleCentre();
}

void VQX3IncomingCallNotificationView::updateAcceptButton() {
    // In other-phone mode a call rings on the other phone: answering here is for the
    // moment when another call is in progress besides this one.
    bool enabled = true;
    if (m_controlDelegate && m_controlDelegate->isOtherPhoneActivated()) {
        enabled = m_controlDelegate->callsInProgress() > 1;
    }
    m_answer->setEnabled(enabled);
    const QString tip = m_controlDelegate ? m_controlDelegate->otherPhoneAnswerTooltip() : QString();
    m_answer->setToolTip(tip);
    m_answer->setAccessibleDescription(tip);
}

void VQX3IncomingCallNotificationView::contactResolved(const std::shared_ptr<VQX3Contact>& contact,
                                                       const QString& number) {
    m_contact = contact;
    auto contacts = m_dataSource ? m_dataSource->contactsManager() : nullptr;
    const QString display = contact->contactDisplayForCase(1, contacts ? contacts->contactDisplayOrder() : 0);
    if (!display.isEmpty()) {
        m_name->setText(display);
    }
    // The picture follows the contact: it may arrive later.
    QPointer<VQX3IncomingCallNotificationView> guard(this);
    m_avatarObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactAvatarDidChangeNotification,
        [guard](const Notification&) {
            if (guard) {
                guard->showContactAvatar();
            }
        },
        this, QVariant::fromValue(contact)));
    showContactAvatar();
    if (display == number) {
        m_number->clear();
        m_additionalInfo = false;
    } else {
        m_additionalInfo = true;
        QString line = number;
        // A number written with spaces, dashes or brackets still matches its endpoint.
        QString plain = number;
        plain.remove(QRegularExpression(QStringLiteral("[\\s\\-().]")));
        for (const VQX3ContactEndpoint& endpoint : contact->callEndpoints()) {
            if (!endpoint.address().isEmpty() &&
                (number.contains(endpoint.address()) || plain.contains(endpoint.address()))) {
                line = endpoint.typeName();
                break;
            }
        }
        m_number->setText(line);
    }
    alignTextFields(m_additionalInfo);
}

void VQX3IncomingCallNotificationView::showContactAvatar() {
    if (!m_contact) {
        return;
    }
    const QImage avatar = m_contact->avatarImage();
    if (!avatar.isNull()) {
        m_avatar->setImage(avatar);
    }
}

void VQX3IncomingCallNotificationView::alignTextFields(bool shouldDisplayAdditionalInfo) {
    m_nameCenterOffset = shouldDisplayAdditionalInfo ? AdditionalInfoNameOffset : 0;
    m_number->setVisible(shouldDisplayAdditionalInfo && !m_number->text().isEmpty());
}

void VQX3IncomingCallNotificationView::configureNotificationWithType(int type, bool shouldDisplayAdditionalInfo,
                                                                     bool bridgedLine) {
    if (type != 0 && type != 1) {
        return;
    }
    // Audio only: answer and ignore, with the long pictures (a bridged line's own answer
    // picture); audio or video: three buttons of one width with the short ones.
    m_video->setVisible(type == 1);
    if (type == 0) {
        setButtonImages(m_answer,
                        bridgedLine ? QStringLiteral("bla-call-answer-notification-n")
                                    : QStringLiteral("callNotificationAcceptAudioLongButton"),
                        bridgedLine ? QStringLiteral("bla-call-answer-notification-h")
                                    : QStringLiteral("callNotificationAcceptAudioLongButtonHover"));
        setButtonImages(m_ignore, QStringLiteral("callNotificationRejectLongButton"),
                        QStringLiteral("callNotificationRejectLongButtonHover"));
    } else {
        setButtonImages(m_answer, QStringLiteral("callNotificationAcceptAudioShortButton"),
                        QStringLiteral("callNotificationAcceptAudioShortButtonHover"));
        setButtonImages(m_video, QStringLiteral("callNotificationAcceptVideoShortButton"),
                        QStringLiteral("callNotificationAcceptVideoShortButtonHover"));
        setButtonImages(m_ignore, QStringLiteral("callNotificationRejectShortButton"),
                        QStringLiteral("callNotificationRejectShortButtonHover"));
    }
    alignTextFields(shouldDisplayAdditionalInfo);
}

void VQX3IncomingCallNotificationView::showEvent(QShowEvent* event) {
    VQX3AbstractNotificationView::showEvent(event);
    scheduleKeyboardFocus();
}

void VQX3IncomingCallNotificationView::scheduleKeyboardFocus() {
    if (m_callId == 0 || m_callId == m_focusedCallId) {
        return;
    }
    // Once the window is on screen.
    QMetaObject::invokeMethod(
        this, [this] { takeKeyboardFocus(); }, Qt::QueuedConnection);
}

void VQX3IncomingCallNotificationView::takeKeyboardFocus() {
    if (!isVisible() || m_callId == 0 || m_callId == m_focusedCallId) {
        return;
    }
    m_focusedCallId = m_callId;
    // Answer is the window's focus; the window is activated only while the program is
    // in use, so that another application's window keeps the keyboard.
    m_answer->setFocus(Qt::OtherFocusReason);
    if (QApplication::activeWindow() && !window()->isActiveWindow()) {
        window()->activateWindow();
    }
}

void VQX3IncomingCallNotificationView::setBandColour(const QString& key) {
    QPalette colours = m_titleBand->palette();
    colours.setColor(QPalette::Window,
                     key.isEmpty() ? QColor(Qt::transparent) : VQX3ColorExtension::colorForKeyPath(key));
    m_titleBand->setPalette(colours);
}

void VQX3IncomingCallNotificationView::setTitleColour(const QString& key) {
    QPalette colours = m_title->palette();
    colours.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(key));
    m_title->setPalette(colours);
}

// The title is centred on its band, 21 points left of the centre while it names a
// bridged line's owner; the icon beside it does not move that centre.
void VQX3IncomingCallNotificationView::updateTitleCentre() {
    m_titleCentreOffset = m_showsLineOwner ? LineOwnerTitleCentreOffset : 0;
    const int left =
        TitleBandMargin + (m_titleIcon->isVisibleTo(m_titleBand) ? m_titleIcon->width() + TitleBandSpacing : 0);
    m_titleBand->layout()->setContentsMargins(TitleBandMargin, 0, left - 2 * m_titleCentreOffset, 0);
}

void VQX3IncomingCallNotificationView::raiseTitleOnce() {
    if (m_titleHeight != TitleHeight) {
        return;
    }
    m_titleHeight = TwoLineTitleHeight;
    m_title->setFixedHeight(TwoLineTitleHeight);
    if (m_dataSource) {
        m_dataSource->increaseHeightBy(TwoLineTitleHeight - TitleHeight, m_notificationId);
    }
}

void VQX3IncomingCallNotificationView::setSharedControlImageViewHidden(bool hidden) {
    m_deskPhone->setHidden(hidden);
    // Over the badge, what answering does in desk-phone mode.
    const bool sharedControl = m_controlDelegate && m_controlDelegate->isSharedControlEnabled();
    m_deskPhone->setToolTip(sharedControl ? VQX3LocalizedString("VQX3IncomingCallNotificationView.sharedControlTooltip",
                                                                "This will send the audio to your deskphone")
                                          : QString());
    m_deskPhone->setAccessibleDescription(m_deskPhone->toolTip());
}

void VQX3IncomingCallNotificationView::lineOwnerAnswered(const QString& owner) {
    m_showsLineOwner = !owner.isEmpty();
    if (m_showsLineOwner) {
        setBandColour(QStringLiteral("VQX3LightBlue"));
        // A forwarded call keeps its forwarding icon.
        if (m_titleBand->toolTip().isEmpty()) {
            m_titleIcon->setPixmap(
                VQX3NotificationImages::imageNamed(QStringLiteral("call-notification-line-appearance"), 16));
        }
        m_titleIcon->show();
        m_title->setText(owner);
        m_title->setMaximumLineCount(2);
        if (QFontMetrics(m_title->font()).horizontalAdvance(owner) > m_title->width()) {
            raiseTitleOnce();
        }
    } else if (m_dataSource && m_configuring) {
        // A reload without an owner leaves the title as it is.
        setBandColour(QString());
        m_titleIcon->hide();
        m_title->setText(m_dataSource->titleForNotificationID(m_notificationId));
    }
    updateTitleCentre();
    m_title->setAccessibleName(m_title->text().simplified());
    if (m_dataSource) {
        configureNotificationWithType(m_dataSource->canAcceptVideoCallForNotificationID(m_notificationId) ? 1 : 0,
                                      m_additionalInfo, m_showsLineOwner);
    }
}

void VQX3IncomingCallNotificationView::updateLineAppearanceTitle() {
    if (!m_dataSource) {
        return;
    }
    // The answer may come late, when this panel shows another call: it only lands
    // while the panel still shows the same notification and call.
    QPointer<VQX3IncomingCallNotificationView> guard(this);
    std::weak_ptr<int> configuration = m_configuration;
    const quint64 notificationId = m_notificationId;
    const qint64 callId = m_callId;
    m_dataSource->lineAppearanceDisplayNameForNotificationID(
        notificationId, [guard, configuration, notificationId, callId](const QString& owner) {
            if (!guard || configuration.expired() || guard->m_notificationId != notificationId ||
                guard->m_callId != callId) {
                return;
            }
            guard->lineOwnerAnswered(owner);
        });
}
