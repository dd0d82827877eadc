// Cost of the soft gate alone on one block: 48 kHz stereo, 512 samples of a speech-like voice,
// with the gate active (it opens and closes with the syllables) and switched off.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/SpeechSignal.h"
#include "engine/stages/voice/SoftGate.h"

namespace
{
// args: gate amount
void BM_SoftGateBlock (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const float amount = (float) state.range (0);

    SoftGate gate;
    gate.prepare (sampleRate);
    const auto speech = makeSpeechLikeSignal (sampleRate, 4.0);
    juce::AudioBuffer<float> working (speech);
    int position = 0;
    juce::ScopedNoDenormals noDenormals; // as inside the processor's block

    for (auto _ : state)
    {
        // The gate works in place on a fresh copy of the voice, renewed (untimed) at each pass.
        if (position + blockSize > working.getNumSamples())
        {
            state.PauseTiming();
            working.makeCopyOf (speech, true);
            position = 0;
            state.ResumeTiming();
        }
        juce::AudioBuffer<float> block (working.getArrayOfWritePointers(), 2, position, blockSize);
        position += blockSize;

        gate.process (block, amount);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::DoNotOptimize (gate.reductionDb());
    }

    reportRealTime (state, (double) state.iterations() * blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_SoftGateBlock)->ArgName ("gate")->Arg (60)->Arg (0)->Unit (benchmark::kMicrosecond);
