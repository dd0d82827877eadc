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

// A host that opens a session selects the saved program and loads the saved state, both on its
// own thread, then goes on with its next call (Ardour saves the state, JUCE's controller asks for
// the current program). Only when nothing ran in between is the state's values announced again,
// once, by the loading thread itself at that next call, never from another thread.
TEST (HostThreadProgram, StateLoadedStraightAfterAProgramTheHostSelectedIsAnnouncedByTheLoadingThread)
{
    ProcessorHarness source;
    source.processor->setCurrentProgram (6);
    source.setPlain (id::outputGain, -6.0f);
    juce::MemoryBlock saved;
    source.processor->getStateInformation (saved);

    enum Step { selectOnHostThread, selectOnMessageThread, processABlock, load, askForTheProgram, saveTheState };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool announced;
    };
    const Case cases[] = {
        { "program, load, program asked", { selectOnHostThread, load, askForTheProgram }, true },
        { "program, load, state saved", { selectOnHostThread, load, saveTheState }, true },
        { "program, load, load again, state saved", { selectOnHostThread, load, load, saveTheState }, true },
        { "program, audio, load, state saved", { selectOnHostThread, processABlock, load, saveTheState }, false },
        { "program, load, audio, state saved", { selectOnHostThread, load, processABlock, saveTheState }, false },
        { "load alone", { load, askForTheProgram }, false },
        { "program chosen in the window, load", { selectOnMessageThread, load, askForTheProgram }, false },
    };

    for (const auto& c : cases)
    {
        auto processor = makeVst3Processor();
        processor->prepareToPlay (48000.0, 512);
        Wrapper wrapper;
        processor->addListener (&wrapper);

        if (c.steps.front() == selectOnMessageThread)
            processor->setCurrentProgram (6);

        int queuedBefore = 0;
        onHostThread ([&]
        {
            for (const auto step : c.steps)
            {
                if (step == selectOnHostThread)
                    processor->setCurrentProgram (6);
                if (step == processABlock)
                {
                    juce::AudioBuffer<float> buffer (2, 512);
                    buffer.clear();
                    juce::MidiBuffer midi;
                    processor->processBlock (buffer, midi);
                }
                if (step == load)
                    processor->setStateInformation (saved.getData(), (int) saved.getSize());

                // What the wrapper saw up to the step that may announce is not what is tested.
                if (step == askForTheProgram || step == saveTheState)
                {
                    const std::lock_guard<std::mutex> lock (wrapper.mutex);
                    wrapper.passedOn.clear();
                    queuedBefore = wrapper.queuedOnly;
                }
                if (step == askForTheProgram)
                {
                    EXPECT_EQ (processor->getCurrentProgram(), 6) << c.name;
                }
                if (step == saveTheState)
                {
                    juce::MemoryBlock state;
                    processor->getStateInformation (state);
                }
            }
        });
        // Nothing more comes later, from any thread, nor from a second call.
        dispatchMessagesFor (30);
        processor->getCurrentProgram();
        onHostThread ([&] { processor->getCurrentProgram(); });

        const std::lock_guard<std::mutex> lock (wrapper.mutex);
        EXPECT_EQ (wrapper.queuedOnly, queuedBefore) << c.name;
        if (! c.announced)
        {
            EXPECT_TRUE (wrapper.passedOn.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ (wrapper.passedOn.size(), (size_t) id::count) << c.name;
            auto& outputGain = parameter (*processor, id::outputGain);
            EXPECT_EQ (wrapper.passedOn[outputGain.getParameterIndex()], outputGain.convertTo0to1 (-6.0f)) << c.name;
            for (int i = 0; i < id::count; ++i)
            {
                auto& p = parameter (*processor, id::layoutOrder[i]);
                EXPECT_EQ (wrapper.passedOn[p.getParameterIndex()], p.getValue()) << c.name << " " << id::layoutOrder[i];
            }
        }
        EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue (id::outputGain)->load(), -6.0f) << c.name;
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        processor->removeListener (&wrapper);
    }
}
