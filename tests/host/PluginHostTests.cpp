// Loads the built TARNWICK.vst3 the way a host does, through JUCE's VST3 hosting, and checks what
// a host sees of it.

#include "PluginHostFixture.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <thread>

using hostedstate::componentChunk;

namespace
{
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

// Runs one silent block, which delivers the host's queued parameter changes to the plug-in.
void processOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

// The plug-in's own value of a parameter, as its saved state holds it (plain units).
double stateValue (juce::AudioPluginInstance& instance, const char* id)
{
    const auto chunk = componentChunk (instance);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    const auto* param = xml != nullptr ? xml->getChildByAttribute ("id", id) : nullptr;
    return param != nullptr ? param->getDoubleAttribute ("value") : std::nan ("");
}

// The 29 parameters in host order: ID, plain range, and the values of factory programs 0 and 3.
struct HostedParameter
{
    const char* id;
    double minimum, maximum, program0, program3;
    double normalised (double plain) const { return (plain - minimum) / (maximum - minimum); }
};

const HostedParameter hostedParameters[] = {
    { "inputGain", -18, 18, 2.6, -4.9 },       { "lowCutMode", 0, 2, 1, 2 },
    { "compress", 0, 100, 51.6, 90.9 },        { "compressEnabled", 0, 1, 1, 1 },
    { "makeup", -6, 12, 0.6, 7.2 },            { "gate", 0, 100, 0, 0 },
    { "deEsser", 0, 100, 30, 74.8 },           { "presence", 0, 100, 45, 52 },
    { "eqMode", 0, 2, 1, 1 },                  { "eqEnabled", 0, 1, 1, 1 },
    { "broadcastFit", 0, 100, 43.6, 67.9 },    { "broadcastFitProfile", 0, 1, 0, 0 },
    { "spread", 0, 100, 28, 38.8 },            { "microShift", 0, 1, 1, 1 },
    { "microShiftMode", 0, 2, 2, 0 },          { "widthTilt", -9, 9, 3.2, -3.4 },
    { "spaceEnabled", 0, 1, 1, 1 },            { "room", 0, 100, 61.2, 11.2 },
    { "roomMode", 0, 2, 0, 1 },                { "roomTilt", -9, 9, -8.5, 3.8 },
    { "color", 0, 100, 65, 76.6 },             { "colorType", 0, 8, 1, 6 },
    { "glue", 0, 100, 47.4, 78.6 },            { "densityEnabled", 0, 1, 1, 1 },
    { "outputGain", -18, 6, 0, -2.5 },         { "autoLevel", 0, 1, 0, 1 },
    { "softClip", 0, 1, 1, 1 },                { "ceiling", -6, -0.1, -0.3, -2.1 },
    { "bypass", 0, 1, 0, 0 },
};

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

// The plug-in's saved state follows a program the host selects.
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

// The host selects a program through its program parameter, on its own thread. Once its messages
// have run, every parameter it shows is the program's, and a value it then writes reaches the
// plug-in even when it equals the previous program's value.
TEST_F (PluginHost, HostSeesTheValuesOfAProgramItSelects)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 30);

    instance->setCurrentProgram (3);
    deliverPendingMessages();
    EXPECT_EQ (instance->getCurrentProgram(), 3);

    for (int i = 0; i < 29; ++i)
        EXPECT_NEAR (parameters[i]->getValue(), hostedParameters[i].normalised (hostedParameters[i].program3), 1.0e-6)
            << hostedParameters[i].id;
    EXPECT_EQ (hostParameterNamed (*instance, "Input Gain")->getCurrentValueAsText(), "-4.9");
    EXPECT_EQ (hostParameterNamed (*instance, "Safety Ceiling")->getCurrentValueAsText(), "-2.1");

    // Program 0's values, written back by the host, each reach the plug-in.
    for (int i = 0; i < 29; ++i)
        if (hostedParameters[i].program0 != hostedParameters[i].program3)
            parameters[i]->setValueNotifyingHost ((float) hostedParameters[i].normalised (hostedParameters[i].program0));
    deliverPendingMessages();
    processOneBlock (*instance);

    for (int i = 0; i < 29; ++i)
        EXPECT_NEAR (stateValue (*instance, hostedParameters[i].id), hostedParameters[i].program0, 1.0e-5)
            << hostedParameters[i].id;
    instance->releaseResources();
}

// The same before any prepare, and for a program selected twice in a row with a host write in
// between: the second selection again reaches the host's view.
TEST_F (PluginHost, HostSeesEachProgramItSelectsAgain)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    auto* microShiftMode = hostParameterNamed (*instance, "MicroShift Mode");
    auto* outputGain = hostParameterNamed (*instance, "Output Gain");
    ASSERT_NE (microShiftMode, nullptr);
    ASSERT_NE (outputGain, nullptr);

    instance->setCurrentProgram (3);
    deliverPendingMessages();
    EXPECT_EQ (microShiftMode->getCurrentValueAsText(), "Tight");

    microShiftMode->setValueNotifyingHost (1.0f);
    outputGain->setValueNotifyingHost (0.5f);
    deliverPendingMessages();
    EXPECT_NEAR (stateValue (*instance, "microShiftMode"), 2.0, 1.0e-6);
    EXPECT_NEAR (stateValue (*instance, "outputGain"), -6.0, 1.0e-5);

    instance->setCurrentProgram (0);
    deliverPendingMessages();
    instance->setCurrentProgram (3);
    deliverPendingMessages();
    EXPECT_EQ (microShiftMode->getCurrentValueAsText(), "Tight");
    EXPECT_EQ (outputGain->getCurrentValueAsText(), "-2.5");
    EXPECT_NEAR (stateValue (*instance, "microShiftMode"), 0.0, 1.0e-6);
    EXPECT_NEAR (stateValue (*instance, "outputGain"), -2.5, 1.0e-5);
}

// A host may leave a switch at any normalised value (0.63 reads as on). Restoring a state, or
// selecting a program, gives every parameter the host reads exactly the value the plug-in holds.
TEST_F (PluginHost, RestoreAndProgramLeaveNoParameterBetweenItsSteps)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    juce::MemoryBlock saved;
    source->getStateInformation (saved); // program 0

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    const auto& parameters = instance->getParameters();

    // Each parameter a little off its grid, on the same side of the half way as program 0's value.
    auto setOffGrid = [&] (bool useProgram3)
    {
        for (int i = 0; i < 29; ++i)
        {
            const auto& p = hostedParameters[i];
            const auto target = p.normalised (useProgram3 ? p.program3 : p.program0);
            const bool isSwitch = p.minimum == 0 && p.maximum == 1;
            const auto value = isSwitch ? (target > 0.5 ? 0.63 : 0.197) : (target < 0.9 ? target + 0.01 : target - 0.01);
            parameters[i]->setValueNotifyingHost ((float) value);
        }
        deliverPendingMessages();
        processOneBlock (*instance);
    };

    setOffGrid (false);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    deliverPendingMessages();
    for (int i = 0; i < 29; ++i)
        EXPECT_NEAR (parameters[i]->getValue(), hostedParameters[i].normalised (hostedParameters[i].program0), 1.0e-6)
            << "restore: " << hostedParameters[i].id;

    setOffGrid (true);
    instance->setCurrentProgram (3);
    deliverPendingMessages();
    for (int i = 0; i < 29; ++i)
        EXPECT_NEAR (parameters[i]->getValue(), hostedParameters[i].normalised (hostedParameters[i].program3), 1.0e-6)
            << "program: " << hostedParameters[i].id;
    instance->releaseResources();
}

// As a host opening a session: it selects the saved program, then loads the saved state at once.
// The state's values win, in the plug-in and in what the host shows, also after blocks have run.
TEST_F (PluginHost, StateLoadedRightAfterAProgramSelectionWins)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    source->setCurrentProgram (6);
    deliverPendingMessages();
    hostParameterNamed (*source, "Output Gain")->setValueNotifyingHost (0.5f); // -6 dB
    deliverPendingMessages();
    processOneBlock (*source);
    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    ASSERT_NEAR (stateValue (*source, "outputGain"), -6.0, 1.0e-5);

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    instance->setCurrentProgram (6);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    for (int i = 0; i < 4; ++i)
    {
        processOneBlock (*instance);
        deliverPendingMessages();
    }

    EXPECT_EQ (hostParameterNamed (*instance, "Output Gain")->getCurrentValueAsText(), "-6.0");
    EXPECT_EQ (hostParameterNamed (*instance, "Input Gain")->getCurrentValueAsText(), "-2.5");
    EXPECT_NEAR (stateValue (*instance, "outputGain"), -6.0, 1.0e-5);
    EXPECT_EQ (instance->getCurrentProgram(), 6);
    instance->releaseResources();
}

namespace
{
// Counts what the host hears of the plug-in's parameters: every value change of a hosted parameter.
struct HostParameterCallbacks : juce::AudioProcessorParameter::Listener
{
    explicit HostParameterCallbacks (juce::AudioPluginInstance& i) : instance (i)
    {
        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }
    ~HostParameterCallbacks() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& instance;
    std::atomic<int> count { 0 };
};

// Restores a state and counts what the host hears until the plug-in has had time for anything it
// sends later.
int callbacksForRestoring (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    HostParameterCallbacks callbacks (instance);
    instance.setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < 6; ++i)
    {
        processOneBlock (instance);
        deliverPendingMessages();
    }
    return callbacks.count;
}

// The instance's host state with the plug-in's chunk asking for another oversampling quality.
juce::MemoryBlock hostStateWithQuality (juce::AudioPluginInstance& instance, int quality)
{
    const auto chunk = componentChunk (instance);
    auto block = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (block == nullptr || host == nullptr || host->getChildByName ("IComponent") == nullptr)
        return {};

    block->setAttribute ("oversamplingQuality", quality);
    juce::MemoryBlock newChunk;
    juce::AudioProcessor::copyXmlToBinary (*block, newChunk);
    newChunk.append ("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0JUCEPrivateData", 31); // the framework's trailer

    auto* component = host->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (newChunk.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}
} // namespace

// The loaded values are announced once more only when the load follows a program the host
// selected with no audio in between, the order in which Ardour opens a session. A program chosen
// long before leaves a later restore (the host's undo, a host preset) as quiet as any other.
TEST_F (PluginHost, OnlyAStateLoadedStraightAfterAProgramSelectionIsAnnouncedAgain)
{
    auto stateOf = [] (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    };

    // No program selected: the baseline of what a restore sends.
    auto plain = load();
    ASSERT_NE (plain, nullptr);
    plain->prepareToPlay (48000.0, 512);
    for (int i = 0; i < 200; ++i)
        processOneBlock (*plain);
    const int baseline = callbacksForRestoring (*plain, stateOf (*plain));

    // A program selected 200 blocks before the restore.
    auto longAgo = load();
    ASSERT_NE (longAgo, nullptr);
    longAgo->prepareToPlay (48000.0, 512);
    longAgo->setCurrentProgram (6);
    deliverPendingMessages();
    for (int i = 0; i < 200; ++i)
        processOneBlock (*longAgo);
    EXPECT_EQ (callbacksForRestoring (*longAgo, stateOf (*longAgo)), baseline);

    // A program selected straight before the restore, as a session opens: the state's values
    // reach the host once more, and the host keeps them.
    auto session = load();
    ASSERT_NE (session, nullptr);
    session->prepareToPlay (48000.0, 512);
    const auto saved = stateOf (*longAgo);
    session->setCurrentProgram (2);
    const int straightAfter = callbacksForRestoring (*session, saved);
    EXPECT_GT (straightAfter, baseline);
    EXPECT_LE (straightAfter, baseline + 29);
    EXPECT_EQ (hostValues (*session), hostValues (*longAgo));
    EXPECT_EQ (session->getCurrentProgram(), 6);

    plain->releaseResources();
    longAgo->releaseResources();
    session->releaseResources();
}

// A host re-prepares the plug-in when its latency changes, from inside the notification, and
// reads the latency and the state there. Switching the oversampling through a state load, from
// the host's thread or from another one, neither hangs nor shows the host a stale latency.
TEST_F (PluginHost, HostThatRepreparesOnALatencyChangeNeitherHangsNorSeesAStaleLatency)
{
    struct Reprepare : juce::AudioProcessorListener
    {
        explicit Reprepare (juce::AudioPluginInstance& i) : instance (i) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;
            instance.releaseResources();
            instance.prepareToPlay (48000.0, 512);
            latencies.push_back (instance.getLatencySamples());
            juce::MemoryBlock state;
            instance.getStateInformation (state);
            stateReadable = stateReadable && state.getSize() > 0;
        }
        juce::AudioPluginInstance& instance;
        std::vector<int> latencies;
        bool stateReadable = true;
    };

    for (const bool fromAnotherThread : { false, true })
    {
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (48000.0, 512);
        Reprepare host (*instance);
        instance->addListener (&host);

        for (const int quality : { 1, 0, 1 })
        {
            const auto newHostState = hostStateWithQuality (*instance, quality);
            ASSERT_GT (newHostState.getSize(), 0u);

            std::atomic<bool> done { false };
            std::thread other;
            if (fromAnotherThread)
                other = std::thread ([&] { instance->setStateInformation (newHostState.getData(), (int) newHostState.getSize()); done = true; });
            else
            {
                instance->setStateInformation (newHostState.getData(), (int) newHostState.getSize());
                done = true;
            }

            const auto end = juce::Time::getMillisecondCounter() + 20000;
            while (! done && juce::Time::getMillisecondCounter() < end)
                deliverPendingMessages();
            ASSERT_TRUE (done) << "hung";
            if (other.joinable())
                other.join();
            for (int i = 0; i < 4; ++i)
                deliverPendingMessages();

            EXPECT_EQ (instance->getLatencySamples(), expectedLatency (48000.0, quality)) << quality;
            ASSERT_FALSE (host.latencies.empty()) << quality;
            EXPECT_EQ (host.latencies.back(), expectedLatency (48000.0, quality)) << quality;
            EXPECT_TRUE (host.stateReadable);
            processOneBlock (*instance);
        }

        instance->removeListener (&host);
        instance->releaseResources();
    }
}
