#pragma once

#include "bench/SpeechSignal.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <array>
#include <cmath>
#include <vector>

// Speech rendered block by block through a new instance on a factory program, keeping the output,
// every meter reading after each block and the heap operations of processBlock, so that a test can
// disturb one instance and compare it with an undisturbed one.
namespace meteredrender
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Speech at -26 dBFS RMS, the same on both channels.
inline juce::AudioBuffer<float> speechAtMinus26Db (double seconds)
{
    auto speech = makeSpeechLikeSignal (rate, seconds, 2);
    speech.applyGain ((float) (std::pow (10.0, -26.0 / 20.0) / testsignals::rms (speech, 0)));
    return speech;
}

struct Render
{
    juce::AudioBuffer<float> output;
    std::vector<std::array<float, 8>> meters;
    long long allocations = 0;
};

inline std::array<float, 8> readMeters (const QuellbrookTarnwickAudioProcessor& p)
{
    return { p.inputPeakLeftDb.load(),  p.inputPeakRightDb.load(), p.outputPeakLeftDb.load(),
             p.outputPeakRightDb.load(), p.stereoCorrelation.load(), p.compressorReductionDb.load(),
             p.gateReductionDb.load(),   p.glueReductionDb.load() };
}

inline const char* const meterNames[8] = { "input peak L", "input peak R", "output peak L", "output peak R",
                                           "correlation",  "compressor reduction", "gate reduction", "glue reduction" };

// beforeBlock runs before each block with the harness and the block's index; afterRender runs
// once the last block is out, while the instance still exists.
template <typename BeforeBlock, typename AfterRender>
Render render (int program, const juce::AudioBuffer<float>& input, BeforeBlock&& beforeBlock, AfterRender&& afterRender)
{
    ProcessorHarness h;
    h.processor->setCurrentProgram (program);
    h.prepare (rate, blockSize);

    Render r;
    r.output.setSize (2, input.getNumSamples());
    r.output.clear();
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; (b + 1) * blockSize <= input.getNumSamples(); ++b)
    {
        beforeBlock (h, b);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, b * blockSize, blockSize);
        {
            allocationcounter::Scope scope;
            h.process (buffer);
            r.allocations += scope.count();
        }
        for (int c = 0; c < 2; ++c)
            r.output.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
        r.meters.push_back (readMeters (*h.processor));
    }
    afterRender (h);
    return r;
}

template <typename BeforeBlock>
Render render (int program, const juce::AudioBuffer<float>& input, BeforeBlock&& beforeBlock)
{
    return render (program, input, beforeBlock, [] (ProcessorHarness&) {});
}

inline Render render (int program, const juce::AudioBuffer<float>& input)
{
    return render (program, input, [] (ProcessorHarness&, int) {});
}
} // namespace meteredrender
