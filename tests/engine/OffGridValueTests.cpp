// A host may set any normalised value, also one between two steps of a switch or a choice (a
// switch keeps 0.63 and reads it as on). Whatever it set before, a restored state, a loaded user
// preset and a selected program must leave every parameter at exactly the normalised value that
// the block's or program's plain value converts to: that is what the host reads back.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/ProcessorHarness.h"
#include "support/TemporaryHome.h"

namespace id = ParameterIds;

namespace
{
enum class Plain { same, other };

bool isSwitch (const juce::RangedAudioParameter& p) { return dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr; }

// A normalised value off the parameter's grid whose plain value is the given one (same) or, for a
// switch, the opposite one (other). Switches: 0.63 (on) and 0.197 (off); choices: a third of the
// way towards the next choice; floats: 0.03 of a step above.
float offGridValue (const juce::RangedAudioParameter& p, float plain, Plain which)
{
    const auto& range = p.getNormalisableRange();
    if (isSwitch (p))
    {
        const bool on = (plain >= 0.5f) == (which == Plain::same);
        return on ? 0.63f : 0.197f;
    }

    const float step = range.interval / (range.end - range.start);
    const float exact = p.convertTo0to1 (plain);
    const float fraction = dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr ? 0.33f : 0.03f;
    return exact + (exact + step <= 1.0f ? fraction : -fraction) * step;
}

void setEveryParameterOffGrid (QuellbrookTarnwickAudioProcessor& processor, const std::array<float, id::count>& plains, Plain which)
{
    for (int i = 0; i < id::count; ++i)
    {
        auto* p = processor.apvts.getParameter (id::layoutOrder[i]);
        p->setValueNotifyingHost (offGridValue (*p, plains[(size_t) i], which));
    }
    // The switches really are off the grid now (the float and choice parameters snap on their own).
    ASSERT_FLOAT_EQ (processor.apvts.getParameter (id::eqEnabled)->getValue(),
                     which == Plain::same ? (plains[9] >= 0.5f ? 0.63f : 0.197f) : (plains[9] >= 0.5f ? 0.197f : 0.63f));
}

std::array<float, id::count> plainValuesOf (QuellbrookTarnwickAudioProcessor& processor)
{
    std::array<float, id::count> plains {};
    for (int i = 0; i < id::count; ++i)
        plains[(size_t) i] = processor.apvts.getRawParameterValue (id::layoutOrder[i])->load();
    return plains;
}

void expectExactlyOnTheGrid (QuellbrookTarnwickAudioProcessor& processor, const std::array<float, id::count>& plains, const char* after)
{
    for (int i = 0; i < id::count; ++i)
    {
        auto* p = processor.apvts.getParameter (id::layoutOrder[i]);
        EXPECT_EQ (p->getValue(), p->convertTo0to1 (plains[(size_t) i])) << after << ": " << id::layoutOrder[i];
        EXPECT_EQ (processor.apvts.getRawParameterValue (id::layoutOrder[i])->load(), plains[(size_t) i])
            << after << ": " << id::layoutOrder[i];
    }
}

// Counts what the host hears of each parameter.
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { last[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, float> last;
};

// A saved state with both switch positions and varied choices: program 3 with a few changes.
juce::MemoryBlock referenceState (std::array<float, id::count>& plains)
{
    ProcessorHarness source;
    source.processor->setCurrentProgram (3);
    source.setPlain (id::eqEnabled, 0.0f);
    source.setPlain (id::spaceEnabled, 0.0f);
    source.setPlain (id::bypass, 1.0f);
    source.setPlain (id::colorType, 8.0f);
    source.setPlain (id::inputGain, -18.0f);
    juce::MemoryBlock block;
    source.processor->getStateInformation (block);
    plains = plainValuesOf (*source.processor);
    return block;
}
} // namespace

TEST (OffGridValues, RestoredStateSetsEveryNormalisedValueExactlyAndTellsTheHost)
{
    std::array<float, id::count> plains {};
    const auto block = referenceState (plains);

    for (const auto which : { Plain::same, Plain::other })
    {
        ProcessorHarness target;
        setEveryParameterOffGrid (*target.processor, plains, which);

        HostNotifications host;
        target.processor->addListener (&host);
        target.processor->setStateInformation (block.getData(), (int) block.getSize());
        target.processor->removeListener (&host);

        expectExactlyOnTheGrid (*target.processor, plains, which == Plain::same ? "restore, same plain" : "restore, other plain");

        // The host heard the exact value of every switch it had left off the grid.
        for (int i = 0; i < id::count; ++i)
        {
            auto* p = target.processor->apvts.getParameter (id::layoutOrder[i]);
            if (isSwitch (*p))
            {
                ASSERT_EQ (host.last.count (p->getParameterIndex()), 1u) << id::layoutOrder[i];
                EXPECT_EQ (host.last[p->getParameterIndex()], p->convertTo0to1 (plains[(size_t) i])) << id::layoutOrder[i];
            }
        }
    }
}

TEST (OffGridValues, LoadedUserPresetSetsEveryNormalisedValueExactly)
{
    TemporaryHome home;
    std::array<float, id::count> plains {};
    const auto block = referenceState (plains);

    ProcessorHarness writer;
    writer.processor->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (writer.processor->saveUserPreset ("Off grid"));

    ProcessorHarness target;
    setEveryParameterOffGrid (*target.processor, plains, Plain::same);
    ASSERT_TRUE (target.processor->loadUserPreset ("Off grid"));
    expectExactlyOnTheGrid (*target.processor, plains, "user preset");
}

TEST (OffGridValues, SelectedProgramSetsEveryNormalisedValueExactly)
{
    for (int program = 0; program < QuellbrookTarnwickAudioProcessor::getNumFactoryPresets(); ++program)
    {
        // The program's values as the parameters hold them: on their 0.1 steps.
        ProcessorHarness reference;
        std::array<float, id::count> plains {};
        for (int i = 0; i < id::count; ++i)
            plains[(size_t) i] = reference.processor->apvts.getParameter (id::layoutOrder[i])->getNormalisableRange()
                                     .snapToLegalValue (QuellbrookTarnwickAudioProcessor::getFactoryPreset (program).values[(size_t) i]);

        for (const auto which : { Plain::same, Plain::other })
        {
            ProcessorHarness target;
            setEveryParameterOffGrid (*target.processor, plains, which);
            target.processor->setCurrentProgram (program);
            expectExactlyOnTheGrid (*target.processor, plains, ("program " + std::to_string (program)).c_str());
        }
    }
}
