#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"
#include "engine/ArdourBusWorkaround.h"
#include "engine/StateBlock.h"

QuellbrookTarnwickAudioProcessor::QuellbrookTarnwickAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, StateBlock::stateType, createParameterLayout())
{
    cacheParameterPointers();
    // Nobody listens yet, so there is nobody to tell on any particular thread.
    applyProgram (0);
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

// Inside Ardour the plug-in offers stereo in and out alone (see ArdourBusWorkaround.h): Ardour
// then runs it in stereo on a mono track too, feeding the voice to the left input (the right one
// gets silence) and keeping the left output, which is the processed voice. Every other host keeps
// the mono layouts.
bool QuellbrookTarnwickAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isLayoutAccepted (layouts, wrapperType == wrapperType_VST3 && ArdourBusWorkaround::isHostArdour());
}

bool QuellbrookTarnwickAudioProcessor::isLayoutAccepted (const BusesLayout& layouts, bool stereoOnly)
{
    const auto input = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.getMainInputChannelSet();
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.getMainOutputChannelSet();

    if (stereoOnly)
        return input == juce::AudioChannelSet::stereo() && output == juce::AudioChannelSet::stereo();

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
