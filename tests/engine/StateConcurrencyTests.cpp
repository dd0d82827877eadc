#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"
#include "support/StateBlockBytes.h"
#include "support/TestSignals.h"

#include <atomic>
#include <thread>

using namespace stateblocks;
namespace id = ParameterIds;

// A host may restore a state on its own thread while the audio thread keeps processing. The
// audio thread here runs blocks the way the framework's plug-in wrapper does: under the callback
// lock, and a cleared block while processing is suspended.
TEST (StateConcurrency, RestoringWhileTheAudioThreadRunsIsSafe)
{
    ProcessorHarness h;
    h.prepare (48000.0, 256);

    QuellbrookTarnwickAudioProcessor settingsA, settingsB;
    settingsA.setCurrentProgram (1);
    settingsB.setCurrentProgram (4);
    setPlain (settingsB, id::gate, 40.0f);
    settingsB.setOversamplingQuality (1);
    const auto blockA = saved (settingsA);
    const auto blockB = saved (settingsB);

    std::atomic<bool> stop { false }, nonFinite { false };
    std::atomic<int> blocksRun { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        std::mt19937 rng (3);
        while (! stop)
        {
            testsignals::fillNoise (buffer, 0.5f, rng);
            {
                const juce::ScopedLock lock (h.processor->getCallbackLock());
                if (h.processor->isSuspended())
                    buffer.clear();
                else
                    h.process (buffer);
            }
            if (! testsignals::allFinite (buffer))
                nonFinite = true;
            ++blocksRun;
        }
    });

    const int restores = 40;
    for (int i = 0; i < restores; ++i)
    {
        const auto& block = i % 2 == 0 ? blockB : blockA;
        EXPECT_TRUE (apply (*h.processor, block));

        // Let the audio thread run a few blocks on each state.
        const int target = blocksRun + 3;
        while (blocksRun < target)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();

    EXPECT_FALSE (nonFinite);
    EXPECT_GE (blocksRun.load(), restores * 3);

    // The last restore (A, x2) is what the instance holds.
    EXPECT_EQ (allPlainValues (*h.processor), allPlainValues (settingsA));
    EXPECT_EQ (h.processor->getCurrentProgram(), 1);
    EXPECT_EQ (h.processor->getOversamplingQuality(), 0);
}
