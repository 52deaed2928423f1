// Messaging attachments: what may be changed on one, the changes themselves, and fetching
// a received attachment's data.

#include "KXMessagingAttachment.h"

#include "KXMessagingService.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Internal/KXNetworkErrors.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// --- KXMessagingAttachment -------------------------------------------------------

namespace {
void finishAttachmentChange(KXMessagingAttachment::Completion completion, int code) {
    dispatchMain([completion = std::move(completion), code] {
        if (completion) {
            completion(code ? std::optional<Error>(KXMakeError(code)) : std::nullopt);
        }
    });
}
} // namespace

std::shared_ptr<KXCapability> KXMessagingAttachment::updateMimeTypeCapability() const {
    return KXCapability::when(m_editable && m_editable(), KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessagingAttachment::updateNameCapability() const {
    return KXCapability::when(m_editable && m_editable(), KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessagingAttachment::updateLocationCapability() const {
    return KXCapability::when(m_editable && m_editable(), KXCapabilityDenialReason::InvalidState);
}

void KXMessagingAttachment::update(QString* field, const QString& value, bool allowed, Completion completion) {
    int code = allowed ? refusal() : int(KXErrorCapabilityDenied);
    if (code == 0) {
        *field = value;
    }
    finishAttachmentChange(std::move(completion), code);
}

void KXMessagingAttachment::setMimeType(const QString& mimeType, Completion completion) {
    update(&m_mimeType, mimeType, updateMimeTypeCapability()->allowed(), std::move(completion));
}

void KXMessagingAttachment::setName(const QString& name, Completion completion) {
    update(&m_name, name, updateNameCapability()->allowed(), std::move(completion));
}

void KXMessagingAttachment::setLocation(const QString& location, Completion completion) {
    update(&m_location, location, updateLocationCapability()->allowed(), std::move(completion));
}

std::shared_ptr<KXMessagingAttachment> KXMessagingAttachment::received(const QString& name, const QString& mimeType,
                                                                       bool isThumbnail, const QString& url) {
    auto attachment = std::make_shared<KXMessagingAttachment>([] { return false; });
    attachment->m_name = name;
    attachment->m_mimeType = mimeType;
    attachment->m_isThumbnail = isThumbnail;
    attachment->m_url = url;
    attachment->m_status = KXMessagingAttachmentStatus::ReadyToDownload;
    return attachment;
}

void KXMessagingAsynchDataRetrieval::cancel() {
    if (!m_finished && m_reply) {
        m_reply->abort();
    }
}

void KXMessagingAttachment::changeStatus(KXMessagingAttachmentStatus status) {
    if (m_status == status) {
        return;
    }
    m_status = status;
    if (auto delegate = m_delegate.lock()) {
        delegate->messagingAttachmentDidChangeStatus(*this, status);
    }
}

std::shared_ptr<KXMessagingAsynchDataRetrieval> KXMessagingAttachment::download(const QString& path,
                                                                                Completion completion) {
    const QUrl url(m_url);
    const QString scheme = url.scheme().toLower();
    const bool here =
        m_status == KXMessagingAttachmentStatus::ReadyToConsume || m_status == KXMessagingAttachmentStatus::Consumed;
    if (here || m_status == KXMessagingAttachmentStatus::Downloading || !url.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || path.isEmpty()) {
        finishAttachmentChange(std::move(completion), here ? 0 : int(KXErrorInvalidParameter));
        return nullptr;
    }
    static QNetworkAccessManager* network = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    auto* reply = network->get(request);
    auto retrieval = std::make_shared<KXMessagingAsynchDataRetrieval>(reply);
    changeStatus(KXMessagingAttachmentStatus::Downloading);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, weak = weak_from_this(), path, retrieval, completion = std::move(completion)] {
                         reply->deleteLater();
                         retrieval->finish();
                         int code = KXErrorCodeForNetworkError(reply->error());
                         qint64 written = 0;
                         if (code == 0) {
                             // Written into a new file only, never over one that exists.
                             QFile file(path);
                             const QByteArray data = reply->readAll();
                             if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                            QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
                                 (written = file.write(data)) != data.size()) {
                                 code = KXErrorFailed;
                             }
                         }
                         if (auto self = weak.lock()) {
                             if (code == 0) {
                                 self->m_consumptionLocation = path;
                                 self->m_size = quint64(written);
                                 self->changeStatus(KXMessagingAttachmentStatus::ReadyToConsume);
                             } else {
                                 self->changeStatus(KXMessagingAttachmentStatus::ReadyToDownload);
                             }
                         }
                         if (completion) {
                             completion(code ? std::optional<Error>(KXMakeError(code)) : std::nullopt);
                         }
                     });
    return retrieval;
}

void KXMessagingAttachment::setIsThumbnail(bool isThumbnail, Completion completion) {
    const int code = (m_editable && m_editable()) ? refusal() : int(KXErrorCapabilityDenied);
    if (code == 0) {
        m_isThumbnail = isThumbnail;
    }
    finishAttachmentChange(std::move(completion), code);
}
