#include "VQX3EWSConnectionInfo.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

VQX3EWSConnectionInfo::VQX3EWSConnectionInfo(QString email, std::shared_ptr<VQX3EWSServerInfo> serverInfo,
                                             QUrl autodiscoverURL)
    : m_email(std::move(email)), m_serverInfo(std::move(serverInfo)), m_autodiscoverURL(std::move(autodiscoverURL)) {}

VQX3EWSConnectionInfo::~VQX3EWSConnectionInfo() = default;

std::shared_ptr<VQX3EWSConnectionInfo> VQX3EWSConnectionInfo::make(const QString& email,
                                                                   std::shared_ptr<VQX3EWSServerInfo> serverInfo,
                                                                   const QUrl& autodiscoverURL, double expirationTime) {
    const QString operation = QStringLiteral("initWithEmail:serverInfo:autodiscoverURL:expirationTime:");
    if (email.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("email"));
        return nullptr;
    }
    if (!serverInfo) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("serverInfo"));
        return nullptr;
    }
    auto info = std::make_shared<VQX3EWSConnectionInfo>(email, std::move(serverInfo), autodiscoverURL);
    if (expirationTime > 0) {
        std::weak_ptr<VQX3EWSConnectionInfo> weak = info;
        info->m_timer = VQX3Timer::scheduledTimerWithTimeInterval(expirationTime, false, [weak] {
            if (const auto strong = weak.lock()) {
                strong->invalidateAndNotify(true);
            }
        });
    }
    return info;
}

QDateTime VQX3EWSConnectionInfo::expirationDate() const { return m_timer ? m_timer->fireDate() : QDateTime(); }

void VQX3EWSConnectionInfo::addDelegate(const std::shared_ptr<VQX3EWSConnectionInfoDelegate>& delegate) {
    m_delegates.add(ClassName, delegate);
}

void VQX3EWSConnectionInfo::removeDelegate(const std::shared_ptr<VQX3EWSConnectionInfoDelegate>& delegate) {
    m_delegates.remove(ClassName, delegate);
}

void VQX3EWSConnectionInfo::invalidateAndNotify(bool notify) {
    if (!m_valid) {
        return;
    }
    m_valid = false;
    if (m_timer) {
        m_timer->stopTimer();
    }
    if (!notify) {
        return;
    }
    m_delegates.tell(
        [this](VQX3EWSConnectionInfoDelegate& delegate) { delegate.ewsConnectionInfoDidBecomeInvalid(*this); });
}

bool VQX3EWSConnectionInfo::isReplaceableWith(const std::shared_ptr<VQX3EWSConnectionInfo>& other) const {
    return other && other->m_email == m_email && other->m_serverInfo->isEqual(*m_serverInfo);
}

QString VQX3EWSConnectionInfo::description() const {
    const QString expiration = !m_valid  ? QStringLiteral("EXPIRED")
                               : m_timer ? m_timer->fireDate().toUTC().toString(Qt::ISODate)
                                         : QStringLiteral("MANUAL");
    if (!m_autodiscoverURL.isEmpty()) {
        return cocoaFormat(
            QStringLiteral("{ IsValid=%hhd Email='%@' ServerInfo=%@ AutodiscoverURL='%@' ExpirationDate=%@ }"), m_valid,
            m_email, m_serverInfo->description(), m_autodiscoverURL.toString(), expiration);
    }
    return cocoaFormat(QStringLiteral("{ IsValid=%hhd Email='%@' ServerInfo=%@ ExpirationDate=%@ }"), m_valid, m_email,
                       m_serverInfo->description(), expiration);
}
