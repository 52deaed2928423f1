#pragma once

// What the capture sheet records: an audio message, a video message or a photo.
enum class VQX3CaptureType : int { Audio = 0, Video = 1, Photo = 2 };

// Where the capture sheet is: ready to record, starting, recording, stopping, holding
// the result, or playing it back.
enum class VQX3RecordingState : int { Ready = 0, Starting = 1, Recording = 2, Stopping = 3, Captured = 4, Playing = 5 };
