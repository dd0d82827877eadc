#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"
#include "engine/StateBlock.h"

QuellbrookTarnwickAudioProcessor::QuellbrookTarnwickAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, StateBlock::stateType, createParameterLayout())
{
    cacheParameterPointers();
    setCurrentProgram (0);
}

QuellbrookTarnwickAudioProcessor::~QuellbrookTarnwickAudioProcessor() = default;

const juce::String QuellbrookTarnwickAudioProcessor::getName() const { return "TARNWICK"; }

void QuellbrookTarnwickAudioProcessor::releaseResources() {}

double QuellbrookTarnwickAudioProcessor::getTailLengthSeconds() const { return 0.8; }

bool QuellbrookTarnwickAudioProcessor::acceptsMidi() const { return false; }

bool QuellbrookTarnwickAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorParameter* QuellbrookTarnwickAudioProcessor::getBypassParameter() const
{
    return apvts.getParameter (ParameterIds::bypass);
}

juce::AudioProcessorEditor* QuellbrookTarnwickAudioProcessor::createEditor()
{
    return new QuellbrookTarnwickAudioProcessorEditor (*this);
}

bool QuellbrookTarnwickAudioProcessor::hasEditor() const { return true; }

bool QuellbrookTarnwickAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.getMainInputChannelSet();
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.getMainOutputChannelSet();

    if (input == juce::AudioChannelSet::mono())
        return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();

    if (input == juce::AudioChannelSet::stereo())
        return output == juce::AudioChannelSet::stereo();

    return false;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuellbrookTarnwickAudioProcessor();
}
