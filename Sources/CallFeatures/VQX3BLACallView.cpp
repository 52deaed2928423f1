#include "VQX3BLACallView.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3TimeCounter.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {

QColor blaCallViewColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }
QImage blaCallPicture(const QString& name) { return VQX3ToolkitImages::imageNamed(name); }

bool blaIsAlerting(KXCallState state) { return state == KXCallState::Alerting || state == KXCallState::Ignored; }
bool blaIsUp(KXCallState state) { return state == KXCallState::Established || state == KXCallState::Held; }

constexpr int BLACallButtonWidth = 20;

} // namespace

QString VQX3BLAHeldCallStateValueTransformer::transformedValue(const QString& value) {
    return cocoaFormat(VQX3LocalizedString("VQX3BLAHoldTimer", "Hold %@"), value);
}

VQX3BLACallView::VQX3BLACallView(std::shared_ptr<VQX3CallSession> session, VQX3BLACallViewDelegate* delegate,
                                 QWidget* parent)
    : QWidget(parent), m_session(session), m_delegate(delegate), m_callId(session ? session->callId() : 0) {
    setObjectName(VQX3AutomationBLACallViewIdentifier);
    setFixedHeight(RowHeight);
    auto* row = new QHBoxLayout(this);
    // Leading margin under the row's presence picture, then margin 3 and big margin 5.
    row->setContentsMargins(24, 0, 5, 0);
    row->setSpacing(3);
    QFont small = font();
    small.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    m_stateImageView = new VQX3ImageView(this);
    m_stateImageView->setObjectName(VQX3AutomationBLACallImageIdentifier);
    m_stateImageView->setFixedSize(20, 20);
    row->addWidget(m_stateImageView);
    row->addSpacing(2);
    m_titleTextField = new VQX3TextLabel(QString(), this);
    m_titleTextField->setObjectName(VQX3AutomationBLACallTitleTextFieldIdentifier);
    m_titleTextField->setFont(small);
    row->addWidget(m_titleTextField, 1);
    m_detailsTextField = new VQX3TextLabel(QString(), this);
    m_detailsTextField->setObjectName(VQX3AutomationBLACallDetailsTextFieldIdentifier);
    m_detailsTextField->setFont(small);
    m_detailsTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_detailsTextField);
    const auto makeButton = [&](const QString& name) {
        auto* button = new VQX3HoverButton(this);
        button->setObjectName(name);
        button->setButtonTitle(QString());
        button->setFixedSize(0, 20);
        row->addWidget(button);
        return button;
    };
    m_secondaryButton = makeButton(VQX3AutomationBLACallSecondaryActionButtonIdentifier);
    row->setSpacing(3);
    m_primaryButton = makeButton(VQX3AutomationBLACallPrimaryActionButtonIdentifier);
    connect(m_primaryButton, &QAbstractButton::clicked, this, [this] { performPrimaryAction(); });
    connect(m_secondaryButton, &QAbstractButton::clicked, this, [this] { performSecondaryAction(); });
    updateLayout();
    updateTitle();

    for (const QString& name :
         {VQX3NotificationCallTransferDidFail, VQX3CallDidBeginTransfer, VQX3CallDidStartNotification,
          VQX3CallDidHoldNotification, VQX3NotificationConferenceDidHold, VQX3NotificationRemoteCallEstablished,
          VQX3NotificationCallDidEstablish, VQX3CallDidUnholdNotification, VQX3NotificationConferenceDidUnhold,
          VQX3NotificationRemoteCallJoinDidFinish, VQX3NotificationEscalationToConference,
          VQX3StartEscalationToConference}) {
        observe(name, &VQX3BLACallView::updateLayout);
        observe(name, &VQX3BLACallView::updateTitle);
    }
    observe(VQX3CallDisplayNameChanged, &VQX3BLACallView::updateTitle);
    observe(VQX3CallDidChangeConferenceStatus, &VQX3BLACallView::updateTitle);
    // The running timers tick through the session.
    observe(VQX3CallDidCahngeCurrentTimeNotification, &VQX3BLACallView::updateDetailsText);
    QPointer<VQX3BLACallView> self(this);
    m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactReloadedNotification, guardedObserver(self, &VQX3BLACallView::updateTitle)));
}

void VQX3BLACallView::observe(const QString& name, void (VQX3BLACallView::*handler)()) {
    QPointer<VQX3BLACallView> self(this);
    m_tokens.push_back(
        NotificationCenter::defaultCenter().addObserver(name, [self, handler](const Notification& notification) {
            if (!self || !notification.object.isValid() || notification.object.toLongLong() != self->m_callId) {
                return;
            }
            if (handler != &VQX3BLACallView::updateDetailsText || !self->m_hover) {
                (self->*handler)();
            }
        }));
}

void VQX3BLACallView::setHover(bool hover) {
    if (m_hover != hover) {
        m_hover = hover;
        updateLayout();
    }
}

QString VQX3BLACallView::stateText() const { return m_detailsTextField->text(); }

void VQX3BLACallView::updateTitle() {
    const auto session = m_session.lock();
    if (!session) {
        return;
    }
    const QString name = session->identity().remoteDisplayName();
    m_titleTextField->setText(name.isNull() ? QStringLiteral("") : name);
    setAccessibleName(m_titleTextField->text());
}

void VQX3BLACallView::updateLayout() {
    const auto session = m_session.lock();
    if (!session) {
        return;
    }
    m_titleTextField->setTextColor(
        blaCallViewColor(m_hover ? QStringLiteral("VQX3MidOrange") : QStringLiteral("VQX3White")));
    const KXCallState state = session->callState();
    if (state == KXCallState::Established) {
        m_stateImageView->setImage(blaCallPicture(QStringLiteral("bla-call-active-n")));
    } else if (state == KXCallState::Held) {
        m_stateImageView->setImage(blaCallPicture(QStringLiteral("bla-call-held-n")));
    }
    // The picture keeps its place so that the names line up.
    m_stateImageView->setOpacity(blaIsUp(state) ? 1.0 : 0.0);
    if (m_hover) {
        m_detailsTextField->setText(QString());
        m_primaryButton->setFixedWidth(BLACallButtonWidth);
        const bool resumable = state == KXCallState::Held && !session->callIsRemote();
        m_secondaryButton->setFixedWidth(resumable ? BLACallButtonWidth : 0);
        updateActionButtons();
    } else {
        m_primaryButton->setFixedWidth(0);
        m_secondaryButton->setFixedWidth(0);
        updateDetailsText();
    }
}

void VQX3BLACallView::updateActionButtons() {
    const auto session = m_session.lock();
    if (!session) {
        return;
    }
    const KXCallState state = session->callState();
    const auto set = [](VQX3HoverButton* button, const QString& image, const QString& name) {
        button->setNormalImage(blaCallPicture(image + QStringLiteral("-n")));
        button->setHoverImage(blaCallPicture(image + QStringLiteral("-h")));
        button->setAccessibleName(name);
        button->setToolTip(name);
    };
    if (blaIsAlerting(state)) {
        set(m_primaryButton, QStringLiteral("bla-call-answer"),
            session->callIsRemote() ? VQX3LocalizedString("VQX3BLACallJoin", "Join")
                                    : VQX3LocalizedString("VQX3BLACallAnswer", "Answer"));
    } else if (blaIsUp(state) && session->callIsRemote()) {
        set(m_primaryButton, QStringLiteral("bla-call-join"), VQX3LocalizedString("VQX3BLACallJoin", "Join"));
    } else if (blaIsUp(state)) {
        set(m_primaryButton, QStringLiteral("bla-call-end"), VQX3LocalizedString("VQX3BLACallEnd", "End"));
        set(m_secondaryButton, QStringLiteral("bla-call-unhold"), VQX3LocalizedString("VQX3BLACallResume", "Resume"));
    }
}

void VQX3BLACallView::updateDetailsText() {
    const auto session = m_session.lock();
    if (!session) {
        return;
    }
    const bool remote = session->callIsRemote();
    switch (session->callState()) {
    case KXCallState::Alerting:
    case KXCallState::Ignored:
        m_detailsTextField->setTextColor(blaCallViewColor(QStringLiteral("VQX3MidGray")));
        m_detailsTextField->setText(VQX3LocalizedString("VQX3BLAIncoming", "Incoming"));
        break;
    case KXCallState::Established:
        m_detailsTextField->setTextColor(blaCallViewColor(QStringLiteral("VQX3MidOrange")));
        if (remote) {
            m_detailsTextField->setText(VQX3LocalizedString("VQX3BLAActive", "Active"));
        } else {
            m_detailsTextField->setText(session->progress().timeCounter().title());
        }
        break;
    case KXCallState::Held:
        m_detailsTextField->setTextColor(blaCallViewColor(QStringLiteral("VQX3LightBlue")));
        if (remote) {
            m_detailsTextField->setText(VQX3LocalizedString("VQX3BLAHold", "Hold"));
        } else {
            m_detailsTextField->setText(
                VQX3BLAHeldCallStateValueTransformer::transformedValue(session->progress().holdTimeCounter().title()));
        }
        break;
    default:
        m_detailsTextField->setText(QString());
        break;
    }
}

void VQX3BLACallView::performPrimaryAction() {
    const auto session = m_session.lock();
    if (m_delegate) {
        m_delegate->performPrimaryCallActionForCallSession(session);
    }
}

void VQX3BLACallView::performSecondaryAction() {
    const auto session = m_session.lock();
    if (m_delegate) {
        m_delegate->performSecondaryCallActionForCallSession(session);
    }
}

void VQX3BLACallView::enterEvent(QEnterEvent*) { setHover(true); }

void VQX3BLACallView::leaveEvent(QEvent*) { setHover(false); }
