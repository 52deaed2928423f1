#pragma once

#include "Sources/Meetings/VQX3MeetingsSettings.h"

// The provisioned meeting values of one test, back to the client library's at its end.
struct MeetingsSettingsScope {
    explicit MeetingsSettingsScope(VQX3MeetingsSettings settings = defaults()) {
        VQX3MeetingsSettings::setOverride(settings);
    }
    ~MeetingsSettingsScope() { VQX3MeetingsSettings::setOverride(std::nullopt); }
    MeetingsSettingsScope(const MeetingsSettingsScope&) = delete;
    MeetingsSettingsScope& operator=(const MeetingsSettingsScope&) = delete;

    static VQX3MeetingsSettings defaults() {
        VQX3MeetingsSettings settings;
        settings.applicationMode = VQXLApplicationMode::Full;
        settings.conferenceFqdnSipDialList = {QStringLiteral("meet.example.test")};
        return settings;
    }
};
