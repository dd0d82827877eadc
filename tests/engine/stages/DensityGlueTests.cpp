#include <gtest/gtest.h>

#include "engine/stages/DensityChain.h"
#include "support/DensityStream.h"

#include <cmath>

// The glue compressor, read on square waves: their magnitude is the same at every sample, so the
// peak detector settles exactly on the tone's level and the reading follows the static law:
// threshold -10 - 14 g dB, ratio 1.3 + 0.7 g, 6 dB soft knee, at most 4 g dB (g = glue / 100).
// No colour is mixed in, so the detector sees the input itself.

namespace
{
constexpr double rate = 96000.0;

DensitySettings glueOnly (float glue, bool enabled = true)
{
    DensitySettings s;
    s.color = 0.0f;
    s.colorType = ColorTypes::console;
    s.glue = glue;
    s.densityEnabled = enabled;
    return s;
}

float dbfs (float db) { return std::pow (10.0f, db / 20.0f); }
} // namespace

TEST (DensityGlue, ReadingsFollowTheLawOnSteadyTones)
{
    struct Case
    {
        float glue, levelDb, expectedDb;
        const char* why;
    };
    const Case cases[] = {
        { 100, 0.0f, 4.0f, "24 dB over -24 dB at 2:1 asks 12 dB: capped at 4 dB" },
        { 100, -20.0f, 2.0f, "4 dB over, above the knee: 4 x (1 - 1/2)" },
        { 100, -22.0f, 1.0416667f, "2 dB over, inside the knee: (3 + 2)^2 x 0.5 / 12" },
        { 100, -24.0f, 0.375f, "at the threshold: 3^2 x 0.5 / 12" },
        { 100, -28.0f, 0.0f, "4 dB under the threshold, below the knee" },
        { 50, -10.0f, 2.0f, "7 dB over -17 dB at 1.65:1 asks 2.76 dB: capped at 2 dB" },
        { 50, -13.0f, 1.5757576f, "4 dB over -17 dB at 1.65:1" },
        { 25, -6.0f, 1.0f, "7.5 dB over -13.5 dB at 1.475:1 asks 2.4 dB: capped at 1 dB" },
        { 0, 0.0f, 0.0f, "no glue, no reduction, however loud" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        DensityStream stream (rate, glueOnly (c.glue));
        const float amplitude = dbfs (c.levelDb);
        stream.run (2 * (long long) rate, densitysignals::square (48, amplitude));
        EXPECT_NEAR (stream.chain.reductionDb(), c.expectedDb, 0.005f);

        // The reduction is what the output gets: the tone leaves quieter by exactly that much.
        const float outputGain = std::abs (stream.output[0].back() / stream.input[0].back());
        EXPECT_NEAR (20.0f * std::log10 (outputGain), -c.expectedDb, 0.005f);
    }
}

// One detector for both channels: a loud left channel pulls a quiet right channel down with it.
TEST (DensityGlue, StereoChannelsShareOneGain)
{
    DensityStream stream (rate, glueOnly (100.0f));
    stream.run (2 * (long long) rate, [] (int c, long long i) { return densitysignals::square (48, c == 0 ? 1.0f : 0.01f) (c, i); });
    EXPECT_NEAR (stream.chain.reductionDb(), 4.0f, 0.005f);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (stream.output[(size_t) c].back() / stream.input[(size_t) c].back(), dbfs (-4.0f), 1.0e-4f) << c;
}

// The reduction attacks faster as glue rises: 12 ms at glue 100, 21 ms at glue 50. After a loud
// tone starts from silence, the detector (5 ms) asks for the full cap within about 1 ms (0.9 ms
// at glue 100, 1.5 ms at glue 50), so after one attack time the reading lies between what a cap
// asked for from the start and from those points on gives: cap x (1 - e^-(t - t0)/t).
TEST (DensityGlue, ReductionAttackTightensWithGlue)
{
    struct Case
    {
        float glue, attackMs, capDb, askDelayMs;
    };
    for (auto c : { Case { 100.0f, 12.0f, 4.0f, 0.9f }, Case { 50.0f, 21.0f, 2.0f, 1.5f } })
    {
        SCOPED_TRACE (c.glue);
        DensityStream stream (rate, glueOnly (c.glue), 2, 96);
        stream.run ((long long) std::lround (c.attackMs * 0.001 * rate), densitysignals::square (48, 1.0f));
        const float reading = stream.chain.reductionDb();
        EXPECT_GT (reading, c.capDb * (1.0f - std::exp (-(c.attackMs - c.askDelayMs) / c.attackMs)));
        EXPECT_LT (reading, c.capDb * (1.0f - std::exp (-1.0f)));
    }
}

// The exported reading fades with the stage's switch and is 0 once it is off.
TEST (DensityGlue, ReadingFadesWithTheSwitch)
{
    DensityStream stream (rate, glueOnly (100.0f), 2, 480);
    const auto tone = densitysignals::square (48, 1.0f);
    stream.run ((long long) rate, tone);
    ASSERT_NEAR (stream.chain.reductionDb(), 4.0f, 0.005f);

    stream.settings.densityEnabled = false;
    stream.run (2400, tone); // half of the 50 ms fade
    EXPECT_NEAR (stream.chain.reductionDb(), 2.0f, 0.01f);
    stream.run (2400, tone);
    EXPECT_EQ (stream.chain.reductionDb(), 0.0f);
    stream.run (48000, tone);
    EXPECT_EQ (stream.chain.reductionDb(), 0.0f);

    // The compressor kept working underneath: back on, the reading returns without a new attack.
    stream.settings.densityEnabled = true;
    stream.run (4800, tone);
    EXPECT_NEAR (stream.chain.reductionDb(), 4.0f, 0.005f);
}
