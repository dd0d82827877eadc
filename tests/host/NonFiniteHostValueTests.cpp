// A host that sends a value that is not a number (a broken automation lane, a buggy controller)
// or an infinite one changes nothing: what the plug-in renders and saves is exactly what an
// instance that never received it renders and saves.

#include "PluginHostFixture.h"

#include "bench/SpeechSignal.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 48000.0;

// The way the value travels. From another thread JUCE's hosting only queues it for the plug-in's
// next process call, as a host's automation arrives; from the message thread it also hands it to
// the plug-in's edit controller at once, as a host's generic editor does. The controller's own
// wrapper clamps an infinite value to the end of the range before the plug-in sees it, so
// infinities go the automation way only: there they arrive as they were sent.
enum class Way
{
    automation,
    controllerAndAutomation
};

void send (juce::AudioProcessorParameter& parameter, float value, Way way)
{
    if (way == Way::controllerAndAutomation)
        parameter.setValue (value);
    else
        std::thread ([&] { parameter.setValue (value); }).join();
}

struct Rendered
{
    juce::AudioBuffer<float> output;
    juce::MemoryBlock chunk;
};

// Speech through a new instance on its first program. When a parameter index is given, that
// parameter gets the value for four blocks one second in, then its own value again.
Rendered renderSpeech (juce::AudioPluginInstance& instance, int parameterIndex = -1, float value = 0.0f,
                       Way way = Way::automation)
{
    instance.prepareToPlay (rate, blockSize);
    const auto speech = makeSpeechLikeSignal (rate, 1.4, 2);
    const int firstBlock = (int) rate / blockSize;

    Rendered r;
    r.output.setSize (2, speech.getNumSamples());
    r.output.clear();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto* parameter = parameterIndex >= 0 ? instance.getParameters()[parameterIndex] : nullptr;
    const float ownValue = parameter != nullptr ? parameter->getValue() : 0.0f;
    for (int b = 0; (b + 1) * blockSize <= speech.getNumSamples(); ++b)
    {
        if (parameter != nullptr && b >= firstBlock && b < firstBlock + 4)
            send (*parameter, value, way);
        if (parameter != nullptr && b == firstBlock + 4)
            send (*parameter, ownValue, way);

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, speech, c, b * blockSize, blockSize);
        instance.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            r.output.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
    }
    r.chunk = hostedstate::componentChunk (instance);
    instance.releaseResources();
    return r;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST_F (PluginHost, ValuesThatAreNotNumbersChangeNeitherTheSoundNorTheSavedState)
{
    auto reference = load();
    ASSERT_NE (reference, nullptr);
    const auto undisturbed = renderSpeech (*reference);
    ASSERT_GT (undisturbed.output.getMagnitude (0, 0, undisturbed.output.getNumSamples()), 0.01f);

    const float notANumber = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float value;
        Way way;
    } cases[] = { { "NaN by automation", notANumber, Way::automation },
                  { "NaN by the controller", notANumber, Way::controllerAndAutomation },
                  { "+inf by automation", infinity, Way::automation },
                  { "-inf by automation", -infinity, Way::automation } };

    for (int p = 0; p < 29; ++p)
        for (const auto& c : cases)
        {
            auto instance = load();
            ASSERT_NE (instance, nullptr);
            SCOPED_TRACE (instance->getParameters()[p]->getName (100).toStdString() + ", " + c.name);

            const auto disturbed = renderSpeech (*instance, p, c.value, c.way);
            EXPECT_TRUE (sameSamples (disturbed.output, undisturbed.output)) << "the output differs";
            EXPECT_EQ (disturbed.chunk, undisturbed.chunk) << "the saved state differs";

            // Asked for the text of such a value, the plug-in describes the value it holds.
            auto* parameter = instance->getParameters()[p];
            EXPECT_EQ (parameter->getText (c.value, 100), parameter->getText (parameter->getValue(), 100));
        }
}
