#include <gtest/gtest.h>

#include "engine/stages/voice/BroadcastFit.h"
#include "engine/stages/voice/MagicEq.h"
#include "support/TestSignals.h"
#include "support/VoiceChainDriver.h"

#include <complex>
#include <random>

using namespace voicetest;

namespace
{
constexpr double rate = 48000.0;
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using Complex = std::complex<double>;

// Frequency response of one framework biquad at f.
Complex responseOf (const Coefficients& c, double f, double sampleRate)
{
    const auto* k = c.coefficients.getRawDataPointer(); // b0 b1 b2 a1 a2
    const Complex z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / sampleRate);
    const Complex z2 = z1 * z1;
    return (Complex (k[0]) + Complex (k[1]) * z1 + Complex (k[2]) * z2) / (Complex (1.0) + Complex (k[3]) * z1 + Complex (k[4]) * z2);
}

// A design below half the rate as given, one at or above it at 0.45 x the rate.
float designed (float frequency, double sampleRate)
{
    return frequency >= 0.5 * sampleRate ? (float) (0.45 * sampleRate) : frequency;
}

float factor (float dB) { return std::pow (10.0f, dB / 20.0f); }

// The three curves as designed: Warm, Open, Air.
Complex curveResponse (int curve, double f, double sr)
{
    std::vector<Coefficients::Ptr> filters;
    if (curve == 0)
        filters = { Coefficients::makeLowShelf (sr, designed (170.0f, sr), 0.7f, factor (3.0f)),
                    Coefficients::makePeakFilter (sr, designed (3800.0f, sr), 0.65f, factor (-2.0f)),
                    Coefficients::makeHighShelf (sr, designed (9500.0f, sr), 0.7f, factor (1.0f)) };
    else if (curve == 1)
        filters = { Coefficients::makePeakFilter (sr, designed (350.0f, sr), 0.7f, factor (-2.5f)),
                    Coefficients::makePeakFilter (sr, designed (3000.0f, sr), 0.65f, factor (3.5f)),
                    Coefficients::makeHighShelf (sr, designed (10000.0f, sr), 0.7f, factor (2.5f)) };
    else
        filters = { Coefficients::makePeakFilter (sr, designed (350.0f, sr), 0.7f, factor (-1.5f)),
                    Coefficients::makePeakFilter (sr, designed (3000.0f, sr), 0.65f, factor (2.0f)),
                    Coefficients::makeHighShelf (sr, designed (10000.0f, sr), 0.7f, factor (5.0f)) };
    Complex h (1.0);
    for (auto& c : filters)
        h *= responseOf (*c, f, sr);
    return h;
}

// The static part of Broadcast Fit at strength A with zero corrections: each band-pass output is
// added back with weight 0.82 x (gain of offset x A - 1).
Complex staticFitResponse (int profile, float amount, double f)
{
    const float frequencies[] = { 160.0f, 400.0f, 1000.0f, 2800.0f, 6500.0f };
    const float offsets[2][5] = { { 0.9f, -2.15f, 0.25f, 2.85f, 1.15f }, { -0.25f, -1.65f, 0.4f, 2.55f, 1.75f } };
    Complex h (1.0);
    for (int k = 0; k < 5; ++k)
    {
        auto band = Coefficients::makeBandPass (rate, frequencies[k], 0.62f);
        h += 0.82 * (std::pow (10.0, offsets[profile][k] * amount / 20.0) - 1.0) * responseOf (*band, f, rate);
    }
    return h;
}

VoiceSettings toneSettings (int eqMode, float presence, float broadcastFit = 0.0f, int profile = 0)
{
    auto s = transparentSettings();
    s.eqEnabled = true;
    s.eqMode = eqMode;
    s.presence = presence;
    s.broadcastFit = broadcastFit;
    s.broadcastFitProfile = profile;
    return s;
}

double measuredGainDb (const VoiceSettings& settings, double f, float amplitude, double sr = rate, double seconds = 0.6)
{
    VoiceChain chain;
    chain.prepare (sr, settings);
    auto tone = sine (sr, f, amplitude, (int) (sr * seconds));
    run (chain, tone, settings);
    return dB (toneAmplitude (tone.getReadPointer (0), tone.getNumSamples(), f, sr) / amplitude);
}

// Five tones at the band centres, stepping by stepDb per band from 0 dB at the lowest (a negative
// step tilts toward the lows, a positive one toward the highs), scaled to peak near -6 dBFS.
juce::AudioBuffer<float> tiltedTones (double stepDb, int length)
{
    const double frequencies[] = { 160.0, 400.0, 1000.0, 2800.0, 6500.0 };
    const double top = std::max (0.0, 4.0 * stepDb);
    juce::AudioBuffer<float> b (2, length);
    b.clear();
    for (int k = 0; k < 5; ++k)
    {
        const float amplitude = 0.1f * (float) std::pow (10.0, (k * stepDb - top) / 20.0);
        auto tone = sine (rate, frequencies[k], amplitude, length);
        for (int c = 0; c < 2; ++c)
            b.addFrom (c, 0, tone, c, 0, length);
    }
    return b;
}
} // namespace

TEST (BroadcastFit, AmountLaws)
{
    struct Case
    {
        float amount, enabled, fit, eq;
    };
    // Broadcast Fit: f^0.64 x (1 + 0.3 x max(0, 2f - 1)); Magic EQ: equal to presence up to 0.55,
    // then + 0.5 x ((p - 0.55) / 0.45)^1.35, so 1.5 at full.
    const Case cases[] = { { 0.0f, 1.0f, 0.0f, 0.0f },       { 0.35f, 1.0f, 0.51074f, 0.35f }, { 0.5f, 1.0f, 0.64171f, 0.5f },
                           { 0.55f, 1.0f, 0.70254f, 0.55f }, { 1.0f, 1.0f, 1.3f, 1.5f },       { 1.0f, 0.0f, 0.0f, 0.0f },
                           { 1.0f, 0.5f, 0.65f, 0.75f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (BroadcastFit::amountFor (c.amount, c.enabled), c.fit, 1.0e-4f) << c.amount;
        EXPECT_NEAR (MagicEq::amountFor (c.amount, c.enabled), c.eq, 1.0e-4f) << c.amount;
    }
}

// Each curve at presence 0, 35 % and 100 % (amounts 0, 0.35, 1.5): the response is
// 1 + (curve - 1) x amount, the curve being the three filters of its design in series.
TEST (VoiceChain, MagicEqCurveResponsesAtPresenceValues)
{
    struct Case
    {
        int mode, curve;
    };
    // Mode indices out of range act as the nearest curve.
    const Case modes[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 5, 2 }, { -1, 0 } };
    const std::pair<float, double> presences[] = { { 0.0f, 0.0 }, { 35.0f, 0.35 }, { 100.0f, 1.5 } };
    const double frequencies[] = { 60.0, 170.0, 350.0, 1000.0, 3000.0, 3800.0, 9500.0, 16000.0 };

    for (const auto& m : modes)
        for (const auto& [presence, amount] : presences)
            for (double f : frequencies)
            {
                const auto expected = std::abs (1.0 + (curveResponse (m.curve, f, rate) - 1.0) * amount);
                EXPECT_NEAR (measuredGainDb (toneSettings (m.mode, presence), f, 0.1f), dB (expected), 0.03)
                    << "mode " << m.mode << " presence " << presence << " at " << f << " Hz";
            }

    // Plateaus of the designs: Warm lifts the lows by 3 dB, Air the highs by 5 dB (x 1.5 at 100 %).
    EXPECT_NEAR (measuredGainDb (toneSettings (0, 55.0f), 30.0, 0.1f), 20.0 * std::log10 (1.0 + 0.55 * (factor (3.0f) - 1.0)), 0.1);
    EXPECT_NEAR (measuredGainDb (toneSettings (2, 55.0f), 20000.0, 0.1f), 20.0 * std::log10 (1.0 + 0.55 * (factor (5.0f) - 1.0)), 0.3);
}

// At 16 kHz the 9.5 and 10 kHz shelves are designed at 7.2 kHz; at 8 kHz the 3.8 kHz peak stays.
TEST (VoiceChain, MagicEqAtLowRates)
{
    for (double sr : { 8000.0, 16000.0 })
        for (int curve = 0; curve < 3; ++curve)
            for (double f : { 200.0, 1000.0, 3000.0, 0.43 * sr })
            {
                const auto expected = std::abs (1.0 + (curveResponse (curve, f, sr) - 1.0) * 1.5);
                EXPECT_NEAR (measuredGainDb (toneSettings (curve, 100.0f), f, 0.1f, sr), dB (expected), 0.05)
                    << sr << " Hz rate, curve " << curve << " at " << f << " Hz";
            }
}

// A quiet voice (below -52 dB) keeps every correction target at 0, so only the profile's static
// offsets act, at the full strength A = 1.3.
TEST (VoiceChain, BroadcastFitOnQuietInputAppliesOnlyTheStaticOffsets)
{
    for (int profile = 0; profile < 2; ++profile)
        for (double f : { 160.0, 400.0, 1000.0, 2800.0, 6500.0 })
        {
            const float quiet = juce::Decibels::decibelsToGain (-60.0f);
            const auto expected = std::abs (staticFitResponse (profile, 1.3f, f));
            EXPECT_NEAR (measuredGainDb (toneSettings (1, 0.0f, 100.0f, profile), f, quiet, rate, 2.0), dB (expected), 0.03)
                << "profile " << profile << " at " << f << " Hz";
        }
}

// The same analysis that measures the bands turns them: input leaning toward the lows has its low
// band turned down and its top band up; input leaning toward the highs the other way round.
TEST (VoiceChain, BroadcastFitSettlesToDifferentCurvesOnDifferentlyTiltedInput)
{
    const int length = (int) rate * 4;
    double gainDb[2][2] = {}; // [tilt][low band, top band]
    const double steps[2] = { -8.0, 8.0 };
    for (int t = 0; t < 2; ++t)
    {
        const auto settings = toneSettings (1, 0.0f, 100.0f, 0);
        VoiceChain chain;
        chain.prepare (rate, settings);
        const auto input = tiltedTones (steps[t], length);
        auto output = input;
        run (chain, output, settings);
        for (int b = 0; b < 2; ++b)
        {
            const double f = b == 0 ? 160.0 : 6500.0;
            gainDb[t][b] = dB (toneAmplitude (output.getReadPointer (0), length, f, rate)
                               / toneAmplitude (input.getReadPointer (0), length - 96, f, rate));
        }
    }
    // Both tilts drive the targets of the outer bands into the +-3.5 dB limits, in opposite
    // directions: 7 dB x 0.58 x 1.3 = 5.3 dB apart in the band term, most of it at the band centre.
    EXPECT_LT (gainDb[0][0], gainDb[1][0] - 3.0) << "low band: turned down for low-heavy input";
    EXPECT_GT (gainDb[0][1], gainDb[1][1] + 3.0) << "top band: turned up for low-heavy input";
}

TEST (BroadcastFit, TargetsOfATiltedVoiceReachTheLimits)
{
    const int length = (int) rate * 3;
    const double steps[2] = { -8.0, 8.0 };
    for (int t = 0; t < 2; ++t)
    {
        BroadcastFit fit;
        fit.prepare (rate);
        const auto input = tiltedTones (steps[t], length);
        for (int i = 0; i < length; ++i)
        {
            const float x = input.getSample (0, i);
            float y = 0.0f;
            fit.process (&x, &y, 1, 1.0f, 0);
        }
        const float sign = t == 0 ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ (fit.getBandTargetsDb()[0], -3.5f * sign);
        EXPECT_FLOAT_EQ (fit.getBandTargetsDb()[4], 3.5f * sign);
        // 3 s is almost six 520 ms time constants.
        EXPECT_NEAR (fit.getBandCorrectionsDb()[0], -3.5f * sign, 0.02f);
    }
}

// A steady input with no energy in any band (a constant level: the band-passes block it) has five
// equal band levels, so the targets are the profile's balance targets; with A = 1 the band terms
// settle at 0.58 x target + static offset. Below -52 dB the targets are 0 instead.
TEST (BroadcastFit, EqualBandsGiveTheProfileTargetsAndQuietInputFallsBack)
{
    struct Case
    {
        int profile;
        float levelDb;
        std::array<float, 5> expectedTermsDb;
    };
    const Case cases[] = {
        { 0, -20.0f, { 2.756f, -1.686f, 0.25f, 3.546f, 0.106f } },
        { 1, -20.0f, { -0.598f, -1.07f, 0.864f, 3.478f, 1.17f } },
        { 0, -51.9f, { 2.756f, -1.686f, 0.25f, 3.546f, 0.106f } },
        { 0, -52.1f, { 0.9f, -2.15f, 0.25f, 2.85f, 1.15f } }, // the static offsets alone
        { 1, -70.0f, { -0.25f, -1.65f, 0.4f, 2.55f, 1.75f } },
    };
    for (const auto& c : cases)
    {
        BroadcastFit fit;
        fit.prepare (rate);
        const float level = juce::Decibels::decibelsToGain (c.levelDb);
        for (int i = 0; i < (int) rate * 8; ++i)
        {
            float y = 0.0f;
            fit.process (&level, &y, 1, 1.0f, c.profile);
        }
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR (fit.bandGainDb (k, c.profile, 1.0f), c.expectedTermsDb[(size_t) k], 0.002f)
                << "profile " << c.profile << " at " << c.levelDb << " dB, band " << k;
    }
}

// When the voice drops below -52 dB the targets become 0 at the next update and the corrections
// decay toward 0 with the 520 ms time constant.
TEST (BroadcastFit, CorrectionsDecayWithTheirTimeConstantWhenTheVoiceStops)
{
    BroadcastFit fit;
    fit.prepare (rate);
    const float loud = 0.1f, quiet = juce::Decibels::decibelsToGain (-70.0f);
    float y = 0.0f;
    for (int i = 0; i < (int) rate * 8; ++i)
        fit.process (&loud, &y, 1, 1.0f, 0);
    const auto settled = fit.getBandCorrectionsDb();
    ASSERT_NEAR (settled[0], 3.2f, 0.01f);

    // The broadband envelope falls from -20 dB toward -70 dB with its 180 ms release and passes
    // -52 dB after 0.18 x ln((0.1 - q) / (g - q)) s = 32966 samples (q, g: -70 and -52 dB as gains);
    // the targets follow at the next 64-sample update. 520 ms later the corrections are down to
    // 1/e of where they started.
    int gateClosed = -1;
    std::array<float, 5> atGate {};
    for (int i = 0; i < (int) rate * 3; ++i)
    {
        fit.process (&quiet, &y, 1, 1.0f, 0);
        if (gateClosed < 0 && fit.getBandTargetsDb()[0] == 0.0f)
        {
            gateClosed = i;
            atGate = fit.getBandCorrectionsDb();
        }
        if (gateClosed >= 0 && i == gateClosed + (int) (0.52 * rate))
        {
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR (fit.getBandCorrectionsDb()[(size_t) k], atGate[(size_t) k] * std::exp (-1.0f), 0.01f) << k;
        }
    }
    EXPECT_GE (gateClosed, 32966 - 2);
    EXPECT_LE (gateClosed, 32966 + 64);
}

TEST (VoiceChain, BroadcastFitAtAmountZeroAndEqSwitchedOffAreTransparent)
{
    const int length = (int) rate * 2;
    const auto input = tiltedTones (-8.0, length);

    // Amount 0 (presence 0 too): the analysis runs, but nothing reaches the signal.
    // Switched off: Broadcast Fit and Magic EQ both fade out, at full amounts.
    auto atZero = toneSettings (2, 0.0f, 0.0f, 1);
    auto switchedOff = toneSettings (2, 100.0f, 100.0f, 1);
    switchedOff.eqEnabled = false;

    for (const auto& settings : { atZero, switchedOff })
    {
        VoiceChain chain;
        chain.prepare (rate, settings);
        auto output = input;
        run (chain, output, settings);
        for (int i = 96; i < length; ++i)
            ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - 96));
    }

    // Switched off while running: exact again 50 ms after the switch (plus the lookahead).
    auto on = switchedOff;
    on.eqEnabled = true;
    VoiceChain chain;
    chain.prepare (rate, on);
    auto output = input;
    const int change = length / 2;
    run (chain, output, on, 0, change);
    run (chain, output, switchedOff, change, length - change);
    double differenceBefore = 0.0;
    for (int i = change - 4800; i < change; ++i)
        differenceBefore += std::abs (output.getSample (0, i) - input.getSample (0, i - 96));
    EXPECT_GT (differenceBefore, 1.0) << "both sections were audibly on before the switch";
    for (int i = change + 96 + 2400; i < length; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - 96));
}

// All three curves run on every sample, so a mode change is an exact linear crossfade over 50 ms
// between what a chain fixed at the old mode and one fixed at the new mode give. The curves sit
// after the lookahead, so the crossfade starts at the first output sample of the block of the change.
TEST (VoiceChain, EqModeChangeIsALinearFiftyMillisecondCrossfade)
{
    const auto warm = toneSettings (0, 100.0f);
    const auto air = toneSettings (2, 100.0f);
    const int length = 12000, change = 4800, ramp = 2400;
    const auto r = runSwitch (rate, warm, air, tiltedTones (0.0, length), change);
    const auto& outWarm = r.fixedFrom;
    const auto& outAir = r.fixedTo;
    const auto& outSwitched = r.switched;

    for (int i = 0; i < change; ++i)
        ASSERT_EQ (outSwitched.getSample (0, i), outWarm.getSample (0, i));
    for (int i = change; i < length; ++i)
    {
        const float w = std::min (1.0f, (float) (i - change + 1) / ramp);
        const float expected = (1.0f - w) * outWarm.getSample (0, i) + w * outAir.getSample (0, i);
        ASSERT_NEAR (outSwitched.getSample (0, i), expected, 2.0e-5f) << i;
    }
    double apart = 0.0;
    for (int i = change; i < change + ramp; ++i)
        apart += std::abs (outWarm.getSample (0, i) - outAir.getSample (0, i));
    EXPECT_GT (apart / ramp, 0.01) << "the two curves differ clearly during the crossfade";
}

// At high rates the 50 ms ramp has so many steps that the linear smoother's rounding can leave the
// Broadcast Fit amount a hair below 0 on its last step toward 0 (at 192 kHz from 13, 26, 52, 73 or
// 83 %; from the same values at 176.4 kHz it ends at 0 cleanly). The strength law raises the amount to a fractional power; a NaN there turns every band
// gain into the gain floor for that sample, cutting 82 % of the five bands at once: a click. The
// ramp down must stay as smooth as the tone itself.
TEST (VoiceChain, BroadcastFitRampDownToZeroIsSmoothAtHighRates)
{
    for (double sr : { 176400.0, 192000.0 })
        for (float start : { 13.0f, 26.0f, 52.0f, 73.0f, 83.0f })
        {
            auto settings = toneSettings (1, 35.0f, start);
            VoiceChain chain;
            chain.prepare (sr, settings);
            const int half = (int) (sr * 0.2);
            auto signal = sine (sr, 1000.0, 0.1f, 2 * half);
            run (chain, signal, settings, 0, half);
            settings.broadcastFit = 0.0f;
            run (chain, signal, settings, half, half);
            ASSERT_TRUE (testsignals::allFinite (signal));

            // A 1 kHz tone of 0.1, lifted at most a few dB, changes its slope by at most
            // 0.1 x 2 x (2 pi 1000 / sr)^2 = 2.2e-4 per sample; the click is hundreds of times that.
            float largestBend = 0.0f;
            for (int i = half - 4800; i < 2 * half - 1; ++i)
                largestBend = std::max (largestBend, std::abs (signal.getSample (0, i + 1) - 2.0f * signal.getSample (0, i)
                                                               + signal.getSample (0, i - 1)));
            EXPECT_LT (largestBend, 1.0e-3f) << sr << " Hz from " << start << " %";
        }
}

TEST (BroadcastFit, StrengthOfAnAmountJustBelowZeroIsZero)
{
    for (float f : { -1.0e-8f, -3.0e-6f, -0.0f })
    {
        const float strength = BroadcastFit::amountFor (f, 1.0f);
        EXPECT_TRUE (std::isfinite (strength)) << f;
        EXPECT_EQ (strength, 0.0f) << f;
    }
}
