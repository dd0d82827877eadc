#include <gtest/gtest.h>

#include "engine/FactoryPresets.h"
#include "support/StateBlockBytes.h"

#include <limits>
#include <numeric>

using stateblocks::plain;
namespace id = ParameterIds;

namespace
{
// Records what the host would be told while a program is applied.
struct HostNotifications : juce::AudioProcessorListener
{
    explicit HostNotifications (QuellbrookTarnwickAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostNotifications() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changedIndices.push_back (index);
        programSeenDuringChange.push_back (processor.getCurrentProgram());
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    QuellbrookTarnwickAudioProcessor& processor;
    std::vector<int> changedIndices;
    std::vector<int> programSeenDuringChange;
    int gestures = 0;
};
} // namespace

TEST (FactoryPrograms, NamesAndProgramList)
{
    QuellbrookTarnwickAudioProcessor processor;
    const char* names[] = { "HARVANE - MALE BRANDVOICE", "CORVANTA FINAL - FEMALE HOST",
                            "BRELLIX FM - HIT RADIO VOICE", "TOMBLIX 1 - YOUNG STAR",
                            "MOVIE TRAILER - EPIC MALE", "VELDRANE TV - GLAM FEMALE",
                            "BACKING VOCALS - WIDE WALL" };

    EXPECT_EQ (processor.getNumPrograms(), 7);
    EXPECT_EQ (QuellbrookTarnwickAudioProcessor::getNumFactoryPresets(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (processor.getProgramName (i), names[i]) << i;
        EXPECT_STREQ (QuellbrookTarnwickAudioProcessor::getFactoryPreset (i).name, names[i]);
    }

    for (const int outside : { -1, 7, 100, std::numeric_limits<int>::min() })
        EXPECT_TRUE (processor.getProgramName (outside).isEmpty()) << outside;

    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), names[0]);
}

TEST (FactoryPrograms, TableSpotChecksAcrossRowsAndColumns)
{
    struct Spot
    {
        int program;
        int parameter;
        float value;
    };
    const Spot spots[] = {
        { 0, id::inputGainIndex, 2.6f },      { 0, id::roomTiltIndex, -8.5f },     { 0, id::colorIndex, 65.0f },
        { 1, id::makeupIndex, 3.8f },         { 1, id::colorTypeIndex, 5.0f },     { 1, id::softClipIndex, 0.0f },
        { 2, id::widthTiltIndex, 6.0f },      { 2, id::spaceEnabledIndex, 0.0f },  { 2, id::lowCutModeIndex, 2.0f },
        { 3, id::inputGainIndex, -4.9f },     { 3, id::microShiftModeIndex, 0.0f }, { 3, id::autoLevelIndex, 1.0f },
        { 4, id::lowCutModeIndex, 0.0f },     { 4, id::ceilingIndex, -0.1f },      { 4, id::colorTypeIndex, 7.0f },
        { 5, id::presenceIndex, 81.2f },      { 5, id::outputGainIndex, -2.6f },   { 5, id::microShiftIndex, 0.0f },
        { 6, id::spreadIndex, 65.6f },        { 6, id::glueIndex, 81.1f },         { 6, id::roomTiltIndex, 4.4f },
    };

    for (const auto& s : spots)
        EXPECT_FLOAT_EQ (factoryPresets[(size_t) s.program].values[(size_t) s.parameter], s.value)
            << s.program << " " << ParameterIds::layoutOrder[s.parameter];

    // Switches and bypass are whole on/off values in every program; gate and bypass are off.
    for (const auto& preset : factoryPresets)
    {
        EXPECT_EQ (preset.values[id::gateIndex], 0.0f) << preset.name;
        EXPECT_EQ (preset.values[id::bypassIndex], 0.0f) << preset.name;
        EXPECT_EQ (preset.values[id::compressEnabledIndex], 1.0f) << preset.name;
        EXPECT_EQ (preset.values[id::densityEnabledIndex], 1.0f) << preset.name;
    }
}

TEST (FactoryPrograms, ApplyingAProgramSetsEveryParameterToItsValue)
{
    QuellbrookTarnwickAudioProcessor processor;
    for (int program = 6; program >= 0; --program)
    {
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), program);

        // Every table value is legal for its parameter, so snapping leaves it where it is.
        for (int i = 0; i < ParameterIds::count; ++i)
            EXPECT_NEAR (plain (processor, ParameterIds::layoutOrder[i]), factoryPresets[(size_t) program].values[(size_t) i], 1.0e-4f)
                << program << " " << ParameterIds::layoutOrder[i];
    }
}

TEST (FactoryPrograms, NewInstanceHoldsProgramZeroNotTheLayoutDefaults)
{
    QuellbrookTarnwickAudioProcessor processor;
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_NEAR (plain (processor, id::inputGain), 2.6f, 1.0e-4f);
    EXPECT_NEAR (plain (processor, id::roomTilt), -8.5f, 1.0e-4f);
    EXPECT_NEAR (plain (processor, id::spread), 28.0f, 1.0e-4f);

    // The layout defaults stay the parameters' default values.
    auto* inputGain = processor.apvts.getParameter (id::inputGain);
    EXPECT_FLOAT_EQ (inputGain->convertFrom0to1 (inputGain->getDefaultValue()), 0.0f);
}

TEST (FactoryPrograms, IndexOutsideTheTableIsClamped)
{
    QuellbrookTarnwickAudioProcessor processor;

    processor.setCurrentProgram (3);
    processor.setCurrentProgram (-3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_NEAR (plain (processor, id::inputGain), 2.6f, 1.0e-4f);

    processor.setCurrentProgram (9);
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_NEAR (plain (processor, id::inputGain), -2.5f, 1.0e-4f);
    EXPECT_NEAR (plain (processor, id::ceiling), -0.2f, 1.0e-4f);

    processor.setCurrentProgram (4);
    EXPECT_NEAR (plain (processor, id::ceiling), -0.1f, 1.0e-4f);
    EXPECT_EQ (plain (processor, id::colorType), 7.0f);
}

TEST (FactoryPrograms, EveryParameterIsReportedWithoutGestureBeforeTheIndexChanges)
{
    QuellbrookTarnwickAudioProcessor processor;
    processor.setCurrentProgram (2);

    {
        HostNotifications host (processor);
        processor.setCurrentProgram (5);

        std::vector<int> expected (ParameterIds::count);
        std::iota (expected.begin(), expected.end(), 0);
        EXPECT_EQ (host.changedIndices, expected);
        EXPECT_EQ (host.gestures, 0);

        // The index changes only after the last parameter has been set.
        for (const int seen : host.programSeenDuringChange)
            EXPECT_EQ (seen, 2);
        EXPECT_EQ (processor.getCurrentProgram(), 5);
    }

    // The program that is already current is set and reported again in full.
    HostNotifications host (processor);
    processor.setCurrentProgram (5);
    EXPECT_EQ ((int) host.changedIndices.size(), ParameterIds::count);
}

TEST (FactoryPrograms, ProgramLeavesTheOversamplingQualityAlone)
{
    QuellbrookTarnwickAudioProcessor processor;
    processor.setOversamplingQuality (1);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getOversamplingQuality(), 1);
}

TEST (FactoryPrograms, PlainValuesAreSnappedAndUnknownIdsIgnored)
{
    QuellbrookTarnwickAudioProcessor processor;
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, id::compress, 33.33f);
    EXPECT_NEAR (plain (processor, id::compress), 33.3f, 1.0e-4f);
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, id::ceiling, 3.0f);
    EXPECT_NEAR (plain (processor, id::ceiling), -0.1f, 1.0e-4f);
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, id::colorType, 12.0f);
    EXPECT_EQ (plain (processor, id::colorType), 8.0f);

    const auto before = stateblocks::allPlainValues (processor);
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, "noSuchParameter", 1.0f);
    EXPECT_EQ (stateblocks::allPlainValues (processor), before);
}
