// Cost of the density stage alone, at the oversampled rate and block length it runs at inside the
// processor for a 48 kHz host with 512-sample blocks: x2 (96 kHz, 1024 samples) and x4 (192 kHz,
// 2048 samples). The crossfade variant keeps a colour-type crossfade running: whenever one ends,
// the next block asks for another type, so two characters run for most samples.
// Reports the real-time factor and ns per frame at the host rate, and the share of one core.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/SpeechSignal.h"
#include "engine/stages/density/DensityChain.h"

#include <cmath>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

// args: oversampling factor (2 or 4), crossfading (0 or 1)
void BM_DensityChain (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    const bool crossfading = state.range (1) != 0;
    const double stageRate = hostRate * factor;
    const int stageBlock = hostBlock * factor;

    DensitySettings settings;
    settings.color = 60.0f;
    settings.colorType = ColorTypes::tube;
    settings.glue = 50.0f;
    settings.densityEnabled = true;

    DensityChain chain;
    chain.prepare (stageRate, settings);

    // The speech signal made at the stage rate stands in for the oversampled voice, boosted so
    // that the colour curves and the glue both work.
    auto speech = makeSpeechLikeSignal (stageRate, 2.0);
    speech.applyGain (4.0f);
    juce::AudioBuffer<float> block (2, stageBlock);
    SignalLoop loop (speech);

    for (auto _ : state)
    {
        loop.copyNextBlockInto (block);

        if (crossfading && ! chain.isColorCrossfading())
            settings.colorType = (settings.colorType + 1) % ColorTypes::count;

        chain.process (block, settings);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::DoNotOptimize (chain.reductionDb());
    }

    const double hostFrames = (double) state.iterations() * hostBlock;
    const double audioSeconds = hostFrames / hostRate;
    reportRealTime (state, hostFrames, hostRate, "ns_per_host_frame");
    state.counters["core_percent"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (crossfading)
    {
        // Share of stage samples that ran two characters: each 50 ms fade spans whole blocks,
        // and the block in which it ends runs one character after the fade.
        const int fadeSamples = (int) std::floor (DensityChain::rampSeconds * stageRate);
        const int blocksPerFade = (fadeSamples + stageBlock - 1) / stageBlock;
        state.counters["crossfade_share"] = (double) fadeSamples / (blocksPerFade * stageBlock);
    }
}
} // namespace

BENCHMARK (BM_DensityChain)
    ->ArgNames ({ "factor", "crossfade" })
    ->Args ({ 2, 0 })
    ->Args ({ 4, 0 })
    ->Args ({ 2, 1 })
    ->Args ({ 4, 1 })
    ->Unit (benchmark::kMicrosecond);
