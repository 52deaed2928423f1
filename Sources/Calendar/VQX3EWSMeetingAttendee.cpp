#include "VQX3EWSMeetingAttendee.h"

#include "Platform/KXU/VQX3Log.h"

std::shared_ptr<VQX3EWSMeetingAttendee> VQX3EWSMeetingAttendee::make(const QString& email, const QString& name,
                                                                     quint64 participantStatus) {
    const QString operation = QStringLiteral("initWithEmail:name:participantStatus:");
    if (email.isNull()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("email"));
        return nullptr;
    }
    if (name.isNull()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("name"));
        return nullptr;
    }
    return std::make_shared<VQX3EWSMeetingAttendee>(email, name, participantStatus);
}
