#include "VQX3MediaPlaybackTouchBarController.h"

std::unique_ptr<VQX3MediaPlaybackTouchBarController>
VQX3MediaPlaybackTouchBarController::create(const std::shared_ptr<VQX3QIBRecordingViewController>&) {
    if (!touchBarAvailable()) {
        return nullptr;
    }
    return std::unique_ptr<VQX3MediaPlaybackTouchBarController>(new VQX3MediaPlaybackTouchBarController());
}

bool VQX3MediaPlaybackTouchBarController::shownForCapture(int captureType, int recordingState) {
    return touchBarAvailable() && captureType != 2 &&
           (recordingState == RecordedState || recordingState == PlayingState);
}

QString VQX3MediaPlaybackTouchBarController::playImageNameForState(int recordingState) {
    return recordingState == PlayingState ? QStringLiteral("ic_touchbar_pause") : QStringLiteral("ic_touchbar_play");
}

double VQX3MediaPlaybackTouchBarController::sliderValueForTouch(double position, double width, double maximum) {
    if (width <= 0) {
        return 0;
    }
    return maximum * position / width;
}
