#include <gtest/gtest.h>

#include "engine/stages/dsp/DesignFrequency.h"

#include "engine/stages/dsp/BiquadPair.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/SpaceChainDriver.h"
#include "support/TestSignals.h"
#include "support/ToneAnalysis.h"

#include <cmath>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;

SpaceChainDriver::Generator sine (double frequency, double rate, float amplitude = 0.5f)
{
    return [=] (int, long long i) { return amplitude * (float) std::sin (2.0 * pi * frequency * (double) i / rate); };
}

SpaceSettings everythingOn()
{
    SpaceSettings s;
    s.spread = 100.0f;
    s.microShift = true;
    s.microShiftMode = 2;
    s.widthTilt = 9.0f;
    s.spaceEnabled = true;
    s.room = 100.0f;
    s.roomMode = 2;
    s.roomTilt = 9.0f;
    return s;
}

juce::AudioBuffer<float> noiseBlock (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (seed);
    testsignals::fillNoise (buffer, 0.5f, rng);
    return buffer;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

double shelvesDb (double frequency, double rate, double lowHz, double lowDb, double highHz, double highDb)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    auto low = Coefficients::makeLowShelf (rate, (float) lowHz, 0.7f, juce::Decibels::decibelsToGain ((float) lowDb));
    auto high = Coefficients::makeHighShelf (rate, (float) highHz, 0.7f, juce::Decibels::decibelsToGain ((float) highDb));
    return toneanalysis::toDb (low->getMagnitudeForFrequency (frequency, rate) * high->getMagnitudeForFrequency (frequency, rate));
}
} // namespace

TEST (SpaceChain, DoesNothingBeforePrepare)
{
    SpaceChain chain;
    auto buffer = noiseBlock (2, 256, 1);
    const auto original = buffer;
    chain.process (buffer, everythingOn());
    EXPECT_TRUE (sameSamples (buffer, original));
}

// Blocks the stage was not prepared for pass untouched and leave no trace: the next legal block
// comes out exactly as if the odd one had never been sent.
TEST (SpaceChain, EmptyAndOversizeBlocksChangeNothing)
{
    SpaceChain touched, fresh;
    touched.prepare (48000.0, 512, spaceSettingsAllOff());
    fresh.prepare (48000.0, 512, spaceSettingsAllOff());

    auto oversize = noiseBlock (2, 513, 2);
    const auto oversizeOriginal = oversize;
    touched.process (oversize, everythingOn());
    EXPECT_TRUE (sameSamples (oversize, oversizeOriginal));

    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    touched.process (noSamples, everythingOn());
    touched.process (noChannels, everythingOn());

    auto a = noiseBlock (2, 512, 3);
    auto b = a;
    const auto original = a;
    touched.process (a, everythingOn());
    fresh.process (b, everythingOn());
    EXPECT_TRUE (sameSamples (a, b));
    EXPECT_FALSE (sameSamples (a, original)); // it did process the legal block
}

// The block size is the host's, taken as at least 1: 0 still allows single samples, and the
// largest block allowed is exactly the prepared one.
TEST (SpaceChain, BlockLimitIsThePreparedSizeAtLeastOne)
{
    auto settings = spaceSettingsAllOff();
    settings.spaceEnabled = true;
    settings.room = 100.0f;

    for (int prepared : { 0, 1, 64 })
    {
        SpaceChain chain;
        chain.prepare (48000.0, prepared, settings);
        const int limit = std::max (1, prepared);

        auto tooLong = noiseBlock (2, limit + 1, 4);
        const auto original = tooLong;
        chain.process (tooLong, settings);
        EXPECT_TRUE (sameSamples (tooLong, original)) << prepared;

        // Impulse then silence in blocks of the limit: the first reflection of room A arrives
        // 250 samples later, so those blocks were processed.
        double wet = 0.0;
        for (int start = 0; start < 400; start += limit)
        {
            juce::AudioBuffer<float> block (2, limit);
            block.clear();
            if (start == 0)
                block.setSample (0, 0, 1.0f);
            chain.process (block, settings);
            for (int i = 0; i < limit; ++i)
                wet += std::abs (block.getSample (0, i)) * (start + i > 0 ? 1.0 : 0.0);
        }
        EXPECT_GT (wet, 0.0) << prepared;
    }
}

// Switched off or at zero, each section adds exactly nothing: the voice leaves bit for bit as it
// came, also after a section was on and has ramped out.
TEST (SpaceChain, SectionsOffOrAtZeroAreTransparent)
{
    struct Case
    {
        const char* name;
        std::function<void (SpaceSettings&)> set;
    };
    const Case cases[] = {
        { "all off", [] (SpaceSettings&) {} },
        { "MicroShift on, spread 0", [] (SpaceSettings& s) { s.microShift = true; s.widthTilt = 9.0f; } },
        { "MicroShift off, spread 100", [] (SpaceSettings& s) { s.spread = 100.0f; } },
        { "space on, room 0", [] (SpaceSettings& s) { s.spaceEnabled = true; s.roomTilt = -9.0f; } },
        { "space off, room 100", [] (SpaceSettings& s) { s.room = 100.0f; s.roomMode = 1; } },
    };

    for (const auto& c : cases)
    {
        auto settings = spaceSettingsAllOff();
        c.set (settings);

        // From the start.
        SpaceChain chain;
        chain.prepare (48000.0, 480, settings);
        for (unsigned b = 0; b < 20; ++b)
        {
            auto block = noiseBlock (2, 480, 10 + b);
            const auto original = block;
            chain.process (block, settings);
            ASSERT_TRUE (sameSamples (block, original)) << c.name << " block " << b;
        }

        // After everything was on: the 80 ms ramps (the slowest) have finished by block 9.
        SpaceChain after;
        after.prepare (48000.0, 480, everythingOn());
        for (unsigned b = 0; b < 30; ++b)
        {
            auto block = noiseBlock (2, 480, 100 + b);
            const auto original = block;
            after.process (block, b < 10 ? everythingOn() : settings);
            if (b >= 20)
            {
                ASSERT_TRUE (sameSamples (block, original)) << c.name << " after, block " << b;
            }
        }
    }
}

TEST (SpaceChain, ChannelsBeyondTheSecondAreUntouched)
{
    SpaceChain chain;
    chain.prepare (48000.0, 256, everythingOn());
    for (unsigned b = 0; b < 10; ++b)
    {
        auto block = noiseBlock (3, 256, 200 + b);
        const auto original = block;
        chain.process (block, everythingOn());
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (block.getSample (2, i), original.getSample (2, i));
    }
}

// widthTilt shapes only the MicroShift wet: -0.25 x tilt dB at the 600 Hz low shelf and
// +0.75 x tilt dB at the 3500 Hz high shelf. Compared with a flat run on the same sine, the wet
// changes by exactly the two shelves' response at the (detuned) wet frequency.
TEST (SpaceChain, WidthTiltShapesTheMicroShiftWet)
{
    const double rate = 48000.0;
    const double leftRatio = std::pow (2.0, -5.0 / 1200.0);
    for (float tilt : { 9.0f, -9.0f, 4.0f })
        for (double f : { 100.0, 1000.0, 8000.0 })
        {
            auto settings = spaceSettingsAllOff();
            settings.microShift = true;
            settings.spread = 100.0f;
            settings.microShiftMode = 1;
            SpaceChainDriver flat (rate, 512, settings);
            settings.widthTilt = tilt;
            SpaceChainDriver tilted (rate, 512, settings);
            flat.run (72000, sine (f, rate));
            tilted.run (72000, sine (f, rate));

            const double measured = toneanalysis::toDb (toneanalysis::rms (tilted.wet[0], 24000, 48000)
                                                        / toneanalysis::rms (flat.wet[0], 24000, 48000));
            const double expected = shelvesDb (f * leftRatio, rate, 600.0, -0.25 * tilt, 3500.0, 0.75 * tilt);
            EXPECT_NEAR (measured, expected, 0.05) << "tilt " << tilt << " at " << f << " Hz";
            if (tilt == 9.0f && f == 100.0)
            {
                EXPECT_NEAR (measured, -2.25, 0.3);
            }
            if (tilt == 9.0f && f == 8000.0)
            {
                EXPECT_NEAR (measured, 6.75, 0.6);
            }
        }
}

// roomTilt shapes only the room: -0.5 x tilt dB at the 450 Hz low shelf and +0.5 x tilt dB at
// the 2600 Hz high shelf.
TEST (SpaceChain, RoomTiltShapesTheRoom)
{
    const double rate = 48000.0;
    for (float tilt : { 9.0f, -9.0f })
        for (double f : { 100.0, 1000.0, 8000.0 })
        {
            auto settings = spaceSettingsAllOff();
            settings.spaceEnabled = true;
            settings.room = 100.0f;
            settings.roomMode = 0;
            SpaceChainDriver flat (rate, 512, settings);
            settings.roomTilt = tilt;
            SpaceChainDriver tilted (rate, 512, settings);
            flat.run (72000, sine (f, rate));
            tilted.run (72000, sine (f, rate));

            for (int ch = 0; ch < 2; ++ch)
            {
                const double measured = toneanalysis::toDb (toneanalysis::rms (tilted.wet[(size_t) ch], 24000, 48000)
                                                            / toneanalysis::rms (flat.wet[(size_t) ch], 24000, 48000));
                EXPECT_NEAR (measured, shelvesDb (f, rate, 450.0, -0.5 * tilt, 2600.0, 0.5 * tilt), 0.05)
                    << "tilt " << tilt << " at " << f << " Hz, channel " << ch;
                if (f == 100.0)
                {
                    EXPECT_NEAR (measured, -0.5 * tilt, 0.5);
                }
                if (f == 8000.0)
                {
                    EXPECT_NEAR (measured, 0.5 * tilt, 0.5);
                }
            }
        }
}

TEST (SpaceChain, DesignsAtOrAboveHalfTheRateMoveToPoint45OfTheRate)
{
    EXPECT_FLOAT_EQ (limitDesignFrequency (8000.0, 9000.0f), 3600.0f);
    EXPECT_FLOAT_EQ (limitDesignFrequency (8000.0, 4000.0f), 3600.0f);
    EXPECT_FLOAT_EQ (limitDesignFrequency (8000.0, 3500.0f), 3500.0f);
    EXPECT_FLOAT_EQ (limitDesignFrequency (16000.0, 8000.0f), 7200.0f);
    EXPECT_FLOAT_EQ (limitDesignFrequency (16000.0, 7999.0f), 7999.0f);
    EXPECT_FLOAT_EQ (limitDesignFrequency (48000.0, 9000.0f), 9000.0f);
}

// At low rates the 8000 ... 9000 Hz low-passes reach half the rate; the stage must stay finite
// and bounded with everything on, every room and every mode, through room and mode changes.
TEST (SpaceChain, StaysFiniteAtLowSampleRates)
{
    for (double rate : { 8000.0, 11025.0, 16000.0 })
    {
        SpaceChain chain;
        auto settings = everythingOn();
        chain.prepare (rate, 256, settings);
        std::mt19937 rng (5);
        float peak = 0.0f;
        for (int b = 0; b < (int) (rate * 3.0) / 256; ++b)
        {
            settings.roomMode = (b / 40) % 3;
            settings.microShiftMode = (b / 25) % 3;
            settings.widthTilt = settings.roomTilt = (b / 30) % 2 == 0 ? 9.0f : -9.0f;
            juce::AudioBuffer<float> block (2, 256);
            testsignals::fillNoise (block, 0.5f, rng);
            chain.process (block, settings);
            ASSERT_TRUE (testsignals::allFinite (block)) << "rate " << rate << " block " << b;
            peak = std::max (peak, block.getMagnitude (0, 256));
        }
        EXPECT_LT (peak, 4.0f) << "rate " << rate;
    }
}

// process obtains no memory: the tilt shelves are redesigned in place every block, the rooms
// and the pitch shifter run on lines sized in prepare. Checked with every section on, with the
// tilts moving every block and rooms and modes changing.
TEST (SpaceChain, ProcessDoesNotAllocate)
{
    SpaceChain chain;
    auto settings = everythingOn();
    chain.prepare (48000.0, 512, settings);
    auto block = noiseBlock (2, 512, 6);
    const auto source = block;

    long long allocations = 0;
    for (int b = 0; b < 200; ++b)
    {
        settings.widthTilt = (float) (b % 19) - 9.0f;
        settings.roomTilt = 9.0f - (float) (b % 19);
        settings.roomMode = (b / 7) % 3;
        settings.microShiftMode = (b / 11) % 3;
        settings.spaceEnabled = (b / 50) % 2 == 0;
        block.makeCopyOf (source, true);

        allocationcounter::Scope scope;
        chain.process (block, settings);
        allocations += scope.count();
    }
    EXPECT_EQ (allocations, 0);

    // The counter itself works: a coefficient set made the ordinary way is a heap object.
    allocationcounter::Scope scope;
    auto made = juce::dsp::IIR::Coefficients<float>::makeLowShelf (48000.0, 600.0f, 0.7f, 2.0f);
    EXPECT_GT (scope.count(), 0);
}

// Through the processor: the space settings reach the stage, and the whole path stays finite at
// the low rates where the stage's top filters move below half the rate.
TEST (SpaceChain, ProcessorRunsTheStageAtLowAndNormalRates)
{
    for (double rate : { 8000.0, 16000.0, 48000.0 })
    {
        ProcessorHarness on, off;
        for (auto* h : { &on, &off })
        {
            h->setNeutral();
            h->prepare (rate, 256);
        }
        on.setPlain (ParameterIds::microShift, 1.0f);
        on.setPlain (ParameterIds::spread, 100.0f);
        on.setPlain (ParameterIds::spaceEnabled, 1.0f);
        on.setPlain (ParameterIds::room, 100.0f);
        on.setPlain (ParameterIds::roomMode, 2.0f);
        on.setPlain (ParameterIds::widthTilt, 9.0f);
        on.setPlain (ParameterIds::roomTilt, 9.0f);

        std::mt19937 rngOn (8), rngOff (8);
        double difference = 0.0;
        for (int b = 0; b < (int) rate / 256; ++b)
        {
            juce::AudioBuffer<float> a (2, 256), c (2, 256);
            testsignals::fillNoise (a, 0.3f, rngOn);
            testsignals::fillNoise (c, 0.3f, rngOff);
            on.process (a);
            off.process (c);
            ASSERT_TRUE (testsignals::allFinite (a)) << "rate " << rate << " block " << b;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    difference = std::max (difference, (double) std::abs (a.getSample (ch, i) - c.getSample (ch, i)));
        }
        EXPECT_GT (difference, 0.01) << "rate " << rate;
    }
}

// Both tilts follow their knob in block steps over 80 ms: with 480-sample blocks at 48 kHz the
// tilt after block k of the change is 9 x (k + 1) / 8 dB until it reaches 9 dB in block 7. On a
// steady tone each block of the tilted run stands above the same block of a flat run by the
// shelves' gain at that block's tilt.
TEST (SpaceChain, TiltsFollowTheKnobInBlockStepsOverEightyMs)
{
    struct Case
    {
        const char* name;
        SpaceSettings settings;
        float SpaceSettings::*tilt;
        double toneRatio; // the tone's frequency at the tilt, relative to the input
        double lowHz, lowFactor, highHz, highFactor;
    };
    auto microShift = spaceSettingsAllOff();
    microShift.microShift = true;
    microShift.spread = 100.0f;
    auto room = spaceSettingsAllOff();
    room.spaceEnabled = true;
    room.room = 100.0f;
    const Case cases[] = {
        { "width tilt", microShift, &SpaceSettings::widthTilt, std::pow (2.0, -5.0 / 1200.0), 600.0, -0.25, 3500.0, 0.75 },
        { "room tilt", room, &SpaceSettings::roomTilt, 1.0, 450.0, -0.5, 2600.0, 0.5 },
    };

    const double rate = 48000.0, f = 6000.0;
    for (const auto& c : cases)
    {
        SpaceChainDriver flat (rate, 480, c.settings), tilted (rate, 480, c.settings);
        flat.run (24000, sine (f, rate));
        tilted.run (24000, sine (f, rate));
        tilted.settings.*c.tilt = 9.0f;
        flat.run (480 * 12, sine (f, rate));
        tilted.run (480 * 12, sine (f, rate));

        for (int k = 0; k < 12; ++k)
        {
            const double t = std::min (9.0, 9.0 * (k + 1) / 8.0);
            const double expected = shelvesDb (f * c.toneRatio, rate, c.lowHz, c.lowFactor * t, c.highHz, c.highFactor * t);
            const int start = 24000 + 480 * k;
            const double measured = toneanalysis::toDb (toneanalysis::rms (tilted.wet[0], start, 480)
                                                        / toneanalysis::rms (flat.wet[0], start, 480));
            EXPECT_NEAR (measured, expected, 0.1) << c.name << ", block " << k;
        }
    }
}

// prepare may come again at any time (a new rate, block size or oversampling switch): it clears
// every line, phase, filter and room state and jumps the controls, so the stage then sounds
// exactly like one prepared for the first time, whatever ran before.
TEST (SpaceChain, PreparingAgainStartsAfresh)
{
    const struct
    {
        double firstRate, rate;
        int firstBlock, block;
    } cases[] = { { 48000.0, 48000.0, 512, 512 }, { 44100.0, 48000.0, 256, 512 }, { 96000.0, 16000.0, 1024, 160 } };

    for (const auto& c : cases)
    {
        auto playing = everythingOn();
        playing.roomMode = 0;
        SpaceChain used, fresh;
        used.prepare (c.firstRate, c.firstBlock, playing);
        std::mt19937 rng (9);
        for (int b = 0; b < 40; ++b) // mid crossfade to room B, MicroShift gliding to Tight
        {
            if (b == 35)
            {
                playing.roomMode = 1;
                playing.microShiftMode = 0;
            }
            juce::AudioBuffer<float> block (2, c.firstBlock);
            testsignals::fillNoise (block, 0.5f, rng);
            used.process (block, playing);
        }
        EXPECT_TRUE (used.isRoomCrossfading());

        const auto settings = everythingOn();
        used.prepare (c.rate, c.block, settings);
        fresh.prepare (c.rate, c.block, settings);
        EXPECT_FALSE (used.isRoomCrossfading());
        for (int b = 0; b < 30; ++b)
        {
            auto x = noiseBlock (2, c.block, 300 + (unsigned) b);
            auto y = x;
            used.process (x, settings);
            fresh.process (y, settings);
            ASSERT_TRUE (sameSamples (x, y)) << c.firstRate << " -> " << c.rate << ", block " << b;
        }
    }
}
