#include "VQX3MediaPlaybackTouchBarController.h"

std::unique_ptr<VQX3MediaPlaybackTouchBarController>
VQX3MediaPlaybackTouchBarController::create(VQX3QIBRecordingViewController*) {
    if (!touchBarAvailable()) {
        return nullptr;
    }
    return std::unique_ptr<VQX3MediaPlaybackTouchBarController>(new VQX3MediaPlaybackTouchBarController());
}

bool VQX3MediaPlaybackTouchBarController::shownForCapture(VQX3CaptureType captureType,
                                                          VQX3RecordingState recordingState) {
    return touchBarAvailable() && captureType != VQX3CaptureType::Photo &&
           (recordingState == VQX3RecordingState::Captured || recordingState == VQX3RecordingState::Playing);
}

QString VQX3MediaPlaybackTouchBarController::playImageNameForState(VQX3RecordingState recordingState) {
    return recordingState == VQX3RecordingState::Playing ? QStringLiteral("ic_touchbar_pause")
                                                         : QStringLiteral("ic_touchbar_play");
}

double VQX3MediaPlaybackTouchBarController::sliderValueForTouch(double position, double width, double maximum) {
    if (width <= 0) {
        return 0;
    }
    return maximum * position / width;
}
