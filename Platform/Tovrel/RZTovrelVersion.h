#pragma once

// The screen-link framework's version, as a number (its problem reports print it with
// six decimals).
inline constexpr double TovrelVersionNumber = 1.0;
