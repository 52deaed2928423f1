#include "VQX3IncomingCallNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3FontExtension.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

VQX3IncomingCallNotificationView::VQX3IncomingCallNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(QStringLiteral("VQX3AutomationIncomingCallNotificationViewIdentifier"));
    setCardColors(QStringLiteral("VQX3IncomingCallNotificationBorderColor"), QStringLiteral("VQX3White"));
    m_title =
        makeTextLabel(QStringLiteral("VQX3AutomationIncomingCallTitleIdentifier"), QStringLiteral("VQX3BlueGray"));
    m_title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                    QStringLiteral("VQX3DefaultSmallFontSize")));
    m_name = makeTextLabel(QStringLiteral("VQX3AutomationIncomingCallNameIdentifier"), QStringLiteral("VQX3NavyBlack"));
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                   QStringLiteral("VQX3DefaultMediumFontSize")));
    m_name->setWordWrap(false);
    m_number =
        makeTextLabel(QStringLiteral("VQX3AutomationIncomingCallNumberIdentifier"), QStringLiteral("VQX3BlueGray"));
    m_forwarding =
        makeTextLabel(QStringLiteral("VQX3AutomationIncomingCallForwardingIdentifier"), QStringLiteral("VQX3BlueGray"));
    m_lineAppearance = makeTextLabel(QStringLiteral("VQX3AutomationIncomingCallLineAppearanceIdentifier"),
                                     QStringLiteral("VQX3BlueGray"));
    m_deskPhone = new QLabel(this);
    m_deskPhone->setObjectName(QStringLiteral("VQX3AutomationIncomingCallDeskPhoneIdentifier"));
    m_deskPhone->setAccessibleName(VQX3LocalizedString("VQX3IncomingCallNotificationView.deskPhone", "Desk phone"));
    m_deskPhone->setPixmap(VQX3NotificationImages::imageNamed(QStringLiteral("notifications-deskphone-mode"), 18));
    m_answer = makeButton(QStringLiteral("VQX3AutomationIncomingCallAnswerButtonIdentifier"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.answer", "Answer"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.answer", "Answer"));
    m_video = makeButton(QStringLiteral("VQX3AutomationIncomingCallVideoButtonIdentifier"),
                         VQX3LocalizedString("VQX3IncomingCallNotificationView.video", "Video"),
                         VQX3LocalizedString("VQX3IncomingCallNotificationView.video", "Video"));
    m_ignore = makeButton(QStringLiteral("VQX3AutomationIncomingCallIgnoreButtonIdentifier"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.ignore", "Ignore"),
                          VQX3LocalizedString("VQX3IncomingCallNotificationView.ignore", "Ignore"));

    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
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
    layout->addWidget(m_forwarding);
    layout->addWidget(m_lineAppearance);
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

QString VQX3IncomingCallNotificationView::forwardingText(qint64 cause, const QString& forwarder) {
    QString format;
    switch (cause) {
    case 0:
        format = VQX3LocalizedString("VQX3IncomingCallNotificationView.forwarded", "Call forwarded from %@");
        break;
    case 1:
        format = VQX3LocalizedString("VQX3IncomingCallNotificationView.transferred", "Call transferred from %@");
        break;
    case 2:
        format = VQX3LocalizedString("VQX3IncomingCallNotificationView.redirected", "Call redirected from %@");
        break;
    default:
        return QString();
    }
    return format.replace(QStringLiteral("%@"), forwarder);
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
    m_number->setText(name.isEmpty() || name == number ? QString() : number);
    m_number->setVisible(!m_number->text().isEmpty());
    m_video->setVisible(dataSource->canAcceptVideoCallForNotificationID(notificationId));
    setSharedControlImageViewHidden(!(delegate && delegate->isSharedControlEnabled()));
    const QString forwarding = forwardingText(dataSource->callForwarderCauseForNortificationID(notificationId),
                                              dataSource->callForwarderDisplayNameForNortificationID(notificationId));
    m_forwarding->setText(forwarding);
    m_forwarding->setVisible(!forwarding.isEmpty());
    updateLineAppearanceTitle();
    if (!forwarding.isEmpty()) {
        dataSource->increaseHeightBy(ForwardingLineHeight, notificationId);
    }
}

void VQX3IncomingCallNotificationView::setSharedControlImageViewHidden(bool hidden) { m_deskPhone->setHidden(hidden); }

void VQX3IncomingCallNotificationView::updateLineAppearanceTitle() {
    m_lineAppearance->clear();
    m_lineAppearance->hide();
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
        notificationId, [guard, configuration, notificationId, callId](const QString& title) {
            if (!guard || configuration.expired() || guard->m_notificationId != notificationId ||
                guard->m_callId != callId) {
                return;
            }
            guard->m_lineAppearance->setText(title);
            guard->m_lineAppearance->setVisible(!title.isEmpty());
        });
}
