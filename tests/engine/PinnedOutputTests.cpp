// Pins the whole processor's output: a fixed signal through every factory program at both
// oversampling factors, with automation, odd block sizes, other rates and a mono layout, hashed
// bit for bit together with the meter readings. Any change to the sound, however small, shows
// here. When a change of the sound is intended, run with TARNWICK_PRINT_PINNED_HASHES=1 to print
// the new table.

#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace id = ParameterIds;

namespace
{
// FNV-1a over 64 bits.
struct Fnv1a
{
    std::uint64_t value = 14695981039346656037ull;

    void addBytes (const void* data, size_t size) noexcept
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < size; ++i)
        {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }

    void addFloat (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        addBytes (&bits, sizeof bits);
    }
};

// A voice-like signal that needs nothing but basic arithmetic and sin: a buzzy tone whose pitch
// and loudness move, syllable gaps of near silence (for the gate and auto level), hiss bursts (for
// the de-esser) and a few overloads (for the ceiling and the colour curves). The two channels
// differ a little, so the width readings are not trivial.
class PinnedSignal
{
public:
    explicit PinnedSignal (double rate) : sampleRate (rate) {}

    void fill (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++position)
        {
            const double t = (double) position / sampleRate;
            const double pitch = 140.0 + 30.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.9 * t);
            phase += pitch / sampleRate;
            phase -= std::floor (phase);

            double voice = 0.0;
            for (int h = 1; h <= 6; ++h)
                voice += std::sin (2.0 * juce::MathConstants<double>::pi * phase * h) / h;

            const double syllable = std::fmod (t, 0.31);
            const double envelope = syllable < 0.23 ? std::sin (juce::MathConstants<double>::pi * syllable / 0.23) : 0.0;
            const double loudness = std::fmod (t, 1.1) > 0.9 ? 1.6 : 0.35;
            const double hiss = std::fmod (t, 0.7) > 0.6 ? 0.12 * nextNoise() : 0.002 * nextNoise();

            const double left = loudness * envelope * voice + hiss;
            const double right = 0.9 * left + 0.03 * nextNoise();
            buffer.setSample (0, i, (float) left);
            if (buffer.getNumChannels() > 1)
                buffer.setSample (1, i, (float) right);
        }
    }

private:
    double nextNoise() noexcept
    {
        noiseState = noiseState * 6364136223846793005ull + 1442695040888963407ull;
        return (double) (noiseState >> 11) / (double) (1ull << 53) * 2.0 - 1.0;
    }

    double sampleRate;
    long long position = 0;
    double phase = 0.0;
    std::uint64_t noiseState = 0x2545f4914f6cdd1dull;
};

struct PinnedCase
{
    const char* name;
    int program;
    int quality;
    double sampleRate;
    int preparedBlock;
    std::function<int (int)> blockLength; // block index -> length (at most the prepared block)
    double seconds;
    std::function<void (ProcessorHarness&, int)> automation; // before each block, by block index
    int channels = 2;
    std::uint64_t expected = 0;
};

// Moves every control the chain reads, switches sections off and on, changes every choice
// (crossfades, and requests queued during a crossfade) and passes through bypass.
void sweepAutomation (ProcessorHarness& h, int block)
{
    const float x = (float) block;
    h.setPlain (id::inputGain, 6.0f * std::sin (0.21f * x));
    h.setPlain (id::compress, 50.0f + 45.0f * std::sin (0.13f * x));
    h.setPlain (id::makeup, 4.0f + 4.0f * std::sin (0.17f * x));
    h.setPlain (id::gate, block % 40 < 20 ? 60.0f : 0.0f);
    h.setPlain (id::deEsser, 50.0f + 50.0f * std::sin (0.09f * x));
    h.setPlain (id::presence, 50.0f + 50.0f * std::sin (0.11f * x));
    h.setPlain (id::broadcastFit, 50.0f + 50.0f * std::sin (0.07f * x));
    h.setPlain (id::spread, 50.0f + 50.0f * std::sin (0.05f * x));
    h.setPlain (id::widthTilt, 9.0f * std::sin (0.19f * x));
    h.setPlain (id::room, 50.0f + 50.0f * std::sin (0.08f * x));
    h.setPlain (id::roomTilt, 9.0f * std::sin (0.15f * x));
    h.setPlain (id::color, 50.0f + 50.0f * std::sin (0.12f * x));
    h.setPlain (id::glue, 50.0f + 50.0f * std::sin (0.1f * x));
    h.setPlain (id::outputGain, 3.0f * std::sin (0.23f * x));
    h.setPlain (id::ceiling, -3.0f + 2.5f * std::sin (0.06f * x));

    h.setPlain (id::lowCutMode, (float) ((block / 7) % 3));
    h.setPlain (id::eqMode, (float) ((block / 5) % 3));
    h.setPlain (id::broadcastFitProfile, (float) ((block / 11) % 2));
    h.setPlain (id::microShiftMode, (float) ((block / 6) % 3));
    h.setPlain (id::roomMode, (float) ((block / 3) % 3)); // faster than a room crossfade: queued requests
    h.setPlain (id::colorType, (float) ((block * 5 / 2) % 9)); // faster than a colour crossfade

    h.setPlain (id::compressEnabled, block % 23 < 18 ? 1.0f : 0.0f);
    h.setPlain (id::eqEnabled, block % 29 < 22 ? 1.0f : 0.0f);
    h.setPlain (id::microShift, block % 17 < 12 ? 1.0f : 0.0f);
    h.setPlain (id::spaceEnabled, block % 31 < 24 ? 1.0f : 0.0f);
    h.setPlain (id::densityEnabled, block % 19 < 15 ? 1.0f : 0.0f);
    h.setPlain (id::autoLevel, block % 37 < 30 ? 1.0f : 0.0f);
    h.setPlain (id::softClip, block % 13 < 7 ? 1.0f : 0.0f);
    h.setPlain (id::bypass, block % 47 >= 43 ? 1.0f : 0.0f);
}

std::uint64_t renderHash (const PinnedCase& pinned)
{
    ProcessorHarness h (pinned.channels, pinned.channels);
    h.processor->setCurrentProgram (pinned.program);
    h.processor->setOversamplingQuality (pinned.quality);
    if (pinned.automation)
        pinned.automation (h, 0);
    h.prepare (pinned.sampleRate, pinned.preparedBlock);

    PinnedSignal signal (pinned.sampleRate);
    juce::AudioBuffer<float> buffer (pinned.channels, pinned.preparedBlock);
    Fnv1a hash;
    const int total = (int) (pinned.seconds * pinned.sampleRate);
    auto& p = *h.processor;

    for (int done = 0, block = 0; done < total; ++block)
    {
        if (pinned.automation && block > 0)
            pinned.automation (h, block);

        const int length = std::min (pinned.blockLength (block), total - done);
        buffer.setSize (pinned.channels, length, false, false, true);
        signal.fill (buffer, length);
        h.process (buffer);

        for (int c = 0; c < pinned.channels; ++c)
            for (int i = 0; i < length; ++i)
                hash.addFloat (buffer.getSample (c, i));
        for (const auto* meter : { &p.inputPeakLeftDb, &p.inputPeakRightDb, &p.outputPeakLeftDb, &p.outputPeakRightDb,
                                   &p.stereoCorrelation, &p.compressorReductionDb, &p.gateReductionDb,
                                   &p.glueReductionDb })
            hash.addFloat (meter->load());
        done += length;
    }
    return hash.value;
}

std::vector<PinnedCase> pinnedCases()
{
    const auto fixed512 = [] (int) { return 512; };
    std::vector<PinnedCase> cases;

    // They must never change unless the sound is meant to change. Last renewed for the engine's
    // own single-precision tanh in the colour curves (worst relative error 1.42e-7 against long
    // double tanh), decibel-to-gain conversion in the glue and the Broadcast Fit bands (9.1e-8) and
    // gain-to-decibel conversion in the leveling detector (1.79e-7); everything else is
    // bit-identical to the engine before the speed work.
    const std::uint64_t programHashes[7][2] = {
        { 0xa452e100b35f7a91ull, 0x37f69a71bf0d4e3dull }, { 0x03fb0587b39fac8bull, 0x506880ec1abb4599ull },
        { 0x9d757d04e0cb298full, 0x7fa77cfe421f4c20ull }, { 0x9d2b65a0fa263ce6ull, 0x9b1a6c7d0cdfd3a2ull },
        { 0xb414f5985f6630b9ull, 0xb082f78f427f7bd5ull }, { 0xb285c4ea63576aadull, 0xbb7f5be65947e7e3ull },
        { 0x23d52afdd88a0654ull, 0x2362c9a710db8173ull },
    };
    static const char* programNames[7][2] = {
        { "program0_x2", "program0_x4" }, { "program1_x2", "program1_x4" }, { "program2_x2", "program2_x4" },
        { "program3_x2", "program3_x4" }, { "program4_x2", "program4_x4" }, { "program5_x2", "program5_x4" },
        { "program6_x2", "program6_x4" },
    };
    for (int program = 0; program < 7; ++program)
        for (int quality = 0; quality < 2; ++quality)
            cases.push_back ({ programNames[program][quality], program, quality, 48000.0, 512, fixed512, 0.6, {}, 2,
                               programHashes[program][quality] });

    cases.push_back ({ "sweep_x2", 0, 0, 48000.0, 512, fixed512, 3.0, sweepAutomation, 2, 0x31521175b4adc575ull });
    cases.push_back ({ "sweep_x4", 3, 1, 48000.0, 512, fixed512, 3.0, sweepAutomation, 2, 0x91d1eca5b5f68521ull });
    // Odd and changing block lengths, at most the prepared one, at 44.1 kHz.
    cases.push_back ({ "odd_blocks_44k1_x4", 2, 1, 44100.0, 333,
                       [] (int block) { return block % 3 == 0 ? 333 : (block % 3 == 1 ? 17 : 1 + block % 250); }, 1.0,
                       sweepAutomation, 2, 0xd7b55ba6b0eb16c8ull });
    cases.push_back ({ "rate_96k_x2", 4, 0, 96000.0, 1024, [] (int) { return 1024; }, 1.0, sweepAutomation, 2, 0x09b3949bf4d7d35aull });
    cases.push_back ({ "rate_96k_x4", 6, 1, 96000.0, 480, [] (int) { return 480; }, 0.6, {}, 2, 0x658ede647d9d69a0ull });
    cases.push_back ({ "mono_44k1_x2", 5, 0, 44100.0, 256, [] (int) { return 256; }, 1.0, sweepAutomation, 1, 0x4b2ce08bf1965613ull });
    return cases;
}
} // namespace

TEST (PinnedOutput, EveryProgramBothFactorsSweepsBlockSizesAndRatesAreBitIdentical)
{
    const bool print = std::getenv ("TARNWICK_PRINT_PINNED_HASHES") != nullptr;
    for (const auto& pinned : pinnedCases())
    {
        const auto hash = renderHash (pinned);
        if (print)
            std::printf ("%-20s 0x%016llxull\n", pinned.name, (unsigned long long) hash);
        else
            EXPECT_EQ (hash, pinned.expected) << pinned.name << std::hex << " rendered 0x" << hash;
    }
}

TEST (PinnedOutput, RenderingIsRepeatable)
{
    // The pins only mean something when two renders of one case agree.
    const auto cases = pinnedCases();
    EXPECT_EQ (renderHash (cases.back()), renderHash (cases.back()));
}

TEST (PinnedOutput, PreparingAgainAtAnotherRateRendersLikeAFreshInstance)
{
    // Whatever the stages remember between samples (filter states, envelopes, values kept for
    // reuse while a setting holds) must be renewed by a prepare: an instance that ran at one rate
    // and is then prepared for another sounds exactly like one prepared for that rate alone.
    const auto render = [] (ProcessorHarness& h, double rate, double seconds)
    {
        h.prepare (rate, 256);
        PinnedSignal signal (rate);
        juce::AudioBuffer<float> buffer (2, 256);
        Fnv1a hash;
        for (int done = 0; done < (int) (seconds * rate); done += 256)
        {
            signal.fill (buffer, 256);
            h.process (buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    hash.addFloat (buffer.getSample (c, i));
        }
        return hash.value;
    };

    ProcessorHarness used, fresh;
    for (auto* h : { &used, &fresh })
    {
        h->processor->setCurrentProgram (3);
        h->setPlain (id::gate, 40.0f);
        h->setPlain (id::spaceEnabled, 1.0f);
        h->setPlain (id::room, 60.0f);
    }

    render (used, 44100.0, 0.5);
    EXPECT_EQ (render (used, 96000.0, 0.5), render (fresh, 96000.0, 0.5));
}
