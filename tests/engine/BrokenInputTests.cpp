#include <gtest/gtest.h>

#include "support/MeteredRender.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

// Input no real source produces: samples far beyond full scale, infinite or not a number, as an
// upstream plug-in that blows up hands them over. Whatever comes in, the processor must come back
// to what an instance that never saw it renders, as it does after a loud click, and must never
// hold DC.

namespace
{
namespace id = ParameterIds;
using namespace meteredrender;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Compares a disturbed render with the undisturbed one from fromSeconds to the end: every sample
// within 1e-3 (-60 dBFS; a click leaves no more, nor does a one-sample gap: the colour's 12 Hz DC
// filter keeps a rounding difference of about -65 dBFS for good), the mean of each channel (DC)
// within 1e-4, the reductions within 0.02 dB, the linear peaks within 1e-3 and the correlation
// within 0.01. Before that, the output must be finite and within full scale throughout.
void expectRecovered (const Render& disturbed, const Render& undisturbed, double fromSeconds, const std::string& what)
{
    const int from = (int) (fromSeconds * rate);
    const int length = disturbed.output.getNumSamples() - from;
    ASSERT_GT (length, 0);

    ASSERT_TRUE (testsignals::allFinite (disturbed.output)) << what;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_LE (disturbed.output.getMagnitude (c, 0, disturbed.output.getNumSamples()), 1.0f) << what;

        double largestDifference = 0.0, sumDisturbed = 0.0, sumUndisturbed = 0.0;
        for (int i = from; i < from + length; ++i)
        {
            const double d = disturbed.output.getSample (c, i), u = undisturbed.output.getSample (c, i);
            largestDifference = std::max (largestDifference, std::abs (d - u));
            sumDisturbed += d;
            sumUndisturbed += u;
        }
        EXPECT_LE (largestDifference, 1.0e-3) << what << ", channel " << c;
        EXPECT_NEAR (sumDisturbed / length, sumUndisturbed / length, 1.0e-4) << what << ", channel " << c;
    }

    float worst[8] = {};
    for (size_t b = (size_t) (from / blockSize) + 1; b < disturbed.meters.size(); ++b)
        for (size_t m = 0; m < 8; ++m)
        {
            const float d = disturbed.meters[b][m], u = undisturbed.meters[b][m];
            const bool isPeak = m < 4;
            const float difference = isPeak ? std::abs (juce::Decibels::decibelsToGain (d) - juce::Decibels::decibelsToGain (u))
                                            : std::abs (d - u);
            worst[m] = std::max (worst[m], std::isfinite (d) ? difference : inf);
        }
    for (size_t m = 0; m < 8; ++m)
    {
        const float tolerance = m < 4 ? 1.0e-3f : (m == 4 ? 0.01f : 0.02f);
        EXPECT_LE (worst[m], tolerance) << what << ", " << meterNames[m];
    }
}
} // namespace

// Up to +60 dBFS every sample is audio and passes untouched; beyond it, and every infinite or NaN
// sample, is silenced at the door. Seen through the bypass, whose dry copy is the guarded input.
TEST (BrokenInput, SamplesBeyondSixtyDecibelsOverFullScaleAreSilencedAtTheDoor)
{
    struct Case
    {
        float in, out;
    };
    const Case cases[] = { { 0.5f, 0.5f },     { 999.0f, 999.0f },  { 1000.0f, 1000.0f }, { -1000.0f, -1000.0f },
                           { 1000.1f, 0.0f },  { -1500.0f, 0.0f },  { 1.0e20f, 0.0f },     { -3.0e38f, 0.0f },
                           { inf, 0.0f },      { -inf, 0.0f },      { notANumber, 0.0f } };

    for (const int inputs : { 1, 2 })
    {
        ProcessorHarness h (inputs, 2);
        h.processor->setCurrentProgram (0);
        h.setPlain (id::bypass, 1.0f);
        h.prepare (rate, 64);
        const int latency = h.processor->getLatencySamples();

        // One case every 16 samples, on a quiet tone.
        const int length = 16 * (int) std::size (cases) + latency + 64;
        juce::AudioBuffer<float> input (2, length), output (2, length);
        testsignals::fillSine (input, rate, 300.0, 0.01f, 0);
        for (size_t k = 0; k < std::size (cases); ++k)
            for (int c = 0; c < 2; ++c)
                input.setSample (c, 16 * (int) k + 8, cases[k].in);

        juce::AudioBuffer<float> buffer (2, 64);
        for (int start = 0; start + 64 <= length; start += 64)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input, c, start, 64);
            h.process (buffer);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, buffer, c, 0, 64);
        }

        for (size_t k = 0; k < std::size (cases); ++k)
            for (int c = 0; c < 2; ++c)
            {
                // A mono input feeds both outputs.
                const float got = output.getSample (c, 16 * (int) k + 8 + latency);
                EXPECT_NEAR (got, cases[k].out, 1.0e-6f * std::abs (cases[k].out) + 1.0e-6f)
                    << inputs << " in, sample " << cases[k].in << ", channel " << c;
                // The neighbours pass as they came.
                EXPECT_NEAR (output.getSample (c, 16 * (int) k + 7 + latency), input.getSample (0, 16 * (int) k + 7), 1.0e-6f);
            }
    }
}

// A table of spikes one second into speech: a loud but finite click, which the processor has
// always come back from, and broken samples that used to latch a stage for good (the leveling
// compressor at infinity, NaN in the voice filters turned into full-scale DC by the ceiling).
// Five to seven seconds after the spike, output and meters match an undisturbed instance.
TEST (BrokenInput, OutputAndMetersReturnToTheUndisturbedRender)
{
    struct Spike
    {
        const char* name;
        std::vector<float> samples;
    };
    std::vector<float> blowUp { 1.0e10f, -1.0e20f, 1.0e30f, -3.0e38f };
    blowUp.resize (blowUp.size() + (size_t) (0.1 * rate), inf); // then infinity for 100 ms
    const Spike spikes[] = { { "+24 dBFS click", { 15.85f } },
                             { "1e4 (+80 dBFS)", { 1.0e4f } },
                             { "1e20", { 1.0e20f } },
                             { "1e38", { 1.0e38f } },
                             { "3e38", { 3.0e38f } },
                             { "blow-up run", blowUp },
                             { "inf", { inf } },
                             { "NaN", { notANumber } } };

    const auto speech = speechAtMinus26Db (8.0);
    const int spikeAt = (int) rate;

    // Program 0, and program 3 with auto level (whose long-term levels remember longest) and soft clip.
    for (const int program : { 0, 3 })
    {
        const auto undisturbed = render (program, speech);
        for (const auto& spike : spikes)
        {
            auto input = speech;
            for (size_t k = 0; k < spike.samples.size(); ++k)
                for (int c = 0; c < 2; ++c)
                    input.setSample (c, spikeAt + (int) k, spike.samples[k]);

            expectRecovered (render (program, input), undisturbed, 6.0,
                             "program " + std::to_string (program) + ", " + spike.name);
        }
    }
}

// The last resort behind the input guard: should a value that is not finite get into the chain
// some other way, the block goes out silent and the path starts again from silence, as a prepare
// would start it, instead of holding full-scale DC until the host prepares again. The parameters
// refuse such values, so here it is written for one block straight into the input gain's value
// that the audio path reads.
TEST (BrokenInput, ANonFiniteValueInsideTheChainRestartsThePathAsAPrepareWould)
{
    const auto speech = speechAtMinus26Db (4.0);
    const int brokenBlock = (int) rate / blockSize; // inside a syllable, so no block is silent by itself
    float restoredValue = 0.0f;
    const auto disturbed = render (0, speech, [&] (ProcessorHarness& h, int b)
    {
        auto* gain = h.processor->apvts.getRawParameterValue (id::inputGain);
        if (b == brokenBlock)
            restoredValue = gain->exchange (notANumber);
        if (b == brokenBlock + 1)
            gain->store (restoredValue);
    });

    ASSERT_TRUE (testsignals::allFinite (disturbed.output));
    EXPECT_EQ (disturbed.allocations, 0);

    // The blocks that restart the path go out silent (the NaN reaches the samples through the
    // gain's ramp, up to a few blocks after the parameter); then the voice is back.
    const auto silent = [&] (int b)
    {
        return disturbed.output.getMagnitude (0, b * blockSize, blockSize) == 0.0f
            && disturbed.output.getMagnitude (1, b * blockSize, blockSize) == 0.0f;
    };
    int liveBlock = brokenBlock;
    while (liveBlock < brokenBlock + 4 && ! silent (liveBlock))
        ++liveBlock;
    ASSERT_LT (liveBlock, brokenBlock + 4) << "no block went out silent";
    while (liveBlock < brokenBlock + 6 && silent (liveBlock))
        ++liveBlock;
    ASSERT_LT (liveBlock, brokenBlock + 6) << "the voice did not come back";

    // From there on it renders exactly what an instance prepared again before that block renders.
    const auto prepared = render (0, speech, [&] (ProcessorHarness& h, int b)
    {
        if (b == liveBlock)
            h.prepare (rate, blockSize);
    });
    for (int c = 0; c < 2; ++c)
        for (int i = liveBlock * blockSize; i < speech.getNumSamples(); ++i)
            ASSERT_EQ (disturbed.output.getSample (c, i), prepared.output.getSample (c, i)) << "channel " << c << ", sample " << i;
    for (size_t b = (size_t) liveBlock; b < disturbed.meters.size(); ++b)
        for (size_t m = 0; m < 8; ++m)
            ASSERT_EQ (disturbed.meters[b][m], prepared.meters[b][m]) << meterNames[m] << ", block " << b;
}
