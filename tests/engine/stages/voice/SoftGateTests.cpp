#include <gtest/gtest.h>

#include "engine/stages/voice/SoftGate.h"
#include "bench/SpeechSignal.h"
#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
namespace id = ParameterIds;

constexpr double pi = juce::MathConstants<double>::pi;

float dbToAmplitude (double db) { return (float) std::pow (10.0, db / 20.0); }

// A mono test signal built from timed pieces.
struct Signal
{
    explicit Signal (double rateToUse) : rate (rateToUse) {}

    Signal& tone (double frequency, double levelDb, double seconds)
    {
        const float amplitude = dbToAmplitude (levelDb);
        const int length = (int) std::lround (seconds * rate);
        for (int i = 0; i < length; ++i)
            samples.push_back (amplitude * (float) std::sin (2.0 * pi * frequency * (double) i / rate));
        return *this;
    }

    // A tone at a quarter of the rate, sampled at its 45 degree points: every sample has the same
    // magnitude, so the peak envelope settles on the level itself (on a sine the follower settles
    // a fraction of a dB under the peaks). The detector high-pass turns its phase by about
    // 0.011 rad, which leaves its samples within 0.1 dB of the level: see detectorLevelSpreadDb.
    Signal& steadyLevel (double levelDb, double seconds)
    {
        const float amplitude = dbToAmplitude (levelDb);
        const int length = (int) std::lround (seconds * rate);
        for (int i = 0; i < length; ++i)
            samples.push_back ((i / 2) % 2 == 0 ? amplitude : -amplitude);
        return *this;
    }

    Signal& silence (double seconds)
    {
        samples.resize (samples.size() + (size_t) std::lround (seconds * rate), 0.0f);
        return *this;
    }

    int at (double seconds) const { return (int) std::lround (seconds * rate); }

    double rate;
    std::vector<float> samples;
};

// Drives a gate one sample per block, so the reduction can be read after every sample. The gate
// computes its coefficients per block, so this is the same gate as with long blocks (checked below).
struct GateTrace
{
    std::vector<float> reduction, output;
};

GateTrace runPerSample (SoftGate& gate, const std::vector<float>& input, float amount, int channels = 2)
{
    GateTrace trace;
    trace.reduction.reserve (input.size());
    trace.output.reserve (input.size());
    juce::AudioBuffer<float> one (channels, 1);
    for (float x : input)
    {
        for (int c = 0; c < channels; ++c)
            one.setSample (c, 0, x);
        gate.process (one, amount);
        trace.reduction.push_back (gate.reductionDb());
        trace.output.push_back (one.getSample (0, 0));
    }
    return trace;
}

// Below this the gain is 1 to float precision. An active gate's reduction decays toward 0 without
// ever being snapped (only switching the gate off snaps it), so "open" means under this.
constexpr float openDb = 1.0e-5f;

// A fresh gate starts open with no hold, so the near-silence at the onset of any test tone closes
// it for a moment; the checks of an open gate therefore begin once that onset has passed.
constexpr double onsetSeconds = 0.05;

// Index of the first sample at or after `from` with a reduction above openDb, or -1.
int firstReductionFrom (const GateTrace& trace, int from)
{
    for (size_t i = (size_t) from; i < trace.reduction.size(); ++i)
        if (trace.reduction[i] > openDb)
            return (int) i;
    return -1;
}

double meanReduction (const GateTrace& trace, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += trace.reduction[(size_t) i];
    return sum / (end - start);
}

double gainDb (const std::vector<float>& in, const std::vector<float>& out, int start, int end)
{
    double sIn = 0.0, sOut = 0.0;
    for (int i = start; i < end; ++i)
    {
        sIn += (double) in[(size_t) i] * in[(size_t) i];
        sOut += (double) out[(size_t) i] * out[(size_t) i];
    }
    return 10.0 * std::log10 (sOut / sIn);
}

// How far the detected level of steadyLevel may lie from its level (see there): 0.1 dB, so 0.18 dB
// of reduction, and 1 ms of an 85 ms release (8.7 dB per 85 ms).
constexpr double detectorLevelSpreadDb = 0.1;
constexpr double lawSpreadDb = 1.8 * detectorLevelSpreadDb;
constexpr double releaseSpreadSeconds = 0.085 * detectorLevelSpreadDb / 8.686 + 0.0001;

// Time for an 85 ms release to carry the envelope from levelDb down to thresholdDb.
double releaseSecondsTo (double levelDb, double thresholdDb)
{
    return 0.085 * (levelDb - thresholdDb) / (20.0 * std::log10 (std::exp (1.0)));
}
} // namespace

TEST (SoftGate, ThresholdFollowsTheGateAmount)
{
    struct Case
    {
        float amount;
        float thresholdDb;
    };
    const Case cases[] = { { 0.0f, -70.0f },   { 0.051f, -69.97705f }, { 10.0f, -65.5f }, { 50.0f, -47.5f },
                           { 100.0f, -25.0f }, { 150.0f, -25.0f },     { -3.0f, -70.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (SoftGate::gateThresholdDb (c.amount), c.thresholdDb, 1.0e-4f) << c.amount;
}

// A tone that stops: the envelope falls with its 85 ms release, the 70 ms hold starts once the
// level is under the threshold, and only then does the reduction start to climb, with 175 ms.
TEST (SoftGate, ReductionStartsAfterTheHoldAndRampsWithTheClosingTime)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        SoftGate gate;
        gate.prepare (rate);

        const double toneDb = -20.0, threshold = -47.5; // gate 50
        Signal signal (rate);
        signal.steadyLevel (toneDb, 0.5).silence (2.5);
        const int stop = signal.at (0.5);
        const auto trace = runPerSample (gate, signal.samples, 50.0f);

        // Open while the tone plays and on through the release and the hold.
        for (int i = signal.at (onsetSeconds); i < stop; ++i)
            ASSERT_LT (trace.reduction[(size_t) i], openDb) << i;

        const double underThreshold = releaseSecondsTo (toneDb, threshold); // about 269 ms
        const int closed = firstReductionFrom (trace, stop);
        ASSERT_GT (closed, 0);
        const double closedAfter = (closed - stop) / rate;
        EXPECT_NEAR (closedAfter, underThreshold + 0.070, releaseSpreadSeconds);

        // Once closed the reduction only grows while the silence lasts...
        for (size_t i = (size_t) closed + 1; i < trace.reduction.size(); ++i)
            ASSERT_GE (trace.reduction[i], trace.reduction[i - 1]) << i;

        // ...toward the 24 dB cap (the level is under -60.8 dB well before this point), covering
        // 1 - 1/e of the remaining distance in every 175 ms.
        const int t1 = closed + signal.at (0.15);
        const int t2 = t1 + signal.at (0.175);
        const double remaining1 = 24.0 - trace.reduction[(size_t) t1];
        const double remaining2 = 24.0 - trace.reduction[(size_t) t2];
        EXPECT_GT (remaining1, 2.0);
        EXPECT_NEAR (remaining2 / remaining1, std::exp (-1.0), 0.005);

        // In single precision the one-pole stalls once a step is under half a float step of 24
        // (about 2e-6 x the time constant in samples short of it, 0.015 dB at 44.1 kHz).
        EXPECT_NEAR (trace.reduction.back(), 24.0f, 0.03f);
    }
}

TEST (SoftGate, ReturningToTheThresholdReopensAtOnceWithTheOpeningTime)
{
    const double rate = 48000.0;
    SoftGate gate;
    gate.prepare (rate);

    Signal signal (rate);
    signal.silence (2.0).steadyLevel (-6.0, 0.2);
    const int restart = signal.at (2.0);
    const auto trace = runPerSample (gate, signal.samples, 50.0f);

    const float closedReduction = trace.reduction[(size_t) restart - 1];
    ASSERT_GT (closedReduction, 23.9f);

    // The reduction turns down within a millisecond of the tone's return...
    int turn = -1;
    for (int i = restart; i < (int) trace.reduction.size(); ++i)
        if (trace.reduction[(size_t) i] < trace.reduction[(size_t) i - 1])
        {
            turn = i;
            break;
        }
    ASSERT_GE (turn, restart);
    EXPECT_LT (turn - restart, signal.at (0.001));

    // ...and falls toward 0 with the 3 ms time: down by e every 3 ms.
    const float r0 = trace.reduction[(size_t) turn];
    const float r3 = trace.reduction[(size_t) (turn + signal.at (0.003))];
    EXPECT_NEAR (r3 / r0, std::exp (-1.0), 0.005);
    EXPECT_LT (trace.reduction[(size_t) (turn + signal.at (0.040))], 1.0e-3f);
}

// Short pauses never close the gate: each return above the threshold re-arms the full hold.
TEST (SoftGate, HoldIsReArmedByEveryReturnAboveTheThreshold)
{
    const double rate = 48000.0;
    const double threshold = -47.5, toneDb = threshold + 3.0;
    const double underAfter = releaseSecondsTo (toneDb, threshold); // about 29 ms into each pause

    struct Case
    {
        double pause;
        bool closes;
    };
    const Case cases[] = { { underAfter + 0.060, false }, { underAfter + 0.080, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pause);
        SoftGate gate;
        gate.prepare (rate);
        Signal signal (rate);
        for (int burst = 0; burst < 8; ++burst)
            signal.steadyLevel (toneDb, 0.1).silence (c.pause);
        const auto trace = runPerSample (gate, signal.samples, 50.0f);

        const int closed = firstReductionFrom (trace, signal.at (onsetSeconds));
        if (c.closes)
        {
            ASSERT_GT (closed, 0);
            // In the first pause, when the hold after the threshold crossing is spent.
            EXPECT_NEAR ((closed - signal.at (0.1)) / rate, underAfter + 0.070, releaseSpreadSeconds);
        }
        else
        {
            EXPECT_EQ (closed, -1);
        }
    }
}

// Between T - 4 dB and T the gate keeps whichever state it is in.
TEST (SoftGate, HysteresisBandKeepsAnOpenGateOpen)
{
    const double rate = 48000.0, threshold = -47.5;
    struct Case
    {
        double dbUnder;
        bool staysOpen;
    };
    const Case cases[] = { { 1.0, true }, { 3.5, true }, { 4.5, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dbUnder);
        SoftGate gate;
        gate.prepare (rate);
        Signal signal (rate);
        signal.steadyLevel (-20.0, 0.5).steadyLevel (threshold - c.dbUnder, 2.5);
        const auto trace = runPerSample (gate, signal.samples, 50.0f);

        if (c.staysOpen)
        {
            EXPECT_EQ (firstReductionFrom (trace, signal.at (onsetSeconds)), -1);
            for (size_t i = (size_t) signal.at (0.1); i < signal.samples.size(); ++i)
                ASSERT_EQ (trace.output[i], signal.samples[i]) << i;
        }
        else
        {
            // Under the band it closes once the hold is spent and settles on the law.
            EXPECT_GT (firstReductionFrom (trace, signal.at (0.5)), 0);
            EXPECT_NEAR (trace.reduction.back(), 1.8 * c.dbUnder, lawSpreadDb);
        }
    }
}

TEST (SoftGate, HysteresisBandKeepsAClosedGateClosedOnTheLaw)
{
    const double rate = 48000.0, threshold = -47.5;
    struct Case
    {
        double dbUnder;
        double reductionDb;
    };
    // In the band a closed gate stays closed at 1.8 dB per dB; at the threshold it opens.
    const Case cases[] = { { 3.5, 6.3 }, { 2.0, 3.6 }, { 0.5, 0.9 }, { -0.5, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dbUnder);
        SoftGate gate;
        gate.prepare (rate);
        Signal signal (rate);
        signal.steadyLevel (-20.0, 0.3).silence (1.5).steadyLevel (threshold - c.dbUnder, 1.5);
        const auto trace = runPerSample (gate, signal.samples, 50.0f);

        const int end = (int) signal.samples.size();
        ASSERT_GT (trace.reduction[(size_t) signal.at (1.8) - 1], 23.0f);
        if (c.reductionDb > 0.0)
        {
            for (int i = signal.at (1.8); i < end; ++i)
                ASSERT_GT (trace.reduction[(size_t) i], c.reductionDb - lawSpreadDb - 0.1) << i;
        }
        EXPECT_NEAR (meanReduction (trace, end - signal.at (0.2), end), c.reductionDb, lawSpreadDb);
    }
}

TEST (SoftGate, ReductionLawIsOnePointEightDbPerDbCappedAtTwentyFour)
{
    const double rate = 48000.0;
    struct Case
    {
        float amount;
        double dbUnder;
        double reductionDb;
    };
    const Case cases[] = {
        { 50.0f, 2.0, 3.6 },    // in the hysteresis band: closed by the onset, so it stays closed
        { 50.0f, 6.0, 10.8 },
        { 10.0f, 10.0, 18.0 },  // threshold -65.5 dB
        { 100.0f, 13.0, 23.4 }, // threshold -25 dB
        { 0.051f, 10.0, 18.0 }, // lowest active amount, threshold about -69.98 dB
        { 50.0f, 20.0, 24.0 },  // capped
        { 75.0f, 40.0, 24.0 },  // capped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "amount " << c.amount << ", " << c.dbUnder << " dB under");
        SoftGate gate;
        gate.prepare (rate);
        Signal signal (rate);
        signal.steadyLevel (SoftGate::gateThresholdDb (c.amount) - c.dbUnder, 2.5);
        const auto trace = runPerSample (gate, signal.samples, c.amount);

        const int end = (int) signal.samples.size(), start = end - signal.at (0.2);
        EXPECT_NEAR (meanReduction (trace, start, end), c.reductionDb, lawSpreadDb);
        // The reduction acts on the audio itself, not on the filtered detector copy.
        EXPECT_NEAR (gainDb (signal.samples, trace.output, start, end), -c.reductionDb, lawSpreadDb);
    }
}

// The detector hears through a 95 Hz high-pass: at 50 Hz a tone counts about 11.5 dB lower.
TEST (SoftGate, LowFrequenciesCountLessInTheDetector)
{
    const double rate = 48000.0;
    const double levelDb = -42.0; // 5.5 dB above the threshold of gate 50

    SoftGate voiceGate;
    voiceGate.prepare (rate);
    Signal voice (rate);
    voice.tone (1000.0, levelDb, 1.5);
    const auto voiceTrace = runPerSample (voiceGate, voice.samples, 50.0f);
    EXPECT_EQ (firstReductionFrom (voiceTrace, voice.at (onsetSeconds)), -1);

    SoftGate humGate;
    humGate.prepare (rate);
    Signal hum (rate);
    hum.tone (50.0, levelDb, 1.5);
    const auto humTrace = runPerSample (humGate, hum.samples, 50.0f);

    // Detector peaks at about -42 - 11.5 = -53.5 dB, 6 dB under the threshold; the peak follower
    // settles up to about 1 dB under a sine's peaks, so 1.8 x 6 to 7 dB.
    const int end = (int) hum.samples.size(), start = end - hum.at (0.3);
    const double reduction = meanReduction (humTrace, start, end);
    EXPECT_GT (reduction, 10.0);
    EXPECT_LT (reduction, 13.5);
    EXPECT_NEAR (gainDb (hum.samples, humTrace.output, start, end), -reduction, 0.5);
}

// Switched off, the reduction decays with the opening time and then snaps to exactly 0.
TEST (SoftGate, OffAmountsDecayToExactlyZeroAndPassTheAudioUntouched)
{
    const double rate = 48000.0;
    for (float offAmount : { 0.0f, 0.05f, -1.0f })
    {
        SCOPED_TRACE (offAmount);
        SoftGate gate;
        gate.prepare (rate);

        Signal closing (rate);
        closing.tone (1000.0, -80.0, 1.5);
        runPerSample (gate, closing.samples, 50.0f);
        ASSERT_GT (gate.reductionDb(), 23.9f);

        Signal quiet (rate);
        quiet.tone (1000.0, -80.0, 0.2);
        const auto trace = runPerSample (gate, quiet.samples, offAmount);

        // 24 x exp(-t / 3 ms) passes 0.0001 dB at about 37 ms.
        EXPECT_NEAR (trace.reduction[(size_t) quiet.at (0.003) - 1], 24.0 * std::exp (-1.0), 0.3);
        EXPECT_GT (trace.reduction[(size_t) quiet.at (0.030)], 0.0f);
        const int zeroFrom = quiet.at (0.040);
        for (size_t i = (size_t) zeroFrom; i < quiet.samples.size(); ++i)
        {
            ASSERT_EQ (trace.reduction[i], 0.0f) << i;
            ASSERT_EQ (trace.output[i], quiet.samples[i]) << i;
        }
    }

    // Just above the off amount the gate is active and stays closed on the same quiet tone.
    SoftGate active;
    active.prepare (rate);
    Signal quiet (rate);
    quiet.steadyLevel (SoftGate::gateThresholdDb (0.051f) - 10.0, 1.7);
    runPerSample (active, quiet.samples, 0.051f);
    EXPECT_NEAR (active.reductionDb(), 18.0, lawSpreadDb); // 10 dB under its threshold of about -70 dB
}

TEST (SoftGate, SwitchingOffDropsTheHold)
{
    // A loud tone arms the hold; switched off in the silence after it, the gate forgets the hold,
    // so when it is switched on again in that silence it closes on the first sample.
    SoftGate gate;
    gate.prepare (48000.0);
    Signal loud (48000.0);
    loud.tone (1000.0, -20.0, 0.2);
    runPerSample (gate, loud.samples, 50.0f);
    ASSERT_LT (gate.reductionDb(), openDb);

    Signal silence (48000.0);
    silence.silence (0.5);
    runPerSample (gate, silence.samples, 0.0f);
    ASSERT_EQ (gate.reductionDb(), 0.0f);

    const auto trace = runPerSample (gate, silence.samples, 50.0f);
    EXPECT_GT (trace.reduction.front(), 0.0f);
    EXPECT_GT (trace.reduction[480], trace.reduction.front());
}

TEST (SoftGate, StereoDetectorIsLinkedAndTheGainIsShared)
{
    const double rate = 48000.0;
    Signal quiet (rate), loud (rate);
    quiet.tone (1000.0, -80.0, 1.5);
    loud.tone (1000.0, -20.0, 1.5);

    // Either loud channel holds the gate open for the quiet one beside it.
    for (int loudChannel : { 0, 1 })
    {
        SCOPED_TRACE (loudChannel);
        SoftGate gate;
        gate.prepare (rate);
        juce::AudioBuffer<float> buffer (2, (int) quiet.samples.size());
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (loudChannel, i, loud.samples[(size_t) i]);
            buffer.setSample (1 - loudChannel, i, quiet.samples[(size_t) i]);
        }
        const juce::AudioBuffer<float> input (buffer);
        gate.process (buffer, 50.0f);

        EXPECT_LT (gate.reductionDb(), openDb);
        for (int c = 0; c < 2; ++c)
            for (int i = quiet.at (0.1); i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << ", " << i;
    }
}

// The 2.5 ms attack: from silence, a level 3 dB over the threshold is detected after about
// 1.23 x 2.5 = 3.1 ms, so a 5 ms burst opens a closed gate (and arms the hold) while a 2 ms burst
// only reaches about 2.2 dB under the threshold and leaves it closed.
TEST (SoftGate, AttackDecidesWhetherAShortBurstOpensTheGate)
{
    const double rate = 48000.0, threshold = -47.5;
    struct Case
    {
        double burst;
        bool opens;
    };
    const Case cases[] = { { 0.002, false }, { 0.005, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.burst);
        SoftGate gate;
        gate.prepare (rate);
        Signal signal (rate);
        signal.silence (1.5).steadyLevel (threshold + 3.0, c.burst).silence (0.06);
        const auto trace = runPerSample (gate, signal.samples, 50.0f);

        const int burstStart = signal.at (1.5);
        ASSERT_GT (trace.reduction[(size_t) burstStart - 1], 23.0f);
        float lowest = 24.0f;
        for (size_t i = (size_t) burstStart; i < trace.reduction.size(); ++i)
            lowest = std::min (lowest, trace.reduction[i]);

        if (c.opens)
            EXPECT_LT (trace.reduction.back(), 1.0e-3f); // still open: the hold outlasts the 60 ms
        else
            EXPECT_GT (lowest, 3.0f);
    }
}

TEST (SoftGate, MonoMatchesIdenticalStereoAndChannelsBeyondTheSecondAreUntouched)
{
    const double rate = 48000.0;
    const auto speech = makeSpeechLikeSignal (rate, 1.5, 1);

    SoftGate monoGate, wideGate;
    monoGate.prepare (rate);
    wideGate.prepare (rate);

    juce::AudioBuffer<float> mono (speech);
    juce::AudioBuffer<float> wide (3, speech.getNumSamples());
    for (int c = 0; c < 3; ++c)
        wide.copyFrom (c, 0, speech, 0, 0, speech.getNumSamples());

    for (int start = 0; start < speech.getNumSamples(); start += 512)
    {
        const int length = std::min (512, speech.getNumSamples() - start);
        juce::AudioBuffer<float> monoBlock (mono.getArrayOfWritePointers(), 1, start, length);
        juce::AudioBuffer<float> wideBlock (wide.getArrayOfWritePointers(), 3, start, length);
        monoGate.process (monoBlock, 60.0f);
        wideGate.process (wideBlock, 60.0f);
        ASSERT_EQ (monoGate.reductionDb(), wideGate.reductionDb()) << start;
    }

    double totalReduction = 0.0;
    for (int i = 0; i < speech.getNumSamples(); ++i)
    {
        ASSERT_EQ (wide.getSample (0, i), mono.getSample (0, i)) << i;
        ASSERT_EQ (wide.getSample (1, i), mono.getSample (0, i)) << i;
        ASSERT_EQ (wide.getSample (2, i), speech.getSample (0, i)) << i;
        totalReduction += std::abs (speech.getSample (0, i) - mono.getSample (0, i));
    }
    EXPECT_GT (totalReduction, 0.0); // the pauses of the speech were gated
}

TEST (SoftGate, OutputDoesNotDependOnTheBlockSize)
{
    const double rate = 48000.0;
    const auto speech = makeSpeechLikeSignal (rate, 2.0);

    auto runInBlocks = [&] (std::vector<int> sizes)
    {
        SoftGate gate;
        gate.prepare (rate);
        juce::AudioBuffer<float> audio (speech);
        size_t next = 0;
        for (int start = 0; start < audio.getNumSamples();)
        {
            const int length = std::min (sizes[next++ % sizes.size()], audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
            gate.process (block, 55.0f);
            start += length;
        }
        return audio;
    };

    const auto whole = runInBlocks ({ 512 });
    const auto uneven = runInBlocks ({ 1, 7, 300, 2048, 33 });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < whole.getNumSamples(); ++i)
            ASSERT_EQ (whole.getSample (c, i), uneven.getSample (c, i)) << c << ", " << i;
}

TEST (SoftGate, EmptyBuffersChangeNothing)
{
    const double rate = 48000.0;
    SoftGate gate, reference;
    gate.prepare (rate);
    reference.prepare (rate);

    Signal first (rate);
    first.tone (1000.0, -20.0, 0.3).silence (0.5);
    runPerSample (gate, first.samples, 50.0f);
    runPerSample (reference, first.samples, 50.0f);

    const float before = gate.reductionDb();
    ASSERT_GT (before, 0.0f);
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    gate.process (noSamples, 50.0f);
    gate.process (noChannels, 50.0f);
    EXPECT_EQ (gate.reductionDb(), before);

    Signal second (rate);
    second.silence (0.1).tone (1000.0, -30.0, 0.1);
    const auto a = runPerSample (gate, second.samples, 50.0f);
    const auto b = runPerSample (reference, second.samples, 50.0f);
    EXPECT_EQ (a.reduction, b.reduction);
    EXPECT_EQ (a.output, b.output);
}

TEST (SoftGate, ResetReturnsToAnOpenGateWithNoReductionAndAnEmptyDetector)
{
    const double rate = 48000.0;
    SoftGate gate;
    gate.prepare (rate);

    Signal signal (rate);
    signal.silence (1.0).tone (1000.0, -20.0, 0.05);
    runPerSample (gate, signal.samples, 50.0f);

    gate.reset();
    EXPECT_EQ (gate.reductionDb(), 0.0f);

    // With the loud tone's envelope and hold forgotten, silence closes the gate on the first
    // sample: the reduction takes its first 175 ms step toward 24 dB.
    Signal silence (rate);
    silence.silence (0.001);
    const auto trace = runPerSample (gate, silence.samples, 50.0f);
    EXPECT_NEAR (trace.reduction.front(), 24.0 * (1.0 - std::exp (-1.0 / (0.175 * rate))), 1.0e-5);

    // A fresh prepare at another rate does the same.
    runPerSample (gate, signal.samples, 50.0f);
    gate.prepare (44100.0);
    EXPECT_EQ (gate.reductionDb(), 0.0f);
}

TEST (SoftGate, StaysFiniteAndWorkingAtLowSampleRates)
{
    struct Case
    {
        double rate;
        bool checkBehaviour;
    };
    // 1 Hz is what a rate of 0 clamps to; at 100 and 190 Hz the 95 Hz design would be at or above
    // half the rate.
    const Case cases[] = { { 0.0, false },    { 1.0, false },    { 100.0, false }, { 190.0, false },
                           { 8000.0, true }, { 11025.0, true }, { 16000.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        SoftGate gate;
        gate.prepare (c.rate);
        const double rate = std::max (1.0, c.rate);

        // Speech, a full-scale burst of noise and a tone near the top of the band.
        const int length = std::max (64, (int) (rate * 1.0));
        juce::AudioBuffer<float> audio (2, length);
        std::mt19937 rng (5);
        testsignals::fillNoise (audio, 1.0f, rng);
        if (c.rate >= 8000.0)
        {
            const auto speech = makeSpeechLikeSignal (rate, 0.5);
            for (int ch = 0; ch < 2; ++ch)
                audio.copyFrom (ch, 0, speech, ch, 0, speech.getNumSamples());
        }
        for (int i = length / 2; i < length; ++i)
            audio.setSample (1, i, 0.9f * (float) std::sin (pi * 0.98 * i));

        for (float amount : { 30.0f, 100.0f })
        {
            for (int start = 0; start < length; start += 256)
            {
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (256, length - start));
                gate.process (block, amount);
                ASSERT_TRUE (std::isfinite (gate.reductionDb()));
                ASSERT_GE (gate.reductionDb(), 0.0f);
                ASSERT_LE (gate.reductionDb(), 24.0f);
            }
            EXPECT_TRUE (testsignals::allFinite (audio));
        }

        // After the noise the detector settles again and silence closes the gate: an unstable
        // detector filter would ring on (or stick at infinity) and hold it open.
        {
            const int settle = std::max (4000, (int) (rate * 2.0));
            juce::AudioBuffer<float> silence (2, settle);
            silence.clear();
            gate.process (silence, 50.0f);
            EXPECT_GT (gate.reductionDb(), 23.0f);
        }

        if (c.checkBehaviour)
        {
            // The detector still works: a voice-band tone holds it open, silence closes it.
            SoftGate fresh;
            fresh.prepare (c.rate);
            Signal signal (c.rate);
            signal.tone (1000.0, -30.0, 0.5);
            const auto open = runPerSample (fresh, signal.samples, 50.0f);
            EXPECT_EQ (firstReductionFrom (open, signal.at (onsetSeconds)), -1);
            Signal quiet (c.rate);
            quiet.silence (1.5);
            runPerSample (fresh, quiet.samples, 50.0f);
            EXPECT_NEAR (fresh.reductionDb(), 24.0f, 0.1f);
        }
    }
}

// Through the whole processor: the gate meter reads the gate's reduction, and 0 while bypassed.
TEST (SoftGate, ProcessorGateMeterReadsTheGateAndZeroWhileBypassed)
{
    ProcessorHarness h;
    h.setNeutral();
    h.setPlain (id::inputGain, 0.0f);
    h.setPlain (id::outputGain, 0.0f);
    h.setPlain (id::autoLevel, 0.0f);
    h.setPlain (id::softClip, 0.0f);
    h.setPlain (id::ceiling, 0.0f);
    h.setPlain (id::bypass, 0.0f);
    h.setPlain (id::gate, 50.0f);
    h.prepare (48000.0, 512);

    long long position = 0;
    double lastIn = 0.0, lastOut = 0.0;
    auto run = [&] (double seconds, double levelDb)
    {
        const int blocks = (int) std::ceil (seconds * 48000.0 / 512.0);
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            testsignals::fillSine (buffer, 48000.0, 1000.0, dbToAmplitude (levelDb), position);
            position += 512;
            lastIn = testsignals::rms (buffer, 0);
            h.process (buffer);
            lastOut = testsignals::rms (buffer, 0);
        }
    };

    run (0.5, -20.0);
    EXPECT_LT (h.processor->gateReductionDb.load(), openDb);

    // 20 dB under the threshold of -47.5 dB: closed at the 24 dB cap.
    run (2.5, -67.5);
    EXPECT_NEAR (h.processor->gateReductionDb.load(), 24.0f, 0.25f);
    EXPECT_NEAR (testsignals::toDb (lastOut / lastIn), -24.0, 0.5);

    h.setPlain (id::bypass, 1.0f);
    run (512.0 / 48000.0, -67.5);
    EXPECT_EQ (h.processor->gateReductionDb.load(), 0.0f);
    run (0.2, -67.5);
    EXPECT_EQ (h.processor->gateReductionDb.load(), 0.0f);

    // The gate ran on while bypassed, so its reading returns with the first processed block.
    h.setPlain (id::bypass, 0.0f);
    run (512.0 / 48000.0, -67.5);
    EXPECT_NEAR (h.processor->gateReductionDb.load(), 24.0f, 0.25f);

    // Switched off, the reading falls to exactly 0.
    h.setPlain (id::gate, 0.0f);
    run (0.1, -67.5);
    EXPECT_EQ (h.processor->gateReductionDb.load(), 0.0f);
}
