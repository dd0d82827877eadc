#include <gtest/gtest.h>

#include "engine/stages/density/DensityChain.h"
#include "support/AllocationCounter.h"
#include "support/DensityStream.h"
#include "support/TestSignals.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 96000.0;            // x2 at a 48 kHz host
constexpr int rampSamples = 4800;           // floor (0.05 s x 96 kHz)

DensitySettings settingsFor (int type, float color, float glue = 0.0f, bool enabled = true)
{
    DensitySettings s;
    s.color = color;
    s.colorType = type;
    s.glue = glue;
    s.densityEnabled = enabled;
    return s;
}

// The shaped signal of one character for a recorded input, from a chain of its own whose filters
// start cleared at the given sample.
std::vector<float> shapedReference (int type, const std::vector<float>& input, size_t from = 0)
{
    DensityChain reference;
    reference.prepare (rate, settingsFor (type, 100.0f));
    std::vector<float> shaped (input.size(), 0.0f);
    for (size_t i = from; i < input.size(); ++i)
        shaped[i] = reference.shapeColorSample (type, 0, input[i]);
    return shaped;
}

// Output of a chain that runs one type throughout, starting at sample `from` with cleared state.
std::vector<float> steadyOutput (int type, float color, const DensityStream::Generator& signal, long long from, long long length)
{
    DensityStream stream (rate, settingsFor (type, color));
    stream.run (length, [&] (int c, long long i) { return signal (c, i + from); });
    return stream.output[0];
}

float wetAmount (float colorPercent)
{
    const float a = colorPercent * 0.01f;
    return (0.8f * a + 1.0f) * a;
}
} // namespace

// The colour amount sets how far the output moves from the input toward the shaped signal:
// 0 at no colour, beyond the shaped signal (1.8 x) at full colour.
TEST (DensityChain, ColourAmountSetsTheWetAmount)
{
    const auto signal = densitysignals::sine (700.0, rate, 0.6f);
    for (float color : { 0.0f, 25.0f, 50.0f, 100.0f })
    {
        SCOPED_TRACE (color);
        DensityStream stream (rate, settingsFor (ColorTypes::tube, color));
        stream.run (stream.samples (0.2), signal);
        const auto& x = stream.input[0];
        const auto& y = stream.output[0];
        const auto s = shapedReference (ColorTypes::tube, x);
        const float d = wetAmount (color);

        for (size_t i = 0; i < x.size(); ++i)
        {
            if (color == 0.0f)
                ASSERT_EQ (y[i], x[i]) << i; // uncoloured, exactly
            else
                ASSERT_NEAR (y[i], x[i] + (s[i] - x[i]) * d, 2.0e-6f) << i;
        }
    }
    EXPECT_FLOAT_EQ (wetAmount (50.0f), 0.7f);
    EXPECT_FLOAT_EQ (wetAmount (100.0f), 1.8f);
}

// A colour change ramps the amount linearly over 50 ms, and the filters kept running while the
// colour was at 0, so the shaped signal continues without a restart.
TEST (DensityChain, ColourAmountRampsOverFiftyMilliseconds)
{
    DensityStream stream (rate, settingsFor (ColorTypes::tape2, 0.0f), 2, 1000);
    const auto signal = densitysignals::sine (300.0, rate, 0.7f);
    stream.run (10000, signal);
    stream.settings.color = 100.0f;
    stream.run (10000, signal);

    const auto& x = stream.input[0];
    const auto& y = stream.output[0];
    const auto s = shapedReference (ColorTypes::tape2, x);
    int checked = 0;
    for (int k = 0; k < 10000; ++k)
    {
        const size_t i = (size_t) (10000 + k);
        if (std::abs (s[i] - x[i]) < 5.0e-3f)
            continue;
        const float a = std::min (1.0f, (float) (k + 1) / rampSamples);
        const float expected = (0.8f * a + 1.0f) * a;
        ASSERT_NEAR ((y[i] - x[i]) / (s[i] - x[i]), expected, 2.0e-3f) << "sample " << k << " of the ramp";
        ++checked;
    }
    EXPECT_GT (checked, 5000);
}

// A type change slides from the old character to the new one linearly over exactly 50 ms; the
// new character starts from cleared filters; afterwards only the new character sounds.
TEST (DensityChain, TypeChangeCrossfadesOverFiftyMilliseconds)
{
    const auto signal = densitysignals::sine (200.0, rate, 0.5f);
    const long long switchAt = 10240; // ten blocks of 1024
    const long long length = switchAt + 8 * 1024;

    DensityStream stream (rate, settingsFor (ColorTypes::clean, 100.0f));
    stream.run (switchAt, signal);
    EXPECT_FALSE (stream.chain.isColorCrossfading());
    stream.settings.colorType = ColorTypes::f90;
    stream.run (1024, signal);
    EXPECT_TRUE (stream.chain.isColorCrossfading());
    EXPECT_EQ (stream.chain.currentColorType(), ColorTypes::f90);
    stream.run (length - stream.position, signal);
    EXPECT_FALSE (stream.chain.isColorCrossfading());

    const auto oldOnly = steadyOutput (ColorTypes::clean, 100.0f, signal, 0, length);
    const auto newOnly = steadyOutput (ColorTypes::f90, 100.0f, signal, switchAt, length - switchAt);
    const auto& y = stream.output[0];

    for (long long i = 0; i < switchAt; ++i)
        ASSERT_EQ (y[(size_t) i], oldOnly[(size_t) i]) << i;

    int checked = 0;
    for (long long k = 0; k < length - switchAt; ++k)
    {
        const float before = oldOnly[(size_t) (switchAt + k)];
        const float after = newOnly[(size_t) k];
        const float actual = y[(size_t) (switchAt + k)];
        if (k >= rampSamples)
        {
            ASSERT_NEAR (actual, after, 2.0e-6f) << "after the fade, sample " << k;
            continue;
        }
        if (std::abs (after - before) < 0.02f)
            continue;
        const float f = (actual - before) / (after - before);
        ASSERT_NEAR (f, (float) (k + 1) / rampSamples, 1.0e-3f) << "fade sample " << k;
        ++checked;
    }
    EXPECT_GT (checked, rampSamples / 2);
}

// The fade between two very different characters moves no faster than either character alone,
// while jumping between them would step by far more: no click.
TEST (DensityChain, TypeChangeDoesNotClick)
{
    const auto signal = densitysignals::sine (200.0, rate, 0.5f);
    const long long switchAt = 9600;
    auto maxStep = [] (const std::vector<float>& v, size_t from, size_t to)
    {
        float largest = 0.0f;
        for (size_t i = from + 1; i < to; ++i)
            largest = std::max (largest, std::abs (v[i] - v[i - 1]));
        return largest;
    };

    struct Pair { int from, to; };
    for (auto pair : { Pair { ColorTypes::clean, ColorTypes::f90 }, Pair { ColorTypes::vhs, ColorTypes::tape2 },
                       Pair { ColorTypes::tube, ColorTypes::brit } })
    {
        SCOPED_TRACE (juce::String (pair.from) + " to " + juce::String (pair.to));
        DensityStream stream (rate, settingsFor (pair.from, 100.0f));
        stream.run (switchAt, signal);
        stream.settings.colorType = pair.to;
        stream.run (3 * rampSamples, signal);

        const auto oldOnly = steadyOutput (pair.from, 100.0f, signal, 0, switchAt + 3 * rampSamples);
        const auto newOnly = steadyOutput (pair.to, 100.0f, signal, 0, switchAt + 3 * rampSamples);
        const size_t end = oldOnly.size();
        const float steady = std::max (maxStep (oldOnly, (size_t) switchAt, end), maxStep (newOnly, (size_t) switchAt, end));

        float gap = 0.0f;
        for (size_t i = (size_t) switchAt; i < end; ++i)
            gap = std::max (gap, std::abs (oldOnly[i] - newOnly[i]));

        EXPECT_LT (maxStep (stream.output[0], (size_t) switchAt - 1, end), steady * 1.05f + 1.0e-4f);
        EXPECT_GT (gap, 5.0f * steady) << "the characters must differ enough for a jump to click";
    }
}

// Requests during a running crossfade wait; when it ends, the stage fades to the last request.
TEST (DensityChain, RequestsDuringACrossfadeWaitAndOnlyTheLastIsHeard)
{
    const auto signal = densitysignals::sine (440.0, rate, 0.4f);
    DensityStream stream (rate, settingsFor (ColorTypes::console, 100.0f));
    DensityStream onlySecond (rate, settingsFor (ColorTypes::console, 100.0f));
    std::vector<int> trace;
    stream.afterBlock = [&] { trace.push_back (stream.chain.currentColorType()); };

    stream.run (2048, signal);
    onlySecond.run (2048, signal);
    stream.settings.colorType = onlySecond.settings.colorType = ColorTypes::tape1;
    stream.run (1024, signal);
    onlySecond.run (1024, signal);
    stream.settings.colorType = ColorTypes::tape2; // waits
    stream.run (1024, signal);
    onlySecond.run (1024, signal);
    stream.settings.colorType = ColorTypes::brit;  // replaces the waiting request
    stream.run (1024, signal);
    onlySecond.run (1024, signal);

    // Until the running fade ends (4800 samples after it began) nothing else is heard.
    stream.run (2048, signal);
    onlySecond.run (2048, signal);
    const long long fadeEndBlockEnd = 2048 + 5 * 1024; // the fade ends inside the fifth block
    for (long long i = 0; i < fadeEndBlockEnd; ++i)
        ASSERT_EQ (stream.output[0][(size_t) i], onlySecond.output[0][(size_t) i]) << i;

    // The next fade starts with the following block and ends on BRIT.
    stream.run (4 * rampSamples, signal);
    for (int type : trace)
        EXPECT_NE (type, ColorTypes::tape2);
    EXPECT_EQ (stream.chain.currentColorType(), ColorTypes::brit);
    EXPECT_FALSE (stream.chain.isColorCrossfading());

    const auto britOnly = steadyOutput (ColorTypes::brit, 100.0f, signal, fadeEndBlockEnd, stream.position - fadeEndBlockEnd);
    for (long long k = rampSamples; k < (long long) britOnly.size(); ++k)
        ASSERT_NEAR (stream.output[0][(size_t) (fadeEndBlockEnd + k)], britOnly[(size_t) k], 2.0e-6f) << k;
}

TEST (DensityChain, OutOfRangeTypesSelectTheNearestType)
{
    const auto signal = densitysignals::sine (1000.0, rate, 0.5f);
    struct Case { int requested, selected; };
    for (auto c : { Case { 12, ColorTypes::harvane }, Case { -1, ColorTypes::clean }, Case { 9, ColorTypes::harvane } })
    {
        DensityStream requested (rate, settingsFor (c.requested, 80.0f));
        DensityStream explicitType (rate, settingsFor (c.selected, 80.0f));
        EXPECT_EQ (requested.chain.currentColorType(), c.selected);
        requested.run (4096, signal);
        explicitType.run (4096, signal);
        EXPECT_EQ (requested.output, explicitType.output);

        // Asked for while running, too: no crossfade to a type that is already playing.
        requested.settings.colorType = c.selected;
        requested.run (1024, signal);
        EXPECT_FALSE (requested.chain.isColorCrossfading());
    }
}

// Switched off, the stage hands back its input untouched and reads no reduction; a switch fades
// over 50 ms, and colour and glue keep running underneath, so switching back on lands exactly on
// what an always-on stage would give.
TEST (DensityChain, SwitchedOffStageIsTransparent)
{
    const auto signal = densitysignals::sine (180.0, rate, 0.9f);

    DensityStream off (rate, settingsFor (ColorTypes::tape2, 100.0f, 100.0f, false));
    off.run (20000, signal);
    EXPECT_EQ (off.output, off.input);
    EXPECT_EQ (off.chain.reductionDb(), 0.0f);

    DensityStream toggled (rate, settingsFor (ColorTypes::tape2, 100.0f, 100.0f));
    DensityStream alwaysOn (rate, settingsFor (ColorTypes::tape2, 100.0f, 100.0f));
    toggled.run (20000, signal);
    alwaysOn.run (20000, signal);
    EXPECT_GT (toggled.chain.reductionDb(), 1.0f);

    toggled.settings.densityEnabled = false;
    toggled.run (20000, signal);
    alwaysOn.run (20000, signal);
    for (size_t i = 20000 + rampSamples; i < 40000; ++i)
        ASSERT_EQ (toggled.output[0][i], toggled.input[0][i]) << i;
    EXPECT_EQ (toggled.chain.reductionDb(), 0.0f);

    // No step during the fade larger than the signal's own steepest step.
    float steepest = 0.0f, fadeStep = 0.0f;
    for (size_t i = 1; i < 20000; ++i)
        steepest = std::max ({ steepest, std::abs (alwaysOn.output[0][i] - alwaysOn.output[0][i - 1]),
                               std::abs (toggled.input[0][i] - toggled.input[0][i - 1]) });
    for (size_t i = 19990; i < 20000 + rampSamples + 10; ++i)
        fadeStep = std::max (fadeStep, std::abs (toggled.output[0][i] - toggled.output[0][i - 1]));
    EXPECT_LT (fadeStep, steepest * 1.05f);

    toggled.settings.densityEnabled = true;
    toggled.run (20000, signal);
    alwaysOn.run (20000, signal);
    for (size_t i = 40000 + rampSamples; i < 60000; ++i)
        ASSERT_NEAR (toggled.output[0][i], alwaysOn.output[0][i], 1.0e-6f) << i;
    EXPECT_NEAR (toggled.chain.reductionDb(), alwaysOn.chain.reductionDb(), 1.0e-6f);
}

// Loud, very loud and silent input through every character at full colour and glue, at stage
// rates from 16 kHz (x2 at an 8 kHz host) to 192 kHz, and below: at 6 and 4 kHz the tone and
// low-pass corners of the bright characters lie at or above half the rate and are designed at
// 0.45 x the rate instead.
TEST (DensityChain, OutputStaysFiniteOnLoudAndSilentInput)
{
    std::mt19937 rng (3);
    for (double stageRate : { 4000.0, 6000.0, 16000.0, 22050.0, 32000.0, 96000.0, 192000.0 })
        for (int type = 0; type < ColorTypes::count; ++type)
        {
            SCOPED_TRACE (juce::String (stageRate) + " Hz, type " + juce::String (type));
            DensityChain chain;
            chain.prepare (stageRate, settingsFor (type, 100.0f, 100.0f));
            juce::AudioBuffer<float> buffer (2, 1024);

            for (int block = 0; block < 8; ++block)
            {
                testsignals::fillSine (buffer, stageRate, 3000.0, 16.0f, block * 1024); // +24 dBFS
                chain.process (buffer, settingsFor (type, 100.0f, 100.0f));
                ASSERT_TRUE (testsignals::allFinite (buffer));
            }
            for (int block = 0; block < 4; ++block)
            {
                testsignals::fillNoise (buffer, 1.0e6f, rng);
                chain.process (buffer, settingsFor (type, 100.0f, 100.0f));
                ASSERT_TRUE (testsignals::allFinite (buffer));
            }
            EXPECT_LE (chain.reductionDb(), 4.0f);

            DensityChain quiet;
            quiet.prepare (stageRate, settingsFor (type, 100.0f, 100.0f));
            for (int block = 0; block < 4; ++block)
            {
                buffer.clear();
                quiet.process (buffer, settingsFor (type, 100.0f, 100.0f));
                EXPECT_EQ (buffer.getMagnitude (0, 0, 1024), 0.0f);
                EXPECT_EQ (buffer.getMagnitude (1, 0, 1024), 0.0f);
            }
            EXPECT_EQ (quiet.reductionDb(), 0.0f);
        }
}

// A burst of non-finite samples passes as it came, but does not leave the colour or the glue
// stuck: once the input is finite again the stage sounds as if it had just started.
TEST (DensityChain, RecoversAfterNonFiniteInput)
{
    const auto sine = densitysignals::sine (500.0, rate, 0.5f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto poisoned = [&] (int c, long long i)
    {
        if (i == 100) return nan;
        if (i == 200) return inf;
        if (i == 300) return -inf;
        return sine (c, i);
    };

    DensityStream stream (rate, settingsFor (ColorTypes::tube, 100.0f));
    stream.run ((long long) rate / 2, poisoned);
    const auto fresh = steadyOutput (ColorTypes::tube, 100.0f, sine, 301, (long long) rate / 2 - 301);
    for (size_t k = 0; k < fresh.size(); ++k)
        ASSERT_NEAR (stream.output[0][301 + k], fresh[k], 1.0e-6f) << k;

    // The glue detector, too: a later steady tone reads its own reduction (2 dB for a -20 dBFS
    // square at glue 100), not the cap that an infinite level would hold forever.
    DensityStream glue (rate, settingsFor (ColorTypes::clean, 0.0f, 100.0f));
    glue.run (1024, [&] (int c, long long i) { return i == 10 ? inf : densitysignals::square (48, 0.1f) (c, i); });
    glue.run (2 * (long long) rate, densitysignals::square (48, 0.1f));
    EXPECT_NEAR (glue.chain.reductionDb(), 2.0f, 0.01f);
}

// Buffers with no channels or no samples leave the stage exactly as it was.
TEST (DensityChain, EmptyBuffersChangeNothing)
{
    const auto signal = densitysignals::sine (800.0, rate, 0.7f);
    DensityStream touched (rate, settingsFor (ColorTypes::harvane, 60.0f, 40.0f));
    DensityStream untouched (rate, settingsFor (ColorTypes::harvane, 60.0f, 40.0f));
    touched.run (3000, signal);
    untouched.run (3000, signal);

    const auto other = settingsFor (ColorTypes::clean, 0.0f, 100.0f, false);
    juce::AudioBuffer<float> noChannels (0, 512), noSamples (2, 0);
    touched.chain.process (noChannels, other);
    touched.chain.process (noSamples, other);
    EXPECT_EQ (touched.chain.currentColorType(), ColorTypes::harvane);
    EXPECT_FALSE (touched.chain.isColorCrossfading());

    touched.run (6000, signal);
    untouched.run (6000, signal);
    EXPECT_EQ (touched.output, untouched.output);
    EXPECT_EQ (touched.chain.reductionDb(), untouched.chain.reductionDb());
}

// One channel is processed as channel 0 alone; channels past the second are never touched; the
// two channels share one detector.
TEST (DensityChain, ChannelsBeyondTheSecondAreUntouched)
{
    const auto settings = settingsFor (ColorTypes::vhs, 90.0f, 100.0f);
    const auto signal = densitysignals::sine (350.0, rate, 0.8f);
    DensityStream mono (rate, settings, 1);
    DensityStream stereo (rate, settings, 2);
    DensityStream three (rate, settings, 3);
    mono.run (20000, signal);
    stereo.run (20000, signal);
    three.run (20000, signal);

    EXPECT_EQ (mono.output[0], stereo.output[0]);
    EXPECT_EQ (stereo.output[0], stereo.output[1]);
    EXPECT_EQ (three.output[0], stereo.output[0]);
    EXPECT_EQ (three.output[1], stereo.output[1]);
    EXPECT_EQ (three.output[2], three.input[2]);
}

// jumpToSettings takes everything at once, ending a running crossfade; reset clears the state.
// Each jump lands on colour, glue and switch values far from the running ones, so a smoother left
// behind would still be ramping in the comparisons below.
TEST (DensityChain, JumpAndResetEndACrossfade)
{
    const auto signal = densitysignals::sine (600.0, rate, 0.5f);
    struct Case { DensitySettings running, target; };
    const Case cases[] = {
        { settingsFor (ColorTypes::console, 100.0f, 100.0f, true), settingsFor (ColorTypes::brit, 30.0f, 60.0f, true) },
        { settingsFor (ColorTypes::console, 100.0f, 0.0f, true), settingsFor (ColorTypes::brit, 30.0f, 0.0f, false) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.densityEnabled ? "jump on" : "jump off");
        DensityStream stream (rate, c.running);
        stream.run (5120, signal);
        stream.settings.colorType = ColorTypes::tube;
        stream.run (1024, signal);
        ASSERT_TRUE (stream.chain.isColorCrossfading());

        stream.chain.jumpToSettings (c.target);
        EXPECT_FALSE (stream.chain.isColorCrossfading());
        EXPECT_EQ (stream.chain.currentColorType(), ColorTypes::brit);

        stream.chain.reset();
        EXPECT_EQ (stream.chain.reductionDb(), 0.0f);

        // After reset and jump the stage runs exactly like a freshly prepared one; switched off,
        // that is the input itself from the first sample.
        stream.settings = c.target;
        const long long from = stream.position;
        stream.run (4096, signal);
        DensityStream fresh (rate, c.target);
        fresh.run (4096, [&] (int ch, long long i) { return signal (ch, i + from); });
        for (size_t k = 0; k < 4096; ++k)
        {
            ASSERT_EQ (stream.output[0][(size_t) from + k], fresh.output[0][k]) << k;
            if (! c.target.densityEnabled)
            {
                ASSERT_EQ (stream.output[0][(size_t) from + k], stream.input[0][(size_t) from + k]) << k;
            }
        }
    }
}

// process obtains no memory: every filter state is sized in prepare, crossfades only move
// between filters that already exist. Checked across type changes (with requests waiting behind
// a running crossfade), colour, glue and switch changes, mono and stereo.
TEST (DensityChain, ProcessDoesNotAllocate)
{
    DensityChain chain;
    auto settings = settingsFor (ColorTypes::console, 50.0f, 50.0f);
    chain.prepare (rate, settings);
    juce::AudioBuffer<float> stereo (2, 512), mono (1, 512);
    std::mt19937 rng (11);

    long long allocations = 0;
    for (int b = 0; b < 300; ++b)
    {
        settings.colorType = (b / 3) % 11 - 1;
        settings.color = (float) ((b * 37) % 101);
        settings.glue = (float) ((b * 53) % 101);
        settings.densityEnabled = (b / 40) % 2 == 0;
        auto& buffer = b % 5 == 0 ? mono : stereo;
        testsignals::fillNoise (buffer, 0.8f, rng);

        allocationcounter::Scope scope;
        chain.process (buffer, settings);
        allocations += scope.count();
    }
    EXPECT_EQ (allocations, 0);
}

// The shaping call takes any type and channel index: out of range they land on the nearest real
// type and channel instead of reaching past the filters.
TEST (DensityChain, ShapingClampsTypeAndChannel)
{
    DensityChain asked, nearest;
    asked.prepare (rate, settingsFor (ColorTypes::console, 100.0f));
    nearest.prepare (rate, settingsFor (ColorTypes::console, 100.0f));
    const auto signal = densitysignals::sine (900.0, rate, 0.8f);

    struct Case { int type, channel, nearestType, nearestChannel; };
    for (auto c : { Case { 12, 5, ColorTypes::harvane, 1 }, Case { -3, -1, ColorTypes::clean, 0 } })
        for (long long i = 0; i < 2000; ++i)
        {
            const float x = signal (0, i);
            ASSERT_EQ (asked.shapeColorSample (c.type, c.channel, x), nearest.shapeColorSample (c.nearestType, c.nearestChannel, x)) << i;
        }
}
