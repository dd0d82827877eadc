#include <gtest/gtest.h>

#include "engine/stages/voice/LevelingCompressor.h"
#include "support/TestSignals.h"
#include "support/VoiceChainDriver.h"

#include <random>

using namespace voicetest;

namespace
{
constexpr double rate = 48000.0;
constexpr int rampSamples = 2400; // 50 ms at 48 kHz

VoiceSettings compressorOnly (float compress)
{
    auto s = transparentSettings();
    s.compress = compress;
    s.compressEnabled = true;
    return s;
}

// The largest magnitude of channel 0 over [start, end).
float peakOf (const juce::AudioBuffer<float>& b, int start, int end)
{
    return b.getMagnitude (0, start, end - start);
}

// Narrow-band noise around 6.5 kHz (four band-passes in series, so no skirts reach far outside the
// de-esser's band): the sibilant band, at an RMS of rmsDb.
juce::AudioBuffer<float> sibilantNoise (float rmsDb, int length, unsigned seed)
{
    juce::AudioBuffer<float> b (1, length);
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeBandPass (rate, 6500.0f, 10.0f);
    juce::dsp::IIR::Filter<float> band[4] = { { coefficients }, { coefficients }, { coefficients }, { coefficients } };
    for (int i = 0; i < length; ++i)
    {
        float x = noise (rng);
        for (auto& f : band)
            x = f.processSample (x);
        b.setSample (0, i, x);
    }
    const float scale = juce::Decibels::decibelsToGain (rmsDb) / (float) testsignals::rms (b, 0, length / 2);
    b.applyGain (scale);
    return b;
}
} // namespace

TEST (VoiceChain, TransparentSettingsDelayTheInputByExactlyTheLookahead)
{
    struct Case
    {
        double rate;
        int lookahead;
    };
    const Case cases[] = { { 44100.0, 88 }, { 48000.0, 96 }, { 96000.0, 192 }, { 16000.0, 32 },
                           { 8000.0, 16 },  { 750.0, 2 },    { 250.0, 1 } };

    for (const auto& c : cases)
    {
        // Low cut off and every amount at 0, with the compressor and the tone sections switched on.
        VoiceSettings s;
        s.compress = 0.0f;
        s.deEsser = 0.0f;
        s.broadcastFit = 0.0f;
        s.presence = 0.0f;
        s.lowCutMode = 0;

        VoiceChain chain;
        chain.prepare (c.rate, s);
        EXPECT_EQ (chain.getLookaheadSamples(), c.lookahead) << c.rate;

        juce::AudioBuffer<float> input (2, 3000);
        std::mt19937 rng (3);
        testsignals::fillNoise (input, 0.9f, rng);
        juce::AudioBuffer<float> output (input);
        run (chain, output, s, 0, -1, 333);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < c.lookahead; ++i)
                ASSERT_EQ (output.getSample (ch, i), 0.0f) << c.rate;
            for (int i = c.lookahead; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - c.lookahead)) << c.rate << " @" << i;
        }
        EXPECT_EQ (chain.reductionDb(), 0.0f);
    }
}

TEST (VoiceChain, MonoBufferAndEmptyBuffersAreHandled)
{
    VoiceChain unprepared;
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 0, 0.5f);
    unprepared.process (block, transparentSettings()); // no lookahead line yet: leaves the audio alone
    EXPECT_EQ (block.getSample (0, 0), 0.5f);

    VoiceChain chain;
    chain.prepare (rate, transparentSettings());
    juce::AudioBuffer<float> empty (2, 0);
    chain.process (empty, transparentSettings());

    auto mono = sine (rate, 1000.0, 0.5f, 4800, 1);
    const auto original = mono;
    run (chain, mono, transparentSettings());
    for (int i = 96; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), original.getSample (0, i - 96));
}

// Steady detector level (a tone at half the rate): the reading is the soft-knee law, capped.
TEST (VoiceChain, CompressorReadingFollowsTheLevelingLawAndItsCap)
{
    struct Case
    {
        float compress;
        float levelDb;
        float expectedDb;
    };
    const Case cases[] = {
        { 45.0f, -17.0f, 1.0704f }, // at the threshold, inside the 14 dB knee
        { 45.0f, -10.0f, 3.24f },   // 4.28 dB by the ratio, capped at 7.2 x 0.45
        { 45.0f, -30.0f, 0.0f },    // below the knee
        { 75.0f, -20.0f, 4.0797f }, // emphasis term in the threshold and ratio
        { 75.0f, -12.0f, 5.6468f }, // cap 7.2 x 0.75 + 0.8 x emphasis
        { 100.0f, -20.0f, 8.0f },   // 12.86 dB by the ratio, capped at 8
        { 0.0f, 0.0f, 0.0f },       // ratio 1: never any reduction
    };

    for (const auto& c : cases)
    {
        const auto settings = compressorOnly (c.compress);
        VoiceChain chain;
        chain.prepare (rate, settings);
        const float amplitude = juce::Decibels::decibelsToGain (c.levelDb);
        auto signal = nyquistTone (amplitude, (int) rate * 2);
        run (chain, signal, settings);

        EXPECT_NEAR (chain.reductionDb(), c.expectedDb, 0.01f) << c.compress << " % at " << c.levelDb << " dB";
        const float outDb = (float) dB (peakOf (signal, signal.getNumSamples() - 480, signal.getNumSamples()));
        EXPECT_NEAR (outDb, c.levelDb - c.expectedDb, 0.02f) << "the reduction is applied, not only reported";
    }
}

// One detector for both channels: a loud left channel turns a quiet right channel down by the same
// gain (compress 45 at -10 dB: the 3.24 dB cap), though the right alone would never be reduced.
TEST (VoiceChain, CompressorGainIsLinkedAcrossTheChannels)
{
    const auto settings = compressorOnly (45.0f);
    for (bool loudLeft : { false, true })
    {
        VoiceChain chain;
        chain.prepare (rate, settings);
        auto signal = nyquistTone (juce::Decibels::decibelsToGain (-40.0f), (int) rate * 2);
        if (loudLeft)
            signal.copyFrom (0, 0, nyquistTone (juce::Decibels::decibelsToGain (-10.0f), (int) rate * 2, 1), 0, 0,
                             signal.getNumSamples());
        run (chain, signal, settings);
        const double rightDb = dB (signal.getMagnitude (1, signal.getNumSamples() - 480, 480));
        EXPECT_NEAR (rightDb, loudLeft ? -40.0 - 3.24 : -40.0, 0.02) << (loudLeft ? "linked" : "alone");
    }
}

// With the amount pulled to 0 the leveling reduction releases toward 0 with a time constant of
// 115 + 245 x min(reduction / 8, 1) ms: from 6 to 3 dB takes 115 ln 2 + 30.625 x 3 = 171.6 ms and
// from 2 to 1 dB 115 ln 2 + 30.625 = 110.3 ms (a fixed 115 ms release would take 79.7 ms for both).
TEST (VoiceChain, LevelingReleaseSlowsAsTheReductionDeepens)
{
    auto settings = compressorOnly (100.0f);
    VoiceChain chain;
    chain.prepare (rate, settings);
    auto loud = nyquistTone (0.7f, (int) rate);
    run (chain, loud, settings);
    ASSERT_NEAR (chain.reductionDb(), 8.0f, 0.01f);

    settings.compress = 0.0f;
    const int block = 8;
    auto tone = nyquistTone (0.7f, block);
    double crossing[4] = { -1, -1, -1, -1 };
    const float levels[4] = { 6.0f, 3.0f, 2.0f, 1.0f };
    for (int b = 0; b < (int) rate / block; ++b)
    {
        chain.process (tone, settings);
        for (int k = 0; k < 4; ++k)
            if (crossing[k] < 0.0 && chain.reductionDb() <= levels[k])
                crossing[k] = (b + 1) * block / rate * 1000.0;
    }
    ASSERT_GT (crossing[0], 50.0) << "the amount ramp (50 ms) is over before the measurement starts";
    EXPECT_NEAR (crossing[1] - crossing[0], 171.6, 171.6 * 0.03);
    EXPECT_NEAR (crossing[3] - crossing[2], 110.3, 110.3 * 0.03);
}

// The burst reaches the detector 2 ms before it reaches the output, so the very first burst sample
// that leaves is already turned down: the leveling term alone has had 2 ms of its 2.5 ms attack
// toward its 8 dB cap (8 x (1 - e^-0.8) = 4.4 dB), the transient term adds at most 0.8 dB.
TEST (VoiceChain, LookaheadTurnsATransientDownBeforeItLeaves)
{
    const auto settings = compressorOnly (100.0f);
    VoiceChain chain;
    chain.prepare (rate, settings);
    const int lookahead = chain.getLookaheadSamples();

    const int burstStart = 24000;
    auto signal = nyquistTone (0.001f, 36000);
    for (int c = 0; c < 2; ++c)
        for (int i = burstStart; i < signal.getNumSamples(); ++i)
            signal.setSample (c, i, (i % 2 == 0) ? 0.9f : -0.9f);
    run (chain, signal, settings, 0, -1, 64);

    EXPECT_LT (std::abs (signal.getSample (0, burstStart + lookahead - 1)), 0.001f) << "still the quiet tone";
    const double firstBurstDb = dB (std::abs (signal.getSample (0, burstStart + lookahead)) / 0.9);
    EXPECT_LT (firstBurstDb, -4.0);
    EXPECT_GT (firstBurstDb, -8.8);
}

TEST (VoiceChain, CompressEnabledOffFadesToUnityGainWhileTheDetectorKeepsRunning)
{
    auto settings = compressorOnly (100.0f);
    VoiceChain chain;
    chain.prepare (rate, settings);
    auto loud = nyquistTone (0.7f, (int) rate);
    run (chain, loud, settings);
    ASSERT_NEAR (chain.reductionDb(), 8.0f, 0.01f);

    settings.compressEnabled = false;
    auto fade = nyquistTone (0.7f, rampSamples + 480);
    run (chain, fade, settings);
    EXPECT_EQ (chain.reductionDb(), 0.0f);
    for (int i = rampSamples + 96; i < fade.getNumSamples(); ++i)
        ASSERT_EQ (std::abs (fade.getSample (0, i)), 0.7f) << "unity gain once the 50 ms fade is over";

    // Switched on again, the envelopes are still settled: the reading is the 8 dB reduction scaled
    // by the linear 50 ms fade-in, half of it half way.
    settings.compressEnabled = true;
    auto back = nyquistTone (0.7f, rampSamples / 2);
    run (chain, back, settings);
    EXPECT_NEAR (chain.reductionDb(), 4.0f, 0.05f);
}

TEST (VoiceChain, DeEsserTurnsDownTheSibilantBandByItsLimit)
{
    // A loud sibilant band sits far above every threshold (-12 dB - 24 dB x amount), so the
    // reduction is the limit, 10 dB x amount; at amount 0 the band is untouched.
    const float amounts[] = { 0.0f, 30.0f, 60.0f, 100.0f };
    for (float amount : amounts)
    {
        auto settings = transparentSettings();
        settings.deEsser = amount;
        VoiceChain chain;
        chain.prepare (rate, settings);

        const int length = (int) rate * 2;
        const auto input = sibilantNoise (-12.0f, length, 5);
        auto output = input;
        run (chain, output, settings);

        const double inDb = dB (testsignals::rms (input, 0, length / 2, length / 2 - 96));
        const double outDb = dB (testsignals::rms (output, 0, length / 2 + 96, length / 2 - 96));
        EXPECT_NEAR (outDb - inDb, -0.1 * amount, 0.3) << amount;
    }
}

TEST (VoiceChain, DeEsserLeavesAVowelBandToneAlmostUntouched)
{
    // A 500 Hz tone reaches the 6.5 kHz band-pass about 20 dB down; the band reduction it causes
    // only removes that small, nearly quadrature part: well under 0.1 dB of the tone.
    auto settings = transparentSettings();
    settings.deEsser = 100.0f;
    VoiceChain chain;
    chain.prepare (rate, settings);
    auto tone = sine (rate, 500.0, 0.5f, (int) rate);
    run (chain, tone, settings);
    EXPECT_NEAR (dB (toneAmplitude (tone.getReadPointer (0), tone.getNumSamples(), 500.0, rate) / 0.5), 0.0, 0.1);
}

TEST (VoiceChain, DeEsserDetectorIsLinkedAcrossTheChannels)
{
    // Right: a quiet 6.5 kHz tone, far below the threshold on its own.
    auto settings = transparentSettings();
    settings.deEsser = 100.0f;
    const int length = (int) rate * 2;
    const float quiet = juce::Decibels::decibelsToGain (-50.0f);

    for (bool sibilantLeft : { false, true })
    {
        VoiceChain chain;
        chain.prepare (rate, settings);
        juce::AudioBuffer<float> signal (2, length);
        signal.clear();
        if (sibilantLeft)
            signal.copyFrom (0, 0, sibilantNoise (-12.0f, length, 9), 0, 0, length);
        auto tone = sine (rate, 6500.0, quiet, length, 1);
        signal.copyFrom (1, 0, tone, 0, 0, length);
        run (chain, signal, settings);

        const double rightDb = dB (toneAmplitude (signal.getReadPointer (1), length, 6500.0, rate) / quiet);
        if (sibilantLeft)
            EXPECT_NEAR (rightDb, -10.0, 0.3) << "the left channel's sibilance turns the right band down equally";
        else
            EXPECT_NEAR (rightDb, 0.0, 0.05);
    }
}

// Second-order Butterworth high-pass: |H| = x^2 / sqrt(1 + x^4), x = f / fc.
TEST (VoiceChain, LowCutResponses)
{
    const auto butterworthDb = [] (double f, double fc)
    {
        const double x2 = (f / fc) * (f / fc);
        return dB (x2 / std::sqrt (1.0 + x2 * x2));
    };
    struct Case
    {
        int mode;
        double cutoff; // 0: no filter
    };
    const Case cases[] = { { 0, 0.0 }, { 1, 60.0 }, { 2, 90.0 }, { 5, 90.0 }, { -1, 0.0 } };
    const double frequencies[] = { 30.0, 60.0, 90.0, 180.0, 1000.0 };

    for (const auto& c : cases)
    {
        auto settings = transparentSettings();
        settings.lowCutMode = c.mode;
        for (double f : frequencies)
        {
            VoiceChain chain;
            chain.prepare (rate, settings);
            auto tone = sine (rate, f, 0.25f, (int) rate);
            run (chain, tone, settings);
            const double measured = dB (toneAmplitude (tone.getReadPointer (0), tone.getNumSamples(), f, rate, 0.5) / 0.25);
            const double expected = c.cutoff > 0.0 ? butterworthDb (f, c.cutoff) : 0.0;
            EXPECT_NEAR (measured, expected, 0.05) << "mode " << c.mode << " at " << f << " Hz";
        }
    }
}

// Both high-passes run all the time, so a mode change is an exact linear crossfade, over 50 ms from
// the block of the change, between the output a chain fixed at Off gives and the one a chain fixed
// at 90 Hz gives.
TEST (VoiceChain, LowCutModeChangeIsALinearFiftyMillisecondCrossfade)
{
    auto off = transparentSettings();
    auto at90 = transparentSettings();
    at90.lowCutMode = 2;

    const int length = 12000, change = 4800;
    const auto r = runSwitch (rate, off, at90, sine (rate, 40.0, 0.5f, length, 1), change);
    const auto& outOff = r.fixedFrom;
    const auto& out90 = r.fixedTo;
    const auto& outSwitched = r.switched;
    const int lookahead = r.lookahead;
    for (int i = 0; i < change + lookahead; ++i)
        ASSERT_EQ (outSwitched.getSample (0, i), outOff.getSample (0, i));
    for (int i = change + lookahead; i < length; ++i)
    {
        const float w = std::min (1.0f, (float) (i - change - lookahead + 1) / rampSamples);
        const float expected = (1.0f - w) * outOff.getSample (0, i) + w * out90.getSample (0, i);
        ASSERT_NEAR (outSwitched.getSample (0, i), expected, 2.0e-5f) << i;
    }
    // Half way the two paths differ clearly, so the comparison above is not trivial there.
    const int mid = change + lookahead + rampSamples / 2;
    EXPECT_GT (std::abs (outOff.getSample (0, mid) - out90.getSample (0, mid)), 0.05f);
}

// The transient term answers a sudden peak above the mean-square level, limited to 0.7 s + 0.1 E
// dB, and fades once the mean-square detector has caught up.
TEST (LevelingCompressor, TransientTermIsLimitedAndFadesWhenTheLevelCatchesUp)
{
    struct Case
    {
        float amount;
        float limitDb;
    };
    const Case cases[] = { { 0.45f, 0.315f }, { 1.0f, 0.8f } };
    for (const auto& c : cases)
    {
        LevelingCompressor compressor;
        compressor.prepare (rate);
        compressor.setBlockAmount (c.amount * 100.0f);
        for (int i = 0; i < 24000; ++i)
            compressor.computeReductionDb (0.01f, c.amount);
        EXPECT_LT (compressor.getTransientReductionDb(), 1.0e-3f) << "a steady level has no transient";

        float largest = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            compressor.computeReductionDb (1.0f, c.amount);
            largest = std::max (largest, compressor.getTransientReductionDb());
        }
        EXPECT_LE (largest, c.limitDb + 1.0e-5f);
        EXPECT_GT (largest, 0.97f * c.limitDb);
        EXPECT_LT (compressor.getTransientReductionDb(), 0.01f);
    }
}

// The de-esser band sits at 6.5 kHz wherever the rate allows it; at 8 kHz, where 6.5 kHz is above
// half the rate, it is designed at 0.45 x 8000 = 3600 Hz. A loud tone at the band centre passes the
// band-pass at unity, so it is turned down by exactly the full-amount limit of 10 dB.
TEST (VoiceChain, DeEsserBandCentreAtEachRate)
{
    struct Case
    {
        double rate;
        double centre;
    };
    const Case cases[] = { { 8000.0, 3600.0 }, { 16000.0, 6500.0 }, { 48000.0, 6500.0 } };
    for (const auto& c : cases)
    {
        auto settings = transparentSettings();
        settings.deEsser = 100.0f;
        VoiceChain chain;
        chain.prepare (c.rate, settings);
        auto tone = sine (c.rate, c.centre, 0.5f, (int) c.rate);
        run (chain, tone, settings);
        const double gainDb = dB (toneAmplitude (tone.getReadPointer (0), tone.getNumSamples(), c.centre, c.rate) / 0.5);
        EXPECT_NEAR (gainDb, -10.0, 0.1) << c.rate;
        EXPECT_TRUE (testsignals::allFinite (tone));
    }
}

// Preparing again (here at another rate, after loud processing with every section busy) leaves
// nothing of the old signal state: the chain then behaves exactly like a new one prepared the same
// way. jumpToSettings sets every control at once, so a chain prepared with other settings and
// jumped before its first block also behaves like one prepared with the new settings.
TEST (VoiceChain, PrepareAgainAndJumpToSettingsStartFresh)
{
    VoiceSettings busy;
    busy.compress = 100.0f, busy.deEsser = 100.0f, busy.presence = 100.0f, busy.eqMode = 2, busy.lowCutMode = 2;
    busy.broadcastFit = 100.0f, busy.broadcastFitProfile = 1;
    VoiceSettings other;
    other.compress = 20.0f, other.deEsser = 0.0f, other.presence = 10.0f, other.eqMode = 0, other.lowCutMode = 0;
    other.compressEnabled = false, other.eqEnabled = false, other.broadcastFit = 30.0f;

    std::mt19937 rng (21);
    juce::AudioBuffer<float> loud (2, 48000), probe (2, 44100);
    testsignals::fillNoise (loud, 0.9f, rng);
    testsignals::fillNoise (probe, 0.3f, rng);

    VoiceChain fresh;
    fresh.prepare (44100.0, busy);
    auto expected = probe;
    run (fresh, expected, busy, 0, -1, 100);

    VoiceChain reused;
    reused.prepare (rate, busy);
    run (reused, loud, busy);
    ASSERT_GT (reused.reductionDb(), 1.0f);
    reused.prepare (44100.0, busy);
    EXPECT_EQ (reused.reductionDb(), 0.0f);
    EXPECT_EQ (reused.getLookaheadSamples(), 88);
    auto again = probe;
    run (reused, again, busy, 0, -1, 100);

    VoiceChain jumped;
    jumped.prepare (44100.0, other);
    jumped.jumpToSettings (busy);
    auto afterJump = probe;
    run (jumped, afterJump, busy, 0, -1, 100);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < probe.getNumSamples(); ++i)
        {
            ASSERT_EQ (again.getSample (c, i), expected.getSample (c, i)) << c << " @" << i;
            ASSERT_EQ (afterJump.getSample (c, i), expected.getSample (c, i)) << c << " @" << i;
        }
    EXPECT_EQ (reused.reductionDb(), fresh.reductionDb());
}
