// Real-time cost of SpaceChain alone at 48 kHz stereo in 512-sample blocks of a speech-like
// voice: each section on its own, both together, and both while a room crossfade runs (two rooms
// rendered). Reports the real-time factor (audio seconds per CPU second) and ns per frame.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/SpeechSignal.h"
#include "engine/stages/space/SpaceChain.h"

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

enum Scenario
{
    microShiftOnly,
    roomOnly,
    bothSections,
    bothDuringRoomCrossfade,
    bothSwitchedOff
};

SpaceSettings settingsFor (int scenario)
{
    SpaceSettings s;
    s.spread = 60.0f;
    s.microShift = scenario != roomOnly && scenario != bothSwitchedOff;
    s.microShiftMode = 1;
    s.widthTilt = 3.0f;
    s.spaceEnabled = scenario != microShiftOnly && scenario != bothSwitchedOff;
    s.room = 40.0f;
    s.roomMode = 0;
    s.roomTilt = -2.0f;
    return s;
}

void BM_SpaceChain (benchmark::State& state)
{
    const int scenario = (int) state.range (0);
    juce::ScopedNoDenormals noDenormals; // as the processor runs its stages

    auto settings = settingsFor (scenario);
    SpaceChain chain;
    chain.prepare (benchRate, benchBlock, settings);

    const auto speech = makeSpeechLikeSignal (benchRate, 4.0);
    juce::AudioBuffer<float> block (2, benchBlock);
    SignalLoop loop (speech);
    long long blocks = 0, fadingBlocks = 0;

    for (auto _ : state)
    {
        loop.copyNextBlockInto (block);

        // Asking for the next room every block keeps a crossfade running: a request made during
        // one starts right after it ends.
        if (scenario == bothDuringRoomCrossfade)
            settings.roomMode = (settings.roomMode + 1) % 3;

        chain.process (block, settings);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        ++blocks;
        fadingBlocks += chain.isRoomCrossfading() ? 1 : 0;
    }

    reportRealTime (state, (double) state.iterations() * benchBlock, benchRate);
    state.counters["fading_share"] = blocks > 0 ? (double) fadingBlocks / (double) blocks : 0.0;
}
} // namespace

BENCHMARK (BM_SpaceChain)
    ->ArgName ("scenario")
    ->Arg (microShiftOnly)
    ->Arg (roomOnly)
    ->Arg (bothSections)
    ->Arg (bothDuringRoomCrossfade)
    ->Arg (bothSwitchedOff)
    ->Unit (benchmark::kMicrosecond);
