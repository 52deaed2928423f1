#pragma once

// How a call uses video: none at all, received only with the camera off, or both
// ways.
enum class VQX3VideoType : int { NoVideo = 0, VideoDisabled = 1, VideoEnabled = 2 };
