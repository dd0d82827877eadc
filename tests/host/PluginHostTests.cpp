// Loads the built TARNWICK.vst3 the way a host does, through JUCE's VST3 hosting, and checks what
// a host sees of it.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
class PluginHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::File (TARNWICK_VST3_BUNDLE).isDirectory()) << TARNWICK_VST3_BUNDLE;
        format.findAllTypesForFile (types, TARNWICK_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};

// The plug-in reports a latency change to the host asynchronously, as real hosts receive it.
void deliverPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// The whole state of a hosted instance as host parameter values, in host order.
std::vector<float> hostValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::AudioProcessorParameter* hostParameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

// The plug-in's own chunk, as the host stores it: JUCE's hosting keeps it base64-encoded in the
// "IComponent" element of its own state.
juce::MemoryBlock componentChunk (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock chunk;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}

// Runs one silent block, which delivers the host's queued parameter changes to the plug-in.
void processOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

int expectedLatency (double rate, int quality)
{
    juce::dsp::Oversampling<float> reference (2, quality == 0 ? 1 : 2,
                                              juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    reference.initProcessing (512);
    return juce::roundToInt (reference.getLatencyInSamples()) + std::max (1, juce::roundToInt (0.002 * rate));
}
} // namespace

TEST_F (PluginHost, DescribesOneEffectClass)
{
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "TARNWICK");
    EXPECT_EQ (d.manufacturerName, "Quellbrook");
    EXPECT_EQ (d.version, "0.7.5");
    EXPECT_EQ (d.category, "Fx|Dynamics");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (PluginHost, PublishesTheParametersWithBypass)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "TARNWICK");

    const auto& parameters = instance->getParameters();
    const char* names[] = { "Input Gain", "Low Cut", "Compress", "Compress Enabled", "Makeup", "Gate", "De-Esser",
                            "Presence", "EQ Mode", "Magic EQ Enabled", "Broadcast Fit", "Broadcast Fit Profile",
                            "Spread", "MicroShift", "MicroShift Mode", "Width Tilt", "Space", "Room", "Room Mode",
                            "Room Tilt", "Color", "Color Type", "Glue", "Density Enabled", "Output Gain",
                            "Auto Level", "Soft Clip", "Safety Ceiling", "Bypass" };
    ASSERT_GE (parameters.size(), 29);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ (parameters[i]->getName (100), names[i]) << i;

    // The 29 parameters and, last, the framework's program-change parameter.
    EXPECT_EQ (parameters.size(), 30);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");

    auto* gate = parameters[5];
    EXPECT_EQ (gate->getText (0.5f, 20), "-47.5 dB");
    EXPECT_EQ (gate->getText (0.0f, 20), "OFF");
}

TEST_F (PluginHost, AnswersLatencyTailAndBusLayouts)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto instance = load (rate, 512);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, 512);
        deliverPendingMessages();
        EXPECT_EQ (instance->getLatencySamples(), expectedLatency (rate, 0)) << rate;
        EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 0.8);
        instance->releaseResources();
    }

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));

    // Single precision only, and no MIDI either way.
    EXPECT_FALSE (instance->supportsDoublePrecisionProcessing());
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (PluginHost, ProcessesABlockAndBypassesAligned)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    deliverPendingMessages();
    const int latency = instance->getLatencySamples();

    auto* bypass = instance->getBypassParameter();
    bypass->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::vector<float> in, out;
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float s = 0.25f * std::sin (0.05f * (float) (b * 512 + i));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
            in.push_back (s);
        }
        instance->processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            out.push_back (buffer.getSample (0, i));
        }
    }

    // Once the bypass ramp has run, the output is the input exactly one reported latency late.
    for (size_t i = 4096; i < out.size(); ++i)
        ASSERT_NEAR (out[i], in[i - (size_t) latency], 1.0e-5f) << i;
    instance->releaseResources();
}

TEST_F (PluginHost, PublishesTheFactoryProgramsAndTheProgramParameter)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const char* programs[] = { "HARVANE - MALE BRANDVOICE", "CORVANTA FINAL - FEMALE HOST",
                               "BRELLIX FM - HIT RADIO VOICE", "TOMBLIX 1 - YOUNG STAR",
                               "MOVIE TRAILER - EPIC MALE", "VELDRANE TV - GLAM FEMALE",
                               "BACKING VOCALS - WIDE WALL" };
    ASSERT_EQ (instance->getNumPrograms(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (instance->getProgramName (i), programs[i]) << i;
    EXPECT_EQ (instance->getCurrentProgram(), 0);

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 30);
    auto* program = parameters[29];
    EXPECT_EQ (program->getName (100), "Program");
    EXPECT_EQ (program->getNumSteps(), 7);
    EXPECT_TRUE (program->isAutomatable());
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (program);
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->getParameterID(), juce::String (0x70727374));

    // A new instance holds program 0: Input Gain 2.6 dB.
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "2.6");
}

// On Linux the plug-in runs its own message thread, so what it sets in reply to the host (the
// values of a selected program) reaches the host's parameter cache only in the plug-in's saved
// state and in what the host reads back from the controller after a restore. The program test
// therefore looks at the state the host would save.
TEST_F (PluginHost, SelectsAProgramThroughTheProgramParameter)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    auto stateValue = [&] (const char* id)
    {
        const auto chunk = componentChunk (*instance);
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        EXPECT_NE (xml, nullptr);
        const auto* param = xml != nullptr ? xml->getChildByAttribute ("id", id) : nullptr;
        return param != nullptr ? param->getDoubleAttribute ("value") : std::nan ("");
    };
    auto storedProgram = [&]
    {
        const auto chunk = componentChunk (*instance);
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        return xml != nullptr ? xml->getIntAttribute ("factoryPresetIndex", -1) : -1;
    };

    instance->setCurrentProgram (4);
    processOneBlock (*instance);
    EXPECT_EQ (instance->getCurrentProgram(), 4);
    EXPECT_EQ (storedProgram(), 4);
    EXPECT_NEAR (stateValue ("ceiling"), -0.1, 1.0e-5);
    EXPECT_NEAR (stateValue ("colorType"), 7.0, 1.0e-5);
    EXPECT_NEAR (stateValue ("inputGain"), 5.3, 1.0e-5);

    // The top of the parameter's range is the last program.
    instance->getParameters()[29]->setValueNotifyingHost (1.0f);
    processOneBlock (*instance);
    EXPECT_EQ (instance->getCurrentProgram(), 6);
    EXPECT_EQ (storedProgram(), 6);
    EXPECT_NEAR (stateValue ("inputGain"), -2.5, 1.0e-5);

    // A host that restores this state sees the program's values in its parameters.
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());
    EXPECT_EQ (hostParameterNamed (*restored, "Input Gain")->getCurrentValueAsText(), "-2.5");
    EXPECT_EQ (hostParameterNamed (*restored, "Room Tilt")->getCurrentValueAsText(), "4.4");
    EXPECT_EQ (restored->getCurrentProgram(), 6);
    instance->releaseResources();
}

TEST_F (PluginHost, StateRoundTripsThroughTheChunk)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (48000.0, 512);
    source->setCurrentProgram (2);
    processOneBlock (*source);

    // Every parameter set by the host, so the host's own values are the plug-in's.
    juce::Random random (1216);
    for (int i = 0; i < 29; ++i)
        if (source->getParameters()[i] != source->getBypassParameter())
            source->getParameters()[i]->setValueNotifyingHost (random.nextFloat());
    processOneBlock (*source);

    // The chunk is the processor's state block followed by the framework's 31-byte trailer.
    const auto chunk = componentChunk (*source);
    ASSERT_GT (chunk.getSize(), 40u);
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const size_t blockSize = textLength + 9;
    ASSERT_EQ (chunk.getSize(), blockSize + 31);
    EXPECT_EQ (bytes[blockSize - 1], 0);

    const unsigned char zeros[16] = {};
    EXPECT_EQ (std::memcmp (bytes + blockSize, zeros, 16), 0); // 8 zero bytes, then the length 0
    EXPECT_EQ (std::memcmp (bytes + blockSize + 16, "JUCEPrivateData", 15), 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) textLength);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState "
                                  "factoryPresetIndex=\"2\" stateVersion=\"704\" oversamplingQuality=\"0\">"))
        << text;

    // A fresh instance restored from the source's state shows the same values and program.
    juce::MemoryBlock hostState;
    source->getStateInformation (hostState);
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (48000.0, 512);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());

    for (int i = 0; i < 29; ++i)
        EXPECT_EQ (restored->getParameters()[i]->getCurrentValueAsText(), source->getParameters()[i]->getCurrentValueAsText())
            << source->getParameters()[i]->getName (100);
    EXPECT_EQ (restored->getCurrentProgram(), 2);
    EXPECT_EQ (componentChunk (*restored), chunk);

    source->releaseResources();
    restored->releaseResources();
}
