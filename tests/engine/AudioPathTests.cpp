/*
 * Tests the processor's audio path through ProcessorHarness using noise, sines and DC: reported
 * latency, bypass, oversize and unprepared blocks, the ceiling and soft clip, auto level, meters,
 * mono input, non-finite input and gain ramps. Recorder keeps every input and output sample, so a
 * test can compare the output with the input delayed by the reported latency.
 * referenceOversamplerLatency builds its own JUCE oversampler to give the expected oversampling
 * latency. Most tests set the quality and parameters, then prepare, then process.
 */
#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <deque>
#include <random>

namespace
{
namespace id = ParameterIds;

int referenceOversamplerLatency (int quality)
{
    // Two channels; the factor argument is a power of two, so quality 0 gives one 2x stage and
    // quality 1 gives two stages (4x). The filters are half-band equiripple FIR with maximum
    // quality and integer latency.
    juce::dsp::Oversampling<float> reference (2, quality == 0 ? 1 : 2,
                                              juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    reference.initProcessing (512);
    // getLatencyInSamples returns a floating value, so it is rounded to compare with the
    // processor's integer latency.
    return juce::roundToInt (reference.getLatencyInSamples());
}

// Streams random stereo noise through the harness, keeping a copy of all input and output.
struct Recorder
{
    explicit Recorder (ProcessorHarness& harnessToUse, unsigned seed = 1) : harness (harnessToUse), rng (seed) {}

    // A blockSize of zero or less means the harness's own block size.
    void run (int blocks, float amplitude, int blockSize = -1)
    {
        const int size = blockSize > 0 ? blockSize : harness.blockSize;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, size);
            // The generator lives in the Recorder, so successive runs continue one random
            // sequence, and two Recorders with the same seed feed identical streams.
            testsignals::fillNoise (buffer, amplitude, rng);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    input[(size_t) c].push_back (buffer.getSample (c, i));
            harness.process (buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    output[(size_t) c].push_back (buffer.getSample (c, i));
        }
    }

    ProcessorHarness& harness;
    std::mt19937 rng;
    std::vector<float> input[2], output[2];
};
} // namespace

TEST (AudioPath, ReportedLatencyIsOversamplerPlusLookahead)
{
    struct Case
    {
        double rate;
        int lookahead;
    };
    // The lookahead values match 2 ms rounded to the nearest sample: 48000 × 0.002 = 96, 250 ×
    // 0.002 = 0.5 → 1, 750 × 0.002 = 1.5 → 2.
    const Case cases[] = { { 44100.0, 88 }, { 48000.0, 96 }, { 96000.0, 192 }, { 250.0, 1 }, { 750.0, 2 } };

    for (int quality = 0; quality < 2; ++quality)
    {
        const int oversamplerLatency = referenceOversamplerLatency (quality);
        EXPECT_GT (oversamplerLatency, 0);
        for (const auto& c : cases)
        {
            ProcessorHarness h;
            h.processor->setOversamplingQuality (quality);
            h.prepare (c.rate, 512);
            EXPECT_EQ (h.processor->getLatencySamples(), oversamplerLatency + c.lookahead)
                << "rate " << c.rate << " quality " << quality;
        }
    }
    // The two qualities must differ in latency, or the test could not tell which oversampler was
    // built.
    EXPECT_NE (referenceOversamplerLatency (0), referenceOversamplerLatency (1));
}

TEST (AudioPath, OversamplingQualityIsClampedAndRepreparesOnlyOnChange)
{
    ProcessorHarness h;
    h.prepare (48000.0, 512);
    const int latencyX2 = h.processor->getLatencySamples();

    // 7 is clamped to 1; changing the quality of a prepared processor rebuilds it at once and does
    // not leave it suspended.
    h.processor->setOversamplingQuality (7);
    EXPECT_EQ (h.processor->getOversamplingQuality(), 1);
    EXPECT_EQ (h.processor->getLatencySamples(), referenceOversamplerLatency (1) + 96);
    EXPECT_FALSE (h.processor->isSuspended());

    h.processor->setOversamplingQuality (-2);
    EXPECT_EQ (h.processor->getOversamplingQuality(), 0);
    // Going back to 0 restores the latency measured before any change, so quality 0 is the
    // default.
    EXPECT_EQ (h.processor->getLatencySamples(), latencyX2);

    // Unprepared: the quality is only stored; the next prepare builds for it.
    QuellbrookTarnwickAudioProcessor fresh;
    fresh.setOversamplingQuality (1);
    // No latency is reported until prepareToPlay has run.
    EXPECT_EQ (fresh.getLatencySamples(), 0);
    fresh.prepareToPlay (48000.0, 512);
    EXPECT_EQ (fresh.getLatencySamples(), referenceOversamplerLatency (1) + 96);
}

TEST (AudioPath, BypassIsTheInputDelayedByExactlyTheReportedLatency)
{
    for (int quality = 0; quality < 2; ++quality)
    {
        ProcessorHarness h;
        h.processor->setOversamplingQuality (quality);
        h.setPlain (id::bypass, 1.0f);
        h.setPlain (id::inputGain, 12.0f);  // must not reach the bypassed output
        h.setPlain (id::ceiling, -6.0f);    // nor must the ceiling
        h.prepare (48000.0, 480);

        Recorder recorder (h);
        recorder.run (10, 0.99f);
        const int latency = h.processor->getLatencySamples();
        // More than the 96-sample lookahead, so the oversampler's share is included.
        ASSERT_GT (latency, 96);

        for (int c = 0; c < 2; ++c)
        {
            // Exact zeros: the dry delay line starts empty after prepare.
            for (int i = 0; i < latency; ++i)
                ASSERT_EQ (recorder.output[c][(size_t) i], 0.0f);
            for (size_t i = (size_t) latency; i < recorder.output[c].size(); ++i)
                ASSERT_NEAR (recorder.output[c][i], recorder.input[c][i - (size_t) latency], 1.0e-6f) << i;
        }
        // In bypass the reduction meters read zero.
        EXPECT_FLOAT_EQ (h.processor->compressorReductionDb, 0.0f);
        EXPECT_FLOAT_EQ (h.processor->gateReductionDb, 0.0f);
        EXPECT_FLOAT_EQ (h.processor->glueReductionDb, 0.0f);
    }
}

TEST (AudioPath, BypassCrossfadeTakesThirtyMilliseconds)
{
    ProcessorHarness h;
    h.setNeutral();
    h.prepare (48000.0, 480);
    Recorder recorder (h);
    recorder.run (4, 0.1f);

    h.setPlain (id::bypass, 1.0f);
    recorder.run (6, 0.1f);

    // The ramp is floor(0.03 * 48000) = 1440 samples: after it the output is the delayed input.
    const int latency = h.processor->getLatencySamples();
    // Bypass is switched on after the first 4 blocks of 480, so the ramp ends 1440 samples later.
    const size_t rampEnd = 4 * 480 + 1440;
    for (size_t i = rampEnd; i < recorder.output[0].size(); ++i)
        ASSERT_NEAR (recorder.output[0][i], recorder.input[0][i - (size_t) latency], 1.0e-6f);
    // Half way through the ramp it is neither the processed nor the dry signal alone.
    const size_t mid = 4 * 480 + 720;
    double dryError = 0.0;
    for (size_t i = mid; i < mid + 100; ++i)
        dryError += std::abs (recorder.output[0][i] - recorder.input[0][i - (size_t) latency]);
    // This only shows that mid-ramp output differs from the dry signal.
    EXPECT_GT (dryError, 0.0);
}

TEST (AudioPath, OversizeBlockPassesUnchangedAndTheDelayLineContinues)
{
    ProcessorHarness h;
    h.setPlain (id::bypass, 1.0f);
    h.prepare (48000.0, 256);
    // The meter is seeded with a nonzero value so that a later reset can be seen.
    h.processor->compressorReductionDb = 5.0f;

    Recorder before (h, 3);
    before.run (3, 0.5f);

    // 257 samples is one more than the prepared block size of 256.
    juce::AudioBuffer<float> oversize (2, 257);
    std::mt19937 rng (9);
    testsignals::fillNoise (oversize, 0.5f, rng);
    juce::AudioBuffer<float> copy (oversize);
    const float peakBefore = h.processor->outputPeakLeftDb;
    // Seeded again because the bypassed blocks before it may already have zeroed the meter.
    h.processor->compressorReductionDb = 5.0f;
    h.process (oversize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 257; ++i)
            ASSERT_EQ (oversize.getSample (c, i), copy.getSample (c, i));
    EXPECT_FLOAT_EQ (h.processor->compressorReductionDb, 0.0f);
    // The peak meter is not updated by the oversize block.
    EXPECT_FLOAT_EQ (h.processor->outputPeakLeftDb, peakBefore);

    // The next legal block continues the dry line as if the oversize block had not been there.
    Recorder after (h, 4);
    after.run (3, 0.5f);
    // Joining the streams without the oversize block's samples shows that the delay line skipped
    // that block entirely.
    std::vector<float> input (before.input[0]);
    input.insert (input.end(), after.input[0].begin(), after.input[0].end());
    std::vector<float> output (before.output[0]);
    output.insert (output.end(), after.output[0].begin(), after.output[0].end());
    const int latency = h.processor->getLatencySamples();
    for (size_t i = (size_t) latency; i < output.size(); ++i)
        ASSERT_NEAR (output[i], input[i - (size_t) latency], 1.0e-6f);
}

TEST (AudioPath, UnpreparedProcessorPassesAudioUnchanged)
{
    QuellbrookTarnwickAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64), copy (2, 64);
    std::mt19937 rng (5);
    testsignals::fillNoise (buffer, 0.8f, rng);
    copy.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), copy.getSample (c, i));
    // Meters stay at their -100 dB floor and correlation at 1 when nothing has been prepared.
    EXPECT_FLOAT_EQ (processor.inputPeakLeftDb, -100.0f);
    EXPECT_FLOAT_EQ (processor.outputPeakRightDb, -100.0f);
    EXPECT_FLOAT_EQ (processor.stereoCorrelation, 1.0f);
}

TEST (AudioPath, NoSampleExceedsTheCeiling)
{
    for (const bool softClip : { true, false })
        for (const float ceilingDb : { -0.1f, -0.3f, -3.0f, -6.0f })
        {
            ProcessorHarness h;
            h.setPlain (id::softClip, softClip ? 1.0f : 0.0f);
            h.setPlain (id::ceiling, ceilingDb);
            // Together the 18, 6 and 12 dB boosts drive full-scale noise far past every ceiling
            // tested.
            h.setPlain (id::inputGain, 18.0f);
            h.setPlain (id::outputGain, 6.0f);
            h.setPlain (id::makeup, 12.0f);
            h.prepare (48000.0, 512);

            Recorder recorder (h, 11);
            recorder.run (8, 1.0f);
            const float limit = juce::Decibels::decibelsToGain (h.plain (id::ceiling));
            float peak = 0.0f;
            for (const auto& channel : recorder.output)
                for (float s : channel)
                    peak = std::max (peak, std::abs (s));
            EXPECT_LE (peak, limit) << "soft clip " << softClip << " ceiling " << ceilingDb;
            // The peak must also reach more than half the limit, so the test cannot pass on a
            // silent output.
            EXPECT_GT (peak, 0.5f * limit);
        }
}

TEST (AudioPath, SoftClipCurve)
{
    const float ceilings[] = { juce::Decibels::decibelsToGain (-0.1f), juce::Decibels::decibelsToGain (-0.3f),
                               juce::Decibels::decibelsToGain (-6.0f) };
    for (const float C : ceilings)
    {
        // The knee is 1.5 dB below the ceiling but never above -2.5 dB: for a -0.1 dB ceiling the
        // knee is -2.5 dB, and for -6 dB it is -7.5 dB.
        const float knee = std::min (C * std::pow (10.0f, -0.075f), std::pow (10.0f, -0.125f));
        // Identity up to the knee, on both signs.
        for (const float y : { 0.0f, 0.1f * knee, 0.5f * knee, knee })
        {
            EXPECT_EQ (QuellbrookTarnwickAudioProcessor::softClipSample (y, C), y);
            EXPECT_EQ (QuellbrookTarnwickAudioProcessor::softClipSample (-y, C), -y);
        }
        // Above it: odd, monotonic, below the ceiling, approaching it, with unit slope at the knee.
        float previous = knee;
        for (float y = knee + 0.01f; y < 20.0f; y += 0.05f)
        {
            const float t = QuellbrookTarnwickAudioProcessor::softClipSample (y, C);
            EXPECT_LE (t, C);
            EXPECT_GE (t, previous);
            EXPECT_FLOAT_EQ (QuellbrookTarnwickAudioProcessor::softClipSample (-y, C), -t);
            previous = t;
        }
        // By 20 the curve is within 1e-5 of the ceiling.
        EXPECT_NEAR (QuellbrookTarnwickAudioProcessor::softClipSample (20.0f, C), C, 1.0e-5f);
        const float h = 1.0e-3f;
        // A forward difference of h = 0.001 just above the knee must have a slope of about 1, so
        // the curve joins the identity without a corner.
        EXPECT_NEAR ((QuellbrookTarnwickAudioProcessor::softClipSample (knee + h, C) - knee) / h, 1.0f, 0.02f);
    }
}

namespace
{
// Runs a 1 kHz sine at the given level for the given seconds and returns the output level in dB
// over the last 0.5 s.
double runSineAndMeasureDb (ProcessorHarness& h, float amplitude, double seconds)
{
    // Whole blocks only: 6 s at 48000 Hz with 480-sample blocks is 600 blocks, and the last 50 of
    // them form the 0.5 s tail.
    const int blocks = (int) (seconds * h.sampleRate / h.blockSize);
    const int tailBlocks = (int) (0.5 * h.sampleRate / h.blockSize);
    juce::AudioBuffer<float> buffer (2, h.blockSize);
    double sum = 0.0;
    long long samples = 0;
    for (int b = 0; b < blocks; ++b)
    {
        // The sample offset b × blockSize keeps the sine continuous across blocks.
        testsignals::fillSine (buffer, h.sampleRate, 1000.0, amplitude, (long long) b * h.blockSize);
        h.process (buffer);
        if (b >= blocks - tailBlocks)
        {
            const double r = testsignals::rms (buffer, 0);
            // Energy is summed as RMS² × length so the result is the RMS over the whole tail, not
            // a mean of block RMS values.
            sum += r * r * h.blockSize;
            samples += h.blockSize;
        }
    }
    return testsignals::toDb (std::sqrt (sum / (double) samples));
}
} // namespace

TEST (AudioPath, AutoLevelBringsTheOutputBackTowardTheInputLevel)
{
    // 0.1 / √2 ≈ 0.0707, about -23 dB.
    const float amplitude = 0.1f; // -23 dBFS RMS
    const double inputDb = testsignals::toDb (amplitude / std::sqrt (2.0));

    ProcessorHarness off;
    off.setNeutral();
    off.setPlain (id::outputGain, -6.0f);
    off.prepare (48000.0, 480);
    // Without auto level the output is 6 dB below the input.
    EXPECT_NEAR (runSineAndMeasureDb (off, amplitude, 6.0), inputDb - 6.0, 0.3);

    ProcessorHarness on;
    on.setNeutral();
    on.setPlain (id::outputGain, -6.0f);
    on.setPlain (id::autoLevel, 1.0f);
    on.prepare (48000.0, 480);
    // Eight seconds gives auto level time to settle before the last half second is measured.
    EXPECT_NEAR (runSineAndMeasureDb (on, amplitude, 8.0), inputDb, 0.5);

    // More than 9 dB apart: auto level makes up at most 9 dB.
    ProcessorHarness limited;
    limited.setNeutral();
    limited.setPlain (id::outputGain, -15.0f);
    limited.setPlain (id::autoLevel, 1.0f);
    limited.prepare (48000.0, 480);
    // An output gain of -15 dB plus at most 9 dB of makeup leaves the output 6 dB low.
    EXPECT_NEAR (runSineAndMeasureDb (limited, amplitude, 8.0), inputDb - 6.0, 0.5);

    // The law compares with the raw input, before input gain: input gain is taken back too.
    ProcessorHarness boosted;
    boosted.setNeutral();
    boosted.setPlain (id::inputGain, 6.0f);
    boosted.setPlain (id::autoLevel, 1.0f);
    boosted.prepare (48000.0, 480);
    EXPECT_NEAR (runSineAndMeasureDb (boosted, amplitude, 8.0), inputDb, 0.5);

    // Switching auto level off returns to unity over one second.
    on.setPlain (id::autoLevel, 0.0f);
    // Two seconds are run and only the last half is measured, so the return to unity must finish
    // within about 1.5 s.
    EXPECT_NEAR (runSineAndMeasureDb (on, amplitude, 2.0), inputDb - 6.0, 0.3);
}

TEST (AudioPath, AutoLevelHoldsBelowMinusFiftyFiveDbfs)
{
    const float amplitude = 0.0012f; // about -61 dBFS RMS
    const double inputDb = testsignals::toDb (amplitude / std::sqrt (2.0));
    ProcessorHarness h;
    h.setNeutral();
    h.setPlain (id::outputGain, -6.0f);
    h.setPlain (id::autoLevel, 1.0f);
    h.prepare (48000.0, 480);
    // Below the threshold auto level adds no makeup, so the -6 dB output gain shows in full.
    EXPECT_NEAR (runSineAndMeasureDb (h, amplitude, 6.0), inputDb - 6.0, 0.3);
}

TEST (AudioPath, NeutralChainKeepsLevelAndInputGainApplies)
{
    ProcessorHarness h;
    h.setNeutral();
    h.setPlain (id::inputGain, -6.0f);
    h.prepare (44100.0, 441);
    const double inputDb = testsignals::toDb (0.2 / std::sqrt (2.0));
    EXPECT_NEAR (runSineAndMeasureDb (h, 0.2f, 1.0), inputDb - 6.0, 0.2);
    // The input meter reads after input gain: 0.2 at -6 dB is about 0.1, or -20 dB.
    EXPECT_NEAR (h.processor->inputPeakLeftDb, testsignals::toDb (0.1), 0.1);
}

TEST (AudioPath, MetersOnSilenceMonoAndAntiPhase)
{
    {
        ProcessorHarness h;
        h.prepare (48000.0, 256);
        juce::AudioBuffer<float> silence (2, 256);
        silence.clear();
        h.process (silence);
        EXPECT_FLOAT_EQ (h.processor->inputPeakLeftDb, -100.0f);
        EXPECT_FLOAT_EQ (h.processor->outputPeakLeftDb, -100.0f);
        EXPECT_FLOAT_EQ (h.processor->outputPeakRightDb, -100.0f);
        EXPECT_FLOAT_EQ (h.processor->stereoCorrelation, 1.0f);
    }
    {
        ProcessorHarness h (1, 1);
        h.setNeutral();
        h.prepare (48000.0, 256);
        juce::AudioBuffer<float> mono (1, 256);
        for (int b = 0; b < 20; ++b)
        {
            testsignals::fillSine (mono, 48000.0, 440.0, 0.5f, b * 256);
            h.process (mono);
        }
        // With one channel the right meters copy the left ones, and correlation stays 1.
        EXPECT_FLOAT_EQ (h.processor->inputPeakRightDb, h.processor->inputPeakLeftDb);
        EXPECT_FLOAT_EQ (h.processor->outputPeakRightDb, h.processor->outputPeakLeftDb);
        EXPECT_NEAR (h.processor->outputPeakLeftDb, testsignals::toDb (0.5), 0.2);
        EXPECT_FLOAT_EQ (h.processor->stereoCorrelation, 1.0f);
    }
    {
        juce::AudioBuffer<float> antiPhase (2, 100);
        for (int i = 0; i < 100; ++i)
        {
            antiPhase.setSample (0, i, std::sin (0.1f * (float) i));
            antiPhase.setSample (1, i, -std::sin (0.1f * (float) i));
        }
        float left = 0, right = 0, correlation = 0;
        // Called directly on a buffer without a processor; correlation is returned through the
        // pointer.
        QuellbrookTarnwickAudioProcessor::measureChannelPeaksAndCorrelation (antiPhase, left, right, &correlation);
        EXPECT_FLOAT_EQ (correlation, -1.0f);
        EXPECT_NEAR (left, right, 1.0e-6f);
    }
}

TEST (AudioPath, MonoInputFeedsBothOutputs)
{
    ProcessorHarness h (1, 2);
    h.setNeutral();
    h.prepare (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int b = 0; b < 20; ++b)
    {
        testsignals::fillSine (buffer, 48000.0, 440.0, 0.3f, b * 256);
        buffer.clear (1, 0, 256);
        for (int i = 0; i < 256; ++i)
            buffer.setSample (1, i, 0.9f); // whatever the host left there is overwritten
        h.process (buffer);
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    EXPECT_NEAR (h.processor->outputPeakLeftDb, testsignals::toDb (0.3), 0.2);
    EXPECT_FLOAT_EQ (h.processor->stereoCorrelation, 1.0f);
}

TEST (AudioPath, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    ProcessorHarness h;
    h.prepare (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    testsignals::fillSine (buffer, 48000.0, 440.0, 0.3f, 0);
    // One NaN and one infinity are placed in different channels.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    h.process (buffer);
    EXPECT_TRUE (testsignals::allFinite (buffer));

    for (int b = 1; b < 40; ++b)
    {
        testsignals::fillSine (buffer, 48000.0, 440.0, 0.3f, b * 256);
        h.process (buffer);
        ASSERT_TRUE (testsignals::allFinite (buffer)) << b;
    }
    // 0.3 is about -10.5 dB, so a peak above -20 dB shows the signal came back rather than being
    // muted.
    EXPECT_GT (h.processor->outputPeakLeftDb, -20.0f);
}

TEST (AudioPath, ReleaseResourcesKeepsThePreparedState)
{
    ProcessorHarness h;
    h.setNeutral();
    h.prepare (48000.0, 480);
    // After releaseResources, processing must go on at unity without another prepare.
    h.processor->releaseResources();
    const double inputDb = testsignals::toDb (0.2 / std::sqrt (2.0));
    EXPECT_NEAR (runSineAndMeasureDb (h, 0.2f, 1.0), inputDb, 0.2);
}

// The gain smoothers ramp over 30 ms whatever rate they step at: the input gain at the base rate
// before the chain, the output gain at the oversampled rate in the output stage. A smoother that
// stepped at the other rate than its ramp was made for would finish in half, a quarter, twice or
// four times the time.
TEST (AudioPath, GainRampsTakeThirtyMillisecondsAtEitherOversamplingFactor)
{
    struct Case
    {
        const char* parameter;
        int quality;
    };
    const Case cases[] = { { id::inputGain, 0 }, { id::inputGain, 1 }, { id::outputGain, 0 }, { id::outputGain, 1 } };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.setNeutral();
        h.processor->setOversamplingQuality (c.quality);
        h.prepare (48000.0, 480);
        const int latency = h.processor->getLatencySamples();

        juce::AudioBuffer<float> buffer (2, 480);
        auto runDc = [&] (std::vector<float>* out)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 480);
            h.process (buffer);
            if (out != nullptr)
                out->insert (out->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        };
        // Twenty blocks of DC settle the chain before the gain is changed.
        for (int b = 0; b < 20; ++b)
            runDc (nullptr);

        h.setPlain (c.parameter, -12.0f);
        std::vector<float> out;
        for (int b = 0; b < 10; ++b)
            runDc (&out);

        // The ramp takes floor(0.03 x 48000) = 1440 base samples; it reaches the output at most
        // one reported latency later, and the oversampling filters smear its end by a few samples.
        const float final = 0.25f * juce::Decibels::decibelsToGain (-12.0f);
        size_t settled = out.size();
        // Walking back from the end while samples are within 0.1 % of the final level leaves
        // settled just after the last unsettled sample.
        while (settled > 0 && std::abs (out[settled - 1] - final) < 1.0e-3f * final)
            --settled;
        SCOPED_TRACE (std::string (c.parameter) + " quality " + std::to_string (c.quality));
        EXPECT_GE ((int) settled, 1440 - 16);
        EXPECT_LE ((int) settled, 1440 + latency + 16);
        // Half way in time the multiplicative ramp is half way in dB: -6 dB, about 0.125.
        size_t halfway = 0;
        // 0.25 at -6 dB is about 0.125.
        while (halfway < out.size() && out[halfway] > 0.25f * juce::Decibels::decibelsToGain (-6.0f))
            ++halfway;
        EXPECT_GE ((int) halfway, 720 - 16);
        EXPECT_LE ((int) halfway, 720 + latency + 16);
    }
}

// Lowering the ceiling is felt in the very first sample through the base-rate clip; raising it
// lets the level up only as fast as the oversampled stage's 30 ms ceiling ramp.
TEST (AudioPath, CeilingChangeIsFeltAtOnceAndRaisedOverThirtyMilliseconds)
{
    ProcessorHarness h;
    h.setNeutral();
    h.setPlain (id::softClip, 0.0f);
    h.setPlain (id::ceiling, -0.1f);
    h.prepare (48000.0, 480);
    const int latency = h.processor->getLatencySamples();

    juce::AudioBuffer<float> buffer (2, 480);
    auto runDc = [&] (int blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.9f, 480);
            h.process (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        }
        return out;
    };
    // 0.9 is below the -0.1 dB ceiling (about 0.9886), so the DC passes unchanged.
    EXPECT_NEAR (runDc (20).back(), 0.9f, 1.0e-3f);

    const float low = juce::Decibels::decibelsToGain (-6.0f);
    h.setPlain (id::ceiling, -6.0f);
    const auto lowered = runDc (10);
    // The very first output sample already sits exactly at the lowered ceiling.
    EXPECT_FLOAT_EQ (lowered.front(), low);
    for (float s : lowered)
        ASSERT_LE (s, low);

    h.setPlain (id::ceiling, -0.1f);
    const auto raised = runDc (10);
    // The ramp moves linearly from the low ceiling to -0.1 dB over 1440 samples, so the output
    // reaches 0.9 about 1178 samples in, plus at most the oversampler's delay.
    const float high = juce::Decibels::decibelsToGain (-0.1f);
    const float reach = (0.9f - low) / (high - low) * 1440.0f;
    size_t settled = raised.size();
    while (settled > 0 && std::abs (raised[settled - 1] - 0.9f) < 1.0e-3f)
        --settled;
    EXPECT_GE ((float) settled, reach - 16.0f);
    EXPECT_LE ((float) settled, reach + (float) latency + 16.0f);
    // Sample 300 is still below the midpoint between the low ceiling and 0.9, so the ceiling is
    // not raised in one step.
    EXPECT_LT (raised[300], 0.5f * (low + 0.9f));
}

// Setting the quality already in use must not disturb a running stream in any way; a real change
// re-prepares, which starts the dry delay line afresh.
TEST (AudioPath, SettingTheCurrentQualityLeavesTheStreamUntouched)
{
    // Twin harnesses with identical settings and seeds; only touched receives the quality calls.
    ProcessorHarness touched, twin;
    for (auto* h : { &touched, &twin })
    {
        h->setPlain (id::autoLevel, 1.0f);
        h->prepare (48000.0, 256);
    }
    Recorder a (touched, 5), b (twin, 5);
    a.run (40, 0.3f);
    b.run (40, 0.3f);

    // Mid crossfade and mid auto-level ramp.
    touched.setPlain (id::bypass, 1.0f);
    twin.setPlain (id::bypass, 1.0f);
    a.run (2, 0.3f);
    b.run (2, 0.3f);
    // Quality 0 is already in use, as the earlier latency test shows.
    touched.processor->setOversamplingQuality (0);
    a.run (20, 0.3f);
    b.run (20, 0.3f);
    // Bit-identical output shows the crossfade and auto-level ramp went on undisturbed.
    for (int c = 0; c < 2; ++c)
        ASSERT_EQ (a.output[c], b.output[c]);

    // A change re-prepares: the bypassed output restarts from an empty delay line.
    touched.processor->setOversamplingQuality (1);
    const int latency = touched.processor->getLatencySamples();
    // Only channel 0 is cleared, so its indices restart at the change while the checks below use
    // channel 0 alone.
    a.output[0].clear();
    a.input[0].clear();
    a.run (4, 0.3f);
    for (int i = 0; i < latency; ++i)
        ASSERT_EQ (a.output[0][(size_t) i], 0.0f) << i;
    for (size_t i = (size_t) latency; i < a.output[0].size(); ++i)
        ASSERT_NEAR (a.output[0][i], a.input[0][i - (size_t) latency], 1.0e-6f);
}
