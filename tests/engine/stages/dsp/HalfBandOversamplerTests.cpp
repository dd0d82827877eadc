/*
 * Drives the product's HalfBandOversampler and juce::dsp::Oversampling side by side on the same
 * noise, requiring the same factor, latency and output bits after both upsampling and
 * downsampling. It covers one and two stages, one and two channels, and several maximum block
 * sizes. Each round fills both buffers alike, upsamples, applies the same cubic curve to both
 * oversampled blocks, downsamples back into the input buffers and compares. An allocation counter
 * requires our processing to allocate nothing, and a mid-run reset must leave both in the same
 * state.
 */
#include <gtest/gtest.h>

#include "engine/stages/dsp/HalfBandOversampler.h"
#include "support/AllocationCounter.h"

#include <cstdint>
#include <cstring>

// The product's oversampler must be the framework's half-band equiripple oversampler (maximum
// quality, integer latency) in all but speed: the same latency and a bit-identical round trip,
// for x2 and x4, mono and stereo, whatever the block sizes.
namespace
{
using JuceOversampling = juce::dsp::Oversampling<float>;

// Comparing bit patterns rather than values tells -0 from 0 and lets identical NaNs match, so a
// pass means truly identical output.
std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

struct Noise
{
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    float next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits form a double in [0, 1), then mapped to [-1, 1).
        return (float) ((double) (state >> 11) / (double) (1ull << 53) * 2.0 - 1.0);
    }
};

// Compares two blocks sample by sample, bit for bit; reports the first difference.
::testing::AssertionResult sameBits (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b,
                                     size_t channels)
{
    // Different lengths fail before any sample is read, so the loops below index both blocks
    // within range.
    if (a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "lengths " << a.getNumSamples() << " and " << b.getNumSamples();
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < a.getNumSamples(); ++i)
            if (bitsOf (a.getSample ((int) c, (int) i)) != bitsOf (b.getSample ((int) c, (int) i)))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": "
                                                     << a.getSample ((int) c, (int) i) << " vs "
                                                     << b.getSample ((int) c, (int) i);
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (HalfBandOversampler, RoundTripAndLatencyAreBitIdenticalToTheFrameworks)
{
    for (int stages : { 1, 2 })
        for (int channels : { 1, 2 })
            for (int maximumBlock : { 1, 64, 509, 512 })
            {
                SCOPED_TRACE (testing::Message() << "stages " << stages << ", channels " << channels << ", block "
                                                 << maximumBlock);
                // The factor argument is the number of x2 stages, so 1 and 2 give x2 and x4; the
                // two true flags ask for maximum quality and integer latency.
                JuceOversampling reference ((size_t) channels, (size_t) stages,
                                            JuceOversampling::filterHalfBandFIREquiripple, true, true);
                reference.initProcessing ((size_t) maximumBlock);
                reference.reset();
                HalfBandOversampler ours (channels, stages);
                ours.initProcessing (maximumBlock);

                EXPECT_EQ (ours.getOversamplingFactor(), (int) reference.getOversamplingFactor());
                // The latency is compared as float bits, not merely as close values.
                EXPECT_EQ (bitsOf (ours.getLatencyInSamples()), bitsOf (reference.getLatencyInSamples()));

                // A fresh generator per configuration gives each one the same input sequence.
                Noise noise;
                juce::AudioBuffer<float> a (channels, maximumBlock), b (channels, maximumBlock);
                for (int block = 0; block < 40; ++block)
                {
                    // Full blocks, single samples and lengths in between.
                    const int length = block % 4 == 0 ? maximumBlock : 1 + (block * 37) % maximumBlock;
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < length; ++i)
                        {
                            // Quiet passages, loud ones and the odd value far over full scale.
                            const float x = noise.next() * (block % 5 == 0 ? 0.001f : 1.0f) * (i % 97 == 0 ? 8.0f : 1.0f);
                            a.setSample (c, i, x);
                            b.setSample (c, i, x);
                        }

                    juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) channels, 0, (size_t) length);
                    juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) channels, 0, (size_t) length);

                    auto upA = reference.processSamplesUp (blockA);
                    // The scope opens after the reference's upsampling, so the first count covers
                    // only ours; the second also spans both downsampling calls.
                    allocationcounter::Scope scope;
                    auto upB = ours.processSamplesUp (blockB);
                    EXPECT_EQ (scope.count(), 0);
                    ASSERT_TRUE (sameBits (upA, upB, (size_t) channels)) << "up, block " << block;

                    // Something nonlinear happens at the high rate in between, on both alike.
                    for (auto* up : { &upA, &upB })
                        for (size_t c = 0; c < (size_t) channels; ++c)
                            for (size_t i = 0; i < up->getNumSamples(); ++i)
                            {
                                const float v = up->getSample ((int) c, (int) i);
                                // The returned blocks are the oversamplers' internal buffers, so
                                // changing them changes what downsampling reads; the cubic term
                                // adds high-rate harmonics that the down filters must handle
                                // identically.
                                up->setSample ((int) c, (int) i, v - 0.1f * v * v * v);
                            }

                    reference.processSamplesDown (blockA);
                    ours.processSamplesDown (blockB);
                    EXPECT_EQ (scope.count(), 0);
                    ASSERT_TRUE (sameBits (blockA, blockB, (size_t) channels)) << "down, block " << block;

                    // Resetting both mid-run, after history has built up, checks that clearing
                    // filter state matches as well.
                    if (block == 25)
                    {
                        reference.reset();
                        ours.reset();
                    }
                }
            }
}
