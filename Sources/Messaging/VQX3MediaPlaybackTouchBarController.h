#pragma once

#include <QString>

#include <memory>

class VQX3QIBRecordingViewController;

// The playback controls a recording under review would offer on a laptop's touch
// strip: play or pause, and the progress slider while it plays. No Linux desktop has
// such a strip, so create() answers nothing and the messaging window offers none; the
// rule for which items the strip would show is kept, so the window's choice stays the
// same where one exists.
class VQX3MediaPlaybackTouchBarController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MediaPlaybackTouchBarController");
    inline static const QString CustomizationIdentifier = QStringLiteral("com.vornu.lorimel.touchbar.mediaPlayback");
    inline static const QString PlayItemIdentifier = QStringLiteral("com.vornu.lorimel.touchbar.mediaPlayback.play");
    inline static const QString SliderItemIdentifier =
        QStringLiteral("com.vornu.lorimel.touchbar.mediaPlayback.slider");
    // Recorded and paused, and playing.
    static constexpr int RecordedState = 4;
    static constexpr int PlayingState = 5;

    // Whether this desktop has a touch strip: never.
    static bool touchBarAvailable() { return false; }
    // The controller for the recording, or none without a touch strip.
    static std::unique_ptr<VQX3MediaPlaybackTouchBarController>
    create(const std::shared_ptr<VQX3QIBRecordingViewController>& recordingViewController);

    // Whether the messaging window would show this strip for a capture of the type
    // (2 a photo) in the recording state.
    static bool shownForCapture(int captureType, int recordingState);
    // The image of the play item in the state, and whether the slider item exists.
    static QString playImageNameForState(int recordingState);
    static bool hasSliderForState(int recordingState) { return recordingState == PlayingState; }
    // A drag on the strip's slider at the position of its width, as a slider value.
    static double sliderValueForTouch(double position, double width, double maximum);

private:
    VQX3MediaPlaybackTouchBarController() = default;
};
