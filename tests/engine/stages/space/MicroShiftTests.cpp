#include <gtest/gtest.h>

#include "engine/stages/space/MicroShiftPitchShifter.h"
#include "support/SpaceChainDriver.h"
#include "support/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Magnitude of the wet band filters (220 Hz high-pass, 9000 Hz low-pass) at a frequency.
double bandMagnitude (double frequency, double rate)
{
    auto hp = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 220.0f, 0.70710677f);
    auto lp = juce::dsp::IIR::Coefficients<float>::makeLowPass (rate, 9000.0f, 0.70710677f);
    return hp->getMagnitudeForFrequency (frequency, rate) * lp->getMagnitudeForFrequency (frequency, rate);
}

SpaceSettings microShiftOn (int mode, float spread = 100.0f)
{
    auto s = spaceSettingsAllOff();
    s.microShift = true;
    s.spread = spread;
    s.microShiftMode = mode;
    return s;
}
} // namespace

TEST (MicroShiftPitchShifter, LineHoldsTheLongestReadAndInterpolatesBehindTheLastWrite)
{
    MicroShiftPitchShifter shifter;
    shifter.prepare (48000.0);
    shifter.reset();
    EXPECT_EQ (shifter.lineLength(), 3364); // ceil(0.07 x 48000) + 4
    EXPECT_GT (shifter.lineLength(), (int) (0.023 * 48000 + 0.02 * 48000) + 1);

    // Write a ramp 0, 1, 2, ... so a read reveals where it came from.
    for (int i = 0; i < 5000; ++i)
    {
        shifter.write ((float) i);
        if (i < 4999)
            shifter.advance();
    }
    EXPECT_FLOAT_EQ (shifter.readDelayInterpolated (0, 0.0f), 4999.0f);
    EXPECT_FLOAT_EQ (shifter.readDelayInterpolated (1, 1.25f), 4997.75f);
    EXPECT_FLOAT_EQ (shifter.readDelayInterpolated (0, 3000.5f), 1998.5f);
}

// A delay just above 0 right after the line wrapped puts the read position a hair below 0; wrapped
// into the line it rounds to the full length, which must read slot 0 (the current sample), not
// extrapolate a whole line's worth past it.
TEST (MicroShiftPitchShifter, ReadJustBehindTheWrapPointStaysOnTheCurrentSample)
{
    MicroShiftPitchShifter shifter;
    shifter.prepare (48000.0);
    shifter.reset();
    shifter.write (7.0f);
    EXPECT_FLOAT_EQ (shifter.readDelayInterpolated (0, 1.0e-6f), 7.0f);
}

TEST (MicroShiftPitchShifter, HeadWeightsSumToOneAndPhaseAdvancesByTheDetune)
{
    MicroShiftPitchShifter shifter;
    shifter.prepare (48000.0);
    shifter.reset();
    EXPECT_FLOAT_EQ (shifter.phase (0), 0.0f);
    EXPECT_FLOAT_EQ (shifter.phase (1), 0.5f);

    // A constant line: whatever the head positions, the output is the constant when the two
    // weights add up to 1.
    for (int i = 0; i < shifter.lineLength(); ++i)
    {
        shifter.write (1.0f);
        shifter.advance();
    }
    shifter.write (1.0f);

    const double step = std::abs (1.0 - std::pow (2.0, 5.0 / 1200.0)) / 960.0;
    EXPECT_NEAR (step, 3.013e-6, 0.001e-6);
    for (int k = 0; k < 2000; ++k)
    {
        const float before = shifter.phase (0);
        EXPECT_NEAR (shifter.readPitchShiftedSample (0, 816.0f, 5.0f), 1.0f, 1.0e-5f);
        EXPECT_NEAR (shifter.phase (0) - before, step, 2.0e-9); // float phase near 0.006
    }
}

TEST (MicroShiftPitchShifter, AtPhaseZeroOnlyTheSecondHeadIsHeard)
{
    MicroShiftPitchShifter shifter;
    shifter.prepare (48000.0);
    shifter.reset();
    for (int i = 0; i < 4000; ++i)
    {
        shifter.write ((float) i);
        if (i < 3999)
            shifter.advance();
    }
    // Channel 0 starts at phase 0: its second head sits half a window (480 samples) behind the
    // base delay, for both directions.
    const float up = shifter.readPitchShiftedSample (0, 100.0f, 5.0f);
    EXPECT_FLOAT_EQ (up, 3999.0f - 580.0f);
    shifter.reset();
    for (int i = 0; i < 4000; ++i)
    {
        shifter.write ((float) i);
        if (i < 3999)
            shifter.advance();
    }
    EXPECT_FLOAT_EQ (shifter.readPitchShiftedSample (0, 100.0f, -5.0f), 3999.0f - 580.0f);
}

// A sine in gives, per channel, one line at the channel's detuned frequency, with the wet level
// of the setting, and nothing left at the input frequency: a pitch shift, not a chorus.
TEST (MicroShift, SineInGivesTheTwoDetunedLinesOfEachMode)
{
    struct Case
    {
        int mode;
        double centsLeft, centsRight, wetGain;
    };
    const Case cases[] = { { 0, -3.0, 3.0, 0.84 }, { 1, -5.0, 5.0, 1.18 }, { 2, -8.0, 8.0, 1.32 } };

    const double rate = 48000.0;
    const double f = 2000.0; // heads half a window (10 ms) apart read it in phase
    const int start = 12000, length = 1 << 17;

    for (const auto& c : cases)
    {
        SpaceChainDriver driver (rate, 512, microShiftOn (c.mode));
        // Unequal channels: the wet is made from their mono sum, a sine of amplitude 0.4.
        driver.run (start + length, [&] (int ch, long long i)
                    { return (ch == 0 ? 0.6f : 0.2f) * (float) std::sin (2.0 * pi * f * (double) i / rate); });

        const double fLeft = f * std::pow (2.0, c.centsLeft / 1200.0);
        const double fRight = f * std::pow (2.0, c.centsRight / 1200.0);
        const double expected = 0.4 * 0.32 * c.wetGain * bandMagnitude (f, rate);

        const double leftLine = toneanalysis::amplitudeAt (driver.wet[0], start, length, fLeft, rate);
        const double rightLine = toneanalysis::amplitudeAt (driver.wet[1], start, length, fRight, rate);
        EXPECT_NEAR (toneanalysis::toDb (leftLine / expected), 0.0, 0.2) << "mode " << c.mode;
        EXPECT_NEAR (toneanalysis::toDb (rightLine / expected), 0.0, 0.2) << "mode " << c.mode;

        for (double other : { f, fRight })
            EXPECT_LT (toneanalysis::amplitudeAt (driver.wet[0], start, length, other, rate), leftLine * 0.01)
                << "mode " << c.mode << " left at " << other;
        for (double other : { f, fLeft })
            EXPECT_LT (toneanalysis::amplitudeAt (driver.wet[1], start, length, other, rate), rightLine * 0.01)
                << "mode " << c.mode << " right at " << other;
    }
}

TEST (MicroShift, MonoBufferUsesTheLeftSettingOnly)
{
    const double rate = 48000.0, f = 2000.0;
    const int start = 12000, length = 1 << 17;
    SpaceChainDriver driver (rate, 512, microShiftOn (0), 1);
    driver.run (start + length, [&] (int, long long i) { return 0.5f * (float) std::sin (2.0 * pi * f * (double) i / rate); });

    const double down = toneanalysis::amplitudeAt (driver.wet[0], start, length, f * std::pow (2.0, -3.0 / 1200.0), rate);
    const double up = toneanalysis::amplitudeAt (driver.wet[0], start, length, f * std::pow (2.0, 3.0 / 1200.0), rate);
    EXPECT_NEAR (toneanalysis::toDb (down / (0.5 * 0.32 * 0.84 * bandMagnitude (f, rate))), 0.0, 0.2);
    EXPECT_LT (up, down * 0.01);
}

// An impulse shows each channel's base delay. The left channel (pitch down) starts at phase 0, so
// the head fading in sits at the base delay and moves away at the detune rate k = |1 - ratio|
// samples per sample: the impulse first shows at base / (1 - k). The right channel (pitch up)
// starts at phase 0.5, so its fully weighted head sits half a window (10 ms) beyond the base delay
// and closes in at the detune rate: the impulse shows at (base + W / 2) / (1 + k).
TEST (MicroShift, ImpulseArrivesAfterEachChannelsBaseDelay)
{
    struct Case
    {
        int mode;
        double delayLeftMs, delayRightMs, centsLeft, centsRight;
    };
    const Case cases[] = { { 0, 8.5, 11.5, -3.0, 3.0 }, { 1, 11.0, 17.0, -5.0, 5.0 }, { 2, 15.0, 23.0, -8.0, 8.0 } };
    const double rate = 48000.0, halfWindow = 0.01 * rate;

    for (const auto& c : cases)
    {
        SpaceChainDriver driver (rate, 256, microShiftOn (c.mode));
        driver.run (4096, [] (int, long long i) { return i == 0 ? 1.0f : 0.0f; });

        const double kLeft = std::abs (1.0 - std::pow (2.0, c.centsLeft / 1200.0));
        const double kRight = std::abs (1.0 - std::pow (2.0, c.centsRight / 1200.0));
        const double expected[2] = { c.delayLeftMs * 0.001 * rate / (1.0 - kLeft),
                                     (c.delayRightMs * 0.001 * rate + halfWindow) / (1.0 + kRight) };
        for (int ch = 0; ch < 2; ++ch)
        {
            int first = -1;
            for (int i = 0; i < 4096 && first < 0; ++i)
                if (std::abs (driver.wet[(size_t) ch][(size_t) i]) > 1.0e-9f)
                    first = i;
            // Linear interpolation lets the impulse show up to one sample early.
            EXPECT_GE (first, (int) std::floor (expected[ch]) - 1) << "mode " << c.mode << " channel " << ch;
            EXPECT_LE (first, (int) std::ceil (expected[ch])) << "mode " << c.mode << " channel " << ch;
        }
    }
}

// The delay line and heads run whether MicroShift sounds or not, so switching it on (or raising
// spread) only scales the wet that was already running: over the 50 ms ramp (2400 steps at
// 48 kHz) the wet is exactly the steady wet times the ramp, then the steady wet itself.
TEST (MicroShift, SwitchingOnScalesTheRunningWetOverTheFiftyMsRamp)
{
    struct Case
    {
        const char* name;
        std::function<void (SpaceSettings&)> before;
        double startGain; // share of the full wet before the change
    };
    const Case cases[] = {
        { "switch on", [] (SpaceSettings& s) { s.microShift = false; }, 0.0 },
        { "spread 25 to 100", [] (SpaceSettings& s) { s.spread = 25.0f; }, 0.25 },
    };

    const double rate = 48000.0;
    const int change = 4800, steps = 2400;
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> voice (2 * 12000);
    for (auto& v : voice)
        v = noise (rng);
    auto input = [&] (int ch, long long i) { return voice[(size_t) (2 * i + ch)]; };

    for (const auto& c : cases)
    {
        auto settings = microShiftOn (2);
        c.before (settings);
        SpaceChainDriver changed (rate, 480, settings), steady (rate, 480, microShiftOn (2));
        changed.run (change, input);
        changed.settings = microShiftOn (2);
        changed.run (12000 - change, input);
        steady.run (12000, input);

        double largest = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 12000; ++i)
            {
                const double share = i < change ? c.startGain
                                                : std::min (1.0, c.startGain + (1.0 - c.startGain) * (i - change + 1) / steps);
                const double full = steady.wet[(size_t) ch][(size_t) i];
                // The ramp adds its float step 2400 times: up to 2400 x 2^-24 of drift in the share.
                ASSERT_NEAR (changed.wet[(size_t) ch][(size_t) i], full * share, 1.5e-4 * std::abs (full) + 1.0e-6)
                    << c.name << ", channel " << ch << " sample " << i;
                largest = std::max (largest, std::abs (full));
            }
        EXPECT_GT (largest, 0.05) << c.name; // there is a wet to scale
    }
}

// The wet passes a 220 Hz high-pass and a 9000 Hz low-pass (both Q 0.70710677). Tones whose
// period divides half the head window (multiples of 100 Hz) reach the filters as the detuned
// tone alone, so the wet level shows the two filters at the detuned frequency. The read position
// sweeps through every fraction between two samples; averaged over the fraction, the power gain
// of the linear interpolation on a tone at w radians per sample is (2 + cos w) / 3. The level is
// taken as RMS: the float head phase steps a little unevenly, which smears the detuned line by a
// fraction of a hertz but leaves its power alone.
TEST (MicroShift, WetIsBandLimitedBy220HzHighPassAnd9kHzLowPass)
{
    const double rate = 48000.0;
    const int start = 12000, length = 1 << 17;
    auto hp = juce::dsp::IIR::Coefficients<double>::makeHighPass (rate, 220.0, 0.70710677);
    auto lp = juce::dsp::IIR::Coefficients<double>::makeLowPass (rate, 9000.0, 0.70710677);

    for (double f : { 200.0, 1000.0, 9000.0 })
    {
        SpaceChainDriver driver (rate, 512, microShiftOn (1));
        driver.run (start + length, [&] (int, long long i) { return 0.4f * (float) std::sin (2.0 * pi * f * (double) i / rate); });

        const double centsOf[2] = { -5.0, 5.0 };
        const double interpolation = std::sqrt ((2.0 + std::cos (2.0 * pi * f / rate)) / 3.0);
        for (int ch = 0; ch < 2; ++ch)
        {
            const double shifted = f * std::pow (2.0, centsOf[ch] / 1200.0);
            const double expected = 0.4 / std::sqrt (2.0) * 0.32 * 1.18 * interpolation
                                  * hp->getMagnitudeForFrequency (shifted, rate) * lp->getMagnitudeForFrequency (shifted, rate);
            const double measured = toneanalysis::rms (driver.wet[(size_t) ch], start, length);
            EXPECT_NEAR (toneanalysis::toDb (measured / expected), 0.0, 0.05) << f << " Hz, channel " << ch;
        }
    }
}

// A mode change glides the base delays over 80 ms (3840 samples at 48 kHz). Classic to Wide moves
// the left delay from 528 to 720 samples and the right from 816 to 1104: while it glides, the
// growing delay bends the wet of a steady tone down by 5 % on the left and 7.5 % on the right,
// and once it has arrived the wet sits at the new detune.
TEST (MicroShift, ModeChangeGlidesTheDelaysOverEightyMs)
{
    const double rate = 48000.0, f = 4000.0;
    const int change = 24000, glide = 3840;
    SpaceChainDriver driver (rate, 480, microShiftOn (1));
    driver.run (change, [&] (int, long long i) { return 0.4f * (float) std::sin (2.0 * pi * f * (double) i / rate); });
    driver.settings.microShiftMode = 2;
    driver.run (8000, [&] (int, long long i) { return 0.4f * (float) std::sin (2.0 * pi * f * (double) i / rate); });

    const double bend[2] = { 1.0 - 192.0 / glide, 1.0 - 288.0 / glide };
    const double glideCents[2] = { -6.5, 6.5 }; // the detune glides too: its middle value
    const double finalCents[2] = { -8.0, 8.0 };
    const int during = change + 1200, after = change + glide + 600, window = 2500;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& wet = driver.wet[(size_t) ch];
        const double bent = f * bend[ch] * std::pow (2.0, glideCents[ch] / 1200.0);
        const double settled = f * std::pow (2.0, finalCents[ch] / 1200.0);
        const double steady = toneanalysis::amplitudeAt (wet, after, window, settled, rate);
        EXPECT_GT (steady, 0.1) << "channel " << ch;
        EXPECT_GT (toneanalysis::amplitudeAt (wet, during, window, bent, rate), 0.8 * steady) << "channel " << ch;
        EXPECT_LT (toneanalysis::amplitudeAt (wet, during, window, settled, rate), 0.1 * steady) << "channel " << ch;
        EXPECT_LT (toneanalysis::amplitudeAt (wet, after, window, bent, rate), 0.05 * steady) << "channel " << ch;
    }
}
