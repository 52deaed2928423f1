#include "VQX3BLACallView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>

namespace {
QColor callViewColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }
} // namespace

VQX3BLACallView::VQX3BLACallView(std::shared_ptr<VQX3CallSession> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    setObjectName(QStringLiteral("VQX3AutomationBLACallView"));
    setFixedHeight(RowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(36, 0, 8, 0);
    row->setSpacing(6);
    QFont small = font();
    small.setPixelSize(11);
    m_nameTextField = new VQX3TextLabel(QString(), this);
    m_nameTextField->setFont(small);
    m_nameTextField->setTextColor(callViewColor(QStringLiteral("VQX3NavyBlack")));
    row->addWidget(m_nameTextField, 1);
    m_stateTextField = new VQX3TextLabel(QString(), this);
    m_stateTextField->setObjectName(QStringLiteral("VQX3AutomationBLACallState"));
    m_stateTextField->setFont(small);
    m_stateTextField->setTextColor(callViewColor(QStringLiteral("VQX3MidGray")));
    row->addWidget(m_stateTextField);
    m_primaryButton = new VQX3HoverButton(this);
    m_primaryButton->setObjectName(QStringLiteral("VQX3AutomationBLACallPrimaryButton"));
    m_primaryButton->setFont(small);
    m_primaryButton->setNormalTitleColor(callViewColor(QStringLiteral("VQX3NavyBlack")));
    m_primaryButton->setHoverTitleColor(callViewColor(QStringLiteral("VQX3MidOrange")));
    m_primaryButton->hide();
    row->addWidget(m_primaryButton);
    connect(m_primaryButton, &QAbstractButton::clicked, this, [this] { primaryAction(); });
    refresh();
}

QString VQX3BLACallView::stateText() const { return m_stateTextField->text(); }

void VQX3BLACallView::refresh() {
    const QString name = m_session->remoteDisplayName();
    m_nameTextField->setText(name.isEmpty() ? m_session->remoteDisplayNumber() : name);
    QString state;
    QString action;
    const bool remote = m_session->callIsRemote();
    switch (m_session->callState()) {
    case KXCallState::Alerting:
    case KXCallState::Ignored:
        state = VQX3LocalizedString("VQX3BLACallStateIncoming", "Incoming");
        action = remote ? VQX3LocalizedString("VQX3BLACallJoin", "Join")
                        : VQX3LocalizedString("VQX3BLACallAnswer", "Answer");
        break;
    case KXCallState::Established:
        state = VQX3LocalizedString("VQX3BLACallStateActive", "Active");
        action = remote ? VQX3LocalizedString("VQX3BLACallJoin", "Join") : VQX3LocalizedString("VQX3BLACallEnd", "End");
        break;
    case KXCallState::Held:
        state = VQX3LocalizedString("VQX3BLACallStateHeld", "On Hold");
        action = remote ? VQX3LocalizedString("VQX3BLACallJoin", "Join") : VQX3LocalizedString("VQX3BLACallEnd", "End");
        break;
    default:
        break;
    }
    m_stateTextField->setText(state);
    m_primaryButton->setButtonTitle(action);
    m_primaryButton->setAccessibleName(action);
    m_primaryButton->setEnabled(!action.isEmpty());
}

void VQX3BLACallView::primaryAction() {
    const auto state = m_session->callState();
    const bool known = state == KXCallState::Alerting || state == KXCallState::Ignored ||
                       state == KXCallState::Established || state == KXCallState::Held;
    if (!known) {
        VQX3Log::error("[%@] Call appearance primary action button clicked for an incorrect call state '%lu'. { Called "
                       "from: %@ }",
                       ClassName, qulonglong(state), ClassName);
        return;
    }
    if (m_session->callIsRemote()) {
        m_session->joinCall();
    } else if (state == KXCallState::Alerting || state == KXCallState::Ignored) {
        m_session->acceptAudioCall();
    } else {
        m_session->endCall();
    }
}

void VQX3BLACallView::enterEvent(QEnterEvent*) {
    refresh();
    m_primaryButton->setVisible(m_primaryButton->isEnabled());
}

void VQX3BLACallView::leaveEvent(QEvent*) { m_primaryButton->hide(); }
