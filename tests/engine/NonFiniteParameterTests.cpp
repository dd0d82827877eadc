#include <gtest/gtest.h>

#include "engine/FiniteParameters.h"
#include "support/MeteredRender.h"

#include <cmath>
#include <limits>
#include <string>

// A value that is not a finite number is no value. However it reaches a parameter, the parameter,
// the sound, the meters and the saved state stay exactly those of an instance that never received
// it; ordinary values behave exactly as the framework's own parameter classes make them behave.

namespace
{
namespace id = ParameterIds;
using namespace meteredrender;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

const std::pair<const char*, float> nonFiniteValues[] = { { "NaN", notANumber }, { "+inf", infinity }, { "-inf", -infinity } };

// The two ways in: what a host's automation and the edit controller end in, and a bare setValue.
struct Route
{
    const char* name;
    void (*send) (juce::AudioProcessorParameter&, float);
};

const Route routes[] = {
    { "setValueNotifyingHost", [] (juce::AudioProcessorParameter& p, float v) { p.setValueNotifyingHost (v); } },
    { "setValue", [] (juce::AudioProcessorParameter& p, float v) { p.setValue (v); } },
};

juce::MemoryBlock savedState (QuellbrookTarnwickAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Hears what the parameter tree passes on: the changes of the raw values the audio path reads.
struct TreeChanges : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String& parameterId, float) override { changed.add (parameterId); }
    juce::StringArray changed;
};
} // namespace

// Each of the 29 parameters gets each non-finite value for four blocks, one second into speech on
// program 3 (auto level and soft clip on), then its own value again, as a host does when a broken
// lane ends. Output, meters, every parameter value and the saved state equal the undisturbed
// instance's exactly, and the parameter tree never reports a change.
TEST (NonFiniteParameterValues, LeaveTheParametersTheSoundTheMetersAndTheStateAsTheyWere)
{
    const auto speech = speechAtMinus26Db (1.6);
    const int firstBlock = (int) rate / blockSize;
    constexpr int program = 3;

    juce::MemoryBlock undisturbedState;
    std::vector<float> undisturbedValues;
    const auto undisturbed = render (program, speech, [] (ProcessorHarness&, int) {}, [&] (ProcessorHarness& h)
    {
        undisturbedState = savedState (*h.processor);
        for (auto* p : h.processor->getParameters())
            undisturbedValues.push_back (p->getValue());
    });

    for (int i = 0; i < id::count; ++i)
        for (const auto& [valueName, value] : nonFiniteValues)
            for (const auto& route : routes)
            {
                const auto what = std::string (id::layoutOrder[i]) + ", " + valueName + ", " + route.name;
                SCOPED_TRACE (what);

                TreeChanges tree;
                juce::MemoryBlock state;
                std::vector<float> values;
                const auto disturbed = render (program, speech, [&, v = value] (ProcessorHarness& h, int b)
                {
                    auto& parameter = *h.processor->apvts.getParameter (id::layoutOrder[i]);
                    if (b == 0)
                        h.processor->apvts.addParameterListener (id::layoutOrder[i], &tree);
                    if (b >= firstBlock && b < firstBlock + 4)
                        route.send (parameter, v);
                    if (b == firstBlock + 4)
                        route.send (parameter, undisturbedValues[(size_t) i]);
                }, [&] (ProcessorHarness& h)
                {
                    h.processor->apvts.removeParameterListener (id::layoutOrder[i], &tree);
                    state = savedState (*h.processor);
                    for (auto* p : h.processor->getParameters())
                        values.push_back (p->getValue());
                });

                EXPECT_TRUE (tree.changed.isEmpty()) << "the raw value changed";
                EXPECT_EQ (values, undisturbedValues);
                EXPECT_EQ (state, undisturbedState);
                EXPECT_EQ (disturbed.allocations, 0);
                bool sameOutput = true;
                for (int c = 0; c < 2 && sameOutput; ++c)
                    for (int s = 0; s < speech.getNumSamples() && sameOutput; ++s)
                        sameOutput = disturbed.output.getSample (c, s) == undisturbed.output.getSample (c, s);
                EXPECT_TRUE (sameOutput) << "the output differs";
                EXPECT_EQ (disturbed.meters, undisturbed.meters);
            }
}

// A text that reads as not-a-number gives the value the parameter holds, so a host that sends it
// back changes nothing; infinite texts clamp to the ends of the range; no text of any parameter
// reads as a value that is not finite. The text of a value that is not finite, which a host shows
// for the value its controller kept, describes the value the parameter holds.
TEST (NonFiniteParameterValues, TextsThatReadAsNotANumberGiveTheHeldValue)
{
    QuellbrookTarnwickAudioProcessor processor;
    processor.setCurrentProgram (3);

    for (auto* parameter : processor.getParameters())
    {
        SCOPED_TRACE (parameter->getName (100).toStdString());
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const bool isFloat = dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr;

        for (const char* text : { "nan", "-nan", "NaN", " -NaN dB", "inf", "-inf", "+Inf", "1e999", "" })
            EXPECT_TRUE (std::isfinite (parameter->getValueForText (text))) << text;

        for (const auto& [name, value] : nonFiniteValues)
            for (const int length : { 0, 2, 100 })
                EXPECT_EQ (parameter->getText (value, length), parameter->getText (parameter->getValue(), length)) << name;

        if (! isFloat)
            continue;

        // Away from the ends of the range, so that a clamp would show.
        const auto& range = ranged.getNormalisableRange();
        ranged.setValueNotifyingHost (ranged.convertTo0to1 (range.start + 3.0f * range.interval));
        const float held = parameter->getValue();
        for (const char* text : { "nan", "-nan", "NaN", " -NaN dB" })
            EXPECT_EQ (parameter->getValueForText (text), held) << text;
        EXPECT_EQ (parameter->getValueForText ("inf"), 1.0f);
        EXPECT_EQ (parameter->getValueForText ("-inf"), 0.0f);
    }
}

// The parameters store what the framework's own classes store, for every finite value a host may
// send (off the grid, outside 0 ... 1), tell their listeners the same, and read texts the same.
TEST (NonFiniteParameterValues, FiniteValuesAndTextsBehaveAsInTheFrameworksOwnClasses)
{
    const juce::ParameterID pid { "p", 1 };
    const juce::NormalisableRange<float> ranges[] = { { -18.0f, 18.0f, 0.1f }, { 0.0f, 100.0f, 0.1f }, { -6.0f, -0.1f, 0.1f } };
    const juce::StringArray choices { "Clean", "Console", "Tape 1", "Tape 2", "Tube", "BRIT", "F90", "VHS", "Harvane" };

    struct Pair
    {
        std::unique_ptr<juce::RangedAudioParameter> ours, framework;
    };
    std::vector<Pair> pairs;
    for (const auto& range : ranges)
        pairs.push_back ({ std::make_unique<FiniteFloatParameter> (pid, "p", range, range.start, juce::AudioParameterFloatAttributes().withLabel ("dB")),
                           std::make_unique<juce::AudioParameterFloat> (pid, "p", range, range.start, juce::AudioParameterFloatAttributes().withLabel ("dB")) });
    pairs.push_back ({ std::make_unique<FiniteChoiceParameter> (pid, "p", choices, 1),
                       std::make_unique<juce::AudioParameterChoice> (pid, "p", choices, 1) });
    pairs.push_back ({ std::make_unique<FiniteChoiceParameter> (pid, "p", juce::StringArray { "Off", "60 Hz", "90 Hz" }, 1),
                       std::make_unique<juce::AudioParameterChoice> (pid, "p", juce::StringArray { "Off", "60 Hz", "90 Hz" }, 1) });
    pairs.push_back ({ std::make_unique<FiniteBoolParameter> (pid, "p", true),
                       std::make_unique<juce::AudioParameterBool> (pid, "p", true) });

    std::vector<float> values { -1.0e30f, -0.5f, -1.0e-40f, 0.0f, 1.0e-7f, 0.197f, 0.33f, 0.5f, 0.63f, 0.999999f, 1.0f, 1.5f, 1.0e30f };
    for (int k = 0; k <= 1000; ++k)
        values.push_back ((float) k / 1000.0f + 1.0e-5f * (float) (k % 7));

    for (auto& [ours, framework] : pairs)
    {
        SCOPED_TRACE (framework->getNumSteps());
        juce::AudioProcessorParameter& a = *ours;
        juce::AudioProcessorParameter& b = *framework;
        for (const float v : values)
        {
            a.setValue (v);
            b.setValue (v);
            ASSERT_EQ (a.getValue(), b.getValue()) << v;
            for (const int length : { 0, 3, 100 })
                ASSERT_EQ (a.getText (v, length), b.getText (v, length)) << v;
        }
        for (const char* text : { "12.3", "-5", " 0.04 dB", "Tape 2", "60 Hz", "On", "off", "abc", "1e3", "-1e3", "inf" })
            EXPECT_EQ (a.getValueForText (text), b.getValueForText (text)) << text;
    }

    // What the framework's typed accessors read follows as well.
    FiniteChoiceParameter choice (pid, "p", choices, 1);
    FiniteBoolParameter toggle (pid, "p", false);
    static_cast<juce::AudioProcessorParameter&> (choice).setValue (choice.convertTo0to1 (6.0f));
    static_cast<juce::AudioProcessorParameter&> (toggle).setValue (0.63f);
    EXPECT_EQ (choice.getIndex(), 6);
    EXPECT_EQ (choice.getCurrentChoiceName(), "F90");
    EXPECT_TRUE (toggle.get());
}
