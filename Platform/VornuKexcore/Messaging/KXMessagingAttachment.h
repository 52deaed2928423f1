#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One file of a draft message: its MIME type, the name the others see, where the file
// is on this machine, and whether it is the thumbnail of another attachment. It can
// be changed only while its message is a draft. Completions run later on the main
// thread.
class KXMessagingAttachment : public std::enable_shared_from_this<KXMessagingAttachment> {
public:
    using Completion = std::function<void(const std::optional<Error>& error)>;
    // Whether the message still takes changes.
    using EditableSource = std::function<bool()>;

    explicit KXMessagingAttachment(EditableSource editable) : m_editable(std::move(editable)) {}

    QString mimeType() const { return m_mimeType; }
    QString name() const { return m_name; }
    QString location() const { return m_location; }
    bool isThumbnail() const { return m_isThumbnail; }

    std::shared_ptr<KXCapability> updateMimeTypeCapability() const;
    std::shared_ptr<KXCapability> updateNameCapability() const;
    std::shared_ptr<KXCapability> updateLocationCapability() const;

    void setMimeType(const QString& mimeType, Completion completion);
    void setName(const QString& name, Completion completion);
    void setLocation(const QString& location, Completion completion);
    void setIsThumbnail(bool isThumbnail, Completion completion);

private:
    void update(QString* field, const QString& value, bool allowed, Completion completion);

    EditableSource m_editable;
    QString m_mimeType;
    QString m_name;
    QString m_location;
    bool m_isThumbnail = false;
};
