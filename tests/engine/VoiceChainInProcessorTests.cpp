#include <gtest/gtest.h>

#include "bench/SpeechSignal.h"
#include "engine/stages/voice/VoiceChain.h"
#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

namespace
{
namespace id = ParameterIds;

int oversamplerLatency (int quality)
{
    juce::dsp::Oversampling<float> reference (2, quality == 0 ? 1 : 2,
                                              juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    reference.initProcessing (512);
    return juce::roundToInt (reference.getLatencyInSamples());
}

// Runs a click through the harness block by block and returns channel 0. The click is a 9-sample
// raised-cosine pulse of height 0.5 centred on clickAt: short, but band-limited well inside the
// oversampler's pass band, so it keeps its height through the up and down filters.
std::vector<float> runClick (ProcessorHarness& h, int clickAt, int blocks, int bypassFromBlock = -1)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == bypassFromBlock)
            h.setPlain (id::bypass, 1.0f);
        juce::AudioBuffer<float> buffer (2, h.blockSize);
        buffer.clear();
        for (int k = -4; k <= 4; ++k)
        {
            const int local = clickAt + k - b * h.blockSize;
            const float value = 0.25f * (1.0f + std::cos (juce::MathConstants<float>::pi * (float) k / 5.0f));
            if (local >= 0 && local < h.blockSize)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, local, value);
        }
        h.process (buffer);
        for (int i = 0; i < h.blockSize; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

int indexOfPeak (const std::vector<float>& v)
{
    int best = 0;
    for (int i = 1; i < (int) v.size(); ++i)
        if (std::abs (v[(size_t) i]) > std::abs (v[(size_t) best]))
            best = i;
    return best;
}
} // namespace

TEST (VoiceChainInProcessor, LookaheadIsExactlyTheLookaheadPartOfTheReportedLatency)
{
    const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 250.0, 750.0 };
    for (int quality = 0; quality < 2; ++quality)
        for (double rate : rates)
        {
            ProcessorHarness h;
            h.processor->setOversamplingQuality (quality);
            h.prepare (rate, 256);
            VoiceChain chain;
            chain.prepare (rate, VoiceSettings {});
            EXPECT_EQ (h.processor->getLatencySamples(), oversamplerLatency (quality) + chain.getLookaheadSamples())
                << rate << " Hz, quality " << quality;
        }
}

// The dry copy is delayed by the whole reported latency; the processed path by the voice chain's
// lookahead plus the oversampler. A click must leave both at the same sample, so the bypass
// crossfade never doubles it.
TEST (VoiceChainInProcessor, ProcessedClickLinesUpWithTheBypassedClick)
{
    for (int quality = 0; quality < 2; ++quality)
    {
        const int clickAt = 2000;

        ProcessorHarness bypassed;
        bypassed.setNeutral();
        bypassed.setPlain (id::bypass, 1.0f);
        bypassed.processor->setOversamplingQuality (quality);
        bypassed.prepare (48000.0, 480);
        const int latency = bypassed.processor->getLatencySamples();
        const auto dry = runClick (bypassed, clickAt, 10);
        ASSERT_EQ (indexOfPeak (dry), clickAt + latency);

        ProcessorHarness processed;
        processed.setNeutral();
        processed.processor->setOversamplingQuality (quality);
        processed.prepare (48000.0, 480);
        const auto wet = runClick (processed, clickAt, 10);
        EXPECT_NEAR (indexOfPeak (wet), clickAt + latency, 1) << "quality " << quality;
        EXPECT_NEAR (std::abs (wet[(size_t) indexOfPeak (wet)]), 0.5f, 0.05f);

        // Bypass switched on at sample 4800: the 1440-sample crossfade is half way at 5520. A click
        // leaving there is one click of full size, not two half-size copies.
        ProcessorHarness crossfading;
        crossfading.setNeutral();
        crossfading.processor->setOversamplingQuality (quality);
        crossfading.prepare (48000.0, 480);
        const auto mixed = runClick (crossfading, 5520 - latency, 14, 10);
        const int peak = indexOfPeak (mixed);
        EXPECT_NEAR (peak, 5520, 1);
        EXPECT_GT (std::abs (mixed[(size_t) peak]), 0.45f);
    }
}

TEST (VoiceChainInProcessor, CompressorReadingReachesTheMeter)
{
    ProcessorHarness h;
    h.setNeutral();
    h.setPlain (id::compressEnabled, 1.0f);
    h.setPlain (id::compress, 100.0f);
    h.prepare (48000.0, 480);
    long long position = 0;
    for (int b = 0; b < 100; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        testsignals::fillSine (buffer, 48000.0, 1000.0, 0.7f, position);
        position += 480;
        h.process (buffer);
    }
    // A 1 kHz tone at -3 dBFS is far above the -35 dB threshold: the leveling cap of 8 dB, plus at
    // most the 0.8 dB transient term.
    EXPECT_GT (h.processor->compressorReductionDb, 7.9f);
    EXPECT_LT (h.processor->compressorReductionDb, 8.8f);
}

// Low rates: the designs at or above half the rate are made at 0.45 x the rate, and every section
// at full strength still gives finite, bounded output.
TEST (VoiceChainInProcessor, LowSampleRatesGiveFiniteOutput)
{
    for (double rate : { 8000.0, 16000.0 })
        for (int quality = 0; quality < 2; ++quality)
        {
            ProcessorHarness h;
            h.processor->setCurrentProgram (0);
            h.setPlain (id::lowCutMode, 2.0f);
            h.setPlain (id::compress, 100.0f);
            h.setPlain (id::deEsser, 100.0f);
            h.setPlain (id::presence, 100.0f);
            h.setPlain (id::eqMode, 2.0f);
            h.setPlain (id::broadcastFit, 100.0f);
            h.setPlain (id::broadcastFitProfile, 1.0f);
            h.processor->setOversamplingQuality (quality);
            h.prepare (rate, 256);

            const auto speech = makeSpeechLikeSignal (rate, 3.0);
            double sum = 0.0;
            for (int start = 0; start + 256 <= speech.getNumSamples(); start += 256)
            {
                juce::AudioBuffer<float> buffer (2, 256);
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, speech, c, start, 256);
                h.process (buffer);
                ASSERT_TRUE (testsignals::allFinite (buffer)) << rate << " Hz, quality " << quality;
                ASSERT_LE (buffer.getMagnitude (0, 256), 1.0f);
                sum += testsignals::rms (buffer, 0) * testsignals::rms (buffer, 0);
            }
            EXPECT_GT (sum, 1.0e-4) << "the voice still comes through at " << rate << " Hz";
        }
}
