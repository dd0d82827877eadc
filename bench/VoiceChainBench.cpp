// Cost of the voice chain alone: 48 kHz stereo, 512-sample blocks of the speech-like signal,
// settings like factory program 0, with Broadcast Fit at its program value and at 0.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/SpeechSignal.h"
#include "engine/stages/voice/VoiceChain.h"

namespace
{
VoiceSettings programZeroVoice (float broadcastFit)
{
    VoiceSettings s;
    s.compress = 51.6f;
    s.deEsser = 30.0f;
    s.presence = 45.0f;
    s.eqMode = 1;
    s.lowCutMode = 1;
    s.compressEnabled = true;
    s.eqEnabled = true;
    s.broadcastFit = broadcastFit;
    s.broadcastFitProfile = 0;
    return s;
}

// arg: Broadcast Fit amount in tenths of a percent (436: program 0; 0: off)
void BM_VoiceChain (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    juce::ScopedNoDenormals noDenormals;

    const auto settings = programZeroVoice ((float) state.range (0) / 10.0f);
    VoiceChain chain;
    chain.prepare (sampleRate, settings);

    const auto speech = makeSpeechLikeSignal (sampleRate, 4.0);
    juce::AudioBuffer<float> block (2, blockSize);
    SignalLoop loop (speech);

    for (auto _ : state)
    {
        loop.copyNextBlockInto (block);
        chain.process (block, settings);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportRealTime (state, (double) state.iterations() * blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_VoiceChain)->ArgName ("broadcastFitTenths")->Arg (436)->Arg (0)->Unit (benchmark::kMicrosecond);
