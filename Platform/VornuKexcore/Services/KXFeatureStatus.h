#pragma once

// The state of an administered feature button (and of the enhanced forwarding switch):
// on, off, or alerting for a pickup group. None is what a button reports before the
// server has told its state.
enum class KXFeatureStatus : int { None = 0, On = 1, Off = 2, Alerting = 3 };

inline KXFeatureStatus KXFeatureStatusWithFlag(bool on) { return on ? KXFeatureStatus::On : KXFeatureStatus::Off; }
