/*
 * Checks what a new processor reports to a host: its name, tail length, MIDI flags, default
 * program and oversampling, one stereo bus each way, and meters at rest. It then checks which
 * input and output layouts are accepted, both by the general check and by the stricter rule that
 * isLayoutAccepted applies when its second argument is true. It also checks that one host is
 * recognised from its executable path, and that two instances held by harnesses share no parameter
 * or meter state.
 */
#include <gtest/gtest.h>

#include "engine/ArdourBusWorkaround.h"

#include "support/ProcessorHarness.h"

using juce::AudioChannelSet;

TEST (Processor, NewInstanceAnswersTheHost)
{
    QuellbrookTarnwickAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "TARNWICK");
    // EXPECT_DOUBLE_EQ pins the reported tail to 0.8 seconds, so any change to it, even in the
    // last digits, fails here.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.8);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_GE (processor.getNumPrograms(), 1);
    EXPECT_TRUE (processor.getProgramName (0).isNotEmpty());
    EXPECT_EQ (processor.getOversamplingQuality(), 0);

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), AudioChannelSet::stereo());

    // Before any prepare or process call, every peak meter sits at its -100 dB floor, correlation
    // reads 1 and every reduction meter reads 0.
    EXPECT_FLOAT_EQ (processor.inputPeakLeftDb, -100.0f);
    EXPECT_FLOAT_EQ (processor.inputPeakRightDb, -100.0f);
    EXPECT_FLOAT_EQ (processor.outputPeakLeftDb, -100.0f);
    EXPECT_FLOAT_EQ (processor.outputPeakRightDb, -100.0f);
    EXPECT_FLOAT_EQ (processor.stereoCorrelation, 1.0f);
    EXPECT_FLOAT_EQ (processor.compressorReductionDb, 0.0f);
    EXPECT_FLOAT_EQ (processor.gateReductionDb, 0.0f);
    EXPECT_FLOAT_EQ (processor.glueReductionDb, 0.0f);
}

TEST (Processor, BusLayoutRule)
{
    struct Case
    {
        AudioChannelSet input, output;
        bool accepted, acceptedInArdour;
    };
    // Each row gives the layout offered, whether checkBusesLayoutSupported takes it, and whether
    // the stricter rule takes it. Under the stricter rule only stereo in to stereo out passes.
    // Under the general rule mono in to stereo out passes, but stereo in to mono out never does.
    const Case cases[] = {
        { AudioChannelSet::mono(), AudioChannelSet::mono(), true, false },
        { AudioChannelSet::mono(), AudioChannelSet::stereo(), true, false },
        { AudioChannelSet::stereo(), AudioChannelSet::stereo(), true, true },
        { AudioChannelSet::stereo(), AudioChannelSet::mono(), false, false },
        { AudioChannelSet::disabled(), AudioChannelSet::stereo(), false, false },
        { AudioChannelSet::stereo(), AudioChannelSet::disabled(), false, false },
        { AudioChannelSet::discreteChannels (1), AudioChannelSet::mono(), false, false },
        { AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false, false },
        { AudioChannelSet::mono(), AudioChannelSet::createLCR(), false, false },
    };

    QuellbrookTarnwickAudioProcessor processor;
    for (const auto& c : cases)
    {
        // The layout has one input and one output bus, matching the processor's single bus in each
        // direction.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
        // isLayoutAccepted is static, so the stricter rule can be tested without a host that
        // triggers it.
        EXPECT_EQ (QuellbrookTarnwickAudioProcessor::isLayoutAccepted (layout, true), c.acceptedInArdour)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

// Only Ardour runs every bus in stereo whatever it agreed; everything else keeps mono layouts.
TEST (Processor, RecognisesArdourByItsExecutable)
{
    struct Case
    {
        const char* path;
        bool ardour;
    };
    // Paths inside the host's versioned install directory count, including its utilities and a
    // generically named tool there. The same tool name elsewhere does not count, and neither does
    // a home directory whose name merely contains the host's letters.
    const Case cases[] = {
        { "/usr/lib/ardour7/ardour-7.3.0~ds0", true },    // Debian's Ardour
        { "/opt/Ardour-8.4.0/bin/ardour8", true },
        { "/usr/lib/ardour7/utils/ardour7-export", true },
        { "/usr/lib/ardour7/luasession", true },           // ardour7-lua
        { "/usr/bin/reaper", false },
        { "/home/richardour/bin/bitwig-studio", false },
        { "/usr/local/bin/luasession", false },
        { "/usr/bin/carla", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ArdourBusWorkaround::isArdourExecutable (juce::File (c.path)), c.ardour) << c.path;

    // Neither the test runner nor the host-level test's JUCE host is Ardour.
    EXPECT_FALSE (ArdourBusWorkaround::isHostArdour());
}

TEST (Processor, InstancesAreIndependent)
{
    // If a parameter set on a must change b, b would no longer read its 0 dB default.
    ProcessorHarness a, b;
    a.setPlain (ParameterIds::outputGain, -12.0f);
    EXPECT_FLOAT_EQ (b.plain (ParameterIds::outputGain), 0.0f);

    a.prepare (48000.0, 256);
    b.prepare (48000.0, 256);
    juce::AudioBuffer<float> loud (2, 256), quiet (2, 256);
    loud.clear();
    quiet.clear();
    for (int i = 0; i < 256; ++i)
        loud.setSample (0, i, 0.5f);
    // a gets a constant 0.5 on its left channel, 20 * log10(0.5) ≈ -6 dB, so its input meter must
    // read above -10 dB. b is fed silence and must stay at -100 dB; shared meter storage would
    // show up as b reading a's peak.
    a.process (loud);
    b.process (quiet);
    EXPECT_GT (a.processor->inputPeakLeftDb, -10.0f);
    EXPECT_FLOAT_EQ (b.processor->inputPeakLeftDb, -100.0f);
}
