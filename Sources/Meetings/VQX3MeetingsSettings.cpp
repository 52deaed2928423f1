/*
 * Builds a fresh settings value from the client's configuration at each call of ofClient, so a
 * changed configuration shows at the next call. An override comes before everything else, even a
 * missing client. Where the client or its data is missing, the remaining fields keep the defaults
 * of the struct.
 */
#include "VQX3MeetingsSettings.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/Foundation/SharedInstances.h"

namespace {

std::optional<VQX3MeetingsSettings>& meetingsSettingsOverride() {
    static SharedSlot<std::optional<VQX3MeetingsSettings>> settings;
    return *settings;
}

} // namespace

bool VQX3MeetingsSettings::dialListContainsHost(const QString& host) const {
    // Refused early, since a blank entry trims to empty and would equal an empty host.
    if (host.isEmpty()) {
        return false;
    }
    for (const QString& entry : conferenceFqdnSipDialList) {
        // Only the entry is trimmed: " Bridge " matches "bridge", but a host with blanks around it
        // matches nothing.
        if (entry.trimmed().compare(host, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

VQX3MeetingsSettings VQX3MeetingsSettings::ofClient(const std::shared_ptr<VQXLClient>& client) {
    if (meetingsSettingsOverride()) {
        return *meetingsSettingsOverride();
    }
    VQX3MeetingsSettings settings;
    if (!client) {
        settings.applicationMode = std::nullopt;
        return settings;
    }
    // Set before the data is looked up, so the mode is known even without a configuration.
    settings.applicationMode = client->applicationMode();
    const auto manager = client->configurationManager();
    const auto data = manager ? manager->configurationData() : nullptr;
    if (!data) {
        return settings;
    }
    const auto value = [&](const char* key) {
        return data->valueForKeyPath(QStringLiteral("conferenceConfiguration.") + QLatin1String(key));
    };
    // The list may come as one string: "a,b,,c" gives three entries, with any blanks around them
    // left for dialListContainsHost to trim.
    const QVariant list = value("conferenceFqdnSipDialList");
    settings.conferenceFqdnSipDialList = list.typeId() == QMetaType::QString
                                             ? list.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)
                                             : list.toStringList();
    settings.conferenceParticipantCode = value("conferenceParticipantCode").toString();
    settings.conferenceModeratorCode = value("conferenceModeratorCode").toString();
    settings.conferenceVirtualRoom = value("conferenceVirtualRoom").toString();
    settings.conferencePortalUri = value("conferencePortalUri").toString();
    settings.unifiedPortalEnabled = value("unifiedPortalEnabled").toBool();
    const QString cloudHost = value("cloudMeetingHost").toString();
    // An empty value must not wipe out the default host, unlike the fields above, which take over
    // empty values.
    if (!cloudHost.isEmpty()) {
        settings.cloudMeetingHost = cloudHost;
    }
    return settings;
}

// std::nullopt ends the override, and ofClient reads the client again.
void VQX3MeetingsSettings::setOverride(std::optional<VQX3MeetingsSettings> settings) {
    meetingsSettingsOverride() = std::move(settings);
}
