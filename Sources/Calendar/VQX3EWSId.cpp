#include "VQX3EWSId.h"

#include "Platform/KXU/VQX3Log.h"

std::optional<VQX3EWSId> VQX3EWSId::make(const QString& Id, const QString& changeKey) {
    if (Id.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithId:changeKey:"), QStringLiteral("Id"));
        return std::nullopt;
    }
    return VQX3EWSId(Id, changeKey);
}

QString VQX3EWSId::description() const {
    return cocoaFormat(QStringLiteral("{ Id='%@' ChangeKey='%@' }"), m_Id, m_changeKey);
}
