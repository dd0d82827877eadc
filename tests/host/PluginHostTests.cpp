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

    // With a single program the wrapper publishes no program list and no program-change parameter.
    EXPECT_EQ (instance->getNumPrograms(), 0);
    EXPECT_EQ (parameters.size(), 29);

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
