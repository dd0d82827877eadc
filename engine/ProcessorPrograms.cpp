#include "engine/QuellbrookTarnwickAudioProcessor.h"

// The factory programs are the processor's programs in the host's sense: the host lists their
// names and selects them through its program-change parameter.

int QuellbrookTarnwickAudioProcessor::getNumPrograms() { return numFactoryPresets; }

int QuellbrookTarnwickAudioProcessor::getCurrentProgram()
{
    return currentProgram.load (std::memory_order_relaxed);
}

void QuellbrookTarnwickAudioProcessor::setCurrentProgram (int index)
{
    const int program = juce::jlimit (0, numFactoryPresets - 1, index);
    const auto& preset = factoryPresets[(size_t) program];

    // No change gesture: each parameter is set and reported on its own, all of them every time,
    // and the program counts as current only once the last one is set.
    for (int i = 0; i < ParameterIds::count; ++i)
        setParameterFromPlainValue (apvts, ParameterIds::layoutOrder[i], preset.values[(size_t) i]);

    currentProgram.store (program, std::memory_order_relaxed);
}

const juce::String QuellbrookTarnwickAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numFactoryPresets)
        return {};

    return factoryPresets[(size_t) index].name;
}

void QuellbrookTarnwickAudioProcessor::changeProgramName (int, const juce::String&) {}

const FactoryPreset& QuellbrookTarnwickAudioProcessor::getFactoryPreset (int index)
{
    jassert (index >= 0 && index < numFactoryPresets);
    return factoryPresets[(size_t) juce::jlimit (0, numFactoryPresets - 1, index)];
}

int QuellbrookTarnwickAudioProcessor::getNumFactoryPresets() noexcept { return numFactoryPresets; }

void QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (juce::AudioProcessorValueTreeState& tree,
                                                                   const juce::String& parameterId, float plainValue)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}
