#include <gtest/gtest.h>

#include "engine/stages/density/DensityChain.h"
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

// The glue compressor modelled in double precision, one sample at a time, from the peak of the
// coloured channels: detector, soft-knee law with its cap, and the reduction's own smoothing.
struct GlueModel
{
    double envelope = 0.0, reduction = 0.0;
    double attack = 0.0, release = 0.0;

    static double coefficient (double ms) { return std::exp (-1.0 / (ms * 0.001 * rate)); }

    static double kneeReduction (double over, double ratio)
    {
        const double slope = 1.0 - 1.0 / ratio;
        if (over <= -3.0) return 0.0;
        if (over >= 3.0) return slope * over;
        return slope * (over + 3.0) * (over + 3.0) / 12.0;
    }

    // Timing of a block, from the glue setting itself.
    void setGlue (double g)
    {
        attack = coefficient (30.0 - 18.0 * g);
        release = coefficient (180.0 - 80.0 * g);
    }

    // One sample with the (smoothed) glue amount; returns the gain.
    double step (double peak, double amount)
    {
        static const double detectorAttack = coefficient (5.0), detectorRelease = coefficient (100.0);
        envelope += (1.0 - (peak > envelope ? detectorAttack : detectorRelease)) * (peak - envelope);
        const double level = envelope > 0.0 ? std::max (-100.0, 20.0 * std::log10 (envelope)) : -100.0;
        const double ratio = amount <= 0.0001 ? 1.0 : 1.3 + 0.7 * amount;
        const double target = std::min (4.0 * amount, kneeReduction (level - (-10.0 - 14.0 * amount), ratio));
        reduction += (1.0 - (target > reduction ? attack : release)) * (target - reduction);
        return std::pow (10.0, -reduction / 20.0);
    }
};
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

// After a loud tone stops, the detector falls below the knee within about 0.3 s and the target
// reduction is 0; from then on the reading decays purely by the reduction release, which
// loosens as glue falls: 100 ms at glue 100, 140 ms at glue 50, 160 ms at glue 25.
TEST (DensityGlue, ReductionReleaseLoosensAsGlueFalls)
{
    struct Case
    {
        float glue, releaseMs;
    };
    for (auto c : { Case { 100.0f, 100.0f }, Case { 50.0f, 140.0f }, Case { 25.0f, 160.0f } })
    {
        SCOPED_TRACE (c.glue);
        DensityStream stream (rate, glueOnly (c.glue), 2, 96);
        stream.run ((long long) rate, densitysignals::square (48, 1.0f));
        ASSERT_NEAR (stream.chain.reductionDb(), 0.04f * c.glue, 0.005f);

        // 0 dBFS falls by 8.7 dB per 100 ms of detector release: below -27 dB, the lowest knee
        // edge here, after 0.31 s of silence.
        stream.run ((long long) (0.4 * rate), densitysignals::silence());
        const float first = stream.chain.reductionDb();
        ASSERT_GT (first, 1.0e-3f);
        stream.run ((long long) (0.1 * rate), densitysignals::silence());
        const float second = stream.chain.reductionDb();
        EXPECT_NEAR (second / first, std::exp (-100.0f / c.releaseMs), 2.0e-3f);
    }
}

// The whole glue path against a model of its own in double precision, sample by sample, on a
// stereo programme with loud passages, near silence, a glue change (the law follows the 50 ms
// amount ramp while the timing takes the new setting at once) and the stage switched off and
// on: detector 5 ms attack and 100 ms release on the louder channel, the soft-knee law, the
// reduction's own attack and release, the exported reading and the gain on both channels. The
// tolerance, 0.01 dB, covers the rounding of the stage's single-precision one-pole steps over
// the run; a wrong time or law differs by tenths of a dB and more.
TEST (DensityGlue, GainFollowsAnIndependentModelOfTheCompressor)
{
    GlueModel model;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> amount, mix;
    auto settings = glueOnly (100.0f);
    for (auto* s : { &amount, &mix })
        s->reset (rate, 0.05);
    amount.setCurrentAndTargetValue (1.0);
    mix.setCurrentAndTargetValue (1.0);

    DensityStream stream (rate, settings, 2, 480);
    auto programme = [] (int c, long long i)
    {
        const double t = (double) i / rate;
        const double level = (t < 0.4 || t >= 0.9) ? (c == 0 ? 0.9 : 0.3) : 0.01;
        const double hz = c == 0 ? 150.0 : 230.0;
        return (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t));
    };

    struct Change
    {
        double at;
        float glue;
        bool on;
    };
    const Change changes[] = { { 0.0, 100.0f, true }, { 1.0, 40.0f, true }, { 1.3, 40.0f, false }, { 1.45, 40.0f, true }, { 1.7, 40.0f, true } };
    double worstReading = 0.0, worstOutput = 0.0;
    long long compressedSamples = 0;

    for (size_t k = 0; k + 1 < std::size (changes); ++k)
    {
        settings.glue = changes[k].glue;
        settings.densityEnabled = changes[k].on;
        stream.settings = settings;
        const auto from = stream.position;
        const auto length = (long long) std::lround ((changes[k + 1].at - changes[k].at) * rate);
        std::vector<double> readings;
        stream.afterBlock = [&] { readings.push_back (stream.chain.reductionDb()); };
        stream.run (length, programme);

        model.setGlue (settings.glue * 0.01);
        amount.setTargetValue (settings.glue * 0.01);
        mix.setTargetValue (settings.densityEnabled ? 1.0 : 0.0);

        double reading = 0.0;
        for (long long i = from; i < from + length; ++i)
        {
            const double left = stream.input[0][(size_t) i], right = stream.input[1][(size_t) i];
            const double e = mix.getNextValue();
            const double gain = model.step (std::max (std::abs (left), std::abs (right)), amount.getNextValue());
            reading = model.reduction * e;

            for (int c = 0; c < 2; ++c)
            {
                const double x = stream.input[(size_t) c][(size_t) i];
                const double expected = x + (gain * x - x) * e;
                worstOutput = std::max (worstOutput, std::abs (stream.output[(size_t) c][(size_t) i] - expected) / std::max (std::abs (x), 1.0e-3));
            }
            if (model.reduction > 0.5)
                ++compressedSamples;

            if ((i + 1 - from) % 480 == 0)
                worstReading = std::max (worstReading, std::abs (readings[(size_t) ((i - from) / 480)] - reading));
        }
    }

    EXPECT_LT (worstReading, 0.01);
    EXPECT_LT (worstOutput, 1.2e-3); // 0.01 dB as an amplitude ratio
    EXPECT_GT (compressedSamples, (long long) (0.5 * rate)) << "the programme must be compressed for the comparison to mean something";
}

// The detector reads the coloured signal, and the gain lands on it: at full colour a character
// that reshapes a low tone (F90's 70 Hz high-pass, mixed in at 1.8 x) changes its peak by more
// than 1 dB, and the reduction follows that peak, not the input's. The coloured signal is taken
// from the same chain run without glue, where the gain is 1.
TEST (DensityGlue, DetectorFollowsTheColouredSignal)
{
    auto coloured = glueOnly (0.0f);
    coloured.color = 100.0f;
    coloured.colorType = ColorTypes::f90;
    auto glued = coloured;
    glued.glue = 100.0f;

    const auto tone = densitysignals::sine (60.0, rate, 0.1f);
    const long long length = (long long) rate;
    DensityStream plain (rate, coloured), stream (rate, glued);
    plain.run (length, tone);
    stream.run (length, tone);

    GlueModel model, inputOnly;
    model.setGlue (1.0);
    inputOnly.setGlue (1.0);
    double worst = 0.0;
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const double y = plain.output[0][i];
        const double gain = model.step (std::abs (y), 1.0);
        inputOnly.step (std::abs (plain.input[0][i]), 1.0);
        worst = std::max (worst, std::abs (stream.output[0][i] - gain * y) / std::max (std::abs (y), 1.0e-3));
    }

    ASSERT_GT (std::abs (model.reduction - inputOnly.reduction), 0.5) << "the colour must move the reading for this to show anything";
    EXPECT_NEAR (stream.chain.reductionDb(), model.reduction, 0.01);
    EXPECT_LT (worst, 1.2e-3); // 0.01 dB as an amplitude ratio
}
