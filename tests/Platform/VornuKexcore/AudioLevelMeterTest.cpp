#include "Platform/VornuKexcore/Media/KXAudioLevelMeter.h"
#include "Platform/VornuKexcore/Media/KXMediaRecorder.h"

#include "Platform/VornuKexcore/Media/KXAudioSamples.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AudioLevelMeterTest, TheMeterShowsTheRootMeanSquareOnASixtyDecibelScale) {
    struct Case {
        float peak;
        double rms;
        double fraction;
    };
    // A sine's root-mean-square is its peak over the square root of two.
    for (const Case& c : {Case{0.0f, 0.0, 0.0}, Case{1.0f, M_SQRT1_2, 1.0 - 3.0103 / 60.0},
                          Case{0.1f, 0.1 * M_SQRT1_2, 1.0 - 23.0103 / 60.0}, Case{0.0005f, 0.0005 * M_SQRT1_2, 0.0}}) {
        const KXAudioSamples tone = KXMediaRecorder::toneBuffer(c.peak, 800);
        const double rms = KXAudioLevelMeter::rmsOfBuffer(tone);
        EXPECT_NEAR(rms, c.rms, 0.002) << c.peak;
        EXPECT_NEAR(KXAudioLevelMeter::meterFraction(rms), c.fraction, 0.01) << c.peak;
    }
    // Out of range and invalid input stays on the scale.
    for (const double rms : {-1.0, std::nan(""), 2.0, 1e-9}) {
        const double fraction = KXAudioLevelMeter::meterFraction(rms);
        EXPECT_TRUE(fraction >= 0.0 && fraction <= 1.0) << rms;
    }
    EXPECT_EQ(KXAudioLevelMeter::rmsOfBuffer(KXAudioSamples()), 0.0);
}
