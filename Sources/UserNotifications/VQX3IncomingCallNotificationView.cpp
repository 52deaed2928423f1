#include "VQX3IncomingCallNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

VQX3IncomingCallNotificationView::VQX3IncomingCallNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationIncomingCallNotificationViewIdentifier);
    setCardColors(QStringLiteral("VQX3IncomingCallNotificationBorderColor"), QStringLiteral("VQX3White"));
    m_titleBand = new QWidget(this);
    m_titleBand->setObjectName(VQX3AutomationIncomingCallTitleBandIdentifier);
    m_titleBand->setAutoFillBackground(true);
    m_title = makeTextLabel(VQX3AutomationIncomingCallTitleIdentifier, QStringLiteral("VQX3BlueGray"));
    m_title->setParent(m_titleBand);
    m_title->setWordWrap(true);
    m_title->setFixedHeight(TitleHeight);
    m_title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                    QStringLiteral("VQX3DefaultSmallFontSize")));
    m_name = makeTextLabel(VQX3AutomationIncomingCallNameIdentifier, QStringLiteral("VQX3NavyBlack"));
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                   QStringLiteral("VQX3DefaultMediumFontSize")));
    m_name->setWordWrap(false);
    m_number = makeTextLabel(VQX3AutomationIncomingCallNumberIdentifier, QStringLiteral("VQX3BlueGray"));
    m_deskPhone = new QLabel(this);
    m_deskPhone->setObjectName(VQX3AutomationIncomingCallDeskPhoneIdentifier);
    m_deskPhone->setAccessibleName(VQX3LocalizedString("VQX3IncomingCallNotificationView.deskPhone", "Desk phone"));
    m_deskPhone->setPixmap(VQX3NotificationImages::imageNamed(QStringLiteral("notifications-deskphone-mode"), 18));
    m_answer = makeButton(VQX3AutomationIncomingCallAnswerButtonIdentifier,
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.answer", "Answer"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.answer", "Answer"));
    m_video = makeButton(VQX3AutomationIncomingCallVideoButtonIdentifier,
                         VQX3LocalizedString("VQX3IncomingCallNotificationView.video", "Video"),
                         VQX3LocalizedString("VQX3IncomingCallNotificationView.video", "Video"));
    m_ignore = makeButton(VQX3AutomationIncomingCallIgnoreButtonIdentifier,
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.ignore", "Ignore"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.ignore", "Ignore"));

    // Reached with Tab in this order; Return presses the button that has the focus.
    for (QPushButton* button : {m_answer, m_video, m_ignore}) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(true);
    }
    setTabOrder(m_answer, m_video);
    setTabOrder(m_video, m_ignore);

    auto* band = new QHBoxLayout(m_titleBand);
    band->setContentsMargins(4, 0, 4, 0);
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
    layout->addWidget(m_name);
    layout->addWidget(m_number);
    layout->addStretch(1);
    layout->addLayout(buttons);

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
    if (!dataSource) {
        return;
    }
    m_callId = dataSource->callIDForNotificationID(notificationId);
    m_title->setText(dataSource->titleForNotificationID(notificationId));
    const QString name = dataSource->displayNameForNotificationID(notificationId);
    const QString number = dataSource->displayNumberForNotificationID(notificationId);
    m_name->setText(name.isEmpty() ? number : name);
    if (dataSource->isConferenceCallForNotificationID(notificationId)) {
        m_number->setText(
            VQX3LocalizedString("VQX3IncomingCallNotificationView.additionalInfo.moderator", "Moderator"));
    } else {
        m_number->setText(name.isEmpty() || name == number ? QString() : number);
    }
    m_number->setVisible(!m_number->text().isEmpty());
    m_video->setVisible(dataSource->canAcceptVideoCallForNotificationID(notificationId));
    setSharedControlImageViewHidden(!(delegate && delegate->isSharedControlEnabled()));
    // The line owner's answer may come at once: the forwarding title below then wins.
    m_configuring = true;
    m_showsLineOwner = false;
    updateLineAppearanceTitle();
    m_configuring = false;
    const QString forwarder = dataSource->callForwarderDisplayNameForNortificationID(notificationId);
    const qint64 cause = forwarder.isEmpty() ? 3 : dataSource->callForwarderCauseForNortificationID(notificationId);
    const QString title = forwardingTitle(cause, forwarder);
    if (!title.isEmpty()) {
        m_title->setText(title);
        m_titleBand->setToolTip(forwardingTooltip(cause, forwarder));
        setBandColour(QStringLiteral("VQX3OffWhite"));
        raiseTitleOnce();
    } else if (!m_showsLineOwner) {
        m_titleBand->setToolTip(QString());
        setBandColour(QString());
    }
    m_title->setAccessibleName(m_title->text().simplified());
    if (isVisible()) {
        scheduleKeyboardFocus();
    }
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

void VQX3IncomingCallNotificationView::setSharedControlImageViewHidden(bool hidden) { m_deskPhone->setHidden(hidden); }

void VQX3IncomingCallNotificationView::lineOwnerAnswered(const QString& owner) {
    m_showsLineOwner = !owner.isEmpty();
    if (m_showsLineOwner) {
        setBandColour(QStringLiteral("VQX3LightBlue"));
        m_title->setText(owner);
        if (QFontMetrics(m_title->font()).horizontalAdvance(owner) > m_title->width()) {
            raiseTitleOnce();
        }
    } else if (m_dataSource && m_configuring) {
        // A reload without an owner leaves the title as it is.
        setBandColour(QString());
        m_title->setText(m_dataSource->titleForNotificationID(m_notificationId));
    }
    m_title->setAccessibleName(m_title->text().simplified());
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
