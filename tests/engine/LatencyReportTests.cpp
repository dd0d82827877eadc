// A latency change is when a VST3 host restarts processing: some hosts deactivate and re-prepare
// the plug-in from inside the notification itself, on the notifying thread, and read the latency
// and the state there. The processor must be wholly prepared by then and hold no lock of its own.
// The listener plays such a host.

#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
int referenceLatency (int quality, double rate)
{
    juce::dsp::Oversampling<float> reference (2, quality == 0 ? 1 : 2,
                                              juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    reference.initProcessing (512);
    return juce::roundToInt (reference.getLatencyInSamples()) + std::max (1, juce::roundToInt (0.002 * rate));
}

struct ReprepareOnLatencyChange : juce::AudioProcessorListener
{
    explicit ReprepareOnLatencyChange (QuellbrookTarnwickAudioProcessor& p) : processor (p) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged || ++notifications > 8)
            return;

        processor.prepareToPlay (rate, 512);

        // Everything the host may look at from here sees the processor prepared for this call.
        seenLatency = processor.getLatencySamples();
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        stateBytes = (int) state.getSize();

        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.1f * std::sin ((float) i * 0.05f));
        buffer.copyFrom (1, 0, buffer, 0, 0, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        blockWasFinite = std::isfinite (buffer.getMagnitude (0, 512)) && buffer.getMagnitude (0, 512) > 0.0f;
    }

    QuellbrookTarnwickAudioProcessor& processor;
    double rate = 48000.0;
    std::atomic<int> notifications { 0 };
    std::atomic<int> seenLatency { -1 };
    std::atomic<int> stateBytes { 0 };
    std::atomic<bool> blockWasFinite { false };
};

// Runs the action on this thread or on a worker; a worker that has not finished in time is a hang.
bool finishesInTime (std::function<void()> action, bool onThisThread)
{
    if (onThisThread)
    {
        action();
        return true;
    }

    auto done = std::async (std::launch::async, action);
    if (done.wait_for (std::chrono::seconds (20)) == std::future_status::ready)
        return true;

    // Leave the hung worker behind; the process ends with the test run.
    new auto (std::move (done));
    return false;
}
} // namespace

TEST (LatencyReport, AHostThatRepreparesInsideTheNotificationNeitherHangsNorSeesAHalfPreparedProcessor)
{
    struct Case
    {
        const char* name;
        bool onThisThread; // the test thread is the framework's message thread
        bool bySwitchingQuality;
    };
    const Case cases[] = {
        { "x4 chosen on the message thread", true, true },
        { "x4 chosen on another thread", false, true },
        { "new rate on the message thread", true, false },
        { "new rate on another thread", false, false },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.prepare (48000.0, 512);
        ReprepareOnLatencyChange host (*h.processor);
        if (! c.bySwitchingQuality)
            host.rate = 44100.0;
        h.processor->addListener (&host);

        const bool finished = finishesInTime ([&]
        {
            if (c.bySwitchingQuality)
                h.processor->setOversamplingQuality (1);
            else
                h.processor->prepareToPlay (44100.0, 512);
        }, c.onThisThread);
        ASSERT_TRUE (finished) << c.name << ": hung";

        const int expected = referenceLatency (c.bySwitchingQuality ? 1 : 0, host.rate);
        EXPECT_EQ (host.notifications.load(), 1) << c.name;
        EXPECT_EQ (host.seenLatency.load(), expected) << c.name;
        EXPECT_EQ (h.processor->getLatencySamples(), expected) << c.name;
        EXPECT_GT (host.stateBytes.load(), 0) << c.name;
        EXPECT_TRUE (host.blockWasFinite) << c.name;
        h.processor->removeListener (&host);
    }
}

// Two threads preparing at once: whichever reports, the host ends up with the latency of the
// prepare that completed last.
TEST (LatencyReport, ConcurrentPreparesLeaveTheLatestLatencyReported)
{
    for (int round = 0; round < 20; ++round)
    {
        ProcessorHarness h;
        h.prepare (48000.0, 512);
        std::thread other ([&] { h.processor->setOversamplingQuality (round % 2 == 0 ? 1 : 0); });
        h.processor->prepareToPlay (round % 3 == 0 ? 44100.0 : 48000.0, 512);
        other.join();

        // Once both are done, a fresh prepare at the final settings reports nothing new.
        const int reported = h.processor->getLatencySamples();
        h.processor->prepareToPlay (round % 3 == 0 ? 44100.0 : 48000.0, 512);
        EXPECT_EQ (h.processor->getLatencySamples(), reported) << round;
    }
}
