#pragma once

#include <functional>

// Pauses the desktop's playing media players when a call starts and resumes them
// afterwards, but only the ones this program paused.
class VQX3ITunesUtils {
public:
    // true pauses every playing player and remembers it; false resumes each
    // remembered player that is still paused. The work is asynchronous and runs
    // in the order asked; done, when given, runs once this request is finished.
    static void pauseITunesPlayback(bool pause, std::function<void()> done = {});
};
