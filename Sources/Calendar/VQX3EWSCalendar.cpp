#include "VQX3EWSCalendar.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"

VQX3EWSCalendar::VQX3EWSCalendar(VQX3EWSId identifier, QString name)
    : m_identifier(std::move(identifier)), m_name(std::move(name)),
      m_color(VQX3ColorExtension::colorForString(m_name + m_identifier.Id())) {}

std::shared_ptr<VQX3EWSCalendar> VQX3EWSCalendar::make(const std::optional<VQX3EWSId>& identifier,
                                                       const QString& displayName) {
    const QString operation = QStringLiteral("initWithIdentifier:displayName:");
    if (!identifier) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("identifier"));
        return nullptr;
    }
    if (displayName.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("displayName"));
        return nullptr;
    }
    return std::make_shared<VQX3EWSCalendar>(*identifier, displayName);
}
