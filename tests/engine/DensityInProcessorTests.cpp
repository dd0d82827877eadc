#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <cmath>

// The density stage inside the whole processor: the glue meter reading the processor publishes,
// and the stage running at the oversampled rate at both qualities.

namespace
{
namespace id = ParameterIds;

struct GlueRig
{
    explicit GlueRig (int quality = 0)
    {
        harness.setNeutral();
        harness.setPlain (id::densityEnabled, 1.0f);
        harness.setPlain (id::color, 0.0f);
        harness.setPlain (id::glue, 100.0f);
        harness.processor->setOversamplingQuality (quality);
        harness.prepare (48000.0, 512);
    }

    // A 1 kHz tone at 0.9 peak (-0.9 dBFS), which every glue setting above 0 compresses to its cap.
    void run (double seconds, float amplitude = 0.9f)
    {
        const int blocks = (int) std::ceil (seconds * harness.sampleRate / harness.blockSize);
        juce::AudioBuffer<float> buffer (2, harness.blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            testsignals::fillSine (buffer, harness.sampleRate, 1000.0, amplitude, position);
            position += harness.blockSize;
            harness.process (buffer);
            ASSERT_TRUE (testsignals::allFinite (buffer));
        }
    }

    float glue() const { return harness.processor->glueReductionDb.load(); }

    ProcessorHarness harness;
    long long position = 0;
};
} // namespace

TEST (DensityInProcessor, GlueMeterFollowsTheStageAndReadsZeroWhileBypassed)
{
    GlueRig rig;
    rig.run (1.0);
    EXPECT_NEAR (rig.glue(), 4.0f, 0.01f) << "glue 100 caps at 4 dB";

    rig.harness.setPlain (id::glue, 50.0f);
    rig.run (1.5);
    EXPECT_NEAR (rig.glue(), 2.0f, 0.01f) << "glue 50 caps at 2 dB";

    rig.harness.setPlain (id::bypass, 1.0f);
    rig.run (0.001);
    EXPECT_EQ (rig.glue(), 0.0f) << "from the first bypassed block";
    rig.run (0.5);
    EXPECT_EQ (rig.glue(), 0.0f);

    // The stage kept running during bypass, so its reading is back at once.
    rig.harness.setPlain (id::bypass, 0.0f);
    rig.run (0.001);
    EXPECT_NEAR (rig.glue(), 2.0f, 0.01f);

    rig.harness.setPlain (id::glue, 0.0f);
    rig.run (2.0);
    EXPECT_LT (rig.glue(), 0.01f);

    rig.harness.setPlain (id::glue, 100.0f);
    rig.run (1.0);
    EXPECT_NEAR (rig.glue(), 4.0f, 0.01f);
    rig.harness.setPlain (id::densityEnabled, 0.0f);
    rig.run (0.06);
    EXPECT_EQ (rig.glue(), 0.0f) << "switched off";
}

// The stage is prepared with the oversampled rate, so its times are real times at x2 and x4
// alike: 21 ms into a loud tone the 12 ms glue attack has reached the same point at either
// quality. Had the stage been timed for the wrong rate, its attack would run two or four times
// faster and the reading would be near the 4 dB cap already.
TEST (DensityInProcessor, GlueTimingIsTheSameAtBothOversamplingFactors)
{
    float readings[2] = {};
    for (int quality = 0; quality < 2; ++quality)
    {
        GlueRig rig (quality);
        rig.run (2 * 512 / 48000.0);
        readings[quality] = rig.glue();

        // 21.3 ms after the tone starts, less the path's delay before the stage (the reported
        // latency bounds it) and the 0.9 ms the detector needs: 4 x (1 - e^-t/12 ms).
        const double delayMs = rig.harness.processor->getLatencySamples() / 48.0;
        const double latest = 4.0 * (1.0 - std::exp (-(1024.0 / 48.0) / 12.0));
        const double earliest = 4.0 * (1.0 - std::exp (-((1024.0 / 48.0) - delayMs - 0.9) / 12.0));
        EXPECT_GT (readings[quality], earliest) << "quality " << quality;
        EXPECT_LT (readings[quality], latest) << "quality " << quality;
    }
    EXPECT_NEAR (readings[0], readings[1], 0.25f);
}
