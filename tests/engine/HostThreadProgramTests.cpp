// A host selects programs and loads states on its own thread, which is not the framework's
// message thread; the VST3 wrapper passes what the plug-in announces on to the host only when it
// comes on the message thread. The test thread is the message thread here, a worker plays the
// host's thread, and a listener plays the wrapper.

#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace juce
{
// The framework's own step of its message loop; the tests are built without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
namespace id = ParameterIds;

// What the wrapper would pass on to the host: values announced on the message thread.
struct Wrapper : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            passedOn[index] = value;
        else
            ++queuedOnly;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::mutex mutex;
    std::map<int, float> passedOn;
    int queuedOnly = 0;
};

std::unique_ptr<QuellbrookTarnwickAudioProcessor> makeVst3Processor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<QuellbrookTarnwickAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Runs the host's calls on a worker while the test thread runs the message loop, or waits.
template <typename Calls>
void onHostThread (Calls&& calls, bool dispatchMeanwhile = true)
{
    std::atomic<bool> done { false };
    std::thread host ([&] { calls(); done = true; });
    while (dispatchMeanwhile && ! done)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    host.join();
}

void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

juce::RangedAudioParameter& parameter (QuellbrookTarnwickAudioProcessor& p, const char* parameterId)
{
    return *p.apvts.getParameter (parameterId);
}
} // namespace

TEST (HostThreadProgram, EveryValueOfAProgramTheHostSelectsIsPassedOnAtOnce)
{
    auto processor = makeVst3Processor();
    Wrapper wrapper;
    processor->addListener (&wrapper);

    onHostThread ([&] { processor->setCurrentProgram (3); });

    EXPECT_EQ (wrapper.queuedOnly, 0);
    ASSERT_EQ (wrapper.passedOn.size(), (size_t) id::count);
    for (int i = 0; i < id::count; ++i)
    {
        auto& p = parameter (*processor, id::layoutOrder[i]);
        EXPECT_EQ (wrapper.passedOn[p.getParameterIndex()], p.getValue()) << id::layoutOrder[i];
    }
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue (id::inputGain)->load(), -4.9f);
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    processor->removeListener (&wrapper);
}

// A host that opens a session selects the saved program, loads the saved state, and may then hand
// the processor a stale program value with its first block. The state's values are announced
// again from the message thread and replace the stale one.
TEST (HostThreadProgram, StateLoadedAfterTheHostSelectedAProgramIsAnnouncedAgain)
{
    ProcessorHarness source;
    source.processor->setCurrentProgram (6);
    source.setPlain (id::outputGain, -6.0f);
    juce::MemoryBlock saved;
    source.processor->getStateInformation (saved);

    auto processor = makeVst3Processor();
    Wrapper wrapper;
    processor->addListener (&wrapper);

    onHostThread ([&] { processor->setCurrentProgram (6); });
    // The message thread is busy elsewhere while the host loads the state and its first block
    // brings the stale program value.
    onHostThread ([&]
    {
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        auto& outputGain = parameter (*processor, id::outputGain);
        outputGain.setValueNotifyingHost (outputGain.convertTo0to1 (0.0f));
    }, false);
    {
        const std::lock_guard<std::mutex> lock (wrapper.mutex);
        wrapper.passedOn.clear();
    }
    dispatchMessagesFor (50);

    auto& outputGain = parameter (*processor, id::outputGain);
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue (id::outputGain)->load(), -6.0f);
    const std::lock_guard<std::mutex> lock (wrapper.mutex);
    ASSERT_EQ (wrapper.passedOn.size(), (size_t) id::count);
    EXPECT_EQ (wrapper.passedOn[outputGain.getParameterIndex()], outputGain.convertTo0to1 (-6.0f));
    processor->removeListener (&wrapper);
}

// Without a program selected by the host before it, a state load announces nothing more; nor
// does a program selected on the message thread (the editor's way).
TEST (HostThreadProgram, OtherStateLoadsAnnounceNothingMore)
{
    ProcessorHarness source;
    source.setPlain (id::outputGain, -6.0f);
    juce::MemoryBlock saved;
    source.processor->getStateInformation (saved);

    auto processor = makeVst3Processor();
    processor->setCurrentProgram (6);
    Wrapper wrapper;
    processor->addListener (&wrapper);
    onHostThread ([&] { processor->setStateInformation (saved.getData(), (int) saved.getSize()); });
    {
        const std::lock_guard<std::mutex> lock (wrapper.mutex);
        wrapper.passedOn.clear();
    }
    dispatchMessagesFor (50);
    const std::lock_guard<std::mutex> lock (wrapper.mutex);
    EXPECT_TRUE (wrapper.passedOn.empty());
    processor->removeListener (&wrapper);
}
