// Real-time cost of the whole processor, and of a bare oversampler round trip of the same factor
// for comparison. Reports the real-time factor (audio seconds per CPU second) and ns per frame.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/SpeechSignal.h"
#include "engine/ParameterIds.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
// Sets a parameter in its plain units, mapped through its own range. The id must name a parameter
// of the processor's tree.
void setPlain (QuellbrookTarnwickAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The given percentile of the recorded block times, as a plain counter.
void reportPercentile (benchmark::State& state, std::vector<double>& times, double fraction, const char* name)
{
    if (times.empty())
        return;
    // The percentile index is rounded down and clamped to the last element. With 1000 times, 0.99
    // picks index 990. A fraction of 1.0 would pick index 1000 and is clamped to 999.
    const auto index = std::min (times.size() - 1, (size_t) (fraction * (double) times.size()));
    // This puts at index the value a full sort would place there, at linear cost. It reorders the
    // caller's vector, which is why times is not const.
    std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t) index, times.end());
    state.counters[name] = benchmark::Counter (times[index]);
}

void reportRate (benchmark::State& state, double sampleRate, int blockSize)
{
    // The frames counted are iterations times the block size, at the given rate.
    reportRealTime (state, (double) state.iterations() * blockSize, sampleRate);
}

// args: sample rate, block size, quality (0 = x2, 1 = x4)
void BM_ProcessorAllSections (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    juce::ScopedJuceInitialiser_GUI juceInit;

    QuellbrookTarnwickAudioProcessor processor;
    processor.setCurrentProgram (0);
    setPlain (processor, ParameterIds::gate, 30.0f);
    setPlain (processor, ParameterIds::autoLevel, 1.0f);
    setPlain (processor, ParameterIds::spaceEnabled, 1.0f);
    setPlain (processor, ParameterIds::room, 40.0f);
    setPlain (processor, ParameterIds::microShift, 1.0f);
    setPlain (processor, ParameterIds::spread, 50.0f);
    processor.setOversamplingQuality ((int) state.range (2));
    processor.prepareToPlay (sampleRate, blockSize);

    const auto speech = makeSpeechLikeSignal (sampleRate, 4.0);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    SignalLoop loop (speech);

    // Each block's own time as well, for the worst blocks a host would see (99th percentile).
    std::vector<double> blockMicroseconds;
    // The reserve gives a capacity of at least 65536. The check in the loop stops recording at
    // that capacity, so push_back never reallocates inside the timed loop.
    blockMicroseconds.reserve (1 << 16);

    for (auto _ : state)
    {
        loop.copyNextBlockInto (block);
        // Only processBlock is inside the clock pair; copying the next block is left out of the
        // per-block time.
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (block, midi);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (block.getReadPointer (0));
        // Once the vector is full, later blocks are not recorded, so the percentile covers only
        // the earliest blocks.
        if (blockMicroseconds.size() < blockMicroseconds.capacity())
            blockMicroseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());
    }
    reportRate (state, sampleRate, blockSize);
    reportPercentile (state, blockMicroseconds, 0.99, "p99_block_us");
}

void BM_BareOversampler (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    // The second argument is the number of 2x stages: quality 0 gives one stage (x2), quality 1
    // gives two stages (x4), matching the processor's quality argument.
    juce::dsp::Oversampling<float> oversampler (2, state.range (2) == 0 ? 1 : 2,
                                                juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    oversampler.initProcessing ((size_t) blockSize);
    const auto speech = makeSpeechLikeSignal (sampleRate, 1.0);
    juce::AudioBuffer<float> block (2, blockSize);
    // The block is filled once. Each pass downsamples back into it, so later passes run on the
    // previous pass's output.
    for (int c = 0; c < 2; ++c)
        block.copyFrom (c, 0, speech, c, 0, blockSize);

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> audio (block);
        // The up block lives in the oversampler's own buffer, and processSamplesDown writes the
        // result back into audio.
        auto up = oversampler.processSamplesUp (audio);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (audio);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    reportRate (state, sampleRate, blockSize);
}

// Registers eight cases: for each quality, 48 kHz at blocks of 64, 512 and 2048, plus 96 kHz at
// 512.
void standardArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block", "quality" });
    for (int quality : { 0, 1 })
    {
        for (int block : { 64, 512, 2048 })
            b->Args ({ 48000, block, quality });
        b->Args ({ 96000, 512, quality });
    }
}
} // namespace

// Both benchmarks share one argument set, so each processor case has a bare oversampler case to
// compare against.
BENCHMARK (BM_ProcessorAllSections)->Apply (standardArguments)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_BareOversampler)->Apply (standardArguments)->Unit (benchmark::kMicrosecond);

// Defines main, which runs every benchmark registered in the program.
BENCHMARK_MAIN();
