#pragma once

// What the signed-in client may do: a guest who only joins meetings, a named user who
// only joins meetings, or the full client. The values are those stored in the settings
// file and sent by provisioning.
enum class VQXLApplicationMode : int { Guest = 0, NamedMeetingOnly = 1, Full = 2 };

// The mode a stored or provisioned number stands for; anything unknown is the full client,
// as a settings file without the key has always been read.
constexpr VQXLApplicationMode VQXLApplicationModeFromInt(int value) {
    switch (value) {
    case 0:
        return VQXLApplicationMode::Guest;
    case 1:
        return VQXLApplicationMode::NamedMeetingOnly;
    default:
        return VQXLApplicationMode::Full;
    }
}
