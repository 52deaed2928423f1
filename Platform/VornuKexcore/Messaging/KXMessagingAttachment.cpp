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
#include <QRegularExpression>

#include <algorithm>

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

void KXMessagingAttachment::update(Field field, const QString& value, bool allowed, Completion completion) {
    const int code = allowed ? refusal() : int(KXErrorCapabilityDenied);
    QString* stored = field == Field::MimeType ? &m_mimeType : field == Field::Name ? &m_name : &m_location;
    const bool changed = code == 0 && *stored != value;
    if (code == 0) {
        *stored = value;
    }
    if (changed) {
        // The change is told when it is answered, after the value is in place.
        dispatchMain([weak = weak_from_this(), field, value] {
            auto self = weak.lock();
            auto delegate = self ? self->m_delegate.lock() : nullptr;
            if (!delegate) {
                return;
            }
            switch (field) {
            case Field::MimeType:
                delegate->messagingAttachmentDidChangeMimeType(*self, value);
                break;
            case Field::Name:
                delegate->messagingAttachmentDidChangeName(*self, value);
                break;
            case Field::Location:
                delegate->messagingAttachmentDidChangeLocation(*self, value);
                break;
            }
        });
    }
    finishAttachmentChange(std::move(completion), code);
}

void KXMessagingAttachment::setMimeType(const QString& mimeType, Completion completion) {
    update(Field::MimeType, mimeType, updateMimeTypeCapability()->allowed(), std::move(completion));
}

void KXMessagingAttachment::setName(const QString& name, Completion completion) {
    update(Field::Name, name, updateNameCapability()->allowed(), std::move(completion));
}

void KXMessagingAttachment::setLocation(const QString& location, Completion completion) {
    update(Field::Location, location, updateLocationCapability()->allowed(), std::move(completion));
}

QString KXMessagingAttachment::mimeTypeFromContentType(const QString& contentType) {
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    static const QRegularExpression form(QStringLiteral("^[a-z0-9][a-z0-9!#$&^_.+-]*/[a-z0-9][a-z0-9!#$&^_.+-]*$"));
    // A server that does not know the type says so with the generic one: nothing learnt.
    if (!form.match(type).hasMatch() || type == QLatin1String("application/octet-stream")) {
        return QString();
    }
    return type;
}

QString KXMessagingAttachment::nameFromContentDisposition(const QByteArray& contentDisposition) {
    QString name;
    const QList<QByteArray> parts = contentDisposition.split(';');
    for (const QByteArray& raw : parts) {
        const QByteArray part = raw.trimmed();
        const int equals = part.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const QByteArray key = part.left(equals).trimmed().toLower();
        QByteArray value = part.mid(equals + 1).trimmed();
        if (key == "filename*") {
            // RFC 5987: charset'language'percent-encoded; only UTF-8 is read.
            const QList<QByteArray> pieces = value.split('\'');
            if (pieces.size() == 3 && pieces[0].toLower() == "utf-8") {
                name = QString::fromUtf8(QByteArray::fromPercentEncoding(pieces[2]));
                break; // preferred over the plain form
            }
        } else if (key == "filename" && name.isEmpty()) {
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2).replace("\\\"", "\"");
            }
            name = QString::fromUtf8(value);
        }
    }
    // Only a file name: no folder of either kind, no control characters.
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    const bool control =
        std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || control) {
        return QString();
    }
    return name;
}

void KXMessagingAttachment::learnFromTransfer(const QString& contentType, const QByteArray& contentDisposition) {
    const QString mimeType = mimeTypeFromContentType(contentType);
    const QString name = nameFromContentDisposition(contentDisposition);
    const bool newType = !mimeType.isEmpty() && mimeType.compare(m_mimeType, Qt::CaseInsensitive) != 0;
    const bool newName = !name.isEmpty() && name != m_name;
    if (newType) {
        m_mimeType = mimeType;
    }
    if (newName) {
        m_name = name;
    }
    auto delegate = m_delegate.lock();
    if (delegate && newName) {
        delegate->messagingAttachmentDidChangeName(*this, m_name);
    }
    if (delegate && newType) {
        delegate->messagingAttachmentDidChangeMimeType(*this, m_mimeType);
    }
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
                                 self->learnFromTransfer(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                                                         reply->rawHeader("Content-Disposition"));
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
    const bool changed = code == 0 && m_isThumbnail != isThumbnail;
    if (code == 0) {
        m_isThumbnail = isThumbnail;
    }
    if (changed) {
        dispatchMain([weak = weak_from_this(), isThumbnail] {
            auto self = weak.lock();
            if (auto delegate = self ? self->m_delegate.lock() : nullptr) {
                delegate->messagingAttachmentDidChangeIsThumbnail(*self, isThumbnail);
            }
        });
    }
    finishAttachmentChange(std::move(completion), code);
}
