#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

// Feeds a long test signal block by block, starting over at its end.
class SignalLoop
{
public:
    explicit SignalLoop (const juce::AudioBuffer<float>& signalToLoop) : signal (signalToLoop) {}

    void copyNextBlockInto (juce::AudioBuffer<float>& block)
    {
        const int length = block.getNumSamples();
        if (position + length > signal.getNumSamples())
            position = 0;
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, signal, c % signal.getNumChannels(), position, length);
        position += length;
    }

private:
    const juce::AudioBuffer<float>& signal;
    int position = 0;
};

// Real-time factor (audio seconds per CPU second) and ns per frame of the frames processed at the
// given rate. The per-frame counter is a time per frame, so the library prints it with an "s".
inline void reportRealTime (benchmark::State& state, double frames, double sampleRate,
                            const char* perFrameName = "ns_per_frame")
{
    state.counters["rtf"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    state.counters[perFrameName] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
