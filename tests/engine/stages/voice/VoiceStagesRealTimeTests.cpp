#include <gtest/gtest.h>

#include "engine/stages/voice/SoftGate.h"
#include "engine/stages/voice/VoiceChain.h"
#include "bench/SpeechSignal.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <cmath>

// The gate and the voice chain on the audio thread: no heap memory in process, whatever the
// settings do between blocks (every ramp restarting, choices switching, sections switching off
// and on), and the gate sample by sample against a straight-line model of its definition.
namespace
{
VoiceSettings movingSettings (int block)
{
    VoiceSettings s;
    s.compress = (float) ((block * 7) % 101);
    s.deEsser = (float) ((block * 13) % 101);
    s.presence = (float) ((block * 29) % 101);
    s.eqMode = block % 3;
    s.lowCutMode = (block / 2) % 3;
    s.compressEnabled = (block / 3) % 2 == 0;
    s.eqEnabled = (block / 5) % 2 == 0;
    s.broadcastFit = (float) ((block * 17) % 101);
    s.broadcastFitProfile = (block / 7) % 2;
    return s;
}

// The gate's definition, step by step: per-block coefficients and threshold, per-sample detector,
// envelope, state table, smoothed reduction and gain.
struct ReferenceGate
{
    double rate = 48000.0;
    juce::dsp::IIR::Filter<float> detector[2];
    float envelope = 0.0f, reduction = 0.0f;
    int holdLeft = 0;
    bool open = true;

    static float coefficientFor (double r, float ms) { return std::exp (-1.0f / ((ms * 0.001f) * (float) r)); }

    void prepare (double r)
    {
        rate = std::max (1.0, r);
        auto hp = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 95.0f, 0.70710677f);
        for (auto& f : detector)
        {
            f.coefficients = hp;
            f.reset();
        }
    }

    void process (juce::AudioBuffer<float>& buffer, float amount)
    {
        const int n = std::min (2, buffer.getNumChannels()), N = buffer.getNumSamples();
        if (n == 0 || N == 0)
            return;
        const bool active = amount > 0.05f;
        const float T = juce::jlimit (0.0f, 100.0f, amount) * 45.0f / 100.0f - 70.0f;
        const float attack = coefficientFor (rate, 2.5f), release = coefficientFor (rate, 85.0f);
        const float opening = coefficientFor (rate, 3.0f), closing = coefficientFor (rate, 175.0f);
        const int holdSamples = juce::roundToInt (rate * 70.0 * 0.001);

        for (int i = 0; i < N; ++i)
        {
            float p = 0.0f;
            for (int c = 0; c < n; ++c)
                p = std::max (p, std::abs (detector[c].processSample (buffer.getSample (c, i))));
            const float a = p > envelope ? attack : release;
            envelope = (1.0f - a) * p + a * envelope;
            const float L = juce::Decibels::gainToDecibels (envelope);

            float r = 0.0f;
            if (! active)
                open = true, holdLeft = 0;
            else if (L >= T)
                open = true, holdLeft = holdSamples;
            else if (open && holdLeft > 0)
                --holdLeft;
            else if (L < T - 4.0f)
                open = false, r = std::min (24.0f, 1.8f * (T - L));
            else if (! open)
                r = std::min (24.0f, 1.8f * (T - L));

            const float s = reduction > r ? opening : closing;
            reduction = (1.0f - s) * r + s * reduction;
            if (! active && reduction < 0.0001f)
                reduction = 0.0f;
            const float g = juce::Decibels::decibelsToGain (-reduction);
            for (int c = 0; c < n; ++c)
                buffer.setSample (c, i, buffer.getSample (c, i) * g);
        }
    }
};
} // namespace

TEST (VoiceStagesRealTime, ProcessAllocatesNothingWhileEverySettingMoves)
{
    const double rate = 48000.0;
    const auto voice = makeSpeechLikeSignal (rate, 2.0);
    VoiceChain chain;
    SoftGate gate;
    chain.prepare (rate, movingSettings (0));
    gate.prepare (rate);

    juce::AudioBuffer<float> block (2, 480);
    long long allocations = 0;
    for (int b = 0; b * 480 + 480 <= voice.getNumSamples(); ++b)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, voice, c, b * 480, 480);
        const auto settings = movingSettings (b);
        const float gateAmount = (float) ((b * 11) % 101);

        allocationcounter::Scope scope;
        gate.process (block, gateAmount);
        chain.process (block, settings);
        allocations += scope.count();
        ASSERT_TRUE (testsignals::allFinite (block)) << "block " << b;
    }
    EXPECT_EQ (allocations, 0);

    // The counter sees heap use on this thread: preparing for a higher rate makes the lookahead
    // line longer.
    allocationcounter::Scope scope;
    chain.prepare (2.0 * rate, movingSettings (1));
    EXPECT_GT (scope.count(), 0);
}

// The gate against its model over a voice with a pause and a moving amount (off, barely on, and
// thresholds from -70 to -25 dB), ending in a steady tone that fades slowly through the threshold
// and the hysteresis band, in blocks of changing size, stereo, mono and three channels.
float gateAmountAt (double t)
{
    return t < 0.3 ? 50.0f : t < 0.6 ? 80.0f : t < 0.9 ? 0.051f : t < 1.2 ? 0.05f : t < 1.5 ? 100.0f : t < 1.8 ? 0.0f : 30.0f;
}

TEST (VoiceStagesRealTime, SoftGateMatchesItsModelSampleBySample)
{
    for (double rate : { 44100.0, 48000.0, 16000.0 })
        for (int channels : { 1, 2, 3 })
        {
            auto voice = makeSpeechLikeSignal (rate, 2.5, 2);
            juce::AudioBuffer<float> input (channels, voice.getNumSamples());
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    // Loud, 0.3 s of near silence, quieter; then a 1 kHz tone falling 40 dB per
                    // second from -40 dB, slower than the detector's release. The right channel softer.
                    const double t = i / rate;
                    float x = 0.0f;
                    if (t < 1.5)
                        x = (t < 0.6 ? 0.5f : (t < 0.9 ? 0.0005f : 0.05f)) * voice.getSample (c % 2, i);
                    else
                        x = (float) (std::pow (10.0, (-40.0 - 40.0 * (t - 1.5)) / 20.0)
                                     * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
                    input.setSample (c, i, c >= 2 ? 0.25f : x * (c == 1 ? 0.5f : 1.0f));
                }
            auto stageOut = input, modelOut = input;

            SoftGate gate;
            ReferenceGate model;
            gate.prepare (rate);
            model.prepare (rate);

            const int sizes[] = { 256, 1, 97, 512, 13 };
            float largest = 0.0f, deepest = 0.0f;
            for (int offset = 0, b = 0; offset < input.getNumSamples(); ++b)
            {
                const int count = std::min (sizes[b % 5], input.getNumSamples() - offset);
                const float amount = gateAmountAt (offset / rate);
                juce::AudioBuffer<float> stageBlock (stageOut.getArrayOfWritePointers(), channels, offset, count);
                juce::AudioBuffer<float> modelBlock (modelOut.getArrayOfWritePointers(), channels, offset, count);
                gate.process (stageBlock, amount);
                model.process (modelBlock, amount);
                ASSERT_NEAR (gate.reductionDb(), model.reduction, 1.0e-4f) << rate << " Hz, block at " << offset;
                deepest = std::max (deepest, model.reduction);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < count; ++i)
                        largest = std::max (largest, std::abs (stageBlock.getSample (c, i) - modelBlock.getSample (c, i)));
                offset += count;
            }
            EXPECT_LT (largest, 2.0e-6f) << rate << " Hz, " << channels << " channels";
            EXPECT_GT (deepest, 10.0f) << "the pause closes the gate, so the comparison covers a closed gate";
            for (int c = 2; c < channels; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (stageOut.getSample (c, i), 0.25f);
        }
}
