#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXMessagingAttachment;
class QNetworkReply;

// Where a file of a message stands.
enum class KXMessagingAttachmentStatus : int {
    Draft = 0,
    Sending = 1,
    ReadyToDownload = 2,
    Downloading = 3,
    ReadyToConsume = 4,
    Consumed = 5,
    SendingFailed = 6,
    Other = 7
};

// Told, on the main thread, when a received file's status changes.
class KXMessagingAttachmentDelegate {
public:
    virtual ~KXMessagingAttachmentDelegate() = default;
    virtual void messagingAttachmentDidChangeStatus(KXMessagingAttachment& attachment,
                                                    KXMessagingAttachmentStatus status) = 0;
    virtual void messagingAttachmentDidChangeLocation(KXMessagingAttachment&, const QString&) {}
    // A draft's change that took, or what a finished download learnt of the file from
    // its transfer (the name and the type the server gives it).
    virtual void messagingAttachmentDidChangeName(KXMessagingAttachment&, const QString&) {}
    virtual void messagingAttachmentDidChangeMimeType(KXMessagingAttachment&, const QString&) {}
    virtual void messagingAttachmentDidChangeIsThumbnail(KXMessagingAttachment&, bool) {}
};

// A running download; cancel() stops it (the file is left out and the completion is
// told so), and does nothing once it has ended.
class KXMessagingAsynchDataRetrieval {
public:
    explicit KXMessagingAsynchDataRetrieval(QNetworkReply* reply) : m_reply(reply) {}
    void cancel();
    bool isFinished() const { return m_finished; }
    void finish() { m_finished = true; }

private:
    QNetworkReply* m_reply;
    bool m_finished = false;
};

// One file of a draft message: its MIME type, the name the others see, where the file
// is on this machine, and whether it is the thumbnail of another attachment. It can
// be changed only while its message is a draft. Completions run later on the main
// thread.
class KXMessagingAttachment : public std::enable_shared_from_this<KXMessagingAttachment> {
public:
    using Completion = std::function<void(const std::optional<Error>& error)>;
    // Whether the message still takes changes.
    using EditableSource = std::function<bool()>;
    // The code with which the store of the message refuses changes, or 0.
    using ChangeRefusal = std::function<int()>;

    explicit KXMessagingAttachment(EditableSource editable, ChangeRefusal refusal = {})
        : m_editable(std::move(editable)), m_refusal(std::move(refusal)) {}

    QString mimeType() const { return m_mimeType; }
    QString name() const { return m_name; }
    QString location() const { return m_location; }
    bool isThumbnail() const { return m_isThumbnail; }
    // Consumed for a file of the user's own draft; a received one is ready to download
    // while it is only on the server, downloading, then ready to consume once it is on
    // this machine.
    KXMessagingAttachmentStatus status() const { return m_status; }
    // The size in bytes, once known (a draft's file, or one downloaded).
    quint64 size() const { return m_size; }
    void setDelegate(std::weak_ptr<KXMessagingAttachmentDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXMessagingAttachmentDelegate> delegate() const { return m_delegate.lock(); }
    // Where the downloaded content is; the location for the user's own files.
    QString locationForConsumption() const {
        return m_consumptionLocation.isEmpty() ? m_location : m_consumptionLocation;
    }
    // Downloads the content into the file at the path (which must not exist yet); the
    // completion runs later on the main thread. The handle cancels it; none when the
    // download could not start (the completion then tells why).
    std::shared_ptr<KXMessagingAsynchDataRetrieval> download(const QString& path, Completion completion);

    // --- The service's side ---
    static std::shared_ptr<KXMessagingAttachment> received(const QString& name, const QString& mimeType,
                                                           bool isThumbnail, const QString& url);

    std::shared_ptr<KXCapability> updateMimeTypeCapability() const;
    std::shared_ptr<KXCapability> updateNameCapability() const;
    std::shared_ptr<KXCapability> updateLocationCapability() const;

    void setMimeType(const QString& mimeType, Completion completion);
    void setName(const QString& name, Completion completion);
    void setLocation(const QString& location, Completion completion);
    void setIsThumbnail(bool isThumbnail, Completion completion);

    // What the transfer of a download says of the file: the type of its Content-Type,
    // the file name of its Content-Disposition (without any folder); empty when it says
    // nothing that can be used.
    static QString mimeTypeFromContentType(const QString& contentType);
    static QString nameFromContentDisposition(const QByteArray& contentDisposition);

private:
    enum class Field { MimeType, Name, Location };
    void update(Field field, const QString& value, bool allowed, Completion completion);
    void changeStatus(KXMessagingAttachmentStatus status);
    // Takes what the finished download's reply says of the file and tells the delegate.
    void learnFromTransfer(const QString& contentType, const QByteArray& contentDisposition);

    int refusal() const { return m_refusal ? m_refusal() : 0; }

    EditableSource m_editable;
    ChangeRefusal m_refusal;
    QString m_mimeType;
    QString m_name;
    QString m_location;
    bool m_isThumbnail = false;
    KXMessagingAttachmentStatus m_status = KXMessagingAttachmentStatus::Consumed;
    QString m_url;
    QString m_consumptionLocation;
    quint64 m_size = 0;
    std::weak_ptr<KXMessagingAttachmentDelegate> m_delegate;
};
