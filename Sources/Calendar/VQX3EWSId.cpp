#include "VQX3EWSId.h"

#include "Platform/KXU/VQX3Log.h"

std::optional<VQX3EWSId> VQX3EWSId::make(const QString& Id, const QString& changeKey) {
    if (Id.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithId:changeKey:"), QStringLiteral("Id"));
        return std::nullopt;
    }
    return VQX3EWSId(Id, changeKey);
}

// Identifiers are data of the mailbox; log lines show only their length.
QString VQX3EWSId::description() const { return QStringLiteral("{ Id=<%1 characters> }").arg(m_Id.size()); }
