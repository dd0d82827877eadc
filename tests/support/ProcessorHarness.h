#pragma once

#include "engine/QuellbrookTarnwickAudioProcessor.h"
#include "engine/ParameterIds.h"

#include <memory>

// A processor as a host would hold it: a chosen bus layout, prepared, driven block by block.
struct ProcessorHarness
{
    explicit ProcessorHarness (int inputs = 2, int outputs = 2)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        processor->setBusesLayout (layout);
    }

    void setPlain (const char* id, float plainValue)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float plain (const char* id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    // Every parameter back at its layout default (a new instance holds factory program 0), then
    // every section that colours the sound switched off or to zero, so the path under test is
    // only gains, oversampling, ceiling and bypass.
    void setNeutral()
    {
        namespace id = ParameterIds;
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        setPlain (id::lowCutMode, 0.0f);
        setPlain (id::compressEnabled, 0.0f);
        setPlain (id::gate, 0.0f);
        setPlain (id::deEsser, 0.0f);
        setPlain (id::eqEnabled, 0.0f);
        setPlain (id::broadcastFit, 0.0f);
        setPlain (id::microShift, 0.0f);
        setPlain (id::spaceEnabled, 0.0f);
        setPlain (id::densityEnabled, 0.0f);
    }

    void prepare (double rate, int block)
    {
        sampleRate = rate;
        blockSize = block;
        processor->prepareToPlay (rate, block);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<QuellbrookTarnwickAudioProcessor> processor = std::make_unique<QuellbrookTarnwickAudioProcessor>();
    double sampleRate = 48000.0;
    int blockSize = 512;
};
